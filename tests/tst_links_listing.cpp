// The shop's own listing downloaded into the target links, against orvello-sandbox with a shop of
// exactly 400 items on sale (three pages of 200, the last one empty) and three in the warehouse.
#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "widgets/BusyPanel.h"
#include "fixtures/LinkWindowFixture.h"
#include "store/ParameterStore.h"
#include "support/SandboxProcess.h"
#include "taobao/ApiTexts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Title that the tests expect on the message boxes they script.
const QString kHint = QStringLiteral("提示");
const QString kShop = QStringLiteral("四百宝贝小店");
const QString kSession = QStringLiteral("6100f400aa11bb22cc33dd44ee55ff6600112233445566778899aabbccddeeff");
// The detail_url of a downloaded link is expected to be this prefix followed by the item number.
const QString kTaobao = QStringLiteral("http://item.taobao.com/item.htm?id=");

// Item numbers run from a twelve-digit base, so itemId(7) gives "700000000007". The LL suffix
// keeps the sum in 64 bits.
QString itemId(int n) {
    return QString::number(700000000000LL + n);
}

// The calls of the paged listing methods: "method page_no page_size q-or-none".
QStringList listingCalls(const SandboxProcess& sandbox) {
    // Calls are taken in the order the sandbox gives them and none is filtered out, so a
    // comparison with pages() also fails on a request to some other method.
    QStringList seen;
    for (const QJsonValue& value : sandbox.calls()) {
        const QJsonObject call = value.toObject();
        const QJsonObject params = call.value(QStringLiteral("params")).toObject();
        // The four texts go into one arg() call, which fills the places in a single pass; a
        // percent sign inside q cannot be taken for a further place. Testing contains() keeps a q
        // that was sent empty apart from one that was not sent.
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(call.value(QStringLiteral("method")).toString(), params.value("page_no").toString(),
                         params.value("page_size").toString(),
                         params.contains("q") ? params.value("q").toString() : QStringLiteral("none"));
    }
    return seen;
}

// Expected counterpart of listingCalls(): pages 1 to count, each asking for 200 items. For count 2
// and no q it gives "method 1 200 none" and "method 2 200 none".
QStringList pages(const QString& method, int count, const QString& q = QStringLiteral("none")) {
    QStringList expected;
    for (int page = 1; page <= count; ++page)
        expected << QStringLiteral("%1 %2 200 %3").arg(method).arg(page).arg(q);
    return expected;
}
} // namespace

// One sandbox process serves the whole class, while the dialog script, the recorder and the window
// harness are built anew by init() for each test and each data row.
class SourceListingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fourHundredItemsInThreePages();
    void conditionAndKind_data();
    void conditionAndKind();
    void storeErrorIsReportedAndPagingGoesOn();
    void failures_data();
    void failures();
    void cancelStopsAtTheNextPage_data();
    void cancelStopsAtTheNextPage();
    void refusals();

private:
    // False when the window does not open or the action cannot be triggered. True does not mean
    // that a download is running, since the user may still have been asked and said no.
    bool start(const char* action, const QString& condition = {});
    bool waitUntilIdle();
    QString panelCaption() const;

    // The order of these members matters: the recorder refers to the script, and the window can
    // still raise message boxes, so destruction in reverse order takes the window first and the
    // script after the recorder.
    std::unique_ptr<SandboxProcess> sandbox;
    std::unique_ptr<ScriptedDialogs> script;
    std::unique_ptr<DialogRecorder> recorder;
    std::unique_ptr<LinkWindowHarness> h;
    // The progress caption as each message box opened (the list reload rewrites it afterwards).
    QStringList captionsAtMessages;
    // Uniqid of the group with Tag=1, into which the downloads are expected to go. It is read in
    // init(), before a test adds a group of its own that the same query could pick up.
    qint64 defaultGroup = 0;
};

