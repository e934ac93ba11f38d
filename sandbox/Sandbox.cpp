/*
 * Routes each request by host and path to the part that answers it, and lets an armed fault
 * replace, spoil or delay the answer to API calls and vendor requests. An API call is logged
 * first, which gives it a sequence number; then it meets a fault or goes through run, and record
 * writes its outcome under that number. Everything works on the one SandboxState, which the
 * control interface changes too. Stalled requests wait in held until their timer fires or a reset
 * ends them.
 */
#include "Sandbox.h"

#include "ApiErrors.h"
#include "Gateway.h"
#include "BentAnswer.h"
#include "ShopPages.h"
#include "VendorServices.h"

#include <QTimer>
#include <cstdio>
#include <utility>

Sandbox::Sandbox(Catalogue catalogue, bool verbose, QObject* parent)
    : QObject(parent), control(state, [this] { endStalls(); }),
      server([this](HttpExchange* exchange) { handle(exchange); }), verbose(verbose) {
    // The copy for loaded has to be taken before the move, which may leave catalogue empty.
    state.loaded = catalogue;
    state.current = std::move(catalogue);
}

// The file is read into a separate catalogue, and stateFile is set only afterwards, so a failed
// load changes neither the working shop nor where it is kept.
bool Sandbox::keepStateIn(const QString& file, QString* error) {
    StateFile kept(file);
    if (kept.exists()) {
        Catalogue saved;
        if (!kept.load(&saved, error))
            return false;
        // The vendor texts given at start must be carried over, or replacing current would lose
        // them.
        saved.vendor = state.current.vendor; // the file keeps the shops only
        state.current = std::move(saved);
    }
    stateFile = std::move(kept);
    // Writes at once, so a new file exists before the first request. A failed write is reported on
    // stderr and does not make this function return false.
    saveState();
    return true;
}

// Every request may have changed the shop: a call that ran, a control request, a reset.
void Sandbox::saveState() {
    QString error;
    // Does nothing until keepStateIn has set a file.
    if (stateFile && !stateFile->save(state.current, &error))
        std::fprintf(stderr, "orvello-sandbox: the state was not saved: %s\n", qPrintable(error));
}

bool Sandbox::listen(quint16 port, QString* error) {
    return server.listen(port, error);
}

// The order of the tests matters: shop pages come first because they are recognised by the Host
// header together with a path as plain as "/". Shop pages, vendor requests and robots return
// early, without saving; the other branches reach saveState at the end.
void Sandbox::handle(HttpExchange* exchange) {
    const HttpRequest& request = exchange->request();
    // The page is built now and only its sending waits, so a change to the shop during the delay
    // does not show in it.
    if (std::optional<HttpResponse> page = ShopPages::answer(request, state.current, server.port())) {
        // A slow shop, so that a search can be watched page by page.
        QTimer::singleShot(state.limits.shopPageDelayMs(), this,
                           [exchange = QPointer<HttpExchange>(exchange), answer = *page] {
                               // The client may have gone during the delay; the QPointer is then
                               // null and the answer is dropped.
                               if (exchange)
                                   exchange->respond(answer);
                           });
        return;
    }
    if (VendorServices::handles(request.path)) {
        handleVendor(exchange);
        return;
    }
    if (ChatRobots::handles(request.path)) {
        handleRobot(exchange); // the robots keep nothing in the state file
        return;
    }
    if (request.path.startsWith(ControlApi::Prefix))
        exchange->respond(control.handle(request, server.port()));
    else if (Gateway::isApiPath(request.path))
        handleApi(exchange);
    else if (LoginPages::handles(request.path))
        exchange->respond(loginPages.handle(request, state.current));
    else
        exchange->respond(HttpResponse::text(404, "orvello-sandbox: no such page\n"));
    saveState();
}

