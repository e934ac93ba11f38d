// Listing and delisting against the sandbox, through the real window: one request per item whatever
// its number of checked rows, the progress, what reaches the shop, the list and the store, refused
// and silent starts, each way the server can fail, skipping errors, and a cancel with a late answer.
#include "fixtures/ShopWriteFixture.h"

#include "common/AppInfo.h"
#include "shopwrites/RunUndo.h"
#include "taobao/ApiTexts.h"
#include "taobao/PlatformRefusal.h"

using namespace shop_write_fixture;

namespace {
const QJsonObject kInvalidFields{{"msg", "Invalid arguments"},
                                 {"sub_code", "isv.invalid-parameter"},
                                 {"sub_msg", QStringLiteral("商品状态不正确")}};
const QString kInvalidText = QStringLiteral("Invalid arguments,isv.invalid-parameter,商品状态不正确");
const QJsonObject kIspFields{{"msg", "Remote service error"},
                             {"sub_code", "isp.top-remote-connection-timeout"},
                             {"sub_msg", QStringLiteral("远程服务超时")}};
const QString kIspText = QStringLiteral("Remote service error,isp.top-remote-connection-timeout,远程服务超时");

Command commandOf(ListingKind kind) {
    return kind == ListingKind::Listing ? Command::Listing : Command::Delisting;
}

// The tee's three sizes and the tote checked; every item on sale for a delisting, off sale for a
// listing.
QList<ShopRow> checkedRows(ListingKind kind, bool withTote = true) {
    QList<ShopRow> rows = shopRows();
    for (ShopRow& row : rows) {
        row.status = kind == ListingKind::Listing ? QStringLiteral("instock") : QStringLiteral("onsale");
        if (row.numIid == kTeeId || (withTote && row.numIid == kToteId))
            row.sourceNum = 3;
    }
    return rows;
}

QString shopStatus(const SandboxProcess& sandbox, const QString& numIid) {
    return sandbox.item(numIid)["approve_status"].toString();
}
} // namespace

Q_DECLARE_METATYPE(ListingKind)

class ListingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void oneRequestPerItem_data();
    void oneRequestPerItem();
    void refusedAndSilentStarts_data();
    void refusedAndSilentStarts();
    void failures_data();
    void failures();
    void itemWithoutStockIsRefusedByTheShop();
    void answerAfterCancelLandsOnItsOwnRow();
    void undoTakesTheRunBack_data();
    void undoTakesTheRunBack();
    void refusedSessionEndsTheRun_data();
    void refusedSessionEndsTheRun();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void ListingTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

void ListingTest::init() {
    QVERIFY(sandbox->reset());
}

void ListingTest::oneRequestPerItem_data() {
    QTest::addColumn<ListingKind>("kind");
    QTest::newRow("listing") << ListingKind::Listing;
    QTest::newRow("delisting") << ListingKind::Delisting;
}

// The tee's three checked rows send one request: the first row is marked on its answer, the two
// others one pacing tick after another (33%, 67%), and the item changes in the shop and the store.
void ListingTest::oneRequestPerItem() {
    QFETCH(ListingKind, kind);
    const ListingTexts& texts = listingTexts(kind);
    const QString statusText = texts.onSaleAfter ? kOnSaleText : kDelistedText;
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, checkedRows(kind, false)));
    QCOMPARE(p.list().checkedRows().size(), 3);
    // The same item kept under another account name too: only this account's stock is sent, and
    // only its rows follow.
    runSql(appDb(),
           "insert into TB_Object(UserID,title,num,num_iid,sku_id,approve_status,bCheck) "
           "select '另一个账号',title,num,num_iid,sku_id,approve_status,0 from TB_Object where num_iid=?",
           {kTeeId});
    const QString otherBefore =
        scalarSql(appDb(), "select group_concat(distinct approve_status) from TB_Object where UserID='另一个账号'")
            .toString();
    p.dialogs.expect(kHintCaption, DialogIcon::Question, texts.question, DialogAnswer::Yes);

    QCOMPARE(p.runFlow(commandOf(kind), p.listing(kind)), std::optional<bool>(true));
    QCOMPARE(scalarSql(appDb(), "select group_concat(distinct approve_status) from TB_Object where UserID='另一个账号'")
                 .toString(),
             otherBefore);
    QCOMPARE(p.dialogs.problems(), QString());

    const QList<QJsonObject> calls = callsOf(*sandbox, {texts.method});
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0]["num_iid"].toString(), kTeeId);
    // Listing sends the item's stock in the store: 3 × 10.
    QCOMPARE(calls[0]["num"].toString(), kind == ListingKind::Listing ? QStringLiteral("30") : QString());
    QCOMPARE(shopStatus(*sandbox, kTeeId), texts.storedStatus);
    QCOMPARE(storedStatus(kTeeId), texts.storedStatus);
    QCOMPARE(shopStatus(*sandbox, kToteId), kind == ListingKind::Listing ? "instock" : "onsale");
    QList<ShopRow> rows = checkedRows(kind, false);
    for (const char* size : {"S", "M", "L"})
        QCOMPARE(p.writtenTo(rowOf(rows, kTeeId, QString::fromLatin1(size))), "50|" + statusText + "|unchecked");

    const QString prefix = texts.progressPrefix;
    QCOMPARE(p.captions.mid(0, 4), (QStringList{QStringLiteral("店铺:小鹿家的衣橱\r\n") + texts.firstCaption,
                                                prefix + "33%)", prefix + "67%)", texts.doneCaption}));
    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), kRunTimeText);
    QVERIFY(!startedApp().operations().isBusy());
    // One journal entry for the one request: the item, its status before and after.
    QCOMPARE(scalarSql(appDb(), "select num_iid||'|'||sku_id||'|'||OldValue||'|'||NewValue||'|'||Outcome "
                                "from TB_PushEntry").toString(),
             kTeeId + "||" + (kind == ListingKind::Listing ? "instock" : "onsale") + u'|' + texts.storedStatus + "|ok");
}

