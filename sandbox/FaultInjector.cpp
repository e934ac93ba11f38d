/*
 * Arms faults from JSON descriptions, counts requests against them and hands out a copy of the one
 * that applies. A description is checked in full before it is stored under a fresh id. The two
 * take methods differ just in their matching rule and share takeFirst, which does the counting and
 * drops faults that are used up. Faults stay in the order they were armed, and that order decides
 * which of several ready ones wins.
 */
#include "FaultInjector.h"

#include "VendorServices.h"

#include <QJsonValue>

namespace {

// Read in both directions: add looks up a kind by name, kindName a name by kind. A kind without a
// row here cannot be armed and prints as an empty name. The list in add's error text is written
// out separately and has to be kept in step.
const QList<std::pair<Fault::Kind, QString>>& kindNames() {
    static const QList<std::pair<Fault::Kind, QString>> names{
        {Fault::Kind::Isp, QStringLiteral("isp")},
        {Fault::Kind::Error, QStringLiteral("error")},
        {Fault::Kind::Drop, QStringLiteral("drop")},
        {Fault::Kind::Stall, QStringLiteral("stall")},
        {Fault::Kind::Malformed, QStringLiteral("malformed")},
        {Fault::Kind::Html, QStringLiteral("html")},
        {Fault::Kind::ApplyThenDrop, QStringLiteral("apply-then-drop")},
        {Fault::Kind::ApplyThenClose, QStringLiteral("apply-then-close")},
        {Fault::Kind::Truncate, QStringLiteral("truncate")},
        {Fault::Kind::EmptyAnswer, QStringLiteral("empty-answer")},
        {Fault::Kind::OtherItem, QStringLiteral("other-item")},
        {Fault::Kind::OtherValue, QStringLiteral("other-value")}};
    return names;
}

// A number given as a JSON number or as text ("code":"41" and "code":41 both work).
int intValue(const QJsonObject& object, const char* key, int fallback, bool* ok) {
    // An absent or null key gives the fallback and leaves ok alone. Since ok is only ever cleared,
    // a caller can read many fields and test it once at the end.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    bool converted = value.isDouble();
    const int result = converted ? value.toInt() : value.toString().toInt(&converted);
    if (!converted)
        *ok = false;
    return converted ? result : fallback;
}

// Called for each kind being armed, not just the two that use an error; the values fill in
// whatever the description leaves out.
ApiError defaultError(Fault::Kind kind) {
    if (kind == Fault::Kind::Isp) {
        return {15, QStringLiteral("Remote service error"),
                QStringLiteral("isp.top-remote-connection-timeout"),
                QStringLiteral("调用后端服务超时,请稍后重试")};
    }
    return {41, QStringLiteral("Invalid arguments"), QStringLiteral("isv.invalid-parameter"), {}};
}

// Neither default is well-formed XML: the page leaves br and hr unclosed, the plain text breaks
// off inside a JSON object. Both speak of a 502, while the status defaults to 200 unless the
// description sets it.
QByteArray defaultBody(Fault::Kind kind) {
    if (kind == Fault::Kind::Html) {
        return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>502 Bad Gateway</title></head>\n"
               "<body><h1>502 Bad Gateway</h1><p>服务器繁忙,请稍后再试<br>\n<hr>nginx</body></html>\n";
    }
    return "502 Bad Gateway: upstream answer could not be read {\"code\":";
}

} // namespace

QString Fault::kindName(Kind kind) {
    for (const auto& [k, name] : kindNames()) {
        if (k == kind)
            return name;
    }
    return {};
}

QJsonObject Fault::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id},         {QStringLiteral("kind"), kindName(kind)},
                       {QStringLiteral("method"), method}, {QStringLiteral("path"), path},
                       {QStringLiteral("after"), after},   {QStringLiteral("count"), count},
                       {QStringLiteral("seen"), seen},     {QStringLiteral("applied"), applied}};
    // Only the settings that matter for the kind are listed. There is no default branch, so a
    // compiler that warns about unhandled enum values points here when a kind is added.
    switch (kind) {
    case Kind::Isp:
    case Kind::Error:
        object.insert(QStringLiteral("code"), error.code);
        object.insert(QStringLiteral("msg"), error.msg);
        object.insert(QStringLiteral("sub_code"), error.subCode);
        object.insert(QStringLiteral("sub_msg"), error.subMsg);
        break;
    case Kind::Stall:
        object.insert(QStringLiteral("ms"), stallMs);
        object.insert(QStringLiteral("then"), thenAnswer ? QStringLiteral("answer") : QStringLiteral("drop"));
        break;
    case Kind::Malformed:
    case Kind::Html:
        object.insert(QStringLiteral("status"), status);
        object.insert(QStringLiteral("body"), QString::fromUtf8(body));
        break;
    case Kind::Truncate:
        object.insert(QStringLiteral("bytes"), bytes);
        break;
    case Kind::EmptyAnswer:
    case Kind::OtherItem:
    case Kind::OtherValue:
        object.insert(QStringLiteral("apply"), apply);
        break;
    case Kind::Drop:
    case Kind::ApplyThenDrop:
    case Kind::ApplyThenClose:
        break;
    }
    return object;
}

