// The stock upload against the sandbox, through the real window: what reaches the shop and the
// store in both stock-update modes, refused starts, platform errors and the retry limit,
// cancelling, late answers, and transport failures that may or may not have reached the shop.
#include "fixtures/UploadFixture.h"
#include "support/WindowParts.h"

#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "comparison/ComparisonSettings.h"
#include "comparison/ui/DoNotSyncDialog.h"
#include "downloads/DataCompleteness.h"
#include "journal/OpenDoubts.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/RunUndo.h"
#include "shopwrites/StockPushPreview.h"
#include "shopwrites/ui/StockPushPreviewDialog.h"
#include "taobao/ApiTexts.h"
#include "taobao/PlatformRefusal.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

using namespace upload_fixture;

namespace {
const QString kIspText =
    QStringLiteral("Remote service error,isp.top-remote-connection-timeout,远程服务超时");
const QJsonObject kIspFields{{"msg", "Remote service error"},
                             {"sub_code", "isp.top-remote-connection-timeout"},
                             {"sub_msg", QStringLiteral("远程服务超时")}};
const QString kInvalidText = QStringLiteral("Invalid arguments,isv.invalid-parameter:quantity,数量不正确");
const QJsonObject kInvalidFields{{"msg", "Invalid arguments"},
                                 {"sub_code", "isv.invalid-parameter:quantity"},
                                 {"sub_msg", QStringLiteral("数量不正确")}};
} // namespace

class PushStockTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pushesEveryCheckedRow_data();
    void pushesEveryCheckedRow();
    void commandsWaitForALogin();
    void targetWithSeveralSourcesIsNeverPushed_data();
    void targetWithSeveralSourcesIsNeverPushed();
    void refusedStarts_data();
    void refusedStarts();
    void platformErrors_data();
    void platformErrors();
    void cancelInThePauseSendsNothingMore();
    void answerAfterCancelLandsOnItsOwnRow();
    void answerDuringARefillReachesTheNewRows();
    void cancelDuringCountdownHoldsWhenTheFlagIsCleared();
    void failuresAfterSending_data();
    void answersThatDoNotConfirmAreUnknown_data();
    void answersThatDoNotConfirmAreUnknown();
    void unknownIncrementIsHeldBackUntilSettled();
    void freshDownloadSettlesWithTheShopsQuantity();
    void failuresAfterSending();
    void refusedConnectionIsRetriedInIncrementalMode();
    void storeRefusalEndsTheRun();
    void previewListsTheCallsTheUploadMakes_data();
    void previewListsTheCallsTheUploadMakes();
    void negativeIncrementPastZeroGoesToZero();
    void stockListPushIsGuarded();
    void massChangeIsAskedOrHaltsThePlan_data();
    void massChangeIsAskedOrHaltsThePlan();
    void planStartAsksTheGuardOnce_data();
    void planStartAsksTheGuardOnce();
    void reserveIsKeptBackFromFullPushes();
    void unchangedSkusAreNoChange();
    void unreadableGuardSettingStopsThePush_data();
    void unreadableGuardSettingStopsThePush();
    void markedSkuIsNeverPushed();
    void undoRestoresTheShop_data();
    void undoRestoresTheShop();
    void cancelledUndoSendsNothingMore();
    void callLimitBanIsWaitedOut_data();
    void callLimitBanIsWaitedOut();
    void refusedSessionEndsTheRunWithoutRetries();

private:
    bool loseTheAnswerOfAnIncrement(UploadProgram& p);

    std::unique_ptr<SandboxProcess> sandbox;
};

void PushStockTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
    QVERIFY(sandbox->loadCatalogue(uploadCatalogue()));
}

void PushStockTest::init() {
    QVERIFY(sandbox->reset());
}

void PushStockTest::pushesEveryCheckedRow_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("stockAfter");
    QTest::addColumn<QString>("bCheckAfter");
    QTest::newRow("full, toolbar") << 0 << false << 3 << "1";
    QTest::newRow("incremental, menu") << 1 << true << 13 << "0";
}

// Target 10, source 3: full mode sets the shop to 3, incremental adds 3. The list rows are
// unchecked and show the new quantity, the store keeps it, and the run time becomes parameter 2.
void PushStockTest::pushesEveryCheckedRow() {
    QFETCH(int, mode);
    QFETCH(bool, fromMenu);
    QFETCH(int, stockAfter);
    QFETCH(QString, bCheckAfter);
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}, mode));
    QCOMPARE(p.list().checkedRows().size(), 2);
    const qint64 dress = uniqidOf(kDressId);
    const qint64 bagRow = uniqidOf(kBagId);
    QSignalSpy started(p.upload, &StockUpload::started);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);

    QCOMPARE(p.run(fromMenu ? menuAction(p.window, Command::Upload) : nullptr), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(started.size(), 1);

    const QList<QJsonObject> calls = quantityCalls(*sandbox);
    QCOMPARE(calls.size(), 2);
    QSet<QString> items;
    for (const QJsonObject& call : calls) {
        items << call["num_iid"].toString();
        QCOMPARE(call["quantity"].toString(), QStringLiteral("3"));
        QCOMPARE(call["type"].toString(), QString::number(mode + 1));
        QCOMPARE(call["session"].toString(), kSellerSession);
        // A SKU row names its SKU; the item without SKUs sends no sku_id at all.
        if (call["num_iid"].toString() == kDressId)
            QCOMPARE(call["sku_id"].toString(), kSkuS);
        else
            QVERIFY(!call.contains("sku_id"));
    }
    QCOMPARE(items, (QSet<QString>{kDressId, kBagId}));
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), stockAfter);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuM), 10);
    QCOMPARE(shopStock(*sandbox, kBagId), stockAfter);

    const QString written = QString::number(stockAfter) + QStringLiteral("|unchecked");
    QCOMPARE(p.listWrites.value(dress), written);
    QCOMPARE(p.listWrites.value(bagRow), written);
    QCOMPARE(storedRow(kDressId), QString::number(stockAfter) + u'|' + bCheckAfter);
    QCOMPARE(storedRow(kBagId), QString::number(stockAfter) + u'|' + bCheckAfter);
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), kRunTimeText);
    // The run and each request in the journal: the quantities before and sent, the mode, the outcome.
    QCOMPARE(scalarSql(appDb(), "select Kind||'|'||StartedBy||'|'||Account from TB_PushRun").toString(),
             QStringLiteral("stock|click|") + kSeller);
    QCOMPARE(scalarSql(appDb(), "select group_concat(OldValue||'>'||NewValue||':'||Mode||':'||Outcome) from "
                                "(select * from TB_PushEntry order by Uniqid)")
                 .toString(),
             QStringLiteral("10>3:%1:ok,10>3:%1:ok").arg(mode));

    QCOMPARE(
        p.captions.mid(0, 3),
        (QStringList{QStringLiteral("店铺:小鹿家的衣橱\r\n正在上传最新库存...(0%)"),
                     QStringLiteral("正在上传最新库存数量到目标店铺...(50%)"), kStockUploadDoneCaption}));
    QCOMPARE(p.trayHints, QStringList{QStringLiteral("同步计划状态:执行中...(小鹿家的衣橱)\r\n"
                                                     "正在上传最新库存数量到目标店铺...(50%)")});
    // Then the list is read again: both rows are pushed, so the difference view is empty.
    QVERIFY(p.captions.size() > 3);
    QVERIFY2(p.captions[3].startsWith(QStringLiteral("读取数据中...")), qPrintable(p.captions[3]));
    QCOMPARE(p.list().rowCount(), 0);
    QVERIFY(!startedApp().operations().isBusy());
    QVERIFY(!p.upload->running());
}

