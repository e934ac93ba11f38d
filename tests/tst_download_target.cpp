// The target download against the sandbox: batches and progress, what is stored and refreshed,
// custom merchant codes, the account check, retries, cancelling and failures while storing.
#include "fixtures/DownloadFixture.h"
#include "support/WindowParts.h"

#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/StallWatch.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "taobao/ApiTexts.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QLabel>

using namespace download_fixture;

// Runs the target download end to end, from the window's command through requests to a sandbox
// process and into the app database. The sandbox and the parsed demo catalogue are shared by the
// whole class and put back before each test. A test starts its own DownloadProgram, writes links
// into the database, injects faults if it needs them, scripts the expected dialogs and then starts
// the run, so the script has to be complete before the run begins. Results are read from the
// tables, the panel captions, the recorded requests and the stored update time.
class DownloadTargetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void batchesOfTwentyWithProgress();
    void refusedStarts_data();
    void refusedStarts();
    void rowsOfTheDemoShop_data();
    void rowsOfTheDemoShop();
    void replacesOnlyTheAccountsRows();
    void linkRefresh_data();
    void linkRefresh();
    void customCodes_data();
    void customCodes();
    void customCodesAfterAnEmptyLastAnswer();
    void foreignItemStopsTheRun();
    void retriesThroughTheCountdown_data();
    void retriesThroughTheCountdown();
    void cancelBetweenBatchesKeepsStoredRows();
    void cancelDuringCountdownEndsTheRun();
    void failuresEndTheRun_data();
    void failuresEndTheRun();
    void quotesAreStoredUnchanged();
    void clearTheAccountsRows_data();
    void clearTheAccountsRows();
    void stoppedRunKeepsOrMarksTheRows_data();
    void stoppedRunKeepsOrMarksTheRows();
    void itemLinkedTwiceIsAskedOnce();
    void windowAnswersAtShopSize();

private:
    // Created in initTestCase and kept for every test, so whatever a test loads or injects stays
    // in this process until init clears it.
    std::unique_ptr<SandboxProcess> sandbox;
    // The catalogue as read from disk. It is the baseline that init loads again, and
    // rowsOfTheDemoShop also computes its expected row count from it.
    QJsonObject demo;
};

// A failed check here makes Qt Test skip the test functions, so they can rely on a running sandbox
// and a catalogue that is not empty.
void DownloadTargetTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
    demo = readJson(SandboxProcess::demoCatalogueFile());
    QVERIFY(!demo.isEmpty());
}

// Qt Test calls this before each test function and before each data row. The catalogue is loaded
// again because some tests replace it, and the reset matters because the tests compare absolute
// numbers of requests.
void DownloadTargetTest::init() {
    QVERIFY(sandbox->loadCatalogue(demo));
    QVERIFY(sandbox->reset());
}

// Uses 41 ids, the smallest total that gives two full batches and one more: 20 + 20 + 1. The
// eleven extra items come from a catalogue built for this test, as 30 seller ids of the demo are
// used.
void DownloadTargetTest::batchesOfTwentyWithProgress() {
    QVERIFY(sandbox->loadCatalogue(catalogueWithExtraItems(kSeller, 11)));
    QVERIFY(sandbox->reset());
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    QStringList ids;
    for (int k = 0; k < 30; ++k)
        ids << sellerId(k);
    for (int i = 1; i <= 11; ++i)
        ids << extraId(i);
    // The links are split at 25 so that the unusable ones below lie inside the second batch. That
    // batch must still be filled to 20 ids, which shows that skipped links take up no place in it.
    addLinks(1, ids.mid(0, 25));
    // The fields of a link are the mode (1 target, 0 source), item id, code, custom code, sale
    // status, title and whether it is checked.
    addLink({1, "   ", "", "", "onsale", "", true});         // blank id: not requested
    addLink({1, "", "", "", "onsale", "", true});            // no id
    addLink({1, extraId(99), "", "", "onsale", "", false});  // not checked
    addLink({0, supplierId(0), "", "", "onsale", "", true}); // a source link
    addLinks(1, ids.mid(25));
    // The dialogs are scripted in the order they must appear, each with its answer. A different
    // dialog, or one that does not come, is reported by problems() after the run.
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);

    // The result has three states: true for a completed run, false for one that started and then
    // failed, and no value when the run was refused before it started.
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    const QStringList batches = requestedBatches(*sandbox);
    QCOMPARE(batches.size(), 3);
    // Ids are requested in the order of the links, joined by commas.
    QCOMPARE(batches[0], ids.mid(0, 20).join(u','));
    QCOMPARE(batches[1], ids.mid(20, 20).join(u','));
    QCOMPARE(batches[2], ids[40]);
    // Captions are kept per mode, index 1 being the target. The percentage is the share of batches
    // already done when the next is asked: 0/3 is 0%, 1/3 is 33% and 2/3 is 67%.
    QCOMPARE(p.captions[1].mid(0, 3), (QStringList{QStringLiteral("店铺:小鹿家的衣橱\r\n正在下载中...(0%)"),
                                                   QStringLiteral("正在下载目标店铺宝贝数据...(33%)"),
                                                   QStringLiteral("正在下载目标店铺宝贝数据...(67%)")}));
    QCOMPARE(p.captions[1].at(3), QStringLiteral("下载完毕,正在刷新并保存数据..."));
    // Then the comparison list is read again from the new rows.
    QVERIFY(p.captions[1].size() > 4);
    QVERIFY2(p.captions[1].at(4).startsWith(QStringLiteral("读取数据中...")), qPrintable(p.captions[1].at(4)));
    QVERIFY(!startedApp().operations().isBusy());
    // Items are stored as one row per SKU, so the distinct ids are counted and not the rows.
    QCOMPARE(count("select count(distinct num_iid) from TB_Object where UserID=?", {kSeller}), 41);
    // The update time is written by a completed run. The tests of failed and cancelled runs check
    // that it stays as it was.
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), kRunTimeText);
    // The session goes along when there is one.
    for (const QJsonValue& call : sandbox->calls())
        QCOMPARE(call.toObject()["params"].toObject()["session"].toString(), kSellerSession);
}