// All fields are read whatever the kind, so a bad "ms" is refused even for a drop. A refusal
// returns before the list or nextId changes. For example, "after" 2 with the default count of 1
// lets two matching calls through and affects the third.
int FaultInjector::add(const QJsonObject& d, QString* error) {
    Fault fault;
    const QString kind = d.value(QStringLiteral("kind")).toString();
    bool known = false;
    for (const auto& [k, name] : kindNames()) {
        if (name == kind) {
            fault.kind = k;
            known = true;
        }
    }
    if (!known) {
        *error =
            QStringLiteral("kind must be one of isp, error, drop, stall, malformed, html, apply-then-drop, "
                           "apply-then-close, truncate, empty-answer, other-item, other-value");
        return 0;
    }
    bool ok = true;
    fault.method = d.value(QStringLiteral("method")).toString();
    // Stored as empty so that matching has a single form for "every method"; it also lets "*" pass
    // the vendor check below.
    if (fault.method == QLatin1String("*"))
        fault.method.clear();
    fault.path = d.value(QStringLiteral("path")).toString();
    fault.after = intValue(d, "after", 0, &ok);
    fault.count = intValue(d, "count", 1, &ok);
    const ApiError fallback = defaultError(fault.kind);
    fault.error = {intValue(d, "code", fallback.code, &ok),
                   d.value(QStringLiteral("msg")).toString(fallback.msg),
                   d.value(QStringLiteral("sub_code")).toString(fallback.subCode),
                   d.value(QStringLiteral("sub_msg")).toString(fallback.subMsg)};
    fault.stallMs = intValue(d, "ms", 15000, &ok);
    const QString then = d.value(QStringLiteral("then")).toString(QStringLiteral("drop"));
    fault.thenAnswer = then == QLatin1String("answer");
    fault.status = intValue(d, "status", 200, &ok);
    fault.bytes = intValue(d, "bytes", 1024, &ok);
    fault.apply = d.value(QStringLiteral("apply")).toBool(false);
    // Tests for the key itself, so a body given as empty text stays empty instead of being
    // replaced by the default.
    fault.body = d.contains(QStringLiteral("body")) ? d.value(QStringLiteral("body")).toString().toUtf8()
                                                    : defaultBody(fault.kind);
    // A count of 0 has to be refused because takeFirst removes only faults with a positive count;
    // 0 would act without end, as -1 does.
    if (!ok || fault.after < 0 || fault.count == 0 || fault.count < -1 || fault.stallMs < 0 ||
        (then != QLatin1String("answer") && then != QLatin1String("drop")) || fault.status < 100 ||
        fault.status > 599 || fault.bytes < 0) {
        *error = QStringLiteral("bad value: count is at least 1 (or -1 for every call), after, ms and bytes "
                                "are whole numbers from 0, status 100..599, then \"answer\" or \"drop\"");
        return 0;
    }
    // A vendor page or file has no API method, no platform error and no call to run.
    static const QList<Fault::Kind> vendorKinds{Fault::Kind::Drop, Fault::Kind::Stall, Fault::Kind::Malformed,
                                                Fault::Kind::Html, Fault::Kind::Truncate};
    if (VendorServices::handles(fault.path) &&
        (!fault.method.isEmpty() || !vendorKinds.contains(fault.kind))) {
        *error = QStringLiteral("a fault on %1 takes no method and is one of drop, stall, malformed, html, "
                                "truncate")
                     .arg(fault.path);
        return 0;
    }
    // Ids start at 1 and are not reused after clear, which leaves 0 free to mean failure.
    fault.id = nextId++;
    faults.push_back(fault);
    return fault.id;
}

// The loop goes on after a fault is chosen, so later ones still count the call. With A (after 0,
// count 1) and B (after 1, count 1), call 1 takes A and raises B's seen to 1; call 2 raises it to
// 2 and takes B. Stopping at A would delay B to call 3.
template <typename Matches> std::optional<Fault> FaultInjector::takeFirst(Matches matches) {
    std::optional<Fault> chosen;
    for (Fault& fault : faults) {
        if (!matches(fault))
            continue;
        ++fault.seen;
        if (!chosen && fault.seen > fault.after) {
            ++fault.applied;
            // Copied after the increment, so the copy includes this use, and it outlives the erase
            // below, which may remove the original.
            chosen = fault;
        }
    }
    std::erase_if(faults, [](const Fault& f) { return f.count > 0 && f.applied >= f.count; });
    return chosen;
}

std::optional<Fault> FaultInjector::take(const QString& path, const QString& method) {
    return takeFirst([&](const Fault& fault) {
        return (fault.method.isEmpty() || fault.method == method) &&
               (fault.path.isEmpty() || fault.path == path);
    });
}

std::optional<Fault> FaultInjector::takeForVendor(const QString& path) {
    // An empty path is no wildcard here, unlike in take. The method is not compared, since add
    // refuses one on a vendor path.
    return takeFirst([&](const Fault& fault) { return fault.path == path; });
}

QJsonArray FaultInjector::toJson() const {
    QJsonArray list;
    for (const Fault& fault : faults)
        list.append(fault.toJson());
    return list;
}
