#include "downloads/ItemDownload.h"

#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"

#include <QSet>

namespace {
const QString kListMethod = QStringLiteral("taobao.items.list.get");
const QString kForeignSellerText =
    QStringLiteral("下载失败，选择的登录帐号与下载的宝贝所属卖家不一致,请选择正确的帐号再下载.");
} // namespace

const QString ItemDownload::kFields = QStringLiteral(
    "nick,props_name,approve_status,title,num,price,property_alias,outer_id,num_iid,sku.sku_id,"
    "sku.properties_name,sku.properties,sku.quantity,sku.price,sku.outer_id,is_fenxiao");

ItemDownload::ItemDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                           QSqlDatabase db, ApiFlowSettings settings, QObject* parent)
    : QObject(parent), session(session), operations(operations), dialogs(dialogs), db(std::move(db)),
      panel(settings.panel) {
    chain = new ApiRequestChain(session, operations, dialogs, std::move(settings), this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString& text, const QVariant&) { answerArrived(text); };
    handlers.step = [this] { stepDue(); };
    handlers.ended = [this](ChainEnd) { endRun(false); };
    handlers.acceptsAnswer = [](const QString& text) {
        return IsWellFormedAnswer(text, AnswerElementName(kListMethod));
    };
    chain->setHandlers(std::move(handlers));
    storeTimer.setSingleShot(true);
    connect(&storeTimer, &QTimer::timeout, this, [this] {
        if (active)
            storeWaitingAnswers();
    });
}

ItemDownload::~ItemDownload() = default;

void ItemDownload::run(const QStringList& batches, const ItemStoreOptions& options, bool simple) {
    // Called right after the subclass began its operation: this run's cancel is that one's.
    operation = operations.currentOperation();
    queue = batches;
    unanswered.clear();
    done = 0;
    oldRowsReplaced = false;
    waiting.clear();
    storeOptions = options;
    simpleSku = simple;
    active = true;
    emit started();
    sendHead();
}

void ItemDownload::sendHead() {
    chain->send(kListMethod,
                {QStringLiteral("num_iids=") + queue.first(), QStringLiteral("fields=") + kFields},
                queue.first());
}

void ItemDownload::stepDue() {
    if (!active || queue.isEmpty())
        return;
    const QString caption = progressCaption(ProgressPercent(done, done + int(queue.size())));
    operations.setCaption(panel, caption);
    progressShown(caption);
    sendHead();
}

void ItemDownload::progressShown(const QString&) {}

void ItemDownload::answerArrived(const QString& responseText) {
    if (!active)
        return;
    // Answers that come quickly wait to be stored together: a commit costs more than an answer's
    // rows. They wait a second at most, and every end of the run stores them first. An answer
    // that cannot be stored whole is stored at once, so the run stops where it always did.
    QList<ParsedItem> items = ParseItemLines(FlattenXml(responseText), simpleSku);
    QSet<QString> answered;
    for (const ParsedItem& item : items)
        answered.insert(item.numIid);
    for (const QString& id : queue.first().split(u',', Qt::SkipEmptyParts)) {
        if (!answered.contains(id.trimmed()))
            unanswered << id.trimmed();
    }
    const bool whole = StoresWhole(items, storeOptions);
    waiting.append(std::move(items));
    if (waiting.size() == 1)
        storeTimer.start(kLongestStoreWaitMs);
    if (!whole || queue.size() == 1 || waiting.size() >= kAnswersPerTransaction) {
        if (!storeWaitingAnswers())
            return;
    }
    ++done;
    queue.removeFirst();
    if (!queue.isEmpty()) {
        chain->scheduleNextStep();
        return;
    }
    // A cancel while the last batch was in flight: the run ends as one cancelled between batches.
    if (operation.cancelled()) {
        operations.cancelHonoured(operation);
        endRun(false);
    }
    else
        completeRun();
}

bool ItemDownload::storeWaitingAnswers() {
    storeTimer.stop();
    if (waiting.isEmpty())
        return true;
    ItemStoreOptions options = storeOptions;
    if (!oldRowsReplaced)
        options.beforeRows = [this] { replaceOldRows(); };
    const ItemStoreOutcome outcome = StoreItemAnswers(db, std::exchange(waiting, {}), options);
    oldRowsReplaced = true;
    switch (outcome.kind) {
    case ItemStoreOutcome::Stored:
        return true;
    case ItemStoreOutcome::ForeignSeller:
        dialogs.showWarning(kForeignSellerText);
        operations.hidePanel(panel);
        endRun(false);
        return false;
    case ItemStoreOutcome::Failed:
        DebugLog::instance().append(QStringLiteral("Error:") + outcome.error + QStringLiteral("\r\n") +
                                    outcome.statement);
        failRun(outcome.error);
        return false;
    }
    return true;
}

bool ItemDownload::everyItemAnswered() const {
    if (unanswered.isEmpty())
        return true;
    DebugLog::instance().append(QStringLiteral("淘宝没有返回以下 %1 个宝贝(已下架、删除或链接有误),数据不完整:\r\n")
                                    .arg(unanswered.size()) +
                                unanswered.join(QStringLiteral("\r\n")));
    return false;
}

void ItemDownload::failRun(const QString& error) {
    dialogs.showError(kHintCaption, kDownloadFailureText + error);
    operations.hidePanel(panel);
    endRun(false);
}

void ItemDownload::endRun(bool completed) {
    if (!active)
        return;
    // Answers still waiting are stored whatever ended the run; a failure among them has told
    // the seller and ended the run itself.
    if (!waiting.isEmpty() && !storeWaitingAnswers())
        return;
    active = false;
    queue.clear();
    if (endSteps)
        endSteps(completed);
    emit finished(completed);
}

QString ItemDownload::finishingCaption() {
    return QStringLiteral("下载完毕,正在刷新并保存数据...");
}
