/*
 * Sends signed POST requests one at a time and sorts each outcome into an accepted answer, a
 * platform error or a transport failure. The owner drives the run through the callbacks in `on`: a
 * paced timer asks for the next step, an accepted answer comes back with the context given to
 * send(), and the end is reported with its reason. Errors are offered to the owner's callbacks
 * first and then follow the policies in config. Retries go through OperationState, which comes
 * back through the pair of functions registered in the constructor. The timer ticks look for a
 * cancel of the operation that was current at the last send().
 */
#include "taobao/ApiRequestChain.h"

#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "common/Timings.h"
#include "taobao/ApiTexts.h"
#include "taobao/PlatformRefusal.h"
#include "taobao/ResponseParsing.h"
#include "taobao/SingleSendBody.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

const QString ApiRequestChain::kUserAgent = QStringLiteral(
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; "
    ".NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; Tablet PC 2.0)");

namespace {
// Both limits are compared with the same operations.retryCount(). At a count of 5 a transport
// failure ends the run, while a platform error is still retried up to a count of 29.
constexpr int kPlatformRetryLimit = 30;
constexpr int kTransportRetryLimit = 5;

// A body shorter (or longer) than its announced length is a broken transfer, not an answer:
// half an upload answer must never read as a success without "<error_response>".
bool bodyCutShort(QNetworkReply* reply, const QByteArray& body) {
    // Without an announced length there is nothing to compare. With a compressed answer the header
    // counts the packed bytes while the body is already unpacked, so that case is left out too. An
    // announced 1200 with 800 bytes read gives true.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!length.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return false;
    return length.toLongLong() != body.size();
}
} // namespace

// Sets what the shop-writing flows have in common and leaves retryFlow at its default. A Retry
// policy takes effect only with a retryFlow of 0 or more; below that, errors are reported and end
// the run.
ApiFlowSettings ShopWriteFlow(const QString& failureText, PlatformErrorPolicy platformErrors,
                              TransportErrorPolicy transportErrors) {
    ApiFlowSettings settings;
    settings.panel = OperationState::TargetPanel;
    settings.failureText = failureText;
    settings.platformErrors = platformErrors;
    settings.transportErrors = transportErrors;
    settings.session = SessionRule::Always;
    settings.order = ParameterOrder::Sorted;
    settings.pacing = Pacing::Source;
    return settings;
}

ApiRequestChain::ApiRequestChain(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                                 ApiFlowSettings settings, QObject* parent)
    : QObject(parent), session(session), operations(operations), dialogs(dialogs),
      config(std::move(settings)) {
    // The step timer fires once per scheduling. The ban timer keeps repeating until banTick()
    // stops it.
    stepTimer.setSingleShot(true);
    connect(&stepTimer, &QTimer::timeout, this, &ApiRequestChain::stepTick);
    connect(&banTimer, &QTimer::timeout, this, &ApiRequestChain::banTick);
    replaceNetwork();
    // OperationState has a lifetime of its own, so the functions given to it hold a QPointer,
    // which turns null when this chain is destroyed, and then do nothing.
    if (config.retryFlow >= 0) {
        QPointer<ApiRequestChain> self(this);
        operations.setFlowResume(config.retryFlow, {[self] {
                                                        if (self)
                                                            self->scheduleNextStep();
                                                    },
                                                    [self] {
                                                        if (self)
                                                            self->end(ChainEnd::Cancelled);
                                                    }});
    }
}

ApiRequestChain::~ApiRequestChain() {
    // abort() emits finished() at once, so the reply is disconnected first; otherwise the handler
    // would run on an object being destroyed.
    if (inFlight) {
        inFlight->disconnect(this);
        inFlight->abort();
    }
}

// Starts over without the old manager's connections. The old one goes by deleteLater() because
// this can run inside the finished() signal of a reply that belongs to it.
void ApiRequestChain::replaceNetwork() {
    if (manager)
        manager->deleteLater();
    manager = new QNetworkAccessManager(this);
}

