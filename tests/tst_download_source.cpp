// The source stock download against the sandbox: batches and progress without a session, the
// store emptied first, link refresh, custom codes copied as stored, retries, cancelling, failures,
// and the unattended run a sync plan starts.
#include "common/DebugLog.h"
#include "downloads/DataCompleteness.h"
#include "fixtures/DownloadFixture.h"
#include "support/WindowParts.h"

#include "taobao/ApiTexts.h"

#include <QLabel>

#include <QSystemTrayIcon>

using namespace download_fixture;

namespace {
// The wording is spelled out in full, so noCheckedLinkLeavesTheStore checks the exact text the
// user reads and not merely that some warning came up.
const QString kNoLinks = QStringLiteral("没有配置源下载源,请进入<配置源下载源>进行配置勾选");

// Half-open range: supplierIds(0, 41) gives 41 ids, numbers 0 to 40, and from >= to gives an empty
// list. The ids come in ascending order, which the tests rely on when they compare a requested
// batch with a slice of this list.
QStringList supplierIds(int from, int to) {
    QStringList ids;
    for (int k = from; k < to; ++k)
        ids << supplierId(k);
    return ids;
}
} // namespace

// Each test builds its own DownloadProgram, while the sandbox process is shared by all of them. Qt
// Test finds the tests through the private slots: a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row, so the two must be renamed together.
class DownloadSourceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void batchesOfTwentyWithProgress();
    void noCheckedLinkLeavesTheStore();
    void itemsLeftOutMarkTheDataIncomplete();
    void linkRefreshAndFallbacks();
    void customCodesCopiedAsStored_data();
    void customCodesCopiedAsStored();
    void retriesThroughTheCountdown_data();
    void retriesThroughTheCountdown();
    void cancelBetweenBatchesKeepsStoredRows();
    void waitingAnswersAreStoredWithinASecond();
    void storeFailureEndsTheRun();
    void priceBeyondThePlatformEndsTheRun_data();
    void priceBeyondThePlatformEndsTheRun();
    void unattendedRun_data();
    void unattendedRun();
    void unreadableAnswerIsAFailedRequest_data();
    void unreadableAnswerIsAFailedRequest();
    void cancelDuringTheLastBatch();
    void stoppedRunKeepsOrMarksTheRows_data();
    void stoppedRunKeepsOrMarksTheRows();

private:
    // Started in initTestCase and kept until the test object goes, so the process outlives every
    // DownloadProgram that is handed a reference to it.
    std::unique_ptr<SandboxProcess> sandbox;
};

// Runs once, before the first test. If the sandbox does not start, the failure here makes Qt Test
// skip the test functions, so none of them meets a sandbox that is not running.
void DownloadSourceTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

// Qt Test calls this before each test and before each data row. The tests compare absolute numbers
// of requests and inject faults counted from the first call, so what an earlier row left in the
// sandbox would upset them.
void DownloadSourceTest::init() {
    QVERIFY(sandbox->reset());
}