void Sandbox::handleApi(HttpExchange* exchange) {
    const HttpRequest& request = exchange->request();
    Params params;
    addFormParams(request.query, params);
    const bool allowedVerb = request.method == "POST" || request.method == "GET";
    const QByteArray contentType = request.header("content-type").toLower();
    // A body without a content type is read as a form too. A body of another type adds no
    // parameters here, though the log entry still keeps it whole.
    if (contentType.isEmpty() || contentType.startsWith("application/x-www-form-urlencoded"))
        addFormParams(request.body, params);

    // Logged before anything is answered, because the sequence number that add returns is needed
    // for the request id (entry 7 answers as "sbx-7") and for the later record. Until then the
    // entry reads "pending". The signature result here is for the log and decides nothing in this
    // method.
    LoggedCall call;
    call.time = QDateTime::currentDateTime();
    call.httpMethod = QString::fromLatin1(request.method);
    call.path = request.path;
    call.params = params;
    call.body = request.body;
    call.signatureOk = Gateway::signatureOk(request.path, params, state.current);
    call.relay = request.path == Gateway::RelayPath;
    call.answered = QStringLiteral("pending");
    const qint64 seq = state.log.add(std::move(call));

    // The gateway serves only POST and GET; other verbs are refused before any fault or check.
    if (!allowedVerb) {
        const ApiError refused = ApiErrors::httpActionNotAllowed();
        exchange->respond({405, "text/xml;charset=UTF-8",
                           ApiErrors::toXml(refused, QStringLiteral("sbx-%1").arg(seq)),
                           "Allow: GET, POST\r\n"});
        record(seq, QStringLiteral("error"), QStringLiteral("%1 %2").arg(refused.code).arg(refused.msg));
        return;
    }
    // Asked for only after the verb check, so a refused verb does not use up a fault meant for a
    // real call.
    const std::optional<Fault> fault =
        state.faults.take(request.path, params.value(QStringLiteral("method")));
    if (fault)
        applyFault(exchange, seq, params, *fault);
    else
        exchange->respond(HttpResponse::xml(run(request.path, seq, params)));
}

// The kinds fall into three groups: those that answer or cut without running the call, those that
// run it and then spoil the answer, and the stall, which decides later. Each branch must leave an
// outcome in the log, through record, run, bentCallAnswer or stall, or the entry would stay
// "pending".
void Sandbox::applyFault(HttpExchange* exchange, qint64 seq, const Params& params, const Fault& fault) {
    const QString kind = Fault::kindName(fault.kind);
    switch (fault.kind) {
    case Fault::Kind::Isp:
    case Fault::Kind::Error:
        exchange->respond(
            HttpResponse::xml(ApiErrors::toXml(fault.error, QStringLiteral("sbx-%1").arg(seq))));
        record(seq, kind,
               QStringLiteral("%1 %2 %3").arg(fault.error.code).arg(fault.error.msg, fault.error.subCode));
        break;
    case Fault::Kind::Drop:
        exchange->cutMidResponse();
        record(seq, kind, QStringLiteral("connection cut, call not run"));
        break;
    case Fault::Kind::Malformed:
        exchange->respond({fault.status, "text/xml;charset=UTF-8", fault.body});
        record(seq, kind, QStringLiteral("HTTP %1, a body that is not XML").arg(fault.status));
        break;
    case Fault::Kind::Html:
        exchange->respond({fault.status, "text/html; charset=utf-8", fault.body});
        record(seq, kind, QStringLiteral("HTTP %1, an HTML page").arg(fault.status));
        break;
    // The call runs before the connection is cut, so the shop may have changed although the client
    // saw a failure. Swapping the two steps would not alter the answer, but the pair stands for
    // work done and then lost.
    case Fault::Kind::ApplyThenDrop:
        run(exchange->request().path, seq, params, kind, QStringLiteral("then the connection was cut"));
        exchange->cutMidResponse();
        break;
    case Fault::Kind::ApplyThenClose:
        run(exchange->request().path, seq, params, kind,
            QStringLiteral("then the connection was closed without an answer"));
        exchange->closeWithoutAnswer();
        break;
    case Fault::Kind::Stall:
        stall(exchange, seq, params, fault);
        break;
    // run is evaluated as an argument, so the whole call is done and recorded before any byte is
    // sent.
    case Fault::Kind::Truncate:
        exchange->respondTruncated(
            HttpResponse::xml(run(exchange->request().path, seq, params, kind,
                                  QStringLiteral("then the answer was cut after %1 bytes").arg(fault.bytes))),
            fault.bytes);
        break;
    // The three kinds share one path: bentCallAnswer supplies a genuine answer and BendAnswer
    // alters it according to the kind.
    case Fault::Kind::EmptyAnswer:
    case Fault::Kind::OtherItem:
    case Fault::Kind::OtherValue:
        exchange->respond(HttpResponse::xml(BendAnswer(bentCallAnswer(exchange->request().path, seq, params, fault), fault.kind)));
        break;
    }
}

