/*
 * Sends one small signed request through the request chain and reduces its outcome to a single yes
 * or no. start() marks the check active, and whichever handler the chain calls first ends it.
 */
#include "taobao/SessionCheck.h"

#include "taobao/ApiRequestChain.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"

namespace {
const QString kMethod = QStringLiteral("taobao.items.onsale.get");
} // namespace

SessionCheck::SessionCheck(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QObject* parent)
    : QObject(parent), operations(operations) {
    ApiFlowSettings settings;
    settings.panel = OperationState::TargetPanel;
    settings.failureText = kSessionCheckFailureText;
    settings.platformErrors = PlatformErrorPolicy::Report;
    settings.transportErrors = TransportErrorPolicy::Report;
    settings.session = SessionRule::Always;
    chain = new ApiRequestChain(session, operations, dialogs, settings, this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant&) { end(true); };
    handlers.ended = [this](ChainEnd) { end(false); };
    // For this method the document element must be "items_onsale_get_response".
    handlers.acceptsAnswer = [](const QString& text) { return IsWellFormedAnswer(text, AnswerElementName(kMethod)); };
    chain->setHandlers(std::move(handlers));
}

void SessionCheck::start() {
    active = true;
    operations.beginCancellable();
    operations.showPanel(OperationState::TargetPanel, QStringLiteral("正在检查店铺登录状态..."));
    chain->send(kMethod, {QStringLiteral("fields=num_iid"), QStringLiteral("page_no=1"), QStringLiteral("page_size=1")});
}

// A later call finds the check inactive and does nothing, so each start gives at most one finished
// signal. The flag falls before the signal, so a receiver sees running() as false. The panel is
// hidden here only on success.
void SessionCheck::end(bool accepted) {
    if (!active)
        return;
    active = false;
    if (accepted)
        operations.hidePanel(OperationState::TargetPanel);
    emit finished(accepted);
}