// 41 links make batches of 20, 20 and 1. The percentage is the share of batches already answered:
// 0 of 3 is 0%, 1 of 3 is 33%, 2 of 3 is 67%. There is no 100%, because after the last answer the
// caption changes to the refreshing text.
void DownloadSourceTest::batchesOfTwentyWithProgress() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // Stands for the previous download. No link asks for item 1, so its row can only go by the
    // store being emptied.
    runSql(appDb(), "insert into TB_Source(num_iid,title) values('1','上次下载')");
    const QStringList ids = supplierIds(0, 41);
    addLinks(0, ids.mid(0, 30));
    // Three links that must not be requested: an id of blanks, an unchecked link, and a link of
    // kind 1, the target side. They sit between ids 29 and 30, in the middle of the second batch,
    // so the comparison below also shows that a skipped link neither takes a place in a batch nor
    // splits it.
    addLink({0, "  ", "", "", "onsale", "", true});
    addLink({0, supplierId(45), "", "", "onsale", "", false});
    addLink({1, sellerId(0), "", "", "onsale", "", true});
    addLinks(0, ids.mid(30));
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);

    QCOMPARE(p.run(p.controller->sourceDownload(), menuAction(p.window, Command::DownloadSource)), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    const QStringList batches = requestedBatches(*sandbox);
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches[0], ids.mid(0, 20).join(u','));
    QCOMPARE(batches[1], ids.mid(20, 20).join(u','));
    QCOMPARE(batches[2], ids[40]);
    // Only the first four captions are compared, so further ones may follow without failing the
    // test.
    QCOMPARE(p.captions[0].mid(0, 4), (QStringList{QStringLiteral("正在下载源宝贝库存数据...(0%)"),
                                                   QStringLiteral("正在下载源宝贝库存数据...(33%)"),
                                                   QStringLiteral("正在下载源宝贝库存数据...(67%)"),
                                                   QStringLiteral("下载完毕,正在刷新并保存数据...")}));
    // Panel 2 shows only the comparison list being refreshed from the new rows, after the download.
    QVERIFY(!p.captions[1].isEmpty());
    for (const QString& caption : p.captions[1])
        QVERIFY2(caption.startsWith(QStringLiteral("读取数据中...")), qPrintable(caption));
    // The shared operation state must be released by the end of the run.
    QVERIFY(!startedApp().operations().isBusy());
    // The previous download is gone; every row is the supplier's.
    QCOMPARE(count("select count(*) from TB_Source where num_iid='1'"), 0);
    // Counted as distinct ids because an item with several SKUs has one row for each of them; a
    // plain row count would be higher than 41.
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 41);
    QCOMPARE(column("select distinct nick from TB_Source"), QStringList{kSupplier});
    QCOMPARE(GetParameter(Parameter::SourceDownloadTime), kRunTimeText);
    // The two sides keep separate times: a source download must leave the target's untouched.
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), QString());
    // The collapsed source area shows the new totals and the download time.
    const qint64 rows = count("select count(*) from TB_Source");
    // In SQL a null outer_id does not satisfy <>'' either, so rows without a code, whether null or
    // empty, fall into rows - coded, the third number of the label.
    const qint64 coded = count("select count(*) from TB_Source where outer_id<>''");
    QVERIFY(rows > 0);
    // Polled, since the label may be refreshed only after the run has returned.
    QTRY_COMPARE(part<QLabel>(p.window, "sourceTotals")->text(),
                 QStringLiteral(" 共 %1 项,其中有商家编码 %2 项,无商家编码 %3 项").arg(rows).arg(coded).arg(rows - coded));
    QCOMPARE(part<QLabel>(p.window, "sourceUpdateTime")->text(), QStringLiteral("更新时间:") + kRunTimeText);
    // Never a session, even with one at hand.
    for (const QJsonValue& call : sandbox->calls())
        QVERIFY(!call.toObject()["params"].toObject().contains("session"));
    // The tooltip still shows 67% after the run: the last percentage stays, and the refreshing
    // caption that follows it in panel 1 is not taken over here.
    QCOMPARE(p.window->findChild<QSystemTrayIcon*>()->toolTip(),
             QStringLiteral("同步计划状态: 执行中...(小鹿家的衣橱)\r\n正在下载源宝贝库存数据...(67%)"));
}

// Items asked for that the platform does not return (taken down, deleted, a wrong link): the run
// completes with what came, the missing ids in the debug pane and the data marked incomplete, so
// that the mass-change check and the plan see it.
void DownloadSourceTest::itemsLeftOutMarkTheDataIncomplete() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // The log is one instance for the whole process. Without clearing it, lines from an earlier
    // test could satisfy the search for the missing ids.
    DebugLog::instance().clear();
    addLinks(0, supplierIds(0, 3));
    // Five ids fit into one batch, so the answer holds three items for five asked, and the run
    // still counts as completed.
    addLinks(0, {QStringLiteral("599999999001"), QStringLiteral("599999999002")});
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);

    QCOMPARE(p.runSource(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 3);
    QVERIFY(IsDataIncomplete(ItemTable::Source, appDb()));
    // Only the end is compared: the mark is appended to the download time and does not replace it.
    QVERIFY(part<QLabel>(p.window, "sourceUpdateTime")->text().endsWith(QStringLiteral("(数据不完整)")));
    const QString pane = DebugLog::instance().history().join(u'\n');
    QVERIFY(pane.contains(QStringLiteral("599999999001")) && pane.contains(QStringLiteral("599999999002")));
}