void ApiRequestChain::send(const QString& method, const QStringList& ownLines, const QVariant& context,
                           Delivery delivery) {
    // A new request displaces one still in flight. Disconnecting before abort() keeps the dropped
    // reply from being handled as a transport failure.
    if (inFlight) {
        inFlight->disconnect(this);
        inFlight->abort();
        inFlight->deleteLater();
    }
    // finished() appends to this text, so an earlier answer left in it would be read as part of
    // the next one.
    response.clear();
    // The request belongs to the operation running now: its cancel is the one that counts.
    operation = operations.currentOperation();
    const SignedRequest request = BuildSignedRequest(session, method, ownLines, config.session, config.order);

    QNetworkRequest post{QUrl(request.url)};
    post.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/x-www-form-urlencoded"));
    post.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    post.setRawHeader("Referer", request.referer.toUtf8());
    // A transfer that stalls for this long is aborted by Qt and arrives in finished() as a network
    // error.
    post.setTransferTimeout(Timings::current().requestTimeoutMs);

    QNetworkReply* reply = nullptr;
    if (delivery == Delivery::AtMostOnce) {
        // A connection kept from an earlier request may have been closed by the server meanwhile,
        // and the network layer would then send this one again on a new connection: start afresh,
        // and do not keep the connection for whatever comes next.
        manager->clearConnectionCache();
        post.setRawHeader("Connection", "close");
        // The Connection header has a meaning only in HTTP/1, so HTTP/2 is switched off for it to
        // count.
        post.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto* body = new SingleSendBody(request.body);
        reply = manager->post(post, body);
        // post() reads from the device while sending, so the body must live as long as the reply;
        // as its child it is deleted with it.
        body->setParent(reply);
    } else {
        reply = manager->post(post, request.body);
    }
    inFlight = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, context] { finished(reply, context); });

    DebugLog& debug = DebugLog::instance();
    if (config.logToDebugPane && debug.enabled())
        debug.append(config.debugShowsAddress ? request.url + u'?' + request.debugBody : request.debugBody);
}

// Starting a running timer restarts it, so two calls before the tick still give one step.
void ApiRequestChain::scheduleNextStep() {
    stepTimer.start(config.pacing == Pacing::Target ? Timings::current().targetPacingMs
                                                    : Timings::current().sourcePacingMs);
}

// A cancel made while a request is in flight does not abort it here; it counts at the next tick,
// before the owner is asked for another request.
void ApiRequestChain::stepTick() {
    stepTimer.stop();
    if (operation.cancelled()) {
        operations.cancelHonoured(operation);
        end(ChainEnd::Cancelled);
        return;
    }
    if (on.step)
        on.step();
}

// Counts the ban down on the flow's panel, then sends the same request again as a retry would,
// without using up the retry count. A cancel meanwhile ends the run at the next second.
void ApiRequestChain::waitOutBan(int seconds) {
    banLeft = seconds;
    emit operations.callLimitBanned(seconds);
    captionBeforeBan = operations.panelCaption(config.panel);
    operations.setCaption(config.panel, CallLimitCaption(banLeft));
    banTimer.start(Timings::current().countdownTickMs);
}

// For a ban of 3 the caption shows 3, 2 and 1, and the third tick puts the old caption back. The
// chain keeps no copy of the refused request: on.step has to send it again.
void ApiRequestChain::banTick() {
    if (operation.cancelled()) {
        operations.cancelHonoured(operation);
        banTimer.stop();
        operations.hidePanel(config.panel);
        end(ChainEnd::Cancelled);
        return;
    }
    if (--banLeft > 0) {
        operations.setCaption(config.panel, CallLimitCaption(banLeft));
        return;
    }
    banTimer.stop();
    operations.setCaption(config.panel, captionBeforeBan);
    scheduleNextStep();
}

void ApiRequestChain::end(ChainEnd reason) {
    if (on.ended)
        on.ended(reason);
}

// The first check that fails decides the outcome: network error, body length, platform error, then
// the owner's acceptsAnswer. on.response gets only an answer that passed them all. Qt reports HTTP
// statuses of 400 and above as network errors too, so their bodies are not read.
void ApiRequestChain::finished(QNetworkReply* reply, const QVariant& context) {
    reply->deleteLater();
    if (inFlight == reply)
        inFlight.clear();
    lastTransportText.clear();
    if (reply->error() != QNetworkReply::NoError) {
        // A connection that was never made is no fault of Taobao's servers: name where and why.
        if (neverSent(reply->error())) {
            // port() is -1 when the address names no port, and the text then shows the host alone.
            const QUrl address = reply->url();
            lastTransportText = kNoConnectionText.arg(address.host() +
                                                    (address.port() > 0 ? u':' + QString::number(address.port()) : QString()),
                                                reply->errorString());
        }
        transportFailure(reply->error(), context);
        return;
    }
    const QByteArray body = reply->readAll();
    if (bodyCutShort(reply, body)) {
        // Qt saw no error here, so this code tells on.transportError what kind of failure it was.
        // The server may already have carried out the request.
        transportFailure(QNetworkReply::ProtocolFailure, context);
        return;
    }

    response += QString::fromUtf8(body);
    DebugLog& debug = DebugLog::instance();
    if (config.logToDebugPane && debug.enabled())
        debug.append(maskSessionKey(response, session.sessionKey()));
    apiError.clear();
    if (IsErrorResponse(response)) {
        apiError = ApiErrorText(response);
        platformError(response, context);
        return;
    }
    if (on.acceptsAnswer && !on.acceptsAnswer(response)) {
        transportFailure(QNetworkReply::UnknownContentError, context);
        return;
    }
    if (on.response)
        on.response(response, context);
}