void ListingTest::refusedAndSilentStarts_data() {
    QTest::addColumn<ListingKind>("kind");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("planRunning");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("runs");
    for (ListingKind kind : {ListingKind::Listing, ListingKind::Delisting}) {
        const QString name = kind == ListingKind::Listing ? "listing: " : "delisting: ";
        QTest::newRow(qPrintable(name + "no checked row"))
            << kind << "none checked" << false << listingTexts(kind).nothingChecked << false;
        QTest::newRow(qPrintable(name + "no checked row, sync plan running"))
            << kind << "none checked" << true << "" << false;
        QTest::newRow(qPrintable(name + "question answered no")) << kind << "decline" << false << "" << false;
        QTest::newRow(qPrintable(name + "busy panel shown")) << kind << "busy" << false << "" << false;
        QTest::newRow(qPrintable(name + "sync plan running: no question"))
            << kind << "checked" << true << "" << true;
    }
}

void ListingTest::refusedAndSilentStarts() {
    QFETCH(ListingKind, kind);
    QFETCH(QString, situation);
    QFETCH(bool, planRunning);
    QFETCH(QString, warning);
    QFETCH(bool, runs);
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, checkedRows(kind)));
    if (situation == u"none checked")
        p.list().setAllChecked(false);
    if (situation == u"busy")
        startedApp().operations().showPanel(OperationState::TargetPanel, QStringLiteral("读取数据中..."));
    if (situation == u"decline")
        p.dialogs.expect(kHintCaption, DialogIcon::Question, listingTexts(kind).question, DialogAnswer::No);
    if (!warning.isEmpty())
        p.dialogs.expect(kHintCaption, DialogIcon::Warning, warning);
    QSignalSpy ended(p.listing(kind), &ListingRun::finished);

    QCOMPARE(p.listing(kind)->start(planRunning), runs);
    if (runs)
        QVERIFY(ended.wait(10000));
    QTest::qWait(50);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, {listingTexts(kind).method}).size(), runs ? 2 : 0);
}

void ListingTest::failures_data() {
    QTest::addColumn<ListingKind>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("message"); // error box; empty: none
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("firstInShop");  // the first item's change reached the shop
    QTest::addColumn<bool>("secondDone");   // the second item was changed and recorded
    QTest::addColumn<QString>("journal");   // the journal's outcomes, one per request
    const QJsonObject none;
    const QString server = kServerFailureText;
    const ListingKind off = ListingKind::Delisting;
    const QString offFailure = listingTexts(off).failure;
    QTest::newRow("platform error") << off << "error" << kInvalidFields << false << offFailure + kInvalidText << 1
                                    << false << false << "error";
    QTest::newRow("platform error, skipped") << off << "error" << kInvalidFields << true << "" << 2 << false << true << "error,ok";
    QTest::newRow("listing: platform error, skipped")
        << ListingKind::Listing << "error" << kInvalidFields << true << "" << 2 << false << true << "error,ok";
    QTest::newRow("isp. error, never skipped")
        << off << "isp" << kIspFields << true << offFailure + kIspText << 1 << false << false << "error";
    QTest::newRow("connection cut") << off << "drop" << none << false << server << 1 << false << false << "unknown";
    QTest::newRow("no answer in time") << off << "stall" << QJsonObject{{"ms", 3000}} << false << server << 1
                                       << false << false << "unknown";
    QTest::newRow("answer not readable") << off << "malformed" << none << true << server << 1 << false << false << "unknown";
    QTest::newRow("HTTP error page") << off << "html" << QJsonObject{{"status", 502}} << false << server << 1
                                     << false << false << "unknown";
    QTest::newRow("listing: applied, answer lost")
        << ListingKind::Listing << "apply-then-drop" << none << false << server << 1 << true << false << "unknown";
    QTest::newRow("applied, closed before any answer")
        << off << "apply-then-close" << none << false << "" << 3 << true << true << "ok,ok";
    // Answers that do not confirm the item: nobody knows its status in the shop.
    QTest::newRow("nothing inside, not applied") << off << "empty-answer" << none << false
                                                 << listingTexts(off).unconfirmed << 1 << false << false << "unknown";
    QTest::newRow("listing: another item, applied")
        << ListingKind::Listing << "other-item" << QJsonObject{{"apply", true}} << false
        << listingTexts(ListingKind::Listing).unconfirmed << 1 << true << false << "unknown";
}