// Each row blocks the start at a different point: the account, the usable links, or the user's
// answer.
void DownloadTargetTest::refusedStarts_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("withLinks");
    QTest::addColumn<bool>("answerYes");
    // An empty warning marks the case in which the question is reached. With a warning, the
    // question must not appear at all and answerYes has no effect.
    QTest::addColumn<QString>("warning");
    QTest::newRow("no account") << "" << true << true << "请选择登录帐号.";
    QTest::newRow("blank account") << "  " << true << true << "请选择登录帐号.";
    QTest::newRow("no checked link with an id")
        << kSeller << false << true << "没有配置目标店铺下载源,请进入<配置目标店铺下载源>进行配置勾选";
    QTest::newRow("question answered no") << kSeller << true << false << "";
}

// Nothing is requested and the account's earlier rows stay.
void DownloadTargetTest::refusedStarts() {
    QFETCH(QString, account);
    QFETCH(bool, withLinks);
    QFETCH(bool, answerYes);
    QFETCH(QString, warning);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox, account));
    // The one earlier row of the account. It must survive, since a refused start may not clear
    // anything.
    runSql(appDb(), "insert into TB_Object(UserID,num_iid) values(?,'1')", {text(account)});
    // These three links are present in every case and none of them can be used: no id, not
    // checked, and a source link. Without the further link below, the run has nothing to ask for.
    addLink({1, "", "", "", "onsale", "", true});
    addLink({1, sellerId(1), "", "", "onsale", "", false});
    addLink({0, supplierId(0), "", "", "onsale", "", true});
    // The account cases get a usable link too, so it is the account check that stops them and not
    // an empty list.
    if (withLinks)
        addLinks(1, {sellerId(0)});
    if (warning.isEmpty())
        p.dialogs.expect("提示", DialogIcon::Question, kQuestion,
                         answerYes ? DialogAnswer::Yes : DialogAnswer::No);
    else
        p.dialogs.expect("提示", DialogIcon::Warning, warning);

    // No value, as opposed to false: the flow was not entered, so nothing has to be undone.
    QCOMPARE(p.runTarget(), std::nullopt);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(sandbox->calls().size(), 0);
    QCOMPARE(count("select count(*) from TB_Object"), 1);
    QVERIFY(!startedApp().operations().isBusy());
}

// The option decides how much of a SKU's property text goes into the sku column. The rest of the
// expectations are the same for both rows.
void DownloadTargetTest::rowsOfTheDemoShop_data() {
    QTest::addColumn<bool>("simpleSku");
    QTest::newRow("simple SKU") << true;
    QTest::newRow("whole SKU text") << false;
}

// Every seller item of the demo catalogue: rows per SKU, fallbacks, aliases and flags as sent.
void DownloadTargetTest::rowsOfTheDemoShop() {
    QFETCH(bool, simpleSku);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // Set after the start, because the option is a check box of the running window and is read by
    // the download.
    part<QCheckBox>(p.window, "shortSkuBox")->setChecked(simpleSku);
    QStringList ids;
    for (int k = 0; k < 30; ++k)
        ids << sellerId(k);
    addLinks(1, ids);
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());

    // An item gives one row per SKU, and an item without SKUs still gives one. Items with 3, 0 and
    // 2 SKUs would make 3 + 1 + 2 = 6 rows.
    int expectedRows = 0;
    for (const QJsonValue& shop : demo["shops"].toArray()) {
        // The demo catalogue also holds other shops, whose items are not linked here and must not
        // be counted.
        if (shop["nick"].toString() != kSeller)
            continue;
        for (const QJsonValue& item : shop["items"].toArray())
            expectedRows += std::max(1, int(item["skus"].toArray().size()));
    }
    QCOMPARE(count("select count(*) from TB_Object where UserID=?", {kSeller}), expectedRows);

    // A SKU row: colour from 颜色分类, the size by the option, quantity and price of the SKU.
    QSqlQuery sku =
        runSql(appDb(), "select color,sku,num,price,outer_id,oldcode,sku_properties from TB_Object "
                        "where num_iid='630871245002' order by Uniqid");
    // Rows are stored in the order of the SKUs in the answer, so the lowest Uniqid belongs to the
    // first SKU of the sandbox's item.
    QVERIFY(sku.next());
    QCOMPARE(sku.value(0).toString(), QStringLiteral("黑色"));
    const QJsonObject firstSku = sandbox->item("630871245002")["skus"].toArray().first().toObject();
    const QString propertiesName = firstSku["properties_name"].toString();
    // section with -2 keeps the last two parts between colons: "1:2:尺码:M" becomes "尺码:M". With the
    // option off, the text is stored whole.
    QCOMPARE(sku.value(1).toString(), simpleSku ? propertiesName.section(u':', -2) : propertiesName);
    QCOMPARE(sku.value(2).toInt(), firstSku["quantity"].toInt());
    // The catalogue holds the price as text and the quantity as a number, so the price is
    // converted before the comparison.
    QCOMPARE(sku.value(3).toDouble(), firstSku["price"].toString().toDouble());
    QCOMPARE(sku.value(4).toString(), QStringLiteral("ZY2301"));
    QCOMPARE(sku.value(5).toString(), QStringLiteral("ZY2301"));
    QCOMPARE(sku.value(6).toString(), firstSku["properties"].toString());

    // Three more items whose colour is expected under a particular name. One row with that colour
    // is enough here; the number of rows was settled above.
    QVERIFY(count("select count(*) from TB_Object where num_iid='630871245009' and color='曜石黑'") > 0);
    QVERIFY(count("select count(*) from TB_Object where num_iid='630871245072' and color='酒红色'") > 0);
    QVERIFY(count("select count(*) from TB_Object where num_iid='630871245107' and color='香槟金'") > 0);
    // No code: the article number, under 货号 or 款号.
    QCOMPARE(column("select distinct outer_id||'/'||oldcode from TB_Object where num_iid='630871245156'"),
             QStringList{QStringLiteral("ZY2317/ZY2317")});
    // outer_id and oldcode are filled separately and can differ, as here. Both were ZY2301 for the
    // item above, so that item alone would not show a mix-up.
    QCOMPARE(column("select distinct outer_id||'/'||oldcode from TB_Object where num_iid='630871245128'"),
             QStringList{QStringLiteral("XL-KS05/ZY2305")});
    // A single distinct value means that each row of the item carries the flag, not just its
    // first.
    QCOMPARE(column("select distinct is_fenxiao from TB_Object where num_iid='630871245114'"),
             QStringList{"1"});
    // An item without SKUs: one row, its SKU columns left at their defaults.
    QCOMPARE(
        column("select num||'|'||price||'|'||color||'|'||sku||'|'||sku_id||'|'||outer_id_sku from TB_Object "
               "where num_iid='630871245170'"),
        QStringList{QString::number(sandbox->item("630871245170")["num"].toInt()) + "|" +
                    QString::number(sandbox->item("630871245170")["price"].toString().toDouble()) + "||||"});
    QCOMPARE(column("select outer_id from TB_Object where num_iid='630871245205'"), QStringList{""});
}