void PushStockTest::targetWithSeveralSourcesIsNeverPushed_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bagAfter");
    QTest::newRow("full") << 0 << 3;
    QTest::newRow("incremental") << 1 << 13;
}

// The dress's size S is paired with two supplier rows (3 and 5): whichever came last used to be
// pushed (full mode: 3, 5, 3, ... run after run; incremental: both added). It stays as it is in
// the shop while the bag is pushed.
void PushStockTest::targetWithSeveralSourcesIsNeverPushed() {
    QFETCH(int, mode);
    QFETCH(int, bagAfter);
    UploadProgram p;
    Pair second = dressS();
    second.sourceNum = 5;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}, mode));
    runSql(appDb(), "insert into TB_Source(title,outer_id,color,sku,num,price,approve_status) "
                    "values(?,?,?,?,?,30,'onsale')",
           {second.title, second.outerId, second.color, second.size, second.sourceNum});
    startedApp().comparisonPage().reload(QString());
    const qint64 dress = uniqidOf(kDressId);
    int dressRows = 0;
    for (int r = 0; r < p.list().rowCount(); ++r) {
        if (p.list().row(r).uniqid() != dress)
            continue;
        ++dressRows;
        QVERIFY(p.list().row(r).hasSeveralSources());
        QVERIFY(!p.list().isChecked(r));
    }
    QCOMPARE(dressRows, 2);
    // Checking every row leaves the dress out as well.
    p.list().setAllChecked(true);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    for (const QJsonObject& call : quantityCalls(*sandbox))
        QCOMPARE(call["num_iid"].toString(), kBagId);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 10);
    QCOMPARE(storedRow(kDressId), QStringLiteral("10|1"));
    QCOMPARE(shopStock(*sandbox, kBagId), bagAfter);
}

// Until a login enables them the two commands start nothing; after it, both do.
void PushStockTest::commandsWaitForALogin() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS()}));
    QAction* commands[] = {toolbarAction(p.window, Command::Upload), menuAction(p.window, Command::Upload)};
    for (QAction* command : commands)
        command->setEnabled(false);
    for (QAction* command : commands)
        QCOMPARE(p.run(command), std::nullopt);
    QCOMPARE(p.dialogs.messages().size(), 0);

    for (QAction* command : commands) {
        command->setEnabled(true);
        p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::No);
        QCOMPARE(p.run(command), std::nullopt);
    }
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(sandbox->calls().size(), 0);
}

void PushStockTest::refusedStarts_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("nothingSignal");
    QTest::newRow("no checked row") << "none checked" << false << kNoCheckedRowWarning << false;
    QTest::newRow("no checked row, sync plan") << "none checked" << true << "" << true;
    QTest::newRow("question answered no") << "decline" << false << "" << false;
    QTest::newRow("busy panel shown") << "busy" << false << "" << false;
    QTest::newRow("busy panel shown, sync plan") << "busy" << true << "" << false;
    QTest::newRow("price list shown") << "price list" << false << kStockPushFromPriceListWarning << false;
}

// Nothing is sent, the rows keep their check marks and no run begins.
void PushStockTest::refusedStarts() {
    QFETCH(QString, situation);
    QFETCH(bool, unattended);
    QFETCH(QString, warning);
    QFETCH(bool, nothingSignal);
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    if (situation == u"none checked")
        p.list().setAllChecked(false);
    if (situation == u"busy")
        startedApp().operations().showPanel(OperationState::SourcePanel,
                                            QStringLiteral("正在下载源宝贝库存数据...(0%)"));
    if (situation == u"decline")
        p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::No);
    if (situation == u"price list")
        startedApp().comparisonOptions().view.mode = ViewMode::PriceList;
    if (!warning.isEmpty())
        p.dialogs.expect(kHintCaption, DialogIcon::Warning, warning);
    QSignalSpy nothing(p.upload, &StockUpload::nothingToUpload);
    QSignalSpy started(p.upload, &StockUpload::started);

    QVERIFY(!p.controller->startStockUpload(unattended));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(nothing.size(), nothingSignal ? 1 : 0);
    QCOMPARE(started.size(), 0);
    QVERIFY(!p.upload->running());
    QTest::qWait(50);
    QCOMPARE(sandbox->calls().size(), 0);
    QCOMPARE(p.list().checkedRows().size(), situation == u"none checked" ? 0 : 2);
    QCOMPARE(startedApp().operations().isPanelVisible(OperationState::TargetPanel), false);
}

void PushStockTest::platformErrors_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("pushedRows");
    QTest::newRow("31st isp. error: the bare text") << "isp" << 40 << 0 << kIspText << 31 << 0;
    QTest::newRow("other error on the second row")
        << "error" << 1 << 1 << kStockUploadFailureText + kInvalidText << 2 << 1;
}

// The run ends with the error box and both panels hidden; rows pushed before stay pushed, the
// failed row stays checked, parameter 2 keeps its old value.
void PushStockTest::platformErrors() {
    QFETCH(QString, kind);
    QFETCH(int, faults);
    QFETCH(int, after);
    QFETCH(QString, message);
    QFETCH(int, calls);
    QFETCH(int, pushedRows);
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    QJsonObject fields = kind == u"isp" ? kIspFields : kInvalidFields;
    fields["after"] = after;
    QVERIFY(sandbox->injectFault(kQuantityMethod, kind, faults, fields));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Error, message);

    QCOMPARE(p.run(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), calls);
    QVERIFY(!startedApp().operations().isBusy());
    if (kind == u"isp") {
        QCOMPARE(startedApp().operations().retryCount(), 30);
        QCOMPARE(p.retryLabels.first(), QStringLiteral("2:淘宝错误重试 = 10"));
    }
    QCOMPARE(p.list().checkedRows().size(), 2 - pushedRows);
    QCOMPARE(p.listWrites.size(), pushedRows);
    QCOMPARE(count("select count(*) from TB_Object where num=3"), pushedRows);
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), QString());
}