// The answer a bent fault starts from: the call run for real (`apply`), or run on a copy of the
// shop so that nothing changes.
QByteArray Sandbox::bentCallAnswer(const QString& path, qint64 seq, const Params& params, const Fault& fault) {
    const QString kind = Fault::kindName(fault.kind);
    if (fault.apply)
        return run(path, seq, params, kind, QStringLiteral("then its answer was bent"));
    // Gateway::answer changes the catalogue it is given, so it gets a throwaway copy. This path
    // also goes past run, and with it past the platform limits.
    Catalogue untouched = state.current;
    const GatewayAnswer answer = Gateway::answer(path, params, untouched, QStringLiteral("sbx-%1").arg(seq));
    record(seq, kind, QStringLiteral("not run; a bent answer"));
    return answer.xml;
}

QByteArray Sandbox::run(const QString& path, qint64 seq, const Params& params, const QString& answeredAs,
                        const QString& afterwards) {
    const QString requestId = QStringLiteral("sbx-%1").arg(seq);
    // The limits come before the gateway: a refused call changes nothing in the shop and is logged
    // as "error", even when a fault passed answeredAs.
    if (const std::optional<ApiError> limited = state.limits.admit(params, state.current, platformClock())) {
        record(seq, QStringLiteral("error"), QStringLiteral("%1 %2 %3").arg(limited->code).arg(limited->msg, limited->subMsg));
        return ApiErrors::toXml(*limited, requestId);
    }
    const GatewayAnswer answer = Gateway::answer(path, params, state.current, requestId);
    const QString outcome = answer.errorCode ? QStringLiteral("error") : QStringLiteral("ok");
    QString detail =
        answer.errorCode ? QStringLiteral("%1 %2").arg(answer.errorCode).arg(answer.errorText) : QString();
    // For a call let through by a fault, the log shows the fault's kind and the detail tells how
    // the call itself went: code 27 with "Invalid session" gives "ran: error 27 Invalid session;
    // answered late", and a success gives "ran: ok; answered late". Both strings go into one arg
    // call, so a "%2" inside the error text is not replaced.
    if (!answeredAs.isEmpty())
        detail = QStringLiteral("ran: %1; %2").arg((outcome + u' ' + detail).trimmed(), afterwards);
    record(seq, answeredAs.isEmpty() ? outcome : answeredAs, detail);
    return answer.xml;
}

// Nothing runs when the request arrives. If the fault wants an answer, the call runs at release,
// against the shop and limits as they are by then; otherwise the connection is cut and the call
// never runs. Path and parameters are copied into the lambda because the exchange may be gone when
// the timer fires.
void Sandbox::stall(HttpExchange* exchange, qint64 seq, const Params& params, const Fault& fault) {
    // The first of two records for this entry; the release replaces it with the final "stall"
    // outcome.
    record(seq, QStringLiteral("pending"), QStringLiteral("stalling %1 ms").arg(fault.stallMs));
    hold(exchange, fault.stallMs,
         [this, path = exchange->request().path, seq, params,
          thenAnswer = fault.thenAnswer](HttpExchange* late) {
             if (!late) {
                 record(seq, QStringLiteral("stall"), QStringLiteral("the client went away, call not run"));
             } else if (thenAnswer) {
                 late->respond(HttpResponse::xml(
                     run(path, seq, params, QStringLiteral("stall"), QStringLiteral("answered late"))));
             } else {
                 late->cutMidResponse();
                 record(seq, QStringLiteral("stall"), QStringLiteral("connection cut, call not run"));
             }
         });
}

void Sandbox::handleVendor(HttpExchange* exchange) {
    const HttpRequest& request = exchange->request();
    // Logged before the fault is looked up, so a request that ends in a cut connection is listed
    // as well.
    state.vendorRequests.add(VendorServices::logged(request));
    const std::optional<Fault> fault = state.faults.takeForVendor(request.path);
    if (verbose) {
        std::fprintf(stderr, "orvello-sandbox vendor %s %s %s\n", request.method.constData(),
                     qPrintable(request.path), fault ? qPrintable(Fault::kindName(fault->kind)) : "answered");
    }
    if (fault)
        applyVendorFault(exchange, *fault);
    else
        exchange->respond(VendorServices::answer(request, state.current.vendor, state.updateFolder));
}