void SourceListingTest::initTestCase() {
    // QFINDTESTDATA gives an empty string when the file is not found, so the check below stops the
    // run here and not with a confusing sandbox error.
    const QString catalogue = QFINDTESTDATA("fixtures/shop-400-items.json");
    QVERIFY(!catalogue.isEmpty());
    sandbox = std::make_unique<SandboxProcess>(catalogue);
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

void SourceListingTest::init() {
    // The tests compare the complete list of calls, so the record of the previous test or data row
    // has to be gone before this one starts.
    QVERIFY(sandbox->reset());
    script = std::make_unique<ScriptedDialogs>();
    recorder = std::make_unique<DialogRecorder>(*script);
    captionsAtMessages.clear();
    // The callback is set before the harness exists; panelCaption() allows for that and gives an
    // empty string while there is no window.
    recorder->onMessage = [this](const QString&) { captionsAtMessages << panelCaption(); };
    h = std::make_unique<LinkWindowHarness>();
    QVERIFY(h->storeOpened());
    AppCredentials credentials;
    credentials.appKey = QStringLiteral("30475196");
    credentials.appSecret = QStringLiteral("6be4bbb596c0f33500b13adda410e782");
    // Sends the window's requests to the local sandbox in place of the real gateway.
    credentials.gatewayUrl = sandbox->gatewayUrl();
    h->session.setCredentials(credentials);
    h->session.setSessionKey(kSession);
    // The account name becomes the nick of the downloaded links, which the first test checks
    // against kShop.
    h->session.setAccount(kShop, QString(), QString());
    defaultGroup =
        scalarSql(appDb(), QStringLiteral("select Uniqid from TB_Groups where Tag=1")).toLongLong();
}

void SourceListingTest::cleanup() {
    // Read first, because the script that holds the problems is destroyed below. The verdict comes
    // last, because a failing QVERIFY2 returns at once and would skip the teardown.
    const QString problems = script->problems();
    h.reset();
    recorder.reset();
    script.reset();
    // The log is a single instance shared by the whole process, so a test that enabled it would
    // otherwise leave its lines and its switch to the next.
    DebugLog::instance().setEnabled(false);
    DebugLog::instance().clear();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

bool SourceListingTest::start(const char* action, const QString& condition) {
    // Mode 1 is that of the target links, stored with Tag=1. The condition is typed after opening
    // and before the trigger, so that the request can carry it.
    if (!h->open(1))
        return false;
    h->child<QLineEdit>("conditionEdit")->setText(condition);
    return h->trigger(action);
}

bool SourceListingTest::waitUntilIdle() {
    // Both conditions are needed: the window may be idle while a message is still to come, or the
    // last message may be answered while the window is still working. After 20 seconds the result
    // is false.
    return QTest::qWaitFor([this] { return !h->window->busy() && script->pending() == 0; }, 20000);
}

QString SourceListingTest::panelCaption() const {
    auto* panel =
        h && h->window ? h->window->findChild<BusyPanel*>(QStringLiteral("progressPanel")) : nullptr;
    return panel ? panel->caption() : QString();
}

void SourceListingTest::fourHundredItemsInThreePages() {
    // Three target links lie in a second group and one source link has Tag 0. Items 5, 6 and 9
    // must then be skipped and item 8 linked, which leaves 400 - 3 = 397 new links in the default
    // group.
    const qint64 elsewhere = addGroup(QStringLiteral("乙"), 1);
    addLink({.tag = 1, .group = elsewhere, .numIid = itemId(5), .nick = kShop});      // already configured
    addLink({.tag = 1, .group = elsewhere, .numIid = itemId(6), .nick = "别家小店"}); // another shop's link
    addLink({.tag = 1, .group = elsewhere, .numIid = itemId(9), .nick = ""});          // pasted, no shop yet
    addLink({.tag = 0, .group = 0, .numIid = itemId(8)});                             // a source link
    script
        ->expect(kHint, DialogIcon::Question, QStringLiteral("是否下载当前店铺销售中列表?"),
                 DialogAnswer::Yes)
        .expect(kHint, DialogIcon::Information, QStringLiteral("完成\"下载当前店铺销售中列表\",请确认."));
    // Attached before start(), so the count can include the listing made on opening. That is why
    // the check at the end asks for at least two signals.
    QSignalSpy listed(h->window.get(), &LinkListDialog::dataListed);
    QVERIFY(start("downloadOnSaleAction"));
    // The trigger returns while the download is still running; the pages arrive later through the
    // event loop, which waitUntilIdle() keeps turning.
    QVERIFY(h->window->busy());
    QVERIFY(waitUntilIdle());

    // Two full pages do not tell that the list has ended, so a third request is made and its empty
    // answer ends the paging.
    QCOMPARE(listingCalls(*sandbox), pages(QStringLiteral("taobao.items.onsale.get"), 3));
    const QJsonObject first = sandbox->calls().first().toObject().value("params").toObject();
    QCOMPARE(first.value("fields").toString(), QStringLiteral("nick,approve_status,title,outer_id,num_iid"));
    QCOMPARE(first.value("session").toString(), kSession);
    // Every item counted, the one already configured for this shop among them.
    QCOMPARE(captionsAtMessages.last(), QStringLiteral("正在下载当前店铺销售中列表...(400/400)"));

    // An item is linked once in the mode, whatever shop name its link holds.
    QCOMPARE(
        scalarSql(appDb(), "select count(*) from TB_URL where Tag=1 and uGroup=?", {defaultGroup}).toInt(),
        397);
    // Counted without regard to Tag, so a second link to item 5 would show in whichever mode it
    // was made.
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL where num_iid=?", {itemId(5)}).toInt(), 1);
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL where num_iid=? and Tag=1", {itemId(6)}).toInt(),
             1);
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL where num_iid=? and Tag=1", {itemId(9)}).toInt(),
             1);
    // The existing link to item 8 is a source link and does not stand in the way: a target link is
    // added beside it.
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL where num_iid=? and Tag=1", {itemId(8)}).toInt(),
             1);
    QSqlQuery row = runSql(appDb(),
                           "select nick,approve_status,title,outer_id,detail_url,bCheck from TB_URL "
                           "where Tag=1 and num_iid=?",
                           {itemId(7)});
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), kShop);
    QCOMPARE(row.value(1).toString(), QStringLiteral("onsale"));
    // The comma and the quotation marks in this title must come through the answer and the
    // database unchanged.
    QCOMPARE(row.value(2).toString(), QStringLiteral("四百店加厚外套,男款 \"冬季\""));
    QCOMPARE(row.value(3).toString(), QStringLiteral("FH-007"));
    QCOMPARE(row.value(4).toString(), kTaobao + itemId(7));
    QCOMPARE(row.value(5).toInt(), 1);
    // The list is reloaded with the new links.
    QVERIFY(listed.size() >= 2);
    // The table now holds 400 target links, but the three in the other group are not among those
    // listed.
    QCOMPARE(h->list()->topLevelItemCount(), 397);
}