// With the pause stretched, "取消" is pressed after the first row's answer: the run ends at the
// next tick without a request or a message, and the list is read again.
void PushStockTest::cancelInThePauseSendsNothingMore() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    Timings::current().sourcePacingMs = 400;
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    bool pressed = false;
    QObject::connect(&p.list(), &QAbstractItemModel::dataChanged, p.window, [&] {
        if (pressed || !p.upload->running())
            return;
        pressed = true;
        QTimer::singleShot(0, p.window,
                           [&] { part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click(); });
    });

    QCOMPARE(p.run(), std::optional<bool>(false));
    QVERIFY(pressed);
    QTest::qWait(600);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QVERIFY(!startedApp().operations().isBusy());
    QVERIFY(!startedApp().operations().cancelRequested());
    // The list was read again: the pushed row no longer differs, the other is still to send.
    QCOMPARE(p.list().rowCount(), 1);
    QVERIFY(p.list().isChecked(0));
    QCOMPARE(count("select count(*) from TB_Object where num=10"), 1);
}

// The first request is held by the shop; "取消" reads the list again and the list is then sorted,
// so another row stands where the sent one stood. The late answer still lands on the sent row.
void PushStockTest::answerAfterCancelLandsOnItsOwnRow() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}, 1));
    QVERIFY(sandbox->injectFault(kQuantityMethod, "stall", 1, {{"ms", 700}, {"then", "answer"}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    const qint64 sent = p.list().row(0).uniqid();
    const QString sentItem = p.list().text(0, ComparisonRow::NumIid);
    QSignalSpy ended(p.upload, &StockUpload::finished);

    toolbarAction(p.window, Command::Upload)->trigger();
    QVERIFY(p.upload->requestChain()->requestInFlight());
    part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
    QVERIFY(!startedApp().operations().isBusy());
    QCOMPARE(p.list().rowCount(), 2);
    ComparisonPage* comparison = &startedApp().comparisonPage();
    emit part<QTreeView>(comparison, "comparisonList")->header()->sectionClicked(1); // by title, descending
    if (p.rowOf(sent) == 0)
        emit part<QTreeView>(comparison, "comparisonList")->header()->sectionClicked(1);
    QCOMPARE(p.rowOf(sent), 1);

    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().first().toBool(), false);
    QTest::qWait(300);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    const int other = 1 - p.rowOf(sent);
    QCOMPARE(p.list().text(p.rowOf(sent), ComparisonRow::TargetQuantity), QStringLiteral("13"));
    QVERIFY(!p.list().isChecked(p.rowOf(sent)));
    QCOMPARE(p.list().text(other, ComparisonRow::TargetQuantity), QStringLiteral("10"));
    QVERIFY(p.list().isChecked(other));
    QCOMPARE(storedRow(sentItem), QStringLiteral("13|0"));
    QCOMPARE(storedRow(sentItem == kDressId ? kBagId : kDressId), QStringLiteral("10|1"));
    QVERIFY(!startedApp().operations().cancelRequested());
}

// A late answer that arrives while the list is being read again must not be lost when the new
// rows, read before the store changed, replace the old ones.
void PushStockTest::answerDuringARefillReachesTheNewRows() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS()}, 1));
    QVERIFY(sandbox->injectFault(kQuantityMethod, "stall", 1, {{"ms", 400}, {"then", "answer"}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QSignalSpy ended(p.upload, &StockUpload::finished);
    toolbarAction(p.window, Command::Upload)->trigger();
    part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
    QCOMPARE(p.list().rowCount(), 1);
    const std::vector<ComparisonRow> readBeforeTheAnswer{p.list().row(0)};
    // A refill holds the window when the answer comes.
    startedApp().operations().showPanel(OperationState::TargetPanel, QStringLiteral("读取数据中..."));

    QVERIFY(ended.wait(5000));
    QCOMPARE(storedRow(kDressId), QStringLiteral("13|0"));
    p.list().setRows(readBeforeTheAnswer);
    startedApp().operations().hidePanel(OperationState::TargetPanel);
    emit startedApp().comparisonPage().refreshed();

    QCOMPARE(p.list().text(0, ComparisonRow::TargetQuantity), QStringLiteral("13"));
    QVERIFY(!p.list().isChecked(0));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
}

// "取消" during the retry countdown, then "刷新" (which clears the cancel flag) before it runs out:
// the run still ends there, without a request, a message or its panel coming back.
void PushStockTest::cancelDuringCountdownHoldsWhenTheFlagIsCleared() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    Timings::current().countdownTickMs = 30;
    QVERIFY(sandbox->injectFault(kQuantityMethod, "isp", 1, kIspFields));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    bool pressed = false;
    QObject::connect(&startedApp().operations(), &OperationState::retryLabelChanged, p.window,
                     [&](int, const QString&, bool on) {
                         if (!on || pressed)
                             return;
                         pressed = true;
                         QTimer::singleShot(0, p.window, [&] {
                             part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
                             toolbarAction(p.window, Command::RefreshTarget)->trigger();
                         });
                     });

    QCOMPARE(p.run(), std::optional<bool>(false));
    QVERIFY(pressed);
    QVERIFY(!startedApp().operations().cancelRequested()); // cleared by the refresh, not by the run
    QTest::qWait(300);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QVERIFY(!startedApp().operations().isBusy());
    QVERIFY(!p.upload->running());
    QCOMPARE(p.list().checkedRows().size(), 2);
}

void PushStockTest::failuresAfterSending_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withSku");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("stockAfter");
    QTest::addColumn<bool>("countdown"); // full mode: the row was sent again after the retry countdown
    const QJsonObject none;
    // Incremental: sent once only, whatever became of it.
    QTest::newRow("incremental, applied, answer lost")
        << 1 << true << "apply-then-drop" << none << 1 << 13 << false;
    // The network layer would send the request again on a new connection by itself.
    QTest::newRow("incremental, applied, closed before any answer")
        << 1 << true << "apply-then-close" << none << 1 << 13 << false;
    QTest::newRow("incremental, item without SKUs, applied, closed before any answer")
        << 1 << false << "apply-then-close" << none << 1 << 13 << false;
    QTest::newRow("incremental, connection cut") << 1 << true << "drop" << none << 1 << 10 << false;
    QTest::newRow("incremental, item without SKUs, connection cut")
        << 1 << false << "drop" << none << 1 << 10 << false;
    QTest::newRow("incremental, HTTP error page")
        << 1 << true << "html" << QJsonObject{{"status", 502}} << 1 << 10 << false;
    QTest::newRow("incremental, answer not readable") << 1 << true << "malformed" << none << 1 << 10 << false;
    QTest::newRow("incremental, no answer in time")
        << 1 << true << "stall" << QJsonObject{{"ms", 3000}} << 1 << 10 << false;
    // Full: setting the same quantity twice is harmless, so the row is sent again.
    QTest::newRow("full, applied, answer lost") << 0 << true << "apply-then-drop" << none << 2 << 3 << true;
    QTest::newRow("full, answer not readable") << 0 << true << "malformed" << none << 2 << 3 << true;
    // Sent again at once by the network layer, which is harmless here too.
    QTest::newRow("full, applied, closed before any answer")
        << 0 << true << "apply-then-close" << none << 2 << 3 << false;
}

