/*
 * Downloads a shop's listing page by page and stores each page before asking for the next. start()
 * resets the run's counters and requestPage() sends the call through the chain, whose response
 * handler leads to pageArrived(). A full page arms pageTimer, and its tick checks for a cancel
 * before requesting again; a shorter page leads to finish(). The page number, counters and first
 * store error live in members across these callbacks, so one object carries one run at a time.
 */
#include "links/ShopListingDownload.h"

#include "common/Dialogs.h"
#include "common/Timings.h"
#include "links/ItemPrefixes.h"
#include "links/ShopListingPage.h"
#include "taobao/ApiRequestChain.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"

// Any value but Warehouse reads as on sale. method() falls back the same way, so the texts and the
// request agree.
QString ShopListingDownload::kindWord(int kind) {
    return kind == Warehouse ? QStringLiteral("仓库中") : QStringLiteral("销售中");
}

ShopListingDownload::ShopListingDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                                         int panel, QSqlDatabase db, QObject* parent)
    : QObject(parent), session(session), operations(operations), dialogs(dialogs), panel(panel),
      db(std::move(db)) {
    ApiFlowSettings settings;
    settings.panel = panel;
    settings.failureText = kDownloadFailureText;
    settings.platformErrors = PlatformErrorPolicy::Report;
    settings.transportErrors = TransportErrorPolicy::Report;
    settings.session = SessionRule::WhenKnown;
    settings.debugShowsAddress = true;
    chain = new ApiRequestChain(session, operations, dialogs, settings, this);
    // The answer check calls method() when an answer arrives, not here, so it expects the element
    // of the kind given to the latest start().
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString& text, const QVariant&) { pageArrived(text); };
    handlers.ended = [this](ChainEnd) { stop(); };
    // A page that is not the listing's own well-formed answer (an HTML page, a body cut short) is a
    // failed request, not an empty page.
    handlers.acceptsAnswer = [this](const QString& text) { return IsWellFormedAnswer(text, AnswerElementName(method())); };
    chain->setHandlers(std::move(handlers));
    // One tick requests one page. The timer is armed again only after that page's answer has been
    // stored.
    pageTimer.setSingleShot(true);
    connect(&pageTimer, &QTimer::timeout, this, &ShopListingDownload::pageTimerTick);
}

ShopListingDownload::~ShopListingDownload() = default;

void ShopListingDownload::start(int newKind, const QString& newCondition, qint64 newGroupKey) {
    // The kind must be set before the panel text and the request below, since both are derived
    // from it.
    kind = newKind;
    condition = newCondition.trimmed();
    groupKey = newGroupKey;
    pageNo = 1;
    total.clear();
    handledSoFar = 0;
    failedSoFar = 0;
    firstStoreError.clear();
    active = true;
    operation = operations.beginCancellable();
    operations.showPanel(panel,
                         QStringLiteral("正在下载当前店铺") + kindWord(kind) + QStringLiteral("列表..."));
    requestPage();
}

void ShopListingDownload::requestPage() {
    QStringList lines{QStringLiteral("fields=nick,approve_status,title,outer_id,num_iid")};
    if (!condition.isEmpty())
        lines << QStringLiteral("q=") + condition;
    lines << QStringLiteral("page_no=") + QString::number(pageNo)
          << QStringLiteral("page_size=") + QString::number(kPageSize);
    chain->send(method(), lines);
}

QString ShopListingDownload::method() const {
    return kind == Warehouse ? QStringLiteral("taobao.items.inventory.get") : QStringLiteral("taobao.items.onsale.get");
}

// Rejected items are not in the first number: with 200 items read, 3 of them refused and a
// reported total of 450, it shows 197/450.
QString ShopListingDownload::caption() const {
    return QStringLiteral("正在下载当前店铺") + kindWord(kind) + QStringLiteral("列表...(") +
           QString::number(handledSoFar) + u'/' + total + u')';
}

void ShopListingDownload::pageArrived(const QString& responseText) {
    const ListingPage page = ParseListingPage(responseText);
    if (!page.ok) {
        // The panel stays: its "取消" ends the operation.
        dialogs.showWarning(page.error);
        active = false;
        emit stopped();
        return;
    }
    if (pageNo == 1)
        handledSoFar = 0;
    total = page.totalResults;
    const ListingStoreResult stored =
        StoreListingPage(db, page.items, groupKey, TaobaoItemPrefix());
    handledSoFar += stored.handled;
    failedSoFar += stored.failed;
    // Only the first error of the whole run is kept, and finish() shows it as the reason for all
    // failures.
    if (firstStoreError.isEmpty() && !stored.errors.isEmpty())
        firstStoreError = stored.errors.first();
    operations.setCaption(panel, caption());
    // The reported total plays no part here. 450 items end the run on page 3 with 50 items; 400
    // items need a third, empty page to end it.
    if (page.items.size() == kPageSize) {
        ++pageNo;
        pageTimer.start(Timings::current().listingPageMs);
    } else {
        finish();
    }
}

void ShopListingDownload::pageTimerTick() {
    // The pause between pages is where this class looks at the cancel token; pages stored before
    // it stay stored.
    if (operation.cancelled()) {
        operations.cancelHonoured(operation);
        stop();
        return;
    }
    requestPage();
}

void ShopListingDownload::finish() {
    // Cleared before the dialog and the signal, so running() is already false for whoever reacts
    // to them.
    active = false;
    operations.hidePanel(panel);
    const QString done = QStringLiteral("完成\"下载当前店铺") + kindWord(kind) + QStringLiteral("列表\"");
    if (failedSoFar == 0) {
        dialogs.showInfo(done + QStringLiteral(",请确认."));
    } else {
        dialogs.showWarning(done + QStringLiteral(",其中 ") + QString::number(failedSoFar) +
                            QStringLiteral(" 个宝贝保存失败,请确认.\r\n错误原因: ") + firstStoreError);
    }
    emit completed();
}

void ShopListingDownload::stop() {
    active = false;
    emit stopped();
}