// Starts with one old row of the account and one of another shop, which shows that the deletion is
// limited by account and not done for the whole table.
void DownloadTargetTest::replacesOnlyTheAccountsRows() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    runSql(appDb(), "insert into TB_Object(UserID,num_iid,title) values(?,'1','旧行'),(?,'2','别的店')",
           {kSeller, QStringLiteral("别的店铺")});
    addLinks(1, {sellerId(24)});
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    // The old row of the account is gone although its item was not part of the download: the
    // account's rows are replaced as a whole, not item by item. The item used here yields exactly
    // one row.
    QCOMPARE(column("select UserID||':'||num_iid from TB_Object order by Uniqid"),
             (QStringList{QStringLiteral("别的店铺:2"), kSeller + ":" + sellerId(24)}));
}

// A link takes title, shop and status from the answer when it has no code yet, when its status
// differs from the item's, or when the option to store no main code is on. The custom code "null"
// empties the link's code whether or not the rest is refreshed.
void DownloadTargetTest::linkRefresh_data() {
    QTest::addColumn<bool>("noMainCode");
    QTest::addColumn<QString>("linkCode");
    QTest::addColumn<QString>("linkStatus");
    QTest::addColumn<QString>("linkCustom");
    QTest::addColumn<QString>("wantCode");
    QTest::addColumn<bool>("refreshed");
    // 630871245002 is on sale with the code ZY2301.
    QTest::newRow("no code yet") << false << ""
                                 << "onsale"
                                 << ""
                                 << "ZY2301" << true;
    QTest::newRow("code and same status: left alone") << false << "OLD"
                                                      << "onsale"
                                                      << ""
                                                      << "OLD" << false;
    QTest::newRow("status changed") << false << "OLD"
                                    << "instock"
                                    << ""
                                    << "ZY2301" << true;
    QTest::newRow("custom code null empties the code") << false << "OLD"
                                                       << "instock"
                                                       << "null"
                                                       << "" << true;
    QTest::newRow("custom code null, left alone otherwise") << false << "OLD"
                                                            << "onsale"
                                                            << "null"
                                                            << "" << false;
    QTest::newRow("option: no main code, always refreshed") << true << "OLD"
                                                            << "onsale"
                                                            << ""
                                                            << "" << true;
}

void DownloadTargetTest::linkRefresh() {
    QFETCH(bool, noMainCode);
    QFETCH(QString, linkCode);
    QFETCH(QString, linkStatus);
    QFETCH(QString, linkCustom);
    QFETCH(QString, wantCode);
    QFETCH(bool, refreshed);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // The option has to be set before the run, since it affects both the links and the stored
    // rows.
    part<QCheckBox>(p.window, "downloadWithoutMainCodeBox")->setChecked(noMainCode);
    // The old title works as a marker: if it is still there after the run, the link was not
    // refreshed.
    const qint64 link = addLink({1, sellerId(0), linkCode, linkCustom, linkStatus, "旧标题", true});
    addLink({0, sellerId(0), "", "", "onsale", "源链接", true}); // a source link of the same id
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));

    QSqlQuery row =
        runSql(appDb(), "select outer_id,title,nick,approve_status from TB_URL where Uniqid=?", {link});
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), wantCode);
    const QString title = sandbox->item(sellerId(0))["title"].toString();
    QCOMPARE(row.value(1).toString(), refreshed ? title : QStringLiteral("旧标题"));
    // The link is created without a shop name, so a filled nick can only come from the refresh.
    QCOMPARE(row.value(2).toString(), refreshed ? kSeller : QString());
    // The item is on sale, so a refreshed link ends as "onsale" even if it began as "instock".
    QCOMPARE(row.value(3).toString(), refreshed ? QStringLiteral("onsale") : linkStatus);
    // The source link has the same item id and would change too if links were matched by id
    // without their mode.
    QCOMPARE(column("select title from TB_URL where Tag=0"), QStringList{QStringLiteral("源链接")});
    // The option also empties the code of every stored row.
    QCOMPARE(column("select distinct outer_id from TB_Object"),
             QStringList{noMainCode || linkCustom == QLatin1String("null") ? QString()
                                                                           : QStringLiteral("ZY2301")});
}