void PushStockTest::failuresAfterSending() {
    QFETCH(int, mode);
    QFETCH(bool, withSku);
    QFETCH(QString, kind);
    QFETCH(QJsonObject, fields);
    QFETCH(int, calls);
    QFETCH(int, stockAfter);
    QFETCH(bool, countdown);
    const Pair pair = withSku ? dressS() : bag();
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {pair}, mode));
    Timings::current().requestTimeoutMs = 400;
    QVERIFY(sandbox->injectFault(kQuantityMethod, kind, 1, fields));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    const bool incremental = mode == 1;
    if (incremental)
        p.dialogs.expect(kHintCaption, DialogIcon::Error, UnknownOutcomeText(pair.numIid, {pair.skuId}));

    QCOMPARE(p.run(), std::optional<bool>(!incremental));
    QTest::qWait(100);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), calls);
    QCOMPARE(shopStock(*sandbox, pair.numIid, pair.skuId), stockAfter);
    QVERIFY(!startedApp().operations().isBusy());
    if (incremental) {
        // Left for the seller to check: the row is still to send and nothing was recorded.
        QVERIFY(p.retryLabels.isEmpty());
        QCOMPARE(p.list().checkedRows(), QList<int>{0});
        QCOMPARE(p.list().text(0, ComparisonRow::TargetQuantity), QStringLiteral("10"));
        QCOMPARE(storedRow(pair.numIid), QStringLiteral("10|1"));
        // Never-answered increments stay in the journal as unknown, never as done.
        QCOMPARE(journalOutcomes(), QStringLiteral("unknown"));
    } else {
        if (countdown)
            QCOMPARE(p.retryLabels.first(), QStringLiteral("2:重试 = 10"));
        else
            QVERIFY(p.retryLabels.isEmpty());
        QCOMPARE(storedRow(pair.numIid), QStringLiteral("3|1"));
    }
}

// An answer that does not confirm the write (nothing inside, another item, another quantity), or a
// server error after an increment was sent: the outcome is unknown whatever the shop did. The row
// stays checked and unrecorded, the journal says unknown, the run stops and asks the seller to
// look at the shop, and nothing is sent again.
void PushStockTest::answersThatDoNotConfirmAreUnknown_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withSku");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("stockAfter");
    QTest::newRow("full, nothing inside, not applied") << 0 << true << "empty-answer" << false << 10;
    QTest::newRow("full, nothing inside, applied") << 0 << true << "empty-answer" << true << 3;
    QTest::newRow("full, another item, not applied") << 0 << true << "other-item" << false << 10;
    QTest::newRow("full, item without SKUs, another item") << 0 << false << "other-item" << false << 10;
    QTest::newRow("full, another quantity") << 0 << true << "other-value" << true << 3;
    QTest::newRow("full, item without SKUs, another quantity") << 0 << false << "other-value" << true << 3;
    QTest::newRow("incremental, nothing inside, not applied") << 1 << true << "empty-answer" << false << 10;
    QTest::newRow("incremental, another item, applied") << 1 << true << "other-item" << true << 13;
    QTest::newRow("incremental, server error") << 1 << true << "isp" << false << 10;
    QTest::newRow("incremental, item without SKUs, server error") << 1 << false << "isp" << false << 10;
}

void PushStockTest::answersThatDoNotConfirmAreUnknown() {
    QFETCH(int, mode);
    QFETCH(bool, withSku);
    QFETCH(QString, kind);
    QFETCH(bool, applied);
    QFETCH(int, stockAfter);
    const Pair pair = withSku ? dressS() : bag();
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {pair}, mode));
    QVERIFY(sandbox->injectFault(kQuantityMethod, kind, 1, {{"apply", applied}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    if (mode == 1)
        p.dialogs.expect(kHintCaption, DialogIcon::Error, UnknownOutcomeText(pair.numIid, {pair.skuId}));
    else
        p.dialogs.expectPrefix(kHintCaption, DialogIcon::Error, kStockUnconfirmedText);

    QCOMPARE(p.run(), std::optional<bool>(false));
    QTest::qWait(100);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QCOMPARE(shopStock(*sandbox, pair.numIid, pair.skuId), stockAfter);
    QVERIFY(p.retryLabels.isEmpty());
    QCOMPARE(p.list().checkedRows(), QList<int>{0});
    QCOMPARE(p.list().text(0, ComparisonRow::TargetQuantity), QStringLiteral("10"));
    QCOMPARE(storedRow(pair.numIid), QStringLiteral("10|1"));
    QCOMPARE(journalOutcomes(), QStringLiteral("unknown"));
    QVERIFY(!startedApp().operations().isBusy());
}

// The dress's +3 pushed in incremental mode, and its answer lost after the shop added it.
bool PushStockTest::loseTheAnswerOfAnIncrement(UploadProgram& p) {
    if (!p.start(*sandbox, {dressS()}, 1) || !sandbox->injectFault(kQuantityMethod, "apply-then-drop", 1))
        return false;
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Error, UnknownOutcomeText(kDressId, {kSkuS}));
    return p.run() == std::optional<bool>(false);
}

// An increment whose answer was lost after the shop added it: the next push (as a timer would start
// it) sends nothing for that SKU: it is named, unchecked and marked in the list, and the shop holds
// the increment once. Settled as applied, the store takes it and the row counts as pushed.
void PushStockTest::unknownIncrementIsHeldBackUntilSettled() {
    UploadProgram p;
    QVERIFY(loseTheAnswerOfAnIncrement(p));
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 13);

    // The list as the next start reads it: the row would be checked again from its stored flag.
    toolbarAction(p.window, Command::RefreshTarget)->trigger();
    QTRY_VERIFY(!startedApp().operations().isBusy());
    QCOMPARE(p.list().rowCount(), 1);
    QVERIFY(!p.list().isChecked(0));
    QVERIFY(p.list().text(0, ComparisonRow::Title).startsWith(kUnknownOutcomeTitleMark));
    p.list().setAllChecked(true); // the seller ticks it by hand
    p.dialogs.expectPrefix(kHintCaption, DialogIcon::Warning, kOpenDoubtsText);
    QVERIFY(!p.controller->startStockUpload(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(p.dialogs.messages().last().text.contains(kSkuS));
    QTest::qWait(50);
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 13);

    const QList<OpenDoubt> doubts = ReadOpenDoubts(appDb(), kSeller);
    QCOMPARE(doubts.size(), 1);
    SettleDoubt(appDb(), doubts.first(), true);
    QCOMPARE(storedRow(kDressId), QStringLiteral("13|0"));
    QVERIFY(ReadOpenDoubts(appDb()).isEmpty());
}

// A target download after the lost answer brings the shop's own quantity: the doubt shows it beside
// what the increment would have made, and settled as applied the store keeps the shop's quantity
// (an order took 2 meanwhile: 11, not 13).
void PushStockTest::freshDownloadSettlesWithTheShopsQuantity() {
    UploadProgram p;
    QVERIFY(loseTheAnswerOfAnIncrement(p));
    QCOMPARE(ReadOpenDoubts(appDb(), kSeller).value(0).shopNow, QString());

    // What a target download stores: the account's rows replaced by the shop's.
    runSql(appDb(), "delete from TB_Object where UserID=?", {kSeller});
    runSql(appDb(),
           "insert into "
           "TB_Object(UserID,title,outer_id,color,sku,num,price,approve_status,bCheck,num_iid,sku_id) "
           "values(?,?,'UP01',?,'S',11,59,'onsale',1,?,?)",
           {kSeller, QStringLiteral("连衣裙"), QStringLiteral("黑色"), kDressId, kSkuS});
    const QList<OpenDoubt> doubts = ReadOpenDoubts(appDb(), kSeller);
    QCOMPARE(doubts.size(), 1);
    QCOMPARE(doubts.first().shopNow, QStringLiteral("11"));
    QVERIFY2(DoubtLine(doubts.first())
                 .endsWith(QStringLiteral("; 重新下载后店铺库存 11 (发送前 10, 生效后应为 13)")),
             qPrintable(DoubtLine(doubts.first())));
    SettleDoubt(appDb(), doubts.first(), true);
    QCOMPARE(storedRow(kDressId), QStringLiteral("11|0"));
    QVERIFY(ReadOpenDoubts(appDb()).isEmpty());
}

// A connection that was never made cannot have reached the shop: it is retried after the
// countdown, and the quantity is added once.
void PushStockTest::refusedConnectionIsRetriedInIncrementalMode() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS()}, 1));
    const QString refusing = refusingGatewayUrl();
    QVERIFY(!refusing.isEmpty());
    pointGatewayAt(startedApp().session(), refusing);
    QObject::connect(&startedApp().operations(), &OperationState::retryLabelChanged, p.window,
                     [&](int, const QString&, bool on) {
                         if (on && startedApp().session().credentials().gatewayUrl == refusing)
                             pointGatewayAt(startedApp().session(), sandbox->gatewayUrl());
                     });
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);

    QCOMPARE(p.run(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(p.retryLabels.first(), QStringLiteral("2:重试 = 10"));
    QCOMPARE(startedApp().operations().retryCount(), 1);
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 13);
    QCOMPARE(storedRow(kDressId), QStringLiteral("13|0"));
}