// The number of calls follows from the page size: 400 matches need pages of 200, 200 and 0, while
// 8 or 3 matches make a first page that is not full, after which no other is asked for.
void SourceListingTest::conditionAndKind_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("word");
    const QString onsale = QStringLiteral("taobao.items.onsale.get");
    QTest::newRow("blank condition sends no q") << "downloadOnSaleAction"
                                                << "   " << pages(onsale, 3) << 400 << "销售中";
    // The blanks around the condition must be gone from q, although the text inside it is sent as
    // typed.
    QTest::newRow("condition sent trimmed")
        << "downloadOnSaleAction"
        << " 测试宝贝00 " << pages(onsale, 1, QStringLiteral("测试宝贝00")) << 8 << "销售中";
    QTest::newRow("warehouse") << "downloadWarehouseAction"
                               << "" << pages(QStringLiteral("taobao.items.inventory.get"), 1) << 3
                               << "仓库中";
}

void SourceListingTest::conditionAndKind() {
    QFETCH(QString, action);
    QFETCH(QString, condition);
    QFETCH(QStringList, calls);
    QFETCH(int, stored);
    QFETCH(QString, word);
    script->expect(kHint, DialogIcon::Question, "是否下载当前店铺" + word + "列表?", DialogAnswer::Yes)
        .expect(kHint, DialogIcon::Information, "完成\"下载当前店铺" + word + "列表\",请确认.");
    // The byte array behind constData() is a temporary that lives until the end of this
    // expression, long enough for start() to use the pointer.
    QVERIFY(start(action.toLatin1().constData(), condition));
    QVERIFY(waitUntilIdle());
    QCOMPARE(listingCalls(*sandbox), calls);
    QCOMPARE(linkColumn(1, QStringLiteral("num_iid")).size(), stored);
    // The second arg() fills both places marked %2, so 8 stored items give "(8/8)".
    QCOMPARE(captionsAtMessages.last(),
             QStringLiteral("正在下载当前店铺%1列表...(%2/%2)").arg(word).arg(stored));
}