// Each link fails one condition: no id, not checked, or kind 1. With nothing left to ask for, the
// run does not begin at all, which shows as nullopt and not as the false of a failed run. The
// check has to come before the store is emptied, or the previous download would be lost for
// nothing.
void DownloadSourceTest::noCheckedLinkLeavesTheStore() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    runSql(appDb(), "insert into TB_Source(num_iid,title) values('1','上次下载')");
    addLink({0, "", "", "", "onsale", "", true});
    addLink({0, supplierId(0), "", "", "onsale", "", false});
    addLink({1, sellerId(0), "", "", "onsale", "", true});
    p.dialogs.expect("提示", DialogIcon::Warning, kNoLinks);
    QCOMPARE(p.runSource(), std::nullopt);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(count("select count(*) from TB_Source"), 1);
    QCOMPARE(sandbox->calls().size(), 0);
}

// A link without a code takes code, title and nick from the downloaded item; the code falls back
// to 货号 and then 款号 when the item has none. A link that already has a code is left alone entirely,
// title and nick included, and so is one whose item did not come back. The target link shares its
// item id with the first link, which shows that the update is limited to source links.
void DownloadSourceTest::linkRefreshAndFallbacks() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // 520314786028: no code, 货号 ZY2310. 520314786031: no code, 款号 KH-8811. 520314786001: ZY2301.
    const qint64 noCode = addLink({0, "520314786028", "", "", "onsale", "", true});
    const qint64 kuanhao = addLink({0, "520314786031", "", "", "onsale", "", true});
    const qint64 kept = addLink({0, "520314786001", "OLD", "", "onsale", "旧标题", true});
    const qint64 unknown = addLink({0, "520399999999", "", "", "onsale", "没有的宝贝", true});
    const qint64 target = addLink({1, "520314786028", "", "", "onsale", "目标", true});
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    QCOMPARE(p.runSource(), std::optional<bool>(true));

    // Joins the three columns so that one comparison covers them. In SQL a null in any of them
    // makes the whole text null, so an expected value such as "|目标|" also demands empty strings
    // and not nulls.
    auto link = [](qint64 id) {
        return column("select outer_id||'|'||title||'|'||nick from TB_URL where Uniqid=?", {id}).value(0);
    };
    QCOMPARE(link(noCode), "ZY2310|" + sandbox->item("520314786028")["title"].toString() + "|" + kSupplier);
    // Compares the code alone, the part before the first separator.
    QCOMPARE(link(kuanhao).section(u'|', 0, 0), QStringLiteral("KH-8811"));
    QCOMPARE(link(kept), QStringLiteral("OLD|旧标题|"));
    QCOMPARE(link(unknown), QStringLiteral("|没有的宝贝|"));
    QCOMPARE(link(target), QStringLiteral("|目标|"));
    // The code derived for the link also reaches the item's rows, as current and as old code. A
    // single distinct value means that every SKU row has it.
    QCOMPARE(column("select distinct outer_id||'/'||oldcode from TB_Source where num_iid='520314786028'"),
             QStringList{QStringLiteral("ZY2310/ZY2310")});
    QCOMPARE(count("select count(*) from TB_Source where num_iid='520399999999'"), 0);
}

void DownloadSourceTest::customCodesCopiedAsStored_data() {
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("want");
    // The four letters are a code like any other here; they do not mean that no code is given.
    QTest::newRow("null is copied as it is") << "null"
                                             << "null";
    QTest::newRow("a code replaces every row's code") << "MY-01"
                                                      << "MY-01";
    QTest::newRow("a code is trimmed") << " MY-02  "
                                       << "MY-02";
    // Trimming comes before the test for empty, so blanks count as no custom code and do not wipe
    // the item's own.
    QTest::newRow("blank: the item's code stays") << "  "
                                                  << "ZY2301";
    QTest::newRow("none: the item's code stays") << ""
                                                 << "ZY2301";
}

// The second link has no custom code, so its rows must keep ZY2302. That catches a custom code
// carried over from one item to the next.
void DownloadSourceTest::customCodesCopiedAsStored() {
    QFETCH(QString, custom);
    QFETCH(QString, want);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLink({0, supplierId(0), "", custom, "onsale", "", true});
    addLink({0, supplierId(1), "", "", "onsale", "", true});
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    QCOMPARE(p.runSource(), std::optional<bool>(true));
    const int skus = int(sandbox->item(supplierId(0))["skus"].toArray().size());
    // Not distinct on purpose: the expected list holds the code once per SKU, so a missing row
    // fails the test just as a wrong code does.
    QCOMPARE(column("select outer_id from TB_Source where num_iid=?", {supplierId(0)}),
             QStringList(QList<QString>(skus, want)));
    QCOMPARE(column("select distinct outer_id from TB_Source where num_iid=?", {supplierId(1)}),
             QStringList{QStringLiteral("ZY2302")});
}