// The store refuses to record an accepted row: the engine's message, and the window is free again.
void PushStockTest::storeRefusalEndsTheRun() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    runSql(appDb(), "create trigger keep_num before update on TB_Object "
                    "begin select raise(abort, 'TB_Object is read-only'); end");
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes)
        .expectPrefix(kAppTitle, DialogIcon::Error, QString());

    QCOMPARE(p.run(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(p.dialogs.messages().last().text.contains(QStringLiteral("read-only")));
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QVERIFY(!startedApp().operations().isBusy());
    QCOMPARE(count("select count(*) from TB_Object where num=10"), 2);
}

void PushStockTest::previewListsTheCallsTheUploadMakes_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("full") << 0;
    QTest::newRow("incremental") << 1;
}

// "预览上传" sends nothing, and lists exactly the calls the upload then makes: item, SKU, quantity,
// mode; a quantity going to 0 is counted.
void PushStockTest::previewListsTheCallsTheUploadMakes() {
    QFETCH(int, mode);
    Pair empty = bag();
    empty.sourceNum = 0;
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), empty}, mode));
    const StockPushPreview preview = PreviewStockPush(p.list(), mode == 1);
    QTest::qWait(50);
    QCOMPARE(sandbox->calls().size(), 0);
    QCOMPARE(PreviewSummaryText(preview),
             QStringLiteral("将调用 2 次接口,涉及 2 个宝贝,其中 %1 个SKU的库存将变为 0.").arg(mode == 1 ? 0 : 1));

    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    QStringList previewed, made;
    for (const PlannedStockPush& call : preview.calls)
        previewed << call.numIid + u'|' + call.skuId + u'|' + QString::number(call.sent) + u'|' +
                         QString::number(call.incremental ? 2 : 1);
    for (const QJsonObject& call : quantityCalls(*sandbox))
        made << call["num_iid"].toString() + u'|' + call["sku_id"].toString() + u'|' + call["quantity"].toString() +
                    u'|' + call["type"].toString();
    QCOMPARE(made, previewed);
    for (const PlannedStockPush& call : preview.calls)
        QCOMPARE(shopStock(*sandbox, call.numIid, call.skuId), int(call.after));
}

// A negative increment larger than the shop's stock leaves it at 0: the preview, and with it the
// mass-change check, count what the shop will hold.
void PushStockTest::negativeIncrementPastZeroGoesToZero() {
    Pair past = dressS();
    past.sourceNum = -15;
    Pair within = bag();
    within.sourceNum = -5;
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {past, within}, 1));
    const StockPushPreview preview = PreviewStockPush(p.list(), true);
    QCOMPARE(preview.calls.size(), 2);
    QCOMPARE(preview.goingToZero, 1);
    for (const PlannedStockPush& call : preview.calls)
        QCOMPARE(call.after, call.numIid == kDressId ? 0 : 5);
}

// A push from the seller's own stock list, with no supplier download at all: the check counts the
// pairs of the list being pushed, so setting every SKU to 0 is asked about, never just done.
void PushStockTest::stockListPushIsGuarded() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    AppSettings::override(Setting::GuardZeroPercent, QStringLiteral("30"));
    AppSettings::override(Setting::GuardChangePercent, QStringLiteral("80"));
    runSql(appDb(), "delete from TB_Source");
    for (const Pair& pair : {dressS(), bag()})
        runSql(appDb(), "insert into TB_Source_Stock(outer_id,color,sku,outer_id_sku,oldcode,num) values(?,?,?,'','',0)",
               {pair.outerId, pair.color, pair.size});
    viewButton(p.window, int(ViewMode::StockList))->click();
    QTRY_COMPARE(p.list().checkedRows().size(), 2);
    const QString reasons = QStringLiteral("将有 2 个SKU的库存变为 0,占已关联SKU的 100%,超过 30% 的限制.\r\n"
                                           "将有 2 个SKU的库存发生变化,占已关联SKU的 100%,超过 80% 的限制.");
    p.dialogs.expect(kHintCaption, DialogIcon::Warning, reasons + kMassChangeQuestion, DialogAnswer::No);

    QVERIFY(!p.controller->startStockUpload(false));
    QCOMPARE(p.dialogs.problems(), QString());
    // "否" is where Enter lands: a stray Enter pushes nothing.
    QCOMPARE(p.dialogs.messages().last().buttons, DialogButtons::YesNoSafe);
    QTest::qWait(50);
    QCOMPARE(quantityCalls(*sandbox).size(), 0);
}