void SourceListingTest::storeErrorIsReportedAndPagingGoesOn() {
    // The trigger makes the insert of item 100 fail inside the database. The text given to raise()
    // is what the warning box and the debug log must pass on.
    runSql(appDb(), QStringLiteral("create trigger refuse_one before insert on TB_URL when new.num_iid='%1' "
                                   "begin select raise(abort, 'refused by the test'); end")
                        .arg(itemId(100)));
    // Switched on before the download starts, since the checks below read the log lines written
    // during it; cleanup() switches it off again.
    DebugLog::instance().setEnabled(true);
    script
        ->expect(kHint, DialogIcon::Question, QStringLiteral("是否下载当前店铺销售中列表?"),
                 DialogAnswer::Yes)
        .expectPrefix(
            kHint, DialogIcon::Warning,
            QStringLiteral("完成\"下载当前店铺销售中列表\",其中 1 个宝贝保存失败,请确认.\r\n错误原因: "
                           "refused by the test"));
    QVERIFY(start("downloadOnSaleAction"));
    QVERIFY(waitUntilIdle());
    // The first page held 200 items: the next pages follow although only 199 were stored.
    QCOMPARE(listingCalls(*sandbox), pages(QStringLiteral("taobao.items.onsale.get"), 3));
    // 199 links from the first page and 200 from the second. The caption keeps the same
    // difference: 399 saved out of 400 offered.
    QCOMPARE(linkColumn(1, QStringLiteral("num_iid")).size(), 399);
    QCOMPARE(captionsAtMessages.last(), QStringLiteral("正在下载当前店铺销售中列表...(399/400)"));
    const QStringList debug = DebugLog::instance().history();
    QVERIFY(std::any_of(debug.begin(), debug.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("sql error:")) &&
               line.contains(QStringLiteral("refused by the test"));
    }));
    // The debug pane saw the gateway address with the request, the session masked.
    QVERIFY(std::any_of(debug.begin(), debug.end(), [this](const QString& line) {
        return line.startsWith(sandbox->gatewayUrl() + u'?') && line.contains(QStringLiteral("page_no=2"));
    }));
    // Checked on each line and not just on the request found above, because the session key must
    // not reach the log by another way, such as an error text.
    for (const QString& line : debug)
        QVERIFY(!line.contains(kSession));
}

// The stored column is 200 times the after column: pages that arrived before the fault keep their
// links, and the failing page adds none.
void SourceListingTest::failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("after"); // calls let through first
    QTest::addColumn<QString>("body"); // empty: the sandbox's own
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");
    QTest::newRow("connection dropped on the first page") << "drop" << 0 << "" << kServerFailureText << 0;
    QTest::newRow("connection dropped on the second page") << "drop" << 1 << "" << kServerFailureText << 200;
    QTest::newRow("platform error") << "error" << 0 << ""
                                    << "下载失败.\r\n错误原因: Invalid arguments,isv.invalid-parameter," << 0;
    // An answer that cannot be read fails like a dropped connection; it is never an empty last page.
    QTest::newRow("unreadable answer") << "malformed" << 1 << "" << kServerFailureText << 200;
    QTest::newRow("HTML page with status 200") << "html" << 1 << "" << kServerFailureText << 200;
    // This body parses without error, so being well-formed is not enough: it must also be
    // recognised as not being a listing answer.
    QTest::newRow("HTML page that is well-formed XML")
        << "html" << 1 << "<html><body><h1>502 Bad Gateway</h1></body></html>" << kServerFailureText << 200;
    // The text breaks off inside an item number, after a total of 400 was given. Nothing may be
    // stored from the fragment.
    QTest::newRow("body cut short") << "malformed" << 1
                                    << "<?xml version=\"1.0\" encoding=\"utf-8\"?><items_onsale_get_response>"
                                       "<total_results>400</total_results><items><item><num_iid>7000"
                                    << kServerFailureText << 200;
}

void SourceListingTest::failures() {
    QFETCH(QString, fault);
    QFETCH(int, after);
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(int, stored);
    QJsonObject extra{{"after", after}};
    if (!body.isEmpty())
        extra.insert("body", body);
    // Injected before start(), because the first request leaves as soon as the question is
    // answered.
    QVERIFY(sandbox->injectFault(QStringLiteral("taobao.items.onsale.get"), fault, 1, extra));
    script->expect(kHint, DialogIcon::Question, QStringLiteral("是否下载当前店铺销售中列表?"),
                   DialogAnswer::Yes);
    // The message is matched by its beginning, so the platform's error may go on after the comma
    // with details that the table does not fix.
    script->expectPrefix(kHint, DialogIcon::Error, message);
    QVERIFY(start("downloadOnSaleAction"));
    QVERIFY(QTest::qWaitFor([this] { return script->pending() == 0; }, 20000));
    // Leaves time for a further request or message box to turn up before the calls are counted.
    QTest::qWait(50);
    // The calls let through plus the one that failed: with after = 1 there are two. A repeated
    // request or a page asked for after the fault would make it more.
    QCOMPARE(listingCalls(*sandbox).size(), after + 1);
    QCOMPARE(linkColumn(1, QStringLiteral("num_iid")).size(), stored);
    auto* panel = h->window->findChild<BusyPanel*>(QStringLiteral("progressPanel"));
    QVERIFY(!panel->isVisible());
    // This spy is made only after the failure, so the one signal comes from the click below and
    // shows that the window answers to the user again.
    QSignalSpy listed(h->window.get(), &LinkListDialog::dataListed);
    h->child<QPushButton>("searchButton")->click();
    QCOMPARE(listed.size(), 1);
}