// The countdown label tells the two kinds of failure apart, so each row expects its own wording.
void DownloadSourceTest::retriesThroughTheCountdown_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("label");
    QTest::newRow("isp. platform error") << "isp"
                                         << "1:淘宝错误重试 = 10";
    QTest::newRow("dropped connection") << "drop"
                                        << "1:重试 = 10";
}

void DownloadSourceTest::retriesThroughTheCountdown() {
    QFETCH(QString, fault);
    QFETCH(QString, label);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(0, supplierIds(0, 25));
    // The first request is answered and the next two fail. With 25 links in two batches that makes
    // four requests: batch one, then batch two failing twice and succeeding on the third try.
    QVERIFY(sandbox->injectFault("taobao.items.list.get", fault, 2, {{"after", 1}}));
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    QCOMPARE(p.runSource(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    const QStringList batches = requestedBatches(*sandbox);
    QCOMPARE(batches.size(), 4);
    // The last try must ask for the same ids as the first, so that a failed batch is neither
    // skipped nor cut differently.
    QCOMPARE(batches[1], batches[3]);
    // The label is counted at the value 10 alone, which turns up once per countdown, so two
    // failures give two.
    QCOMPARE(p.retryLabels.count(label), 2);
    QCOMPARE(startedApp().operations().retryCount(), 2);
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 25);
}

void DownloadSourceTest::cancelBetweenBatchesKeepsStoredRows() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(0, supplierIds(0, 45));
    // Holding the first answer for 400 ms leaves time for the click after 100 ms to land while the
    // request is still out.
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "stall", 1, {{"ms", 400}, {"then", "answer"}}));
    ItemDownload* flow = p.controller->sourceDownload();
    // The spy has to exist before the run is triggered, or an early end could be missed.
    QSignalSpy ended(flow, &ItemDownload::finished);
    toolbarAction(p.window, Command::DownloadSource)->trigger();
    QVERIFY(flow->running());
    QTest::qWait(100);
    part<BusyPanel>(p.window, "sourceBusyPanel")->cancelButton()->click();
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(p.dialogs.problems(), QString());
    // 45 links would need three requests. The cancel does not drop the answer already on its way,
    // so its 20 items are stored, but no second batch is asked for.
    QCOMPARE(requestedBatches(*sandbox).size(), 1);
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 20);
    QCOMPARE(GetParameter(Parameter::SourceDownloadTime), QString());
}

// Answers wait to be stored together, but never long: while the second answer is held up, the
// first one's rows reach the store within a second.
void DownloadSourceTest::waitingAnswersAreStoredWithinASecond() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(0, supplierIds(0, 45));
    // The first answer comes at once and the second is held for 4 seconds. The 2 seconds allowed
    // below for the first 20 items are shorter than that, so the rows cannot have been waiting for
    // the second answer to be stored with them.
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "stall", 1,
                                 {{"after", 1}, {"ms", 4000}, {"then", "answer"}}));
    ItemDownload* flow = p.controller->sourceDownload();
    QSignalSpy ended(flow, &ItemDownload::finished);
    toolbarAction(p.window, Command::DownloadSource)->trigger();
    // Waiting for the second request first makes sure the first answer has arrived before the time
    // for its rows is measured.
    QTRY_COMPARE_WITH_TIMEOUT(requestedBatches(*sandbox).size(), 2, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(count("select count(distinct num_iid) from TB_Source"), 20, 2000);
    // Shows that the rows were stored during the run and not by its end.
    QVERIFY(flow->running());
    QVERIFY(ended.wait(15000));
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 45);
}