// An owner's callback that returns true takes over the error entirely, including the ban and
// refused-session handling below.
void ApiRequestChain::platformError(const QString& answer, const QVariant& context) {
    const QString errorText = apiError;
    if (on.platformError && on.platformError(errorText, context))
        return;
    // Whatever the flow's policy: a ban is waited out, and a refused session ends the run.
    if (const std::optional<int> ban = CallLimitBanSeconds(answer)) {
        waitOutBan(*ban);
        return;
    }
    if (IsSessionRefusal(answer)) {
        operations.hideBothPanels();
        dialogs.showError(kHintCaption, kSessionRefusedText);
        emit operations.sessionRefused();
        end(ChainEnd::PlatformError);
        return;
    }
    // The two policies use this mark in opposite ways: Skip passes over only errors without it,
    // Retry repeats only errors with it.
    const bool ispError = answer.contains(QLatin1String("isp."));
    switch (config.platformErrors) {
    case PlatformErrorPolicy::Report:
        reportPlatformError(errorText);
        return;
    case PlatformErrorPolicy::Skip:
        if (!on.skipped || !on.skipErrors || !on.skipErrors() || ispError)
            reportPlatformError(errorText);
        else
            on.skipped(context);
        // The chain schedules nothing after a skip; on.skipped has to carry the run on itself.
        return;
    case PlatformErrorPolicy::Retry:
        if (!session.credentials().retryOnIspError || operation.cancelled() || !ispError ||
            config.retryFlow < 0) {
            reportPlatformError(errorText);
        } else if (operations.retryCount() >= kPlatformRetryLimit) {
            operations.hideBothPanels();
            dialogs.showError(kHintCaption, errorText);
            end(ChainEnd::RetryLimit);
        } else {
            // The run is not ended here: it waits for OperationState to call one of the two
            // functions registered for this flow.
            operations.scheduleRetry(config.retryFlow, kPlatformRetryPrefix);
        }
        return;
    }
}

void ApiRequestChain::reportPlatformError(const QString& errorText) {
    // The busy panel goes before the box: the box is the end of the operation.
    operations.hidePanel(config.panel);
    dialogs.showError(kHintCaption, config.failureText + errorText);
    end(ChainEnd::PlatformError);
}

// The detailed text exists only when the connection was never made; other failures get the general
// server message.
QString ApiRequestChain::transportFailureText() const {
    return lastTransportText.isEmpty() ? kServerFailureText : lastTransportText;
}

void ApiRequestChain::transportFailure(QNetworkReply::NetworkError error, const QVariant& context) {
    if (on.transportError && on.transportError(error, context)) {
        replaceNetwork();
        return;
    }
    if (config.transportErrors == TransportErrorPolicy::Retry && config.retryFlow >= 0) {
        emit operations.stopTrayAnimation();
        // Replaced before the count is checked, so a scheduled retry begins on fresh connections.
        replaceNetwork();
        if (operations.retryCount() >= kTransportRetryLimit) {
            operations.hideBothPanels();
            dialogs.showError(kHintCaption, transportFailureText());
            end(ChainEnd::RetryLimit);
        } else {
            operations.scheduleRetry(config.retryFlow, QString());
        }
        return;
    }
    // Reached by the other policies, and also by Retry when the flow has no number to resume by.
    operations.hideBothPanels();
    dialogs.showError(kHintCaption, transportFailureText());
    // This must come before end(): on.ended may start a new request, which would be lost if its
    // manager were replaced afterwards.
    replaceNetwork();
    end(ChainEnd::TransportError);
}