// The first item's request meets the fault. A failed item is marked on none of its rows: a skipped
// one is unchecked on all of them and keeps its status.
void ListingTest::failures() {
    QFETCH(ListingKind, kind);
    QFETCH(QString, fault);
    QFETCH(QJsonObject, fields);
    QFETCH(bool, skip);
    QFETCH(QString, message);
    QFETCH(int, calls);
    QFETCH(bool, firstInShop);
    QFETCH(bool, secondDone);
    QFETCH(QString, journal);
    const ListingTexts& texts = listingTexts(kind);
    QList<ShopRow> rows = checkedRows(kind);
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    Timings::current().requestTimeoutMs = 400;
    p.tickSkipErrors(skip);
    const QString firstId = p.list().text(p.list().firstCheckedRow(), ComparisonRow::NumIid);
    const QString secondId = firstId == kTeeId ? kToteId : kTeeId;
    QVERIFY(sandbox->injectFault(texts.method, fault, 1, fields));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, texts.question, DialogAnswer::Yes);
    // An unconfirmed answer's message goes on with the item it names.
    if (message == texts.unconfirmed)
        p.dialogs.expectPrefix(kHintCaption, DialogIcon::Error, message);
    else if (!message.isEmpty())
        p.dialogs.expect(kHintCaption, DialogIcon::Error, message);

    QCOMPARE(p.runFlow(commandOf(kind), p.listing(kind)), std::optional<bool>(message.isEmpty()));
    QTest::qWait(100);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, {texts.method}).size(), calls);
    QVERIFY(!startedApp().operations().isBusy());

    const QString before = kind == ListingKind::Listing ? QStringLiteral("instock") : QStringLiteral("onsale");
    auto expectedStatus = [&](bool changed) { return changed ? texts.storedStatus : before; };
    QCOMPARE(shopStatus(*sandbox, firstId), expectedStatus(firstInShop));
    QCOMPARE(shopStatus(*sandbox, secondId), expectedStatus(secondDone));
    // The store keeps what the shop confirmed, never what it may hold.
    QCOMPARE(storedStatus(firstId), expectedStatus(firstInShop && secondDone));
    QCOMPARE(storedStatus(secondId), expectedStatus(secondDone));
    QCOMPARE(journalOutcomes(), journal);

    const QString oldText = kind == ListingKind::Listing ? kDelistedText : kOnSaleText;
    for (const ShopRow& row : rows) {
        if (row.numIid != firstId)
            continue;
        const int at = p.listRow(row);
        if (!message.isEmpty()) {
            // The run ended at the first item: its rows are still to do, as they were.
            QVERIFY(p.list().isChecked(at));
            QCOMPARE(p.list().text(at, ComparisonRow::Status), oldText);
        } else if (fault == u"error") {
            QCOMPARE(p.writtenTo(row), row.targetPrice + u'|' + oldText + QStringLiteral("|unchecked"));
        }
    }
}

// The tote has no stock in the store: it is listed with num 0, which the shop refuses; it stays off
// sale and checked.
void ListingTest::itemWithoutStockIsRefusedByTheShop() {
    const ListingKind kind = ListingKind::Listing;
    QList<ShopRow> rows = checkedRows(kind);
    for (ShopRow& row : rows)
        row.sourceNum = row.numIid == kToteId ? 3 : row.targetNum;
    rowOf(rows, kToteId).targetNum = 0;
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    QCOMPARE(p.list().checkedRows().size(), 1);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, listingTexts(kind).question, DialogAnswer::Yes)
        .expectPrefix(kHintCaption, DialogIcon::Error, listingTexts(kind).failure + QStringLiteral("Invalid arguments"));

    QCOMPARE(p.runFlow(Command::Listing, p.listing(kind)), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    const QList<QJsonObject> calls = callsOf(*sandbox, {listingTexts(kind).method});
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0]["num"].toString(), QStringLiteral("0"));
    QCOMPARE(journalOutcomes(), QStringLiteral("error"));
    QCOMPARE(shopStatus(*sandbox, kToteId), QStringLiteral("instock"));
    QCOMPARE(storedStatus(kToteId), QStringLiteral("instock"));
    QVERIFY(p.list().isChecked(p.listRow(rowOf(rows, kToteId))));
}