// The store refuses a row of the second batch: the run ends with the store's text, panel 1 hidden,
// the rows before it kept. The refusal shows when the second answer's group is stored, while the
// third batch may already be on its way (its answer is then not stored).
void DownloadSourceTest::storeFailureEndsTheRun() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(0, supplierIds(0, 45));
    // supplierId(21) is the second item of the second batch, which starts at 20. Raising abort
    // makes SQLite refuse the insert with the given text, which the error dialog must pass on.
    // Items 0 to 20 go in before it, hence the 21 ids counted below.
    runSql(appDb(), QStringLiteral("create trigger refuse before insert on TB_Source when new.num_iid='%1' "
                                   "begin select raise(abort, 'database or disk is full'); end")
                        .arg(supplierId(21)));
    p.dialogs.expect("提示", DialogIcon::Error,
                     QStringLiteral("下载失败.\r\n错误原因: database or disk is full"));
    QCOMPARE(p.runSource(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(!part<BusyPanel>(p.window, "sourceBusyPanel")->isVisible());
    QVERIFY(!startedApp().operations().isBusy());
    // Either number is right: it depends on whether the third request went out before the second
    // answer was stored.
    QVERIFY(requestedBatches(*sandbox).size() >= 2 && requestedBatches(*sandbox).size() <= 3);
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 21);
    QCOMPARE(GetParameter(Parameter::SourceDownloadTime), QString());
}

void DownloadSourceTest::priceBeyondThePlatformEndsTheRun_data() {
    QTest::addColumn<QString>("itemPrice");
    QTest::addColumn<QString>("skuPrice"); // empty: an item without SKUs
    QTest::addColumn<QString>("message");
    // The item's own price is at fault, so the message names the item alone. In the next row the
    // item price is valid and the message has to add the SKU id. Both quote the price as it was
    // received.
    QTest::newRow("item price below 0") << "-1" << ""
                                        << QStringLiteral("下载失败.\r\n错误原因: 宝贝 690000000002 的 price 不在 0.01 "
                                                          "到 100000000 之间: \"-1\"");
    QTest::newRow("SKU price beyond the platform's")
        << "12.50" << "99999999999999999999.99"
        << QStringLiteral("下载失败.\r\n错误原因: 宝贝 690000000002 (SKU 4312875605763) 的 price 不在 0.01 到 "
                          "100000000 之间: \"99999999999999999999.99\"");
}

// The supplier's second answer holds a price the platform cannot hold, after a good item: the run
// ends as for a bad quantity, with the first batch and the good item kept and the bad one not.
void DownloadSourceTest::priceBeyondThePlatformEndsTheRun() {
    QFETCH(QString, itemPrice);
    QFETCH(QString, skuPrice);
    QFETCH(QString, message);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(0, supplierIds(0, 45));
    // With no SKU price the whole block is empty, and its place in the body below vanishes,
    // leaving an item without SKUs.
    const QString skus =
        skuPrice.isEmpty()
            ? QString()
            : QStringLiteral("<skus><sku><price>%1</price><properties>20509:28314</properties>"
                             "<properties_name>20509:28314:尺码:M</properties_name><quantity>3</quantity>"
                             "<sku_id>4312875605763</sku_id></sku></skus>")
                  .arg(skuPrice);
    // The three values are filled in by one arg call, which replaces every %1 and does not search
    // the inserted text for further place markers. The good item comes first, so it is stored
    // before the bad one ends the run.
    const QString body =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items>"
                       "<item><approve_status>onsale</approve_status><nick>%1</nick><num>3</num>"
                       "<num_iid>690000000001</num_iid><outer_id>A</outer_id><price>12.50</price><title>好</title>"
                       "</item><item><approve_status>onsale</approve_status><nick>%1</nick><num>3</num>"
                       "<num_iid>690000000002</num_iid><outer_id>B</outer_id><price>%2</price>%3<title>坏</title>"
                       "</item></items></items_list_get_response>")
            .arg(kSupplier, itemPrice, skus);
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "malformed", 1, {{"after", 1}, {"body", body}}));
    p.dialogs.expect("提示", DialogIcon::Error, message);
    QCOMPARE(p.runSource(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(!startedApp().operations().isBusy());
    // Two requests and no more: the answer was readable, so a bad price is not retried as an
    // unreadable answer would be.
    QCOMPARE(requestedBatches(*sandbox).size(), 2);
    // 20 items of the first batch and the good one of the second.
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 21);
    QCOMPARE(count("select count(*) from TB_Source where num_iid='690000000001'"), 1);
    QCOMPARE(count("select count(*) from TB_Source where num_iid='690000000002'"), 0);
    QCOMPARE(GetParameter(Parameter::SourceDownloadTime), QString());
}