// Custom codes are trimmed before they are interpreted. So " null " counts as "null" and empties
// the code, and a text of blanks counts as no custom code at all.
void DownloadTargetTest::customCodes_data() {
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("want");
    QTest::newRow("null blanks every row") << "null"
                                           << "";
    QTest::newRow("null with blanks around") << " null "
                                             << "";
    QTest::newRow("a code replaces every row's code") << "MY-01"
                                                      << "MY-01";
    QTest::newRow("a code is trimmed") << "  MY-02 "
                                       << "MY-02";
    QTest::newRow("blank: the item's code stays") << "   "
                                                  << "ZY2301";
    QTest::newRow("none: the item's code stays") << ""
                                                 << "ZY2301";
}

void DownloadTargetTest::customCodes() {
    QFETCH(QString, custom);
    QFETCH(QString, want);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLink({1, sellerId(0), "", custom, "onsale", "", true});
    // A second item without a custom code, downloaded in the same run, to show that the first
    // link's code is applied to its own item only.
    addLink({1, sellerId(1), "", "", "onsale", "", true});
    // A row of another account with the same item keeps its code.
    runSql(appDb(), "insert into TB_Object(UserID,num_iid,outer_id) values('别的店铺',?,'KEEP')",
           {sellerId(0)});
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));

    const int skus = int(sandbox->item(sellerId(0))["skus"].toArray().size());
    // Not a distinct query: the list must hold the wanted code once per SKU, so a missing row or
    // one that was left out of the update fails the comparison.
    QCOMPARE(column("select outer_id from TB_Object where UserID=? and num_iid=?", {kSeller, sellerId(0)}),
             QStringList(QList<QString>(skus, want)));
    QCOMPARE(column("select distinct outer_id from TB_Object where UserID=? and num_iid=?",
                    {kSeller, sellerId(1)}),
             QStringList{QStringLiteral("ZY2302")});
    // The update of codes has to be limited by account as well as by item, because two accounts
    // can hold rows of the same item.
    QCOMPARE(column("select outer_id from TB_Object where UserID='别的店铺'"), QStringList{"KEEP"});
}

// The last answer holds no item (an id the shop no longer has): the codes still apply to the
// account's rows.
void DownloadTargetTest::customCodesAfterAnEmptyLastAnswer() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // Together with the 19 ids below, this link fills the first batch exactly.
    addLink({1, sellerId(0), "", "MINE-1", "onsale", "", true});
    QStringList more;
    for (int k = 1; k < 20; ++k)
        more << sellerId(k);
    addLinks(1, more);
    // The 21st id is alone in the second batch, and the shop has no such item, so the last answer
    // is empty.
    addLinks(1, {QStringLiteral("639999999999")});
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    // Makes sure the empty answer really came in a batch of its own. Otherwise the check on the
    // code would prove nothing about it.
    QCOMPARE(requestedBatches(*sandbox).size(), 2);
    QCOMPARE(column("select distinct outer_id from TB_Object where num_iid=?", {sellerId(0)}),
             QStringList{QStringLiteral("MINE-1")});
}

// An item of another seller in the middle of an answer ends the run. What was stored before it
// stays, and what follows it is dropped.
void DownloadTargetTest::foreignItemStopsTheRun() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // The supplier's item is third, with a valid item after it, so the point at which storing
    // stops can be seen.
    addLinks(1, {sellerId(24), sellerId(25), supplierId(0), sellerId(26)});
    QStringList more;
    for (int k = 0; k < 20; ++k)
        more << sellerId(k);
    // These bring the total to 24 links, enough for a second batch that must not be asked.
    addLinks(1, more);
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Warning,
                "下载失败，选择的登录帐号与下载的宝贝所属卖家不一致,请选择正确的帐号再下载.");
    QCOMPARE(p.runTarget(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(requestedBatches(*sandbox).size(), 1);
    // sellerId(26) came in the same answer but after the foreign item, so it is missing here.
    QCOMPARE(column("select distinct num_iid from TB_Object order by Uniqid"),
             (QStringList{sellerId(24), sellerId(25)}));
    QVERIFY(!startedApp().operations().isBusy());
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), QString());
}

// Both kinds of failure are retried, but with different label texts. The "= 10" is the value a
// countdown starts with, so it appears once per countdown.
void DownloadTargetTest::retriesThroughTheCountdown_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("label");
    QTest::newRow("isp. platform error") << "isp"
                                         << "2:淘宝错误重试 = 10";
    QTest::newRow("dropped connection") << "drop"
                                        << "2:重试 = 10";
}

// The second batch fails twice, then succeeds: the same batch is asked again after each countdown.
void DownloadTargetTest::retriesThroughTheCountdown() {
    QFETCH(QString, fault);
    QFETCH(QString, label);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    QStringList ids;
    for (int k = 0; k < 25; ++k)
        ids << sellerId(k);
    addLinks(1, ids);
    // "after" lets one request through first, and then two requests fail. The sequence is batch 1
    // answered, batch 2 failed, failed and answered, which makes four requests.
    QVERIFY(sandbox->injectFault("taobao.items.list.get", fault, 2, {{"after", 1}}));
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    const QStringList batches = requestedBatches(*sandbox);
    QCOMPARE(batches.size(), 4);
    // A retry repeats the whole batch with the same ids in the same order.
    QCOMPARE(batches[1], batches[2]);
    QCOMPARE(batches[2], batches[3]);
    // Two failures mean two full countdowns, each beginning again at 10.
    QCOMPARE(p.retryLabels.count(label), 2);
    QCOMPARE(startedApp().operations().retryCount(), 2);
    // The failed attempts leave no gap: the 20 items of the first batch and the 5 of the second
    // are all stored.
    QCOMPARE(count("select count(distinct num_iid) from TB_Object"), 25);
}

