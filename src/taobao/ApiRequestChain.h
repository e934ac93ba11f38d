#pragma once
// One marketplace flow's request loop: post a signed request → completion → response prologue →
// error policy → the flow's parser → pacing timer → next request.
//
// A flow supplies its settings (panel, retry flow, failure text, policies, session and ordering
// rules, pacing) and its handlers, then calls send() for the head item of its work queue. The
// chain posts it on its own QNetworkAccessManager (form body, Referer, user agent, time-out),
// and on completion:
//   - decodes the body as UTF-8 into lastResponse() (emptied by send), shows it in the debug pane
//     (session key masked), empties lastApiError();
//   - an "<error_response>": lastApiError() := ApiErrorText, then the platform-error policy
//     (Report / Skip / Retry, see ApiFlowSettings);
//   - otherwise calls `response` with the text and the context given to send(), so an answer
//     that arrives after a cancel is still recorded for the item it was sent for.
// A transport failure (no connection, time-out, an HTTP error status, a body cut short) replaces
// the network manager by a fresh one and follows the transport policy, unless the flow's
// `transportError` handler deals with it first. A flow may also refuse an answer that is not
// the one its method gives (`acceptsAnswer`): it then counts as a transport failure.
//
// After storing a response the flow calls scheduleNextStep(). When the one-shot pacing timer
// fires, a cancel of the operation the last request belonged to ends it (`ended(Cancelled)`); otherwise
// `step` runs and the flow sends its new head item. Retries go through OperationState's
// countdown, which restarts the same pacing timer, so `step` re-sends the unchanged head item.
//
// Whatever the flow's policies, a call-limit ban ("App Call Limited") is counted down on the panel
// and the same head item is sent again without using up a retry, and a session the platform no
// longer takes ends the run with "登录已失效,请重新登录." and OperationState::sessionRefused()
// (PlatformRefusal.h).
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "taobao/RequestSigning.h"
#include "taobao/TaobaoSession.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <functional>

class QNetworkAccessManager;

enum class PlatformErrorPolicy {
    // Failure text + error text (caption "提示", error icon); the flow's panel is hidden; the end.
    Report,
    // Rows of a checked list: with the skip box on and no "isp." in the response the row is
    // skipped (`skipped`), else as Report.
    Skip,
    // Batch downloads and the stock upload: an "isp." error with the retry option on and no
    // cancel pending is retried after the countdown; the 31st attempt shows the bare error text
    // and hides both panels. Anything else as Report.
    Retry,
};

enum class TransportErrorPolicy {
    // Both panels hidden, the server-failure message; the end.
    Report,
    // Tray animation stopped; retried after the countdown, at most 5 retries counted in the same
    // retry count as platform retries; then the server-failure message and both panels hidden.
    Retry,
};

enum class Pacing {
    Target, // Timings::targetPacingMs between requests
    Source, // Timings::sourcePacingMs
};

// Whether a request may reach the server more than once.
enum class Delivery {
    // Reading, or setting a value: Qt's network layer may send it again on a new connection when
    // the old one closes before the answer begins.
    Repeatable,
    // Adding to a value (an incremental stock write): sent on a connection of its own that is closed
    // after the answer, and never sent again by the network layer. A connection that ends before
    // the answer arrives as a transport failure (ContentReSendError or RemoteHostClosedError), so
    // the flow can report the unknown outcome instead of repeating it.
    AtMostOnce,
};

enum class ChainEnd {
    Cancelled,      // cancel found at a pacing tick or at the end of a countdown
    PlatformError,  // reported platform error
    TransportError, // reported transport failure
    RetryLimit,     // retries used up
};

struct ApiFlowSettings {
    int panel = OperationState::TargetPanel;
    int retryFlow = -1; // OperationState::Flow of a flow whose policies retry
    QString failureText;
    PlatformErrorPolicy platformErrors = PlatformErrorPolicy::Report;
    TransportErrorPolicy transportErrors = TransportErrorPolicy::Report;
    SessionRule session = SessionRule::WhenKnown;
    ParameterOrder order = ParameterOrder::Sorted;
    Pacing pacing = Pacing::Source;
    bool logToDebugPane = true;
    bool debugShowsAddress = false; // the debug pane gets gatewayUrl + "?" + body
};