void DownloadSourceTest::unattendedRun_data() {
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("stoppedDuringRun");
    QTest::newRow("interactive") << false << false;
    QTest::newRow("unattended") << true << false;
    QTest::newRow("plan stopped while it runs") << true << true;
}

// A sync plan's run ends without the completion message; stopping the plan meanwhile brings it back.
void DownloadSourceTest::unattendedRun() {
    QFETCH(bool, unattended);
    QFETCH(bool, stoppedDuringRun);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(0, supplierIds(0, 25));
    SourceDownload* flow = p.controller->sourceDownload();
    QSignalSpy ended(flow, &ItemDownload::finished);
    // The completion message is registered only for the runs that should show it. For the purely
    // unattended run nothing is expected, and problems() must still be empty at the end.
    if (!unattended || stoppedDuringRun)
        p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    QVERIFY(p.controller->startSourceDownload(unattended));
    // The refusal also shows that the first run is under way, so the switch to attended just below
    // really happens during it.
    QVERIFY(!p.controller->startSourceDownload(unattended)); // one run at a time
    if (stoppedDuringRun)
        flow->setUnattended(false);
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(p.dialogs.problems(), QString());
    // The download time is written in all three cases; being unattended changes the message alone.
    QCOMPARE(GetParameter(Parameter::SourceDownloadTime), kRunTimeText);
}

void DownloadSourceTest::unreadableAnswerIsAFailedRequest_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("body"); // empty: the sandbox's own
    QTest::addColumn<int>("times");    // -1: every answer from the second batch on
    QTest::newRow("HTML error page with status 200") << "html" << QString() << 1;
    // Parsing succeeds here, so the answer has to be recognised as wrong by its content, not by an
    // XML error.
    QTest::newRow("HTML page that is well-formed XML")
        << "html" << "<html><body><h1>502 Bad Gateway</h1></body></html>" << 1;
    QTest::newRow("body that is not XML") << "malformed" << QString() << 1;
    // Breaks off inside an item whose first fields are readable. Those must not pass for a short
    // but valid answer.
    QTest::newRow("body cut short")
        << "malformed"
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items><item>"
           "<approve_status>onsale</approve_status><nick>织语服饰批发</nick><num>5</num>"
        << 1;
    QTest::newRow("every answer unreadable") << "html" << QString() << -1;
}

// The second batch's answer cannot be read: the request is retried like a dropped connection, and
// when the retries run out the run fails without a download time; never an empty batch.
void DownloadSourceTest::unreadableAnswerIsAFailedRequest() {
    QFETCH(QString, fault);
    QFETCH(QString, body);
    QFETCH(int, times);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(0, supplierIds(0, 25));
    // The first batch is answered normally. A body is passed on only when the row has one;
    // otherwise the sandbox sends its own for that fault.
    QJsonObject extra{{"after", 1}};
    if (!body.isEmpty())
        extra.insert("body", body);
    QVERIFY(sandbox->injectFault("taobao.items.list.get", fault, times, extra));
    const bool retriesRunOut = times < 0;
    if (retriesRunOut)
        p.dialogs.expect("提示", DialogIcon::Error, kServerFailureText);
    else
        p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);

    QCOMPARE(p.runSource(), std::optional<bool>(!retriesRunOut));
    QCOMPARE(p.dialogs.problems(), QString());
    const QStringList batches = requestedBatches(*sandbox);
    if (retriesRunOut) {
        QCOMPARE(batches.size(), 1 + 6); // the second batch: the first try and five retries
        QCOMPARE(p.retryLabels.count("1:重试 = 10"), 5);
        QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 20);
        QCOMPARE(GetParameter(Parameter::SourceDownloadTime), QString());
    } else {
        // Batch one, batch two unreadable, batch two again with the same ids.
        QCOMPARE(batches.size(), 3);
        QCOMPARE(batches[1], batches[2]);
        QCOMPARE(p.retryLabels.count("1:重试 = 10"), 1);
        QCOMPARE(count("select count(distinct num_iid) from TB_Source"), 25);
        QCOMPARE(GetParameter(Parameter::SourceDownloadTime), kRunTimeText);
    }
}