void SourceListingTest::cancelStopsAtTheNextPage_data() {
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("the panel's cancel button") << false;
    QTest::newRow("the window closed") << true;
}

// Stopping hides the panel at once but does not throw away the request under way. Only the
// question is scripted, as neither a completion nor an error message is expected afterwards.
void SourceListingTest::cancelStopsAtTheNextPage() {
    QFETCH(bool, closeWindow);
    script->expect(kHint, DialogIcon::Question, QStringLiteral("是否下载当前店铺销售中列表?"),
                   DialogAnswer::Yes);
    QVERIFY(start("downloadOnSaleAction"));
    // While the first page is on its way: that page is still stored, no other is asked for.
    auto* panel = h->window->findChild<BusyPanel*>(QStringLiteral("progressPanel"));
    QVERIFY(panel->isVisible());
    if (closeWindow)
        h->child<QPushButton>("closeButton")->click();
    else
        panel->cancelButton()->click();
    QVERIFY(!panel->isVisible());
    // Waits on the database and not on the panel, which is already hidden while the first page is
    // still to arrive.
    QVERIFY(QTest::qWaitFor([] { return linkColumn(1, QStringLiteral("num_iid")).size() == 200; }, 10000));
    // Gives a second request time to show up; without the pause the comparison below could pass
    // too early.
    QTest::qWait(200);
    QCOMPARE(listingCalls(*sandbox), pages(QStringLiteral("taobao.items.onsale.get"), 1));
    QCOMPARE(linkColumn(1, QStringLiteral("num_iid")).size(), 200);
    QVERIFY(!h->window->busy());
}

void SourceListingTest::refusals() {
    // Without a session the button is there but disabled.
    h->session.clearSessionKey();
    // The window is opened anew after each change of the session, and the state of the button is
    // read after that.
    QVERIFY(h->open(1));
    QVERIFY(h->child<QToolButton>("listingButton")->isVisible());
    QVERIFY(!h->child<QToolButton>("listingButton")->isEnabled());
    h->session.setSessionKey(kSession);
    QVERIFY(h->open(1));
    QVERIFY(h->child<QToolButton>("listingButton")->isEnabled());
    QVERIFY(h->child<QLineEdit>("conditionEdit")->isVisible());
    QCOMPARE(h->child<QLineEdit>("conditionEdit")->maxLength(), 120);

    // With no group checked there is nowhere to put the links, so the warning appears in place of
    // the usual question. The trigger itself still counts as successful.
    h->groups()->setCheckedNames({});
    script->expect(kHint, DialogIcon::Warning,
                   QStringLiteral("使用下载当前店铺仓库中列表前,请先选择组.(如果选择多组,将以第一个组为准)"));
    QVERIFY(h->trigger("downloadWarehouseAction"));
    h->groups()->setCheckedNames({QStringLiteral("默认组")});
    script->expect(kHint, DialogIcon::Question, QStringLiteral("是否下载当前店铺仓库中列表?"),
                   DialogAnswer::No);
    QVERIFY(h->trigger("downloadWarehouseAction"));
    // A request sent in spite of the refusals would have time to reach the sandbox. The empty call
    // list then covers both attempts, the one without a group and the one answered No.
    QTest::qWait(50);
    QVERIFY(sandbox->calls().isEmpty());

    // The source links have no listing download.
    QVERIFY(h->open(0));
    QVERIFY(!h->child<QToolButton>("listingButton")->isVisible());
    QVERIFY(!h->child<QLineEdit>("conditionEdit")->isVisible());
}

QTEST_MAIN(SourceListingTest)
#include "tst_links_listing.moc"
