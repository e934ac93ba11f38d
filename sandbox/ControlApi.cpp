/*
 * Lets a client inspect and steer the sandbox over HTTP while it runs. handle() picks an action by
 * the path after the prefix and the HTTP method; the action reads or changes the shared
 * SandboxState and answers in JSON. The state holds two catalogues: edits go to `current`, while
 * `loaded` stays as the copy reset() returns to, and loading a new catalogue replaces both. Bad
 * input gets status 400 with the reason, and an unknown item or control gets 404.
 */
#include "ControlApi.h"

#include "CatalogueJson.h"
#include "FormData.h"

#include <QJsonDocument>

const QString ControlApi::Prefix = QStringLiteral("/control/");

namespace {

// Takes the object by value so that the marker can be added to it; a field already called "ok"
// would be overwritten.
HttpResponse ok(QJsonObject object = {}) {
    object.insert(QStringLiteral("ok"), true);
    return HttpResponse::json(QJsonDocument(object));
}

HttpResponse problem(int status, const QString& text) {
    return HttpResponse::json(
        QJsonDocument(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), text}}), status);
}

bool jsonBody(const HttpRequest& request, QJsonObject* object, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    // Broken JSON, an empty body and a JSON array all end here with the same message, and `object`
    // is left untouched.
    if (!doc.isObject()) {
        *error = QStringLiteral("the body must be a JSON object");
        return false;
    }
    *object = doc.object();
    return true;
}

} // namespace

// reset() calls cancelPending without testing it, so it must hold a callable: an empty
// std::function would throw.
ControlApi::ControlApi(SandboxState& state, std::function<void()> cancelPending)
    : state(state), cancelPending(std::move(cancelPending)) {}

HttpResponse ControlApi::handle(const HttpRequest& request, quint16 port) {
    // Cuts by length without checking the prefix, so the caller must pass only paths that begin
    // with it. "/control/faults" becomes "faults".
    const QString what = request.path.mid(Prefix.size());
    const QByteArray& verb = request.method;
    if (what == QLatin1String("health") && verb == "GET")
        return ok({{QStringLiteral("port"), int(port)}});
    if (what == QLatin1String("reset") && verb == "POST")
        return reset();
    if (what == QLatin1String("fault") && verb == "POST")
        return addFault(request);
    // Where a name takes several methods, one that isn't listed falls through to the 404 at the
    // end, so PUT on "faults" is answered like an unknown control.
    if (what == QLatin1String("faults")) {
        if (verb == "GET")
            return ok({{QStringLiteral("faults"), state.faults.toJson()}});
        if (verb == "DELETE") {
            state.faults.clear();
            return ok();
        }
    }
    if (what == QLatin1String("calls")) {
        if (verb == "GET")
            return calls(request);
        if (verb == "DELETE") {
            state.log.clear();
            return ok();
        }
    }
    if (what == QLatin1String("state")) {
        // The catalogue is sent as the bare document, without the "ok" field that most other
        // answers carry.
        if (verb == "GET")
            return HttpResponse::json(QJsonDocument(catalogueToJson(state.current)));
        if (verb == "PUT")
            return loadCatalogue(request);
    }
    if (what == QLatin1String("limits")) {
        if (verb == "GET")
            return ok({{QStringLiteral("limits"), state.limits.toJson()}});
        if (verb == "POST")
            return setLimits(request);
    }
    if (what == QLatin1String("item")) {
        if (verb == "GET")
            return item(request);
        if (verb == "POST")
            return updateItem(request);
    }
    if (what == QLatin1String("vendor")) {
        if (verb == "GET")
            return vendor();
        if (verb == "POST")
            return changeVendor(request);
    }
    if (what == QLatin1String("update")) {
        if (verb == "GET")
            return updateFolder();
        if (verb == "POST")
            return setUpdateFolder(request);
    }
    if (what == QLatin1String("robots")) {
        if (verb == "GET")
            return robots();
        if (verb == "POST")
            return configureRobot(request);
        if (verb == "DELETE") {
            // Drops settings, flood counts and messages together; "robots/messages" below clears
            // the messages alone and leaves the robots configured.
            state.robots.clear();
            return ok();
        }
    }
    if (what == QLatin1String("robots/messages")) {
        if (verb == "GET")
            return robotMessages(request);
        if (verb == "DELETE") {
            state.robots.clearMessages();
            return ok();
        }
    }
    return problem(404,
                   QStringLiteral("no such control: ") + QString::fromLatin1(verb) + u' ' + request.path);
}

HttpResponse ControlApi::reset() {
    cancelPending();
    // Copied, not moved, so `loaded` is still there for the next reset. The index is rebuilt after
    // the copy, as loadCatalogue() does after its assignments.
    state.current = state.loaded;
    state.current.reindex();
    state.faults.clear();
    state.limits.clear();
    state.log.clear();
    state.vendorRequests.clear(); // the vendor's texts came back with the catalogue; the update folder stays
    state.robots.clear();
    return ok();
}

HttpResponse ControlApi::setLimits(const HttpRequest& request) {
    QJsonObject limits;
    QString error;
    // The second call runs only if the body was readable, and whichever fails has put its reason
    // in `error`.
    if (!jsonBody(request, &limits, &error) || !state.limits.set(limits, &error))
        return problem(400, error);
    return ok({{QStringLiteral("limits"), state.limits.toJson()}});
}