void PushStockTest::massChangeIsAskedOrHaltsThePlan_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("answer"); // to the question of a manual upload
    QTest::addColumn<QString>("reasons");
    const QString zero = QStringLiteral("将有 1 个SKU的库存变为 0,占已关联SKU的 50%,超过 30% 的限制.");
    const QString all = QStringLiteral("将有 2 个SKU的库存发生变化,占已关联SKU的 100%,超过 80% 的限制.");
    const QString incomplete = QStringLiteral("源数据下载未完成(数据不完整),上传会按不完整的数据修改库存.");
    QTest::newRow("manual, declined") << "limits" << false << false << zero + "\r\n" + all;
    QTest::newRow("manual, accepted") << "limits" << false << true << zero + "\r\n" + all;
    QTest::newRow("sync plan") << "limits" << true << false << zero + "\r\n" + all;
    QTest::newRow("incomplete source, manual") << "incomplete" << false << false << incomplete;
    QTest::newRow("incomplete source, sync plan") << "incomplete" << true << false << incomplete;
}

// Two paired SKUs, both to push, the bag to 0: over both limits. A manual upload names the figures
// in its question; the plan's upload sends nothing, says why, and the plan hears the reasons. A
// source download that did not complete is a reason of its own.
void PushStockTest::massChangeIsAskedOrHaltsThePlan() {
    QFETCH(QString, situation);
    QFETCH(bool, unattended);
    QFETCH(bool, answer);
    QFETCH(QString, reasons);
    Pair empty = bag();
    empty.sourceNum = 0;
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), empty}));
    if (situation == u"limits") {
        AppSettings::override(Setting::GuardZeroPercent, QStringLiteral("30"));
        AppSettings::override(Setting::GuardChangePercent, QStringLiteral("80"));
    } else {
        SetDataIncomplete(ItemTable::Source, true);
    }
    QSignalSpy refused(p.upload, &StockUpload::refusedByGuard);
    if (unattended)
        p.dialogs.expect(kHintCaption, DialogIcon::Error, kMassChangeHalt + reasons);
    else
        p.dialogs.expect(kHintCaption, DialogIcon::Warning, reasons + kMassChangeQuestion,
                         answer ? DialogAnswer::Yes : DialogAnswer::No);

    const bool began = p.controller->startStockUpload(unattended);
    QCOMPARE(began, answer);
    if (began) {
        QSignalSpy ended(p.upload, &StockUpload::finished);
        QVERIFY(ended.wait(10000));
    }
    QTest::qWait(50);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(refused.size(), unattended ? 1 : 0);
    if (unattended)
        QCOMPARE(refused.first().first().toString(), reasons);
    QCOMPARE(quantityCalls(*sandbox).size(), answer ? 2 : 0);
    QCOMPARE(shopStock(*sandbox, kBagId), answer ? 0 : 10);
}

void PushStockTest::planStartAsksTheGuardOnce_data() {
    QTest::addColumn<bool>("answer");        // to the question at the plan's start
    QTest::addColumn<QString>("firstCycle"); // what the list holds at the plan's first upload
    QTest::addColumn<bool>("pushed");
    QTest::newRow("declined at the start") << false << "as shown" << false;
    QTest::newRow("approved, the same changes") << true << "as shown" << true;
    QTest::newRow("approved, more changes") << true << "more" << false;
    QTest::newRow("approved, used by an upload with nothing checked") << true << "nothing, then as shown"
                                                                     << false;
}

// The bag going to 0 is over the 30% limit. Starting the plan asks then ("否" by default), where the
// seller sees the changes; a Yes lets the plan's next upload through while it changes no more than
// was shown, and only that upload. Otherwise the plan's upload halts with its box, as before.
void PushStockTest::planStartAsksTheGuardOnce() {
    QFETCH(bool, answer);
    QFETCH(QString, firstCycle);
    QFETCH(bool, pushed);
    Pair empty = bag();
    empty.sourceNum = 0;
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), empty}));
    AppSettings::override(Setting::GuardZeroPercent, QStringLiteral("30"));
    int dressRow = 0;
    while (dressRow < p.list().rowCount() && p.list().text(dressRow, ComparisonRow::NumIid) != kDressId)
        ++dressRow;
    QVERIFY(dressRow < p.list().rowCount());
    p.list().uncheck(dressRow);
    const QString zero = QStringLiteral("将有 1 个SKU的库存变为 0,占已关联SKU的 50%,超过 30% 的限制.");
    p.dialogs.expect(kHintCaption, DialogIcon::Warning, zero + kPlanMassChangeQuestion,
                     answer ? DialogAnswer::Yes : DialogAnswer::No);
    QCOMPARE(p.upload->approvePlanStart(PreviewStockPush(p.list(), false, false)), answer);
    QCOMPARE(p.dialogs.messages().last().buttons, DialogButtons::YesNoSafe);

    if (firstCycle == u"more")
        p.list().setChecked(dressRow, true);
    if (firstCycle.startsWith(u"nothing")) {
        const int bagRow = p.list().firstCheckedRow();
        p.list().uncheck(bagRow);
        QSignalSpy nothing(p.upload, &StockUpload::nothingToUpload);
        QVERIFY(!p.controller->startStockUpload(true));
        QCOMPARE(nothing.size(), 1);
        p.list().setChecked(bagRow, true);
    }
    if (!pushed)
        p.dialogs.expect(kHintCaption, DialogIcon::Error, kMassChangeHalt + zero);
    const bool began = p.controller->startStockUpload(true);
    QCOMPARE(began, pushed);
    if (began) {
        QSignalSpy ended(p.upload, &StockUpload::finished);
        QVERIFY(ended.wait(10000));
    }
    QTest::qWait(50);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(shopStock(*sandbox, kBagId), pushed ? 0 : 10);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 10);
}

// guard/reserve 2: a full push sends the source quantity less 2, never below 0. The list shows
// that value, the preview and the push send it, a SKU the reserve leaves at the shop's quantity is
// not a difference, and once pushed the difference view is empty: the next push has nothing to
// send and the guard nothing to count.
void PushStockTest::reserveIsKeptBackFromFullPushes() {
    AppSettings::override(Setting::GuardReserve, QStringLiteral("2"));
    const auto reset = qScopeGuard([] { AppSettings::override(Setting::GuardReserve, QStringLiteral("0")); });
    Pair low = bag();
    low.sourceNum = 1;
    Pair same = dressS();
    same.skuId = kSkuM;
    same.size = QStringLiteral("M");
    same.sourceNum = 12; // 12 less 2 is the shop's 10
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), low, same}));
    QCOMPARE(p.list().rowCount(), 2);
    const StockPushPreview preview = PreviewStockPush(p.list(), false);
    QStringList previewed;
    for (const PlannedStockPush& call : preview.calls)
        previewed << call.numIid + u'=' + QString::number(call.sent);
    previewed.sort();
    QCOMPARE(previewed, (QStringList{kDressId + "=1", kBagId + "=0"}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);

    QCOMPARE(p.run(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 2);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 1);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuM), 10);
    QCOMPARE(shopStock(*sandbox, kBagId), 0);
    QCOMPARE(p.list().rowCount(), 0);
    QCOMPARE(PreviewStockPush(p.list(), false).calls.size(), 0);
}