// The cancel comes while the only batch is on its way: its answer is stored, but the run ends as
// cancelled, without the completion message or a download time.
void DownloadSourceTest::cancelDuringTheLastBatch() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // 15 links fit into one batch, so at the time of the cancel nothing is left to request. The
    // run must not count as completed for that reason.
    addLinks(0, supplierIds(0, 15));
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "stall", 1, {{"ms", 400}, {"then", "answer"}}));
    ItemDownload* flow = p.controller->sourceDownload();
    QSignalSpy ended(flow, &ItemDownload::finished);
    toolbarAction(p.window, Command::DownloadSource)->trigger();
    QVERIFY(flow->running());
    QTest::qWait(100);
    part<BusyPanel>(p.window, "sourceBusyPanel")->cancelButton()->click();
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().first().toBool(), false);
    // Gives a late completion message time to appear before the dialogs are checked.
    QTest::qWait(50);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(requestedBatches(*sandbox).size(), 1);
    QCOMPARE(GetParameter(Parameter::SourceDownloadTime), QString());
    QVERIFY(!startedApp().operations().isBusy());
    // The request to cancel must not outlive the run it was meant for.
    QVERIFY(!startedApp().operations().cancelRequested());
    // No download had completed before, so the mark follows the caption directly, with no time in
    // between.
    QCOMPARE(part<QLabel>(p.window, "sourceUpdateTime")->text(), QStringLiteral("更新时间:(数据不完整)"));
}

void DownloadSourceTest::stoppedRunKeepsOrMarksTheRows_data() {
    QTest::addColumn<int>("answered"); // batches answered before every request fails
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("label");
    // The time of the last complete download stays in both cases; a partial run only adds the mark
    // to it.
    const QString before = QStringLiteral("更新时间:2024/09/30 07:00:00");
    QTest::newRow("no answer: the old rows stay") << 0 << 1 << before;
    QTest::newRow("stopped after a batch: marked incomplete")
        << 1 << 20 << before + QStringLiteral("(数据不完整)");
}

// A run whose requests all fail from some batch on. Before any answer nothing of the last complete
// download is lost; after one, the rows are partial and the update time says so, also after a
// restart, until a run completes.
void DownloadSourceTest::stoppedRunKeepsOrMarksTheRows() {
    QFETCH(int, answered);
    QFETCH(int, rows);
    QFETCH(QString, label);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    runSql(appDb(), "insert into TB_Source(num_iid,title,nick) values('1','上次下载','织语服饰批发')");
    SetParameter(Parameter::SourceDownloadTime, QStringLiteral("2024/09/30 07:00:00"));
    addLinks(0, supplierIds(0, 45));
    // The fault has no end, so the retries run out as well. With 0 answered the very first batch
    // fails, with 1 the second does.
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "drop", -1, {{"after", answered}}));
    p.dialogs.expect("提示", DialogIcon::Error, kServerFailureText);
    QCOMPARE(p.runSource(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    // The old row goes only once an answer has arrived, not at the start of the run. Emptying the
    // store earlier would lose the last complete download whenever the server cannot be reached.
    QCOMPARE(count("select count(*) from TB_Source where num_iid='1'"), answered == 0 ? 1 : 0);
    QCOMPARE(count("select count(distinct num_iid) from TB_Source"), rows);
    QCOMPARE(part<QLabel>(p.window, "sourceUpdateTime")->text(), label);

    // A restart on the same store.
    p.program.stop();
    QVERIFY(p.start(*sandbox));
    // Polled, because the label may be filled only some time after the start. The mark can come
    // only from what was stored, since the program that ran the download has been stopped.
    QVERIFY(QTest::qWaitFor([&] { return part<QLabel>(p.window, "sourceUpdateTime")->text() == label; }, 5000));

    // The fault would otherwise go on dropping every request, and the run below could not
    // complete.
    QVERIFY(sandbox->clearFaults());
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    QCOMPARE(p.runSource(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    // A completed run replaces the old time and removes the mark.
    QCOMPARE(part<QLabel>(p.window, "sourceUpdateTime")->text(), QStringLiteral("更新时间:") + kRunTimeText);
}

// Supplies main with the application object the windows need. The include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header, so its generated
// code has to be compiled in here.
QTEST_MAIN(DownloadSourceTest)
#include "tst_download_source.moc"