HttpResponse ControlApi::addFault(const HttpRequest& request) {
    QJsonObject description;
    QString error;
    if (!jsonBody(request, &description, &error))
        return problem(400, error);
    // An id of 0 means the description was refused, so a fault that was added needs an id other
    // than 0.
    const int id = state.faults.add(description, &error);
    if (!id)
        return problem(400, error);
    return ok({{QStringLiteral("id"), id}});
}

HttpResponse ControlApi::calls(const HttpRequest& request) {
    Params query;
    addFormParams(request.query, query);
    // A missing or unreadable "since" becomes 0, as toLongLong() gives 0 when it can't convert.
    const qint64 since = query.value(QStringLiteral("since")).toLongLong();
    return HttpResponse::json(QJsonDocument(state.log.toJson(since)));
}

HttpResponse ControlApi::item(const HttpRequest& request) {
    Params query;
    addFormParams(request.query, query);
    int shop = -1;
    // The lookup also reports the shop's index, which is used below to find the nick. It starts at
    // -1 and is valid only once an item has been found, so the null test has to come first.
    const Item* found = state.current.item(query.value(QStringLiteral("num_iid")), &shop);
    if (!found)
        return problem(404, QStringLiteral("no item ") + query.value(QStringLiteral("num_iid")));
    return ok({{QStringLiteral("item"), itemToJson(*found, state.current.shops[shop].nick)}});
}

HttpResponse ControlApi::updateItem(const HttpRequest& request) {
    QJsonObject changes;
    QString error;
    if (!jsonBody(request, &changes, &error))
        return problem(400, error);
    // Going through QVariant accepts the id as a JSON number or as text: 1001 and "1001" find the
    // same item.
    const QString numIid = changes.value(QStringLiteral("num_iid")).toVariant().toString();
    int shop = -1;
    Item* found = state.current.item(numIid, &shop);
    if (!found)
        return problem(404, QStringLiteral("no item ") + numIid);
    // Changes the item in place in `current` only, so reset() undoes it. A refused change leaves
    // the item as it was.
    if (!applyItemChanges(*found, changes, &error))
        return problem(400, error);
    return ok({{QStringLiteral("item"), itemToJson(*found, state.current.shops[shop].nick)}});
}

HttpResponse ControlApi::loadCatalogue(const HttpRequest& request) {
    Catalogue catalogue;
    QString error;
    // Parsed into a local catalogue first, so a bad document leaves both stored ones in place.
    if (!catalogueFromJson(request.body, &catalogue, &error))
        return problem(400, error);
    // The copy has to come before the move, which gives up the local catalogue's contents. Faults,
    // limits, logs and robots are left alone here, unlike in reset().
    state.loaded = catalogue;
    state.current = std::move(catalogue);
    state.loaded.reindex();
    state.current.reindex();
    return ok();
}

HttpResponse ControlApi::vendor() const {
    QJsonObject answer = state.current.vendor.toJson();
    // The requests received are added to the vendor's own fields, so both come in one answer.
    answer.insert(QStringLiteral("requests"), state.vendorRequests.toJson());
    return ok(answer);
}

HttpResponse ControlApi::changeVendor(const HttpRequest& request) {
    QJsonObject changes;
    QString error;
    if (!jsonBody(request, &changes, &error) ||
        !state.current.vendor.merge(changes, QStringLiteral("vendor"), &error))
        return problem(400, error);
    return vendor();
}

HttpResponse ControlApi::updateFolder() const {
    return ok({{QStringLiteral("folder"), state.updateFolder}});
}

HttpResponse ControlApi::setUpdateFolder(const HttpRequest& request) {
    QJsonObject body;
    QString error;
    if (!jsonBody(request, &body, &error))
        return problem(400, error);
    const QJsonValue folder = body.value(QStringLiteral("folder"));
    // An object without "folder" gives an undefined value, which is neither text nor null, so
    // leaving the field out is an error and doesn't clear the folder.
    if (!folder.isString() && !folder.isNull())
        return problem(400, QStringLiteral("folder must be text (\"\" or null: no update folder)"));
    // Null becomes an empty string here. The path is stored as given, without a check that it
    // exists.
    state.updateFolder = folder.toString();
    return updateFolder();
}

HttpResponse ControlApi::robots() const {
    return ok({{QStringLiteral("robots"), state.robots.settingsJson()}});
}

HttpResponse ControlApi::configureRobot(const HttpRequest& request) {
    QJsonObject robot;
    QString error;
    // Takes one robot per request, but the answer lists all robots that have settings. A refused
    // change leaves the stored settings as they were.
    if (!jsonBody(request, &robot, &error) || !state.robots.configure(robot, &error))
        return problem(400, error);
    return robots();
}

HttpResponse ControlApi::robotMessages(const HttpRequest& request) const {
    Params query;
    addFormParams(request.query, query);
    // As in calls(), a missing or unreadable "since" counts as 0.
    const qint64 since = query.value(QStringLiteral("since")).toLongLong();
    return HttpResponse::json(QJsonDocument(state.robots.messages().toJson(since)));
}