// A SKU the push would leave at the shop's quantity is sent but is no change: the guard counts
// only what changes, and a SKU already at 0 does not go to 0.
void PushStockTest::unchangedSkusAreNoChange() {
    Pair equal = dressS();
    equal.sourceNum = 10;
    Pair empty = bag();
    empty.targetNum = 0;
    empty.sourceNum = 0;
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {equal, empty}));
    p.window->findChild<QRadioButton*>(QStringLiteral("view%1").arg(int(ViewMode::All)))->click();
    QCOMPARE(p.list().rowCount(), 2);
    for (int r = 0; r < p.list().rowCount(); ++r)
        p.list().setChecked(r, true);
    const StockPushPreview preview = PreviewStockPush(p.list(), false);
    QCOMPARE(preview.calls.size(), 2);
    QCOMPARE(preview.changing, 0);
    QCOMPARE(preview.goingToZero, 0);
}

void PushStockTest::unreadableGuardSettingStopsThePush_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("unattended");
    QTest::newRow("reserve with a unit") << Setting::GuardReserve << "5件" << false;
    QTest::newRow("reserve as a decimal") << Setting::GuardReserve << "5.0" << false;
    QTest::newRow("reserve in a full-width digit") << Setting::GuardReserve << "５" << false;
    QTest::newRow("negative reserve") << Setting::GuardReserve << "-5" << false;
    QTest::newRow("empty reserve") << Setting::GuardReserve << "" << false;
    QTest::newRow("negative reserve, sync plan") << Setting::GuardReserve << "-5" << true;
    QTest::newRow("zero limit with a percent sign") << Setting::GuardZeroPercent << "30%" << false;
    QTest::newRow("change limit over 100") << Setting::GuardChangePercent << "180" << false;
    QTest::newRow("change limit in words, sync plan") << Setting::GuardChangePercent << "八十" << true;
}

// A reserve or limit that is in the settings file but cannot be read is not taken as its default
// (a reserve of "5件" read as 0 would send 5 more of every SKU): the push does not start and the
// message names the setting and its value.
void PushStockTest::unreadableGuardSettingStopsThePush() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, unattended);
    const QByteArray name = key.toLatin1();
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    AppSettings::override(name.constData(), value);
    const auto reset = qScopeGuard([&] { AppSettings::override(name.constData(), AppSettings::defaultValue(name.constData())); });
    p.dialogs.expectPrefix(unattended ? kHintCaption : kErrorCaption, DialogIcon::Error, QStringLiteral("库存上传没有开始"));
    QSignalSpy started(p.upload, &StockUpload::started);

    QVERIFY(!p.controller->startStockUpload(unattended));
    QCOMPARE(p.dialogs.problems(), QString());
    const QString shown = p.dialogs.messages().first().text;
    QVERIFY2(shown.contains(key + QStringLiteral(" 的值\"") + value + u'"'), qPrintable(shown));
    QCOMPARE(started.size(), 0);
    QTest::qWait(50);
    QCOMPARE(sandbox->calls().size(), 0);
    QCOMPARE(p.list().checkedRows().size(), 2);

    // Nor does the preview show quantities the setting would not give.
    if (unattended)
        return;
    p.dialogs.expectPrefix(kErrorCaption, DialogIcon::Error, QStringLiteral("设置 ") + key);
    QTimer::singleShot(2000, [] {
        if (QWidget* open = QApplication::activeModalWidget())
            open->close(); // a preview that opened after all
    });
    p.controller->previewStockUpload(p.window);
    QCOMPARE(p.dialogs.problems(), QString());
}

// "不同步此SKU" on the dress: it loses its check mark, cannot get it back, keeps its mark across a
// refresh, and the upload sends only the bag. "恢复同步" lets the next refresh check it again.
void PushStockTest::markedSkuIsNeverPushed() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    ComparisonPage* comparison = &startedApp().comparisonPage();
    auto* view = part<QTreeView>(comparison, "comparisonList");
    auto selectDress = [&] {
        const int row = p.rowOf(uniqidOf(kDressId));
        view->selectionModel()->select(p.list().index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return row;
    };
    selectDress();
    part<QAction>(comparison, "doNotSyncEntry")->trigger();
    QCOMPARE(scalarSql(appDb(), "select num_iid||'|'||sku_id from TB_NoSync").toString(), kDressId + u'|' + kSkuS);
    p.list().setAllChecked(true);
    startedApp().comparisonPage().reload(QString());
    const int dress = p.rowOf(uniqidOf(kDressId));
    QVERIFY(p.list().row(dress).doNotSync());
    QVERIFY(!p.list().isChecked(dress));
    p.list().setAllChecked(true);
    QVERIFY(!p.list().isChecked(dress));

    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QCOMPARE(quantityCalls(*sandbox).first()["num_iid"].toString(), kBagId);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 10);

    // The marks' own window lists it with what the store knows of it.
    {
        DoNotSyncDialog marks(appDb());
        auto* list = part<QTreeWidget>(&marks, "markedSkus");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0) + u'|' + list->topLevelItem(0)->text(1) + u'|' +
                     list->topLevelItem(0)->text(2) + u'|' + list->topLevelItem(0)->text(3),
                 kDressId + u'|' + kSkuS + QStringLiteral("|连衣裙|UP01"));
        QVERIFY(!marks.marksChanged());
    }

    selectDress();
    part<QAction>(comparison, "resumeSyncEntry")->trigger();
    QCOMPARE(count("select count(*) from TB_NoSync"), 0);
    startedApp().comparisonPage().reload(QString());
    QVERIFY(p.list().isChecked(p.rowOf(uniqidOf(kDressId))));

    // Marked again, and taken off in the marks' window.
    selectDress();
    part<QAction>(comparison, "doNotSyncEntry")->trigger();
    DoNotSyncDialog marks(appDb());
    auto* list = part<QTreeWidget>(&marks, "markedSkus");
    list->topLevelItem(0)->setSelected(true);
    part<QPushButton>(&marks, "resumeMarkedButton")->click();
    QVERIFY(marks.marksChanged());
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(count("select count(*) from TB_NoSync"), 0);
}

void PushStockTest::undoRestoresTheShop_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bagUnknown"); // the bag's request is recorded with an unknown outcome
    QTest::addColumn<bool>("bagTicked");  // ... and the seller ticks it in the question
    QTest::newRow("full") << 0 << false << false;
    QTest::newRow("incremental") << 1 << false << false;
    QTest::newRow("full, one outcome unknown") << 0 << true << false;
    QTest::newRow("full, one outcome unknown and ticked") << 0 << true << true;
}