// The user cancels while the first answer is on its way: it is still stored, nothing more is asked.
void DownloadTargetTest::cancelBetweenBatchesKeepsStoredRows() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    QStringList ids;
    for (int k = 0; k < 30; ++k)
        ids << sellerId(k);
    addLinks(1, ids);
    // The answer is held back for 400 ms. That leaves a window in which the request is surely
    // under way when the user cancels.
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "stall", 1, {{"ms", 400}, {"then", "answer"}}));
    // No closing dialog is scripted, so a cancelled run has to end without a message.
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes);
    ItemDownload* flow = p.controller->targetDownload();
    // The spy has to be connected before the trigger, or an early end of the run would be missed.
    QSignalSpy ended(flow, &ItemDownload::finished);
    // The command is triggered directly instead of through runTarget, because the test has to act
    // while the run is still going.
    toolbarAction(p.window, Command::DownloadTarget)->trigger();
    QVERIFY(flow->running());
    // 100 ms is well inside the 400 ms stall and keeps the event loop turning, so the request can
    // go out.
    QTest::qWait(100);
    part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
    // The busy state ends at once with the click, although the flow itself goes on until the
    // answer has arrived.
    QVERIFY(!startedApp().operations().isBusy());
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(requestedBatches(*sandbox).size(), 1);
    QCOMPARE(count("select count(distinct num_iid) from TB_Object"), 20);
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), QString());
    // The cancel request is taken back when the run ends, so it does not carry over into a later
    // run.
    QVERIFY(!startedApp().operations().cancelRequested());
}

// A cancel during the retry countdown: the run ends when the countdown runs out, nothing is asked
// again, and no download starts meanwhile (its start would be resumed by the countdown's end).
void DownloadTargetTest::cancelDuringCountdownEndsTheRun() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    addLinks(1, {sellerId(0)});
    // A usable source link, so that the source start below is refused because of the countdown and
    // not for want of links.
    addLinks(0, {supplierId(0)});
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "isp", 1));
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes);
    ItemDownload* flow = p.controller->targetDownload();
    QSignalSpy ended(flow, &ItemDownload::finished);
    // The first change of the retry label is the sign that the countdown has begun. Cancelling
    // earlier would test the wait for an answer instead.
    QSignalSpy labels(&startedApp().operations(), &OperationState::retryLabelChanged);
    toolbarAction(p.window, Command::DownloadTarget)->trigger();
    QVERIFY(labels.wait(10000));
    part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
    // Cancelling does not stop the countdown. It runs on, and the flow checks for the cancel when
    // it is over.
    QVERIFY(startedApp().operations().isCountingDown());
    // Both modes are refused while the countdown runs, and silently: no dialog is scripted for it,
    // and problems() is checked later.
    QVERIFY(!p.controller->startSourceDownload());
    QVERIFY(!p.controller->startTargetDownload());
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(p.dialogs.problems(), QString());
    // Just the request that failed. A retry after the countdown would make this 2.
    QCOMPARE(sandbox->calls().size(), 1);
    QVERIFY(!startedApp().operations().isBusy());
    QVERIFY(!p.controller->sourceDownload()->running());
}

// rowsOfSecondBatch is what remains of the batch that fails. With a bad value, the item before it
// is already stored, hence 1; otherwise nothing of that batch is kept.
void DownloadTargetTest::failuresEndTheRun_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsOfSecondBatch");
    QTest::addColumn<QString>("badNum");   // "bad value": the second item's num and price
    QTest::addColumn<QString>("badPrice");
    QTest::newRow("a price that is not a number")
        << "bad value"
        << QStringLiteral("下载失败.\r\n错误原因: 宝贝 690000000002 的 price 不是数字: \"12,5\"") << 1
        << "3" << "12,5";
    // Either would have reached the shop as a quantity (0, or below 0).
    QTest::newRow("a quantity beyond range")
        << "bad value"
        << QStringLiteral(
               "下载失败.\r\n错误原因: 宝贝 690000000002 的 num 超出范围: \"99999999999999999999\"")
        << 1 << "99999999999999999999" << "12.50";
    QTest::newRow("a negative quantity")
        << "bad value" << QStringLiteral("下载失败.\r\n错误原因: 宝贝 690000000002 的 num 是负数: \"-3\"") << 1
        << "-3" << "12.50";
    // The message of the database is passed on as the cause, here the text raised by a trigger.
    QTest::newRow("the store refuses a row")
        << "store error" << QStringLiteral("下载失败.\r\n错误原因: 磁盘空间不足") << 0 << "" << "";
    // Unlike the "isp" fault, this one is not retried: it ends the run at its first appearance.
    // The message joins the main text, the sub code and the sub message with commas.
    QTest::newRow("platform error without isp.")
        << "platform error"
        << QStringLiteral(
               "下载失败.\r\n错误原因: Invalid arguments,isv.invalid-parameter:num_iids,商品ID不正确")
        << 0 << "" << "";
}