void Sandbox::applyVendorFault(HttpExchange* exchange, const Fault& fault) {
    // The answer as the texts and files stand when it is sent (late, for a stall).
    auto answerOf = [this](HttpExchange* to) {
        return VendorServices::answer(to->request(), state.current.vendor, state.updateFolder);
    };
    switch (fault.kind) {
    case Fault::Kind::Drop:
        exchange->cutMidResponse();
        break;
    case Fault::Kind::Truncate:
        exchange->respondTruncated(answerOf(exchange), fault.bytes);
        break;
    // Starts from the real answer, so whatever is not overwritten stays: Malformed keeps the
    // content type the client expects, and Html changes that too.
    case Fault::Kind::Malformed:
    case Fault::Kind::Html: {
        HttpResponse answer = answerOf(exchange);
        answer.status = fault.status;
        answer.body = fault.body;
        if (fault.kind == Fault::Kind::Html)
            answer.contentType = "text/html; charset=utf-8";
        exchange->respond(answer);
        break;
    }
    case Fault::Kind::Stall:
        // A null late means that the client went away; no outcome is recorded for vendor requests,
        // so nothing is left to do.
        hold(exchange, fault.stallMs, [answerOf, thenAnswer = fault.thenAnswer](HttpExchange* late) {
            if (late && thenAnswer)
                late->respond(answerOf(late));
            else if (late)
                late->cutMidResponse();
        });
        break;
    default: // refused when armed (FaultInjector::add)
        exchange->cutMidResponse();
        break;
    }
}

// receive decides everything, including whether the robot answers at all; this method only carries
// the decision out. The verbose line shows status 0 when the connection is closed or cut.
void Sandbox::handleRobot(HttpExchange* exchange) {
    const RobotReply reply = state.robots.receive(exchange->request());
    if (verbose) {
        const HttpRequest& request = exchange->request();
        std::fprintf(stderr, "orvello-sandbox robot %s %s %d\n", request.method.constData(),
                     qPrintable(request.path),
                     reply.action == RobotReply::Action::Answer ? reply.response.status : 0);
    }
    switch (reply.action) {
    case RobotReply::Action::Answer:
        exchange->respond(reply.response);
        break;
    case RobotReply::Action::Close:
        exchange->closeWithoutAnswer();
        break;
    case RobotReply::Action::Cut:
        exchange->cutMidResponse();
        break;
    }
}

// Holds the request on a timer, so that other requests go on being answered meanwhile.
void Sandbox::hold(HttpExchange* exchange, int ms, std::function<void(HttpExchange*)> release) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // Listed so that endStalls can find the timer and the exchange together.
    held.append({timer, exchange});
    connect(timer, &QTimer::timeout, this,
            [this, timer, exchange = QPointer<HttpExchange>(exchange), release = std::move(release)] {
                // The entry goes before release runs, so a reset can no longer close a request
                // that is being answered. deleteLater is needed because the timer is still
                // emitting the signal that runs this lambda.
                held.removeIf([timer](const Held& h) { return h.timer == timer; });
                timer->deleteLater();
                release(exchange.data());
            });
    timer->start(ms);
}

// A reset ends every held request without an answer and without running it.
void Sandbox::endStalls() {
    // Empties held before the loop, which then walks a list of its own that nothing else can
    // change.
    const QList<Held> ending = std::exchange(held, {});
    for (const Held& h : ending) {
        // Deleting the timer also drops its connection and the release function with it, so the
        // stalled call cannot run later.
        delete h.timer.data();
        if (h.exchange)
            h.exchange->closeWithoutAnswer();
    }
}

// May be called again for the same number, as a stall does: the later outcome is set on the same
// entry.
void Sandbox::record(qint64 seq, const QString& answered, const QString& detail) {
    state.log.setAnswer(seq, answered, detail);
    saveState(); // a stalled call runs after its request was taken
    if (verbose) {
        std::fprintf(stderr, "orvello-sandbox #%lld %s %s\n", static_cast<long long>(seq),
                     qPrintable(answered), qPrintable(detail));
    }
}