// A pushed run is undone from the journal: every accepted request is written back with the quantity
// before it (a full update, also for an incremental run), the shop and the store hold the old
// quantities, and the undo is a run of the journal. A request whose outcome is unknown is listed in
// the question and written back only when ticked.
void PushStockTest::undoRestoresTheShop() {
    QFETCH(int, mode);
    QFETCH(bool, bagUnknown);
    QFETCH(bool, bagTicked);
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}, mode));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    const int pushed = mode == 1 ? 13 : 3;
    QCOMPARE(shopStock(*sandbox, kBagId), pushed);
    if (bagUnknown)
        runSql(appDb(), "update TB_PushEntry set Outcome='unknown' where num_iid=?", {kBagId});
    const qint64 run = lastJournalRun();
    sandbox->clearCalls();

    if (bagUnknown)
        p.dialogs.expectTicks(QStringLiteral("是否要撤销此次同步?\r\n将按同步前的数量写回 1 个SKU(共 1 个宝贝)."
                                             "\r\n另有 1 个结果未知的请求(见下),勾选的才会写回,请先到店铺核对."),
                              bagTicked ? QList<int>{0} : QList<int>{});
    else
        p.dialogs.expect(kHintCaption, DialogIcon::Question,
                         QStringLiteral("是否要撤销此次同步?\r\n将按同步前的数量写回 2 个SKU(共 2 个宝贝)."),
                         DialogAnswer::Yes);
    QCOMPARE(undoJournalRun(run), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    if (bagUnknown)
        QCOMPARE(p.dialogs.tickableLines(), QStringList{QStringLiteral("%1 UP02: 写回 10 (同步后应为 3)").arg(kBagId)});

    const bool bagLeft = bagUnknown && !bagTicked;
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), 10);
    QCOMPARE(shopStock(*sandbox, kBagId), bagLeft ? pushed : 10);
    for (const QJsonObject& call : quantityCalls(*sandbox)) {
        QCOMPARE(call["type"].toString(), QStringLiteral("1"));
        QCOMPARE(call["quantity"].toString(), QStringLiteral("10"));
    }
    QCOMPARE(quantityCalls(*sandbox).size(), bagLeft ? 1 : 2);
    QCOMPARE(storedRow(kDressId).section(u'|', 0, 0), QStringLiteral("10"));
    QCOMPARE(scalarSql(appDb(), "select StartedBy||'|'||Kind from TB_PushRun where RunId>?", {run}).toString(),
             QStringLiteral("undo|stock"));
    QCOMPARE(count("select count(*) from TB_PushEntry e join TB_PushRun r on r.RunId=e.RunId "
                   "where r.StartedBy='undo' and e.Outcome='ok' and e.NewValue='10'"),
             bagLeft ? 1 : 2);
}

// "取消" while the undo's first request is held, then another operation starts (which clears the
// cancel nobody took yet) before the next tick: the answer is recorded, and nothing more is sent.
void PushStockTest::cancelledUndoSendsNothingMore() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    const qint64 run = lastJournalRun();
    sandbox->clearCalls();
    QVERIFY(sandbox->injectFault(kQuantityMethod, "stall", 1, {{"ms", 500}, {"then", "answer"}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question,
                     QStringLiteral("是否要撤销此次同步?\r\n将按同步前的数量写回 2 个SKU(共 2 个宝贝)."), DialogAnswer::Yes);
    RunUndo& undo = startedApp().runUndo();
    QSignalSpy ended(&undo, &RunUndo::finished);
    QVERIFY(undo.start(run));
    part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
    startedApp().operations().beginOperation(OperationState::SourcePanel, QStringLiteral("正在下载源宝贝库存数据...(0%)"));
    startedApp().operations().hidePanel(OperationState::SourcePanel);
    QVERIFY(!startedApp().operations().cancelRequested());
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().first().toBool(), false);
    QTest::qWait(500);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(quantityCalls(*sandbox).size(), 1);
    QVERIFY(!undo.running());
}

void PushStockTest::callLimitBanIsWaitedOut_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("full") << 0;
    QTest::newRow("incremental") << 1;
}

// Two calls a second at most, a ban of 3 s: the third row is refused with "App Call Limited", the
// panel counts the ban down, and the same row goes again afterwards without a retry; the shop ends
// as it would have without the ban, nothing added twice.
void PushStockTest::callLimitBanIsWaitedOut() {
    QFETCH(int, mode);
    Pair dressM = dressS();
    dressM.skuId = kSkuM;
    dressM.size = "M";
    dressM.sourceNum = 4;
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), dressM, bag()}, mode));
    Timings::current().countdownTickMs = 1000;
    QVERIFY(sandbox->setLimits({{"callsPerSecond", 2}, {"banSeconds", 3}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(nullptr, 20000), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    for (int seconds : {3, 2, 1})
        QVERIFY2(p.captions.contains(CallLimitCaption(seconds)), qPrintable(p.captions.join(u'|')));
    QVERIFY(p.retryLabels.isEmpty());
    // The ban may still hold for a moment when its seconds have run out here: then it is waited
    // out once more. Every refused call is recorded, and only the three rows ran.
    const QString outcomes = journalOutcomes();
    QVERIFY2(QRegularExpression(QStringLiteral("^ok,ok,(error,)+ok$")).match(outcomes).hasMatch(), qPrintable(outcomes));
    QCOMPARE(quantityCalls(*sandbox).size(), outcomes.count(u',') + 1);
    const int added = mode == 1 ? 10 : 0;
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuS), added + 3);
    QCOMPARE(shopStock(*sandbox, kDressId, kSkuM), added + 4);
    QCOMPARE(shopStock(*sandbox, kBagId), added + 3);
}

// The platform stops taking the session after the first call: the run ends at once with the
// message (no retry, although isp retries are on), the window shows the account logged out, and
// the refused request is recorded as failed.
void PushStockTest::refusedSessionEndsTheRunWithoutRetries() {
    UploadProgram p;
    QVERIFY(p.start(*sandbox, {dressS(), bag()}));
    QVERIFY(sandbox->setLimits({{"expireSessionsAfterCalls", 1}}));
    QSignalSpy refused(&startedApp().operations(), &OperationState::sessionRefused);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Error, kSessionRefusedText);
    QCOMPARE(p.run(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(refused.size(), 1);
    QCOMPARE(quantityCalls(*sandbox).size(), 2);
    QVERIFY(p.retryLabels.isEmpty());
    QCOMPARE(journalOutcomes(), QStringLiteral("ok,error"));
    QVERIFY(startedApp().session().sessionKey().isEmpty());
    QVERIFY(!toolbarAction(p.window, Command::Upload)->isEnabled());
    QVERIFY(!startedApp().operations().isBusy());
}

QTEST_MAIN(PushStockTest)
#include "tst_upload_stock.moc"