// A flow that writes checked rows to the shop one at a time on the target panel, with the session
// always sent and the row pacing: only the failure text and the error policies differ.
ApiFlowSettings ShopWriteFlow(const QString& failureText, PlatformErrorPolicy platformErrors,
                              TransportErrorPolicy transportErrors);

struct ApiFlowHandlers {
    // A response that is not an error response; `context` as given to send().
    std::function<void(const QString& responseText, const QVariant& context)> response;
    // The pacing timer fired and no cancel is pending: send the head item.
    std::function<void()> step;
    // The operation ended without completing.
    std::function<void(ChainEnd reason)> ended;
    // Skip policy: the row was skipped without its effect.
    std::function<void(const QVariant& context)> skipped;
    // The state of the skip check box "执行失败时,跳过错误" (Skip policy).
    std::function<bool()> skipErrors;
    // Optional: sees every platform error first; returns true when it dealt with it itself.
    std::function<bool(const QString& apiErrorText, const QVariant& context)> platformError;
    // Optional: sees every transport failure first; returns true when it dealt with it itself
    // (the network manager is replaced either way). A body cut short arrives as ProtocolFailure,
    // a refused answer as UnknownContentError.
    std::function<bool(QNetworkReply::NetworkError error, const QVariant& context)> transportError;
    // Optional: false for an answer without "<error_response>" that is still not the method's
    // answer (an HTML page, a body that is not XML); it is then handled as a transport failure.
    std::function<bool(const QString& responseText)> acceptsAnswer;
};

class ApiRequestChain : public QObject {
    Q_OBJECT
public:
    // `session` and `operations` must outlive the chain. A chain whose settings name a retry flow registers
    // itself with `operations` as that flow's resume target (the last chain made for a flow wins).
    ApiRequestChain(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                    ApiFlowSettings settings, QObject* parent = nullptr);
    ~ApiRequestChain() override;

    void setHandlers(ApiFlowHandlers handlers) { on = std::move(handlers); }
    const ApiFlowSettings& settings() const { return config; }

    // Builds and posts one request. A request still in flight is abandoned without an answer.
    void send(const QString& method, const QStringList& ownLines, const QVariant& context = {},
              Delivery delivery = Delivery::Repeatable);
    // Starts the one-shot pacing timer.
    void scheduleNextStep();
    bool requestInFlight() const { return !inFlight.isNull(); }
    bool stepPending() const { return stepTimer.isActive() || banTimer.isActive(); }
    // The current network manager; replaced after each transport failure.
    QNetworkAccessManager* network() const { return manager; }
    // The body of the last answer, decoded; emptied when a request is sent.
    const QString& lastResponse() const { return response; }
    // ApiErrorText of the last answer when it was an error response; empty after any other answer.
    const QString& lastApiError() const { return apiError; }
    // What the seller is told of the last transport failure: kServerFailureText, or for a connection
    // that was never made (refused, unknown host) kNoConnectionText with the address and the reason.
    QString transportFailureText() const;

    static const QString kUserAgent;
    // The connection was never made (refused, unknown host): the request cannot have reached the server.
    static bool neverSent(QNetworkReply::NetworkError error) {
        return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError;
    }

private:
    void finished(QNetworkReply* reply, const QVariant& context);
    void platformError(const QString& answer, const QVariant& context);
    void reportPlatformError(const QString& errorText);
    void transportFailure(QNetworkReply::NetworkError error, const QVariant& context);
    void stepTick();
    void waitOutBan(int seconds);
    void banTick();
    void end(ChainEnd reason);
    void replaceNetwork();

    TaobaoSession& session;
    OperationState& operations;
    Dialogs& dialogs;
    ApiFlowSettings config;
    ApiFlowHandlers on;
    QNetworkAccessManager* manager = nullptr;
    QPointer<QNetworkReply> inFlight;
    CancelToken operation; // of the request sent last
    QTimer stepTimer;
    QTimer banTimer; // one tick a second while a call-limit ban runs out
    int banLeft = 0;
    QString captionBeforeBan;
    QString response;
    QString apiError;
    QString lastTransportText; // empty: kServerFailureText
};