// The first request is held by the shop; "取消" reads the list again. The late answer is recorded on
// the row it was sent for and in the store; the item's other rows and the other item stay as they
// were, and nothing more is sent.
void ListingTest::answerAfterCancelLandsOnItsOwnRow() {
    const ListingKind kind = ListingKind::Delisting;
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, checkedRows(kind)));
    QVERIFY(sandbox->injectFault(listingTexts(kind).method, "stall", 1, {{"ms", 700}, {"then", "answer"}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, listingTexts(kind).question, DialogAnswer::Yes);
    const ListRowKey sent = p.listing(kind)->rowRun()->keyOf(p.list().firstCheckedRow());
    QSignalSpy ended(p.listing(kind), &ListingRun::finished);

    menuAction(p.window, Command::Delisting)->trigger();
    QVERIFY(p.listing(kind)->requestChain()->requestInFlight());
    part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().first().toBool(), false);
    QTest::qWait(300);

    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, {listingTexts(kind).method}).size(), 1);
    const int sentRow = p.listing(kind)->rowRun()->findRow(sent);
    QVERIFY(sentRow >= 0);
    QCOMPARE(p.list().text(sentRow, ComparisonRow::Status), kDelistedText);
    QVERIFY(!p.list().isChecked(sentRow));
    QCOMPARE(storedStatus(sent.numIid), QStringLiteral("instock"));
    QCOMPARE(shopStatus(*sandbox, sent.numIid), QStringLiteral("instock"));
    const QString otherId = sent.numIid == kTeeId ? kToteId : kTeeId;
    QCOMPARE(shopStatus(*sandbox, otherId), QStringLiteral("onsale"));
    QCOMPARE(storedStatus(otherId), QStringLiteral("onsale"));
    QVERIFY(!startedApp().operations().cancelRequested());
}

void ListingTest::undoTakesTheRunBack_data() {
    oneRequestPerItem_data();
}

// The run's items get the opposite call from the journal, and the shop and the store are as before.
void ListingTest::undoTakesTheRunBack() {
    QFETCH(ListingKind, kind);
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, checkedRows(kind)));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, listingTexts(kind).question, DialogAnswer::Yes);
    QCOMPARE(p.runFlow(commandOf(kind), p.listing(kind)), std::optional<bool>(true));
    const QString before = kind == ListingKind::Listing ? QStringLiteral("instock") : QStringLiteral("onsale");
    QVERIFY(shopStatus(*sandbox, kTeeId) != before);
    const qint64 run = lastJournalRun();

    p.dialogs.expect(kHintCaption, DialogIcon::Question,
                     QStringLiteral("是否要撤销此次同步?\r\n将把 2 个宝贝恢复为同步前的%1状态.")
                         .arg(kind == ListingKind::Listing ? QStringLiteral("下架") : QStringLiteral("上架")),
                     DialogAnswer::Yes);
    QCOMPARE(undoJournalRun(run), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    for (const QString& id : {kTeeId, kToteId}) {
        QCOMPARE(shopStatus(*sandbox, id), before);
        QCOMPARE(storedStatus(id), before);
    }
    const ListingTexts& opposite =
        listingTexts(kind == ListingKind::Listing ? ListingKind::Delisting : ListingKind::Listing);
    QCOMPARE(callsOf(*sandbox, {opposite.method}).size(), 2);
    QCOMPARE(scalarSql(appDb(), "select Kind||'|'||StartedBy from TB_PushRun where RunId>?", {run}).toString(),
             PushJournal::kindText(kind == ListingKind::Listing ? PushKind::Delisting : PushKind::Listing) + "|undo");
}

void ListingTest::refusedSessionEndsTheRun_data() {
    oneRequestPerItem_data();
}

// The platform stops taking the session after the first item: the run ends with the message, the
// second item is sent once only, and the window shows the account logged out.
void ListingTest::refusedSessionEndsTheRun() {
    QFETCH(ListingKind, kind);
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, checkedRows(kind)));
    QVERIFY(sandbox->setLimits({{"expireSessionsAfterCalls", 1}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, listingTexts(kind).question, DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Error, kSessionRefusedText);
    QCOMPARE(p.runFlow(commandOf(kind), p.listing(kind)), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, {listingTexts(kind).method}).size(), 2);
    QVERIFY(startedApp().session().sessionKey().isEmpty());
    QVERIFY(!startedApp().operations().isBusy());
}

QTEST_MAIN(ListingTest)
#include "tst_listing.moc"