// The second batch fails: a message names the failure, the panel goes, the first batch's rows stay
// and no further batch is asked (a row the store refuses: the third may be on its way when the
// second answer's group is refused; its answer is not stored).
void DownloadTargetTest::failuresEndTheRun() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(int, rowsOfSecondBatch);
    QFETCH(QString, badNum);
    QFETCH(QString, badPrice);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // 30 known ids, 10 unknown ones and one last make 41, so the batches have 20, 20 and 1. The
    // failure is placed in the second, with one batch before it and one after it.
    QStringList ids;
    for (int k = 0; k < 30; ++k)
        ids << sellerId(k);
    for (int i = 1; i <= 10; ++i)
        ids << QString::number(639999999900LL + i); // ids the shop does not have
    ids << QStringLiteral("639999999999");          // a third batch, never asked
    addLinks(1, ids);
    if (failure == QLatin1String("bad value")) {
        // The answer given in place of the second batch. Both items carry the account's shop name,
        // so they pass the account check, and the first is valid, so only the values of the second
        // can cause the failure.
        const QString body = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items>"
            "<item><approve_status>onsale</approve_status><nick>小鹿家的衣橱</nick><num>3</num>"
            "<num_iid>690000000001</num_iid><outer_id>A</outer_id><price>12.50</price><title>好</title></"
            "item>"
            "<item><approve_status>onsale</approve_status><nick>小鹿家的衣橱</nick><num>%1</num>"
            "<num_iid>690000000002</num_iid><outer_id>B</outer_id><price>%2</price><title>坏</title></item>"
            "</items></items_list_get_response>").arg(badNum, badPrice);
        QVERIFY(
            sandbox->injectFault("taobao.items.list.get", "malformed", 1, {{"after", 1}, {"body", body}}));
    } else if (failure == QLatin1String("store error")) {
        // sellerId(20) is the first item of the second batch. The insert is aborted inside the
        // database, and no row of that batch may remain.
        runSql(appDb(),
               QStringLiteral("create trigger refuse before insert on TB_Object when new.num_iid='%1' "
                              "begin select raise(abort, '磁盘空间不足'); end")
                   .arg(sellerId(20)));
    } else {
        QVERIFY(sandbox->injectFault("taobao.items.list.get", "error", 1,
                                     {{"after", 1},
                                      {"msg", "Invalid arguments"},
                                      {"sub_code", "isv.invalid-parameter:num_iids"},
                                      {"sub_msg", QStringLiteral("商品ID不正确")}}));
    }
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Error, message);
    // Emptied just before the run so that the last entry read below comes from this run.
    DebugLog::instance().clear();

    QCOMPARE(p.runTarget(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(!startedApp().operations().isBusy());
    QVERIFY(!part<BusyPanel>(p.window, "targetBusyPanel")->isVisible());
    const qsizetype asked = requestedBatches(*sandbox).size();
    // Exactly two requests, except when the store refuses a row: storing goes on while the next
    // request may already be out, so three are allowed there.
    QVERIFY2(asked == 2 || (asked == 3 && failure == QLatin1String("store error")), qPrintable(QString::number(asked)));
    // The 20 items of the first batch stay, plus the valid item ahead of a bad value where there
    // is one.
    QCOMPARE(count("select count(distinct num_iid) from TB_Object"), 20 + rowsOfSecondBatch);
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), QString());
    // The log is checked for bad values and store errors alone; nothing is asserted about it for
    // the platform error.
    if (failure != QLatin1String("platform error")) {
        const QStringList history = DebugLog::instance().history();
        QVERIFY(!history.isEmpty());
        QVERIFY2(history.last().startsWith(QStringLiteral("Error:")), qPrintable(history.last()));
    }
}

// A shop, an account, a title and codes with single quotes: stored and matched as they are.
void DownloadTargetTest::quotesAreStoredUnchanged() {
    QVERIFY(sandbox->loadCatalogue(readJson(QFINDTESTDATA("fixtures/download-quotes.json"))));
    QVERIFY(sandbox->reset());
    const QString shop = QStringLiteral("O'Neil小店");
    DownloadProgram p;
    // The account is typed as "o'neil小店" while the shop is "O'Neil小店". The account check must
    // ignore case, and the rows are stored under the shop's spelling.
    QVERIFY(
        p.start(*sandbox, QStringLiteral("o'neil小店"), QStringLiteral("6100quote0000000000000000000001")));
    // Stored under the other spelling than the account's, so replacing the old rows has to ignore
    // case as well.
    runSql(appDb(), "insert into TB_Object(UserID,num_iid) values(?,'old')", {shop});
    addLinks(1, {"700000000101", "700000000102"});
    // The custom code goes its own way into the rows, through an update after storing, so it needs
    // a quote of its own.
    addLink({1, "700000000103", "", "Q'-9", "onsale", "", true});
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());

    QCOMPARE(count("select count(*) from TB_Object where num_iid='old'"), 0);
    QCOMPARE(column("select title||'|'||outer_id||'|'||outer_id_sku||'|'||UserID from TB_Object "
                    "where num_iid='700000000101' order by Uniqid"),
             (QStringList{QStringLiteral("O'Neil's \"冬季\" 外套, 加厚|O'B-01|O'B-01-'S'|O'Neil小店"),
                          QStringLiteral("O'Neil's \"冬季\" 外套, 加厚|O'B-01|O'B-01-'M'|O'Neil小店")}));
    // If this code were pasted into the statement text, it would end the string and begin a second
    // statement. It must come back as plain text, with the table still there.
    QCOMPARE(column("select title||'|'||outer_id from TB_Object where num_iid='700000000102'"),
             QStringList{QStringLiteral("It's 100%, 'quoted'|'); delete from TB_Object; --")});
    QCOMPARE(column("select outer_id from TB_Object where num_iid='700000000103'"), QStringList{"Q'-9"});
    QCOMPARE(column("select outer_id||'|'||title||'|'||nick from TB_URL where num_iid='700000000101'"),
             QStringList{QStringLiteral("O'B-01|O'Neil's \"冬季\" 外套, 加厚|O'Neil小店")});
}

void DownloadTargetTest::clearTheAccountsRows_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("storeRefuses");
    QTest::newRow("confirmed") << true << false;
    QTest::newRow("declined") << false << false;
    QTest::newRow("the store refuses") << true << true;
}

// "清空目标店铺当前用户所有已下载的数据" in the comparison list's menu: only the account's rows go,
// on a worker under the target panel; a refusal of the store keeps every row and says why.
void DownloadTargetTest::clearTheAccountsRows() {
    QFETCH(bool, yes);
    QFETCH(bool, storeRefuses);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox, QStringLiteral("O'Neil小店")));
    // The first two rows differ only in the case of the account name, and both belong to it. The
    // third is another shop's and has to stay.
    runSql(appDb(), "insert into TB_Object(UserID,num_iid) values(?,'1'),(?,'2'),('别的店铺','3')",
           {QStringLiteral("O'Neil小店"), QStringLiteral("o'neil小店")});
    // Makes every deletion fail inside the database, which stands for a store that is locked.
    if (storeRefuses)
        runSql(appDb(), "create trigger refuse before delete on TB_Object "
                        "begin select raise(abort, 'database is locked'); end");
    ComparisonPage* comparison = &startedApp().comparisonPage();
    QVERIFY(comparison);
    QVERIFY(part<QAction>(comparison, "clearAccountDataEntry")->isEnabled());
    p.dialogs.expect("提示", DialogIcon::Question, "是否要清空目标店铺所有已下载数据?",
                     yes ? DialogAnswer::Yes : DialogAnswer::No);
    if (storeRefuses)
        p.dialogs.expect(kAppTitle, DialogIcon::Error, "database is locked 无法获取行");
    else if (yes)
        p.dialogs.expect("提示", DialogIcon::Information, "完成清空目标店铺所有已下载数据，请确认.");
    part<QAction>(comparison, "clearAccountDataEntry")->trigger();
    // The panel is up as soon as the trigger returns, before the worker has finished. value(0)
    // gives an empty string if no caption was set, so that fails the comparison without stopping
    // the program.
    if (yes)
        QCOMPARE(p.captions[1].value(0), QStringLiteral("正在清空目标店铺已下载数据..."));
    // The deletion runs on a worker, so the test has to wait for it before it looks at the dialogs
    // and the rows.
    QTRY_VERIFY(!startedApp().operations().isBusy());
    QCOMPARE(p.dialogs.problems(), QString());
    // A refusal leaves all three rows, as declining does; a deletion that had gone halfway would
    // show here.
    QCOMPARE(column("select num_iid from TB_Object order by Uniqid"),
             yes && !storeRefuses ? QStringList{"3"} : (QStringList{"1", "2", "3"}));
    // The list is read again after the clearing, which takes further turns of the event loop, so
    // the label is polled.
    if (yes && !storeRefuses)
        QTRY_COMPARE(part<QLabel>(p.window, "comparisonTotals")->text(), QStringLiteral(" 当前显示共 0 项"));
}

void DownloadTargetTest::stoppedRunKeepsOrMarksTheRows_data() {
    QTest::addColumn<int>("answered"); // batches answered before every request fails
    QTest::addColumn<int>("rows");     // the account's rows afterwards
    QTest::addColumn<QString>("label");
    // The old update time is kept in both cases, because neither run completes. What differs is
    // the note about incomplete data after it.
    const QString before = QStringLiteral("目标店铺更新时间:2024/09/30 07:00:00");
    QTest::newRow("no answer: the old rows stay") << 0 << 1 << before;
    QTest::newRow("stopped after a batch: marked incomplete")
        << 1 << 20 << before + QStringLiteral("(数据不完整)");
}

// A run whose requests all fail from some batch on: the account's old rows stay until the first
// answer; after it the comparison page shows the rows as incomplete, also after a restart, until
// a run completes.
void DownloadTargetTest::stoppedRunKeepsOrMarksTheRows() {
    QFETCH(int, answered);
    QFETCH(int, rows);
    QFETCH(QString, label);
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    runSql(appDb(), "insert into TB_Object(UserID,num_iid,title) values(?,'1','旧行')", {kSeller});
    // Gives the account a completed state to start from, so the test can tell an untouched time
    // from a newly written one.
    SetParameter(Parameter::TargetUpdateTime, QStringLiteral("2024/09/30 07:00:00"));
    QStringList ids;
    for (int k = 0; k < 30; ++k)
        ids << sellerId(k);
    addLinks(1, ids);
    // A count of -1 makes the fault permanent. With "after" 0, the first request already fails;
    // with 1, one batch is stored and everything after it fails.
    QVERIFY(sandbox->injectFault("taobao.items.list.get", "drop", -1, {{"after", answered}}));
    // The retries are not endless: when they are used up, the run ends with this error.
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Error, kServerFailureText);
    QCOMPARE(p.runTarget(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(count("select count(*) from TB_Object where num_iid='1'"), answered == 0 ? 1 : 0);
    // With no answer, the one id is the old row's; after one answer, it is the 20 ids of the first
    // batch, with the old row gone.
    QCOMPARE(count("select count(distinct num_iid) from TB_Object where UserID=?", {kSeller}), rows);
    QCOMPARE(part<QLabel>(p.window, "targetUpdateTime")->text(), label);

    // A restart on the same store.
    p.program.stop();
    QVERIFY(p.start(*sandbox));
    // The label is filled some time after the start, so it is waited for. That it returns
    // unchanged shows that the mark is stored and not just held in memory.
    QVERIFY(QTest::qWaitFor([&] { return part<QLabel>(p.window, "targetUpdateTime")->text() == label; }, 5000));
    // The first load chose the stored account (none); the shop account again.
    startedApp().session().setAccount(kSeller, startedApp().session().accountPassword(),
                                      startedApp().session().accountQuerySuffix());
    // The session key is set again together with the account, since the restarted program does not
    // have the shop's session.
    startedApp().session().setSessionKey(kSellerSession);

    // The fault would otherwise go on failing every request, and the run below could not complete.
    QVERIFY(sandbox->clearFaults());
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    // The completed run replaces the time and removes the note, as the text has to match exactly.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return part<QLabel>(p.window, "targetUpdateTime")->text() ==
                   QStringLiteral("目标店铺更新时间:") + kRunTimeText;
        },
        5000));
}

// The same item in two links of the mode, in different batches (a pasted link and the one the
// listing added): asked for once, its rows stored once.
void DownloadTargetTest::itemLinkedTwiceIsAskedOnce() {
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    QStringList ids;
    for (int k = 0; k < 25; ++k)
        ids << sellerId(k);
    addLinks(1, ids);
    // The leading blank makes the two texts differ, so ids have to be trimmed before they are
    // compared. As the 26th link, it would fall into the second batch if it were not recognised.
    addLink({1, " " + sellerId(3), "", "", "onsale", "", true});
    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    const QStringList batches = requestedBatches(*sandbox);
    // The second batch holds the remaining 5 ids. A repeated item would appear there as a sixth.
    QCOMPARE(batches, (QStringList{ids.mid(0, 20).join(u','), ids.mid(20).join(u',')}));
    const int skus = int(sandbox->item(sellerId(3))["skus"].toArray().size());
    // Asked twice, the item would have double this number of rows.
    QCOMPARE(count("select count(*) from TB_Object where num_iid=?", {sellerId(3)}), qMax(skus, 1));
}

QTEST_MAIN(DownloadTargetTest)
// A shop-sized account (100,000 SKU rows, each paired with a source row): the window's thread
// keeps answering, within 100 ms at every turn, while the list of them is read and filled, read
// again, and while a download replaces them (the first answer's store deletes them all).
void DownloadTargetTest::windowAnswersAtShopSize() {
    // Ten rows share one item code, so this makes 10,000 items.
    constexpr int kRows = 100000;
    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    // Every source quantity differs, so the list (stock differences) shows every pair.
    const auto addRows = [](const QString& table, const QString& account, const QString& quantity) {
        // The database generates the rows itself, numbered from 0 to kRows - 1. Colour and size
        // together are unique within an item: row 37 gets code BIG3, colour 7/2 = 3 and size M, as
        // 37 is odd. The target and source rows with the same number therefore pair up.
        runSql(appDb(),
               "with recursive n(i) as (select 0 union all select i+1 from n where i<" + QString::number(kRows - 1) +
                   ") insert into " + table + " select " + account +
                   "'本店宝贝 '||(i/10),'BIG'||(i/10),'颜色'||(i%10/2),case when i%2 then 'M' else 'L' end,"
                   + quantity + ",59.9,'onsale' from n");
    };
    // The account is put in front as an extra column, which TB_Source does not get. Quantities are
    // i%50 here and i%50+1 there, so each pair differs by one.
    addRows(QStringLiteral("TB_Object(UserID,title,outer_id,color,sku,num,price,approve_status)"),
            QStringLiteral("'%1',").arg(kSeller), QStringLiteral("i%50"));
    addRows(QStringLiteral("TB_Source(title,outer_id,color,sku,num,price,approve_status)"), QString(),
            QStringLiteral("i%50+1"));
    QStringList ids;
    for (int k = 0; k < 30; ++k)
        ids << sellerId(k);
    addLinks(1, ids);

    StallWatch watch;
    ComparisonPage& list = startedApp().comparisonPage();
    // Connected before the reload starts, so that its end cannot be missed.
    QSignalSpy listRead(&list, &ComparisonPage::backgroundReloadEnded);
    // Started after the rows are inserted, since filling the tables runs on this thread and would
    // count as a stall.
    watch.start();
    list.reloadInBackground();
    QVERIFY(listRead.wait(60000));
    QCoreApplication::processEvents(); // the filled list's first paint
    QVERIFY2(watch.longestStallMs() < 100, qPrintable(QString::number(watch.longestStallMs())));
    QCOMPARE(list.model().rowCount(), kRows);
    // "刷新": read again in the caller's turn, the rows of the last read given up.
    watch.reset();
    list.refresh();
    // Lets the work that the refresh left in the event queue run, so that it is part of the
    // measurement.
    QCoreApplication::processEvents();
    QVERIFY2(watch.longestStallMs() < 100, qPrintable(QString::number(watch.longestStallMs())));
    // The refresh has finished reading when it returns, so the full count is there without
    // waiting.
    QCOMPARE(list.model().rowCount(), kRows);

    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    watch.reset();
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    QVERIFY2(watch.longestStallMs() < 100, qPrintable(QString::number(watch.longestStallMs())));
    QCOMPARE(p.dialogs.problems(), QString());
    // The generated rows of the account are all gone, so the stall measured above does include
    // deleting 100,000 rows.
    QCOMPARE(count("select count(*) from TB_Object where outer_id like 'BIG%'"), 0);
    QCOMPARE(count("select count(distinct num_iid) from TB_Object where UserID=?", {kSeller}), 30);
}

#include "tst_download_target.moc"
