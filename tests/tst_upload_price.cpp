// The price upload against the sandbox, through the real window: the calls and item_price for each
// kind of item, what reaches the shop and the store, refused starts, the missing short
// authorization, each way the server can fail, skipping errors, and a cancel with a late answer.
#include "fixtures/ShopWriteFixture.h"

#include "common/AppInfo.h"
#include "shopwrites/RunUndo.h"
#include "taobao/PlatformRefusal.h"
#include "taobao/ApiTexts.h"

#include <tuple>

using namespace shop_write_fixture;

namespace {
const QString kInvalidText = QStringLiteral("Invalid arguments,isv.invalid-parameter,价格不正确");
const QJsonObject kInvalidFields{{"msg", "Invalid arguments"},
                                 {"sub_code", "isv.invalid-parameter"},
                                 {"sub_msg", QStringLiteral("价格不正确")}};
const QJsonObject kIspFields{{"msg", "Remote service error"},
                             {"sub_code", "isp.top-remote-connection-timeout"},
                             {"sub_msg", QStringLiteral("远程服务超时")}};
const QString kIspText = QStringLiteral("Remote service error,isp.top-remote-connection-timeout,远程服务超时");
const QStringList kPriceMethods{kSkuPriceMethod, kItemPriceMethod};

// The tee's S and the hoodie's S checked with new prices 55 and 45.
QList<ShopRow> twoSkuRows() {
    QList<ShopRow> rows = shopRows();
    for (auto [id, price] : {std::pair{kTeeId, "55"}, std::pair{kHoodieId, "45"}}) {
        ShopRow& row = rowOf(rows, id, "S");
        row.sourcePrice = QString::fromLatin1(price);
        row.sourceNum = 3;
    }
    return rows;
}
} // namespace

class PushPriceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pushesEachKindOfItem();
    void refusedStarts_data();
    void refusedStarts();
    void failures_data();
    void failures();
    void missingShortAuthorizationEndsTheRun();
    void answerAfterCancelLandsOnItsOwnRow();
    void undoRestoresThePrices();
    void refusedSessionEndsTheRunEvenWhenSkippingErrors();
    void pricesThePlatformCannotHoldAreNotSent_data();
    void pricesThePlatformCannotHoldAreNotSent();
    void undoDoesNotSendAPriceThePlatformCannotHold();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void PushPriceTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

void PushPriceTest::init() {
    QVERIFY(sandbox->reset());
}

// Four rows, one per rule: three SKUs in stock at the row's price (the item keeps it), three at
// different prices (the item follows), one in stock beside one out of stock (no item_price; the
// one out of stock is still pushed), an item without SKUs. Each reaches the shop, the list and the
// store; the list is read again at the end.
void PushPriceTest::pushesEachKindOfItem() {
    QList<ShopRow> rows = shopRows();
    struct Change {
        QString id, size, price;
    };
    const QList<Change> changes{{kTeeId, "S", "55"}, {kHoodieId, "S", "45"}, {kCapId, "S", "52.5"},
                                {kCapId, "M", "50"}, {kToteId, "", "42"}};
    for (const Change& c : changes) {
        ShopRow& row = rowOf(rows, c.id, c.size);
        row.sourcePrice = c.price;
        row.sourceNum = 3;
    }
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    QCOMPARE(p.list().checkedRows().size(), 5);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes);

    QCOMPARE(p.runFlow(Command::UploadPrices, p.prices()), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());

    // The calls, by item and size: method, properties and item_price as the rules give them.
    QHash<QString, QJsonObject> calls;
    for (const QJsonObject& call : callsOf(*sandbox, kPriceMethods))
        calls[call["num_iid"].toString() + call["properties"].toString()] = call;
    QCOMPARE(calls.size(), 5);
    struct Expected {
        ShopRow row;
        QString price, itemPrice; // item_price absent when empty
    };
    const QList<Expected> expected{{rowOf(rows, kTeeId, "S"), "55", "50"},
                                   {rowOf(rows, kHoodieId, "S"), "45", "45"},
                                   {rowOf(rows, kCapId, "S"), "52.5", ""},
                                   {rowOf(rows, kCapId, "M"), "50", ""},
                                   {rowOf(rows, kToteId), "42", ""}};
    for (const Expected& e : expected) {
        const QJsonObject call = calls.value(e.row.numIid + e.row.properties);
        QCOMPARE(call["price"].toString(), e.price);
        QCOMPARE(call["item_price"].toString(), e.itemPrice);
        QCOMPARE(call.contains("item_price"), !e.itemPrice.isEmpty());
        QCOMPARE(call.contains("properties"), !e.row.skuId.isEmpty());
        QCOMPARE(call["session"].toString(), kPriceSession);
        QCOMPARE(p.writtenTo(e.row), e.price + QStringLiteral("|销售中|unchecked"));
        QCOMPARE(storedPrice(e.row), e.price);
    }
    QCOMPARE(callsOf(*sandbox, {kItemPriceMethod}).size(), 1);

    // The shop: SKUs and items as pushed.
    QCOMPARE(shopPrice(*sandbox, kTeeId, rowOf(rows, kTeeId, "S").skuId), QStringLiteral("55.00"));
    QCOMPARE(shopPrice(*sandbox, kTeeId), QStringLiteral("50.00"));
    QCOMPARE(shopPrice(*sandbox, kHoodieId, rowOf(rows, kHoodieId, "S").skuId), QStringLiteral("45.00"));
    QCOMPARE(shopPrice(*sandbox, kHoodieId), QStringLiteral("45.00"));
    QCOMPARE(shopPrice(*sandbox, kCapId, rowOf(rows, kCapId, "S").skuId), QStringLiteral("52.50"));
    QCOMPARE(shopPrice(*sandbox, kToteId), QStringLiteral("42.00"));

    QCOMPARE(GetParameter(Parameter::TargetUpdateTime), kRunTimeText);
    QCOMPARE(p.captions.mid(0, 6),
             (QStringList{QStringLiteral("店铺:小鹿家的衣橱\r\n正在执行商品更新价格...(0%)"),
                          QStringLiteral("正在执行商品更新价格...(20%)"), QStringLiteral("正在执行商品更新价格...(40%)"),
                          QStringLiteral("正在执行商品更新价格...(60%)"), QStringLiteral("正在执行商品更新价格...(80%)"),
                          kPriceUploadDoneCaption}));
    QVERIFY(p.captions.size() > 6);
    QVERIFY2(p.captions[6].startsWith(QStringLiteral("读取数据中...")), qPrintable(p.captions[6]));
    QVERIFY(!startedApp().operations().isBusy());
}

void PushPriceTest::refusedStarts_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("planRunning");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no checked row") << "none checked" << false << kNoCheckedPriceRowWarning;
    QTest::newRow("no checked row, sync plan running") << "none checked" << true << "";
    QTest::newRow("question answered no") << "decline" << false << "";
    QTest::newRow("busy panel shown") << "busy" << false << "";
}

// Nothing is sent and the rows keep their check marks.
void PushPriceTest::refusedStarts() {
    QFETCH(QString, situation);
    QFETCH(bool, planRunning);
    QFETCH(QString, warning);
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, twoSkuRows()));
    if (situation == u"none checked")
        p.list().setAllChecked(false);
    if (situation == u"busy")
        startedApp().operations().showPanel(OperationState::SourcePanel, QStringLiteral("正在下载源宝贝库存数据...(0%)"));
    if (situation == u"decline")
        p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::No);
    if (!warning.isEmpty())
        p.dialogs.expect(kHintCaption, DialogIcon::Warning, warning);

    QVERIFY(!p.prices()->start(planRunning));
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(!p.prices()->running());
    QTest::qWait(50);
    QCOMPARE(sandbox->calls().size(), 0);
    QCOMPARE(p.list().checkedRows().size(), situation == u"none checked" ? 0 : 2);
}

void PushPriceTest::failures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("message");   // error box; empty: none
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("firstInShop");  // the first row's price reached the shop
    QTest::addColumn<bool>("secondDone");   // the second row was pushed and recorded
    QTest::addColumn<bool>("firstChecked"); // the first row is still checked afterwards
    QTest::addColumn<bool>("firstRecorded"); // the first row's answer reached the list and the store
    QTest::addColumn<QString>("journal");    // the journal's outcomes, one per request
    const QJsonObject none;
    const QString server = kServerFailureText;
    QTest::newRow("platform error") << "error" << kInvalidFields << false << kPriceUploadFailureText + kInvalidText
                                    << 1 << false << false << true << false << "error";
    QTest::newRow("platform error, skipped") << "error" << kInvalidFields << true << "" << 2 << false << true << false << false << "error,ok";
    QTest::newRow("isp. error, never skipped")
        << "isp" << kIspFields << true << kPriceUploadFailureText + kIspText << 1 << false << false << true << false << "error";
    QTest::newRow("connection cut") << "drop" << none << false << server << 1 << false << false << true << false << "unknown";
    QTest::newRow("no answer in time") << "stall" << QJsonObject{{"ms", 3000}} << false << server << 1 << false
                                       << false << true << false << "unknown";
    QTest::newRow("answer not readable") << "malformed" << none << false << server << 1 << false << false << true << false << "unknown";
    QTest::newRow("HTTP error page") << "html" << QJsonObject{{"status", 502}} << true << server << 1 << false
                                     << false << true << false << "unknown";
    // Set in the shop but not known here: the row stays to send, and sending it again is harmless.
    QTest::newRow("applied, answer lost") << "apply-then-drop" << none << false << server << 1 << true << false
                                          << true << false << "unknown";
    // Sent again at once by the network layer, which is harmless for a price.
    QTest::newRow("applied, closed before any answer") << "apply-then-close" << none << false << "" << 3 << true
                                                       << true << false << true << "ok,ok";
    // Answers that do not confirm the price sent: nobody knows what the shop holds.
    const QString unconfirmed = kPriceUnconfirmedText;
    QTest::newRow("nothing inside, not applied") << "empty-answer" << none << false << unconfirmed << 1 << false
                                                 << false << true << false << "unknown";
    QTest::newRow("another item, applied") << "other-item" << QJsonObject{{"apply", true}} << false << unconfirmed
                                           << 1 << true << false << true << false << "unknown";
    QTest::newRow("another price, applied") << "other-value" << QJsonObject{{"apply", true}} << false
                                            << unconfirmed << 1 << true << false << true << false << "unknown";
    // The second row's request ends the run: the first stays done, the second still to send.
    QJsonObject onSecond = kInvalidFields;
    onSecond["after"] = 1;
    QTest::newRow("platform error on the second row") << "error" << onSecond << false
                                                      << kPriceUploadFailureText + kInvalidText << 2 << true << false
                                                      << false << true << "ok,error";
}

// The first row's request meets the fault; what the shop, the store and the list hold afterwards.
void PushPriceTest::failures() {
    QFETCH(QString, kind);
    QFETCH(QJsonObject, fields);
    QFETCH(bool, skip);
    QFETCH(QString, message);
    QFETCH(int, calls);
    QFETCH(bool, firstInShop);
    QFETCH(bool, secondDone);
    QFETCH(bool, firstChecked);
    QFETCH(bool, firstRecorded);
    QFETCH(QString, journal);
    QList<ShopRow> rows = twoSkuRows();
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    Timings::current().requestTimeoutMs = 400;
    p.tickSkipErrors(skip);
    const int firstRow = p.list().firstCheckedRow();
    const bool teeFirst = p.list().text(firstRow, ComparisonRow::NumIid) == kTeeId;
    const ShopRow first = rowOf(rows, teeFirst ? kTeeId : kHoodieId, "S");
    const ShopRow second = rowOf(rows, teeFirst ? kHoodieId : kTeeId, "S");
    QVERIFY(sandbox->injectFault(kSkuPriceMethod, kind, 1, fields));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes);
    // An unconfirmed answer's message goes on with the row it names.
    if (message == kPriceUnconfirmedText)
        p.dialogs.expectPrefix(kHintCaption, DialogIcon::Error, message);
    else if (!message.isEmpty())
        p.dialogs.expect(kHintCaption, DialogIcon::Error, message);

    QCOMPARE(p.runFlow(Command::UploadPrices, p.prices()), std::optional<bool>(message.isEmpty()));
    QTest::qWait(100);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, kPriceMethods).size(), calls);
    QVERIFY(!startedApp().operations().isBusy());

    auto shopHas = [&](const ShopRow& row) {
        return shopPrice(*sandbox, row.numIid, row.skuId) == row.sourcePrice + QStringLiteral(".00");
    };
    QCOMPARE(shopHas(first), firstInShop);
    QCOMPARE(shopHas(second), secondDone);
    // The store keeps what the shop confirmed, never what it may hold.
    QCOMPARE(storedPrice(first), firstRecorded ? first.sourcePrice : first.targetPrice);
    QCOMPARE(storedPrice(second), secondDone ? second.sourcePrice : second.targetPrice);
    if (message.isEmpty()) {
        QCOMPARE(GetParameter(Parameter::TargetUpdateTime), kRunTimeText);
    } else {
        QCOMPARE(GetParameter(Parameter::TargetUpdateTime), QString());
        // The row whose request ended the run stays checked with its old price, as do those after it.
        QCOMPARE(p.list().isChecked(p.listRow(first)), firstChecked);
        QCOMPARE(p.list().text(p.listRow(first), ComparisonRow::TargetPrice),
                 firstRecorded ? first.sourcePrice : first.targetPrice);
        QVERIFY(p.list().isChecked(p.listRow(second)));
        QCOMPARE(p.list().text(p.listRow(second), ComparisonRow::TargetPrice), second.targetPrice);
    }
    if (kind == u"error" && skip)
        QCOMPARE(p.writtenTo(first), first.targetPrice + QStringLiteral("|销售中|unchecked"));
    // Every request is in the journal with what became of it.
    QCOMPARE(journalOutcomes(), journal);
}

// Without the short authorization every row would be refused: one message, one call, the run ends
// and every row is still to send.
void PushPriceTest::missingShortAuthorizationEndsTheRun() {
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, twoSkuRows(), kSellerSession));
    p.tickSkipErrors(true);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Error,
                kPriceNeedsShortAuthorizationText +
                    QStringLiteral("Insufficient session permissions,isv.permission-denied,更改价格需要短授权"));

    QCOMPARE(p.runFlow(Command::UploadPrices, p.prices()), std::optional<bool>(false));
    QTest::qWait(300);
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, kPriceMethods).size(), 1);
    QCOMPARE(p.list().checkedRows().size(), 2);
    QVERIFY(!startedApp().operations().isBusy());
    QCOMPARE(shopPrice(*sandbox, kTeeId), QStringLiteral("50.00"));
    QCOMPARE(shopPrice(*sandbox, kHoodieId), QStringLiteral("50.00"));
}

// The first request is held by the shop; "取消" reads the list again. The late answer still lands on
// the row it was sent for, in the list and the store; nothing more is sent.
void PushPriceTest::answerAfterCancelLandsOnItsOwnRow() {
    const QList<ShopRow> rows = twoSkuRows();
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    QVERIFY(sandbox->injectFault(kSkuPriceMethod, "stall", 1, {{"ms", 700}, {"then", "answer"}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes);
    const ListRowKey sent = p.prices()->rowRun()->keyOf(p.list().firstCheckedRow());
    QSignalSpy ended(p.prices(), &PriceUpload::finished);

    menuAction(p.window, Command::UploadPrices)->trigger();
    QVERIFY(p.prices()->requestChain()->requestInFlight());
    // Journaled before it went out: a program killed now leaves a pending entry, never none.
    QCOMPARE(journalOutcomes(), QStringLiteral("pending"));
    part<BusyPanel>(p.window, "targetBusyPanel")->cancelButton()->click();
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().first().toBool(), false);
    QTest::qWait(300);

    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, kPriceMethods).size(), 1);
    const QString sentPrice = sent.numIid == kTeeId ? QStringLiteral("55") : QStringLiteral("45");
    const int sentRow = p.prices()->rowRun()->findRow(sent);
    QVERIFY(sentRow >= 0);
    QCOMPARE(p.list().text(sentRow, ComparisonRow::TargetPrice), sentPrice);
    QVERIFY(!p.list().isChecked(sentRow));
    QCOMPARE(p.list().checkedRows().size(), 1);
    QCOMPARE(scalarSql(appDb(), "select price from TB_Object where Uniqid=?", {sent.uniqid}).toString(), sentPrice);
    QCOMPARE(scalarSql(appDb(), "select NewValue||'|'||Outcome from TB_PushEntry").toString(), sentPrice + "|ok");
    QVERIFY(!startedApp().operations().cancelRequested());
}

// The platform stops taking the session after the first call: with "执行失败时,跳过错误" ticked the
// run still ends at once with the message, and the window shows the account logged out.
void PushPriceTest::refusedSessionEndsTheRunEvenWhenSkippingErrors() {
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, twoSkuRows()));
    QVERIFY(sandbox->setLimits({{"expireSessionsAfterCalls", 1}}));
    p.tickSkipErrors(true);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Error, kSessionRefusedText);
    QCOMPARE(p.runFlow(Command::UploadPrices, p.prices()), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, kPriceMethods).size(), 2);
    QCOMPARE(p.list().checkedRows().size(), 1);
    QVERIFY(startedApp().session().sessionKey().isEmpty());
    QVERIFY(!startedApp().operations().isBusy());
}

// Every SKU's and item's price in the shop, by item id and SKU id ("" for the item itself).
QMap<QString, QString> shopPrices(const SandboxProcess& sandbox, const QList<ShopRow>& rows) {
    QMap<QString, QString> prices;
    for (const ShopRow& row : rows) {
        prices[row.numIid] = shopPrice(sandbox, row.numIid);
        if (!row.skuId.isEmpty())
            prices[row.numIid + u'/' + row.skuId] = shopPrice(sandbox, row.numIid, row.skuId);
    }
    return prices;
}

// A price run with each kind of item (the item keeping its price, following its SKU, no item_price,
// no SKUs) taken back from the journal: every SKU and item price in the shop and the store is as
// before the run, and the undo is a price run of the journal.
void PushPriceTest::undoRestoresThePrices() {
    QList<ShopRow> rows = shopRows();
    for (auto [id, size, price] : {std::tuple{kTeeId, "S", "55"}, std::tuple{kHoodieId, "S", "45"},
                                   std::tuple{kCapId, "S", "52.5"}, std::tuple{kToteId, "", "42"}}) {
        ShopRow& row = rowOf(rows, id, QString::fromLatin1(size));
        row.sourcePrice = QString::fromLatin1(price);
        row.sourceNum = 3;
    }
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    const QMap<QString, QString> before = shopPrices(*sandbox, rows);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.runFlow(Command::UploadPrices, p.prices()), std::optional<bool>(true));
    QCOMPARE(shopPrice(*sandbox, kHoodieId), QStringLiteral("45.00"));
    const qint64 run = lastJournalRun();
    sandbox->clearCalls();

    p.dialogs.expect(kHintCaption, DialogIcon::Question,
                     QStringLiteral("是否要撤销此次同步?\r\n将按同步前的价格写回 4 个SKU(共 4 个宝贝)."), DialogAnswer::Yes);
    QCOMPARE(undoJournalRun(run), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());

    QCOMPARE(shopPrices(*sandbox, rows), before);
    QCOMPARE(callsOf(*sandbox, kPriceMethods).size(), 4);
    for (const ShopRow& row : rows)
        QCOMPARE(storedPrice(row), row.targetPrice);
    QCOMPARE(scalarSql(appDb(), "select Kind||'|'||StartedBy||'|'||"
                                "(select count(*) from TB_PushEntry e where e.RunId=r.RunId and Outcome='ok') "
                                "from TB_PushRun r where RunId>?",
                       {run})
                 .toString(),
             PushJournal::kindText(PushKind::Price) + "|undo|4");
}

void PushPriceTest::pricesThePlatformCannotHoldAreNotSent_data() {
    QTest::addColumn<QString>("badId");        // the tee (its S) or the tote carries the bad price
    QTest::addColumn<QString>("sourcePrice");  // as an older release may have stored it
    QTest::addColumn<QString>("storedTarget"); // the bad item's prices in the store; empty: as in the shop
    QTest::addColumn<QString>("detail");
    const QString refused = QStringLiteral("价格不在 0.01 到 100000000 之间,没有发送: ");
    for (const char* price : {"-1", "0", "0.001", "100000000.01"})
        QTest::addRow("SKU price %s", price) << kTeeId << price << "" << refused + price;
    // The shop would take this one for an item without SKUs.
    QTest::newRow("item price 100000000.01") << kToteId << "100000000.01" << "" << refused + "100000000.01";
    // Too large to read: the list holds 0 for it.
    QTest::newRow("item price 99999999999999999999.99") << kToteId << "99999999999999999999.99" << ""
                                                        << refused + "0";
    // The other SKUs share the row's stored price, so the item would keep it as item_price.
    QTest::newRow("item price 0 kept from the store")
        << kTeeId << "55" << "0" << QStringLiteral("宝贝价格不在 0.01 到 100000000 之间,没有发送: 0");
}

// One row carries a price the platform cannot hold, the other (the tee's S or the tote) a good one;
// errors are not skipped. The bad one is not sent and fails in the journal with the reason, its row
// unchecked with its old price during the run; the run goes on to the good one and completes. The
// shop keeps the bad item's prices.
void PushPriceTest::pricesThePlatformCannotHoldAreNotSent() {
    QFETCH(QString, badId);
    QFETCH(QString, sourcePrice);
    QFETCH(QString, storedTarget);
    QFETCH(QString, detail);
    QList<ShopRow> rows = shopRows();
    const QString goodId = badId == kTeeId ? kToteId : kTeeId;
    const QString size = QStringLiteral("S");
    ShopRow& bad = rowOf(rows, badId, badId == kTeeId ? size : QString());
    ShopRow& good = rowOf(rows, goodId, goodId == kTeeId ? size : QString());
    bad.sourcePrice = sourcePrice;
    good.sourcePrice = QStringLiteral("52");
    bad.sourceNum = good.sourceNum = 3;
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    if (!storedTarget.isEmpty()) {
        runSql(appDb(), "update TB_Object set price=? where num_iid=?", {storedTarget, badId});
        startedApp().comparisonPage().reload(QString());
    }
    const QMap<QString, QString> before = shopPrices(*sandbox, rows);
    QCOMPARE(p.list().checkedRows().size(), 2);
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes);

    QCOMPARE(p.runFlow(Command::UploadPrices, p.prices()), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(!startedApp().operations().isBusy());

    const QList<QJsonObject> calls = callsOf(*sandbox, kPriceMethods);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first()["num_iid"].toString(), goodId);
    QMap<QString, QString> expected = before;
    expected[good.skuId.isEmpty() ? goodId : goodId + u'/' + good.skuId] = QStringLiteral("52.00");
    QCOMPARE(shopPrices(*sandbox, rows), expected);

    const QString badTarget = storedTarget.isEmpty() ? bad.targetPrice : storedTarget;
    QCOMPARE(scalarSql(appDb(), "select Outcome||'|'||Detail from TB_PushEntry where num_iid=?", {badId}).toString(),
             QStringLiteral("error|") + detail);
    QCOMPARE(scalarSql(appDb(), "select Outcome from TB_PushEntry where num_iid=?", {goodId}).toString(),
             QStringLiteral("ok"));
    QCOMPARE(storedPrice(bad), badTarget);
    QCOMPARE(p.writtenTo(bad), badTarget + QStringLiteral("|销售中|unchecked"));
    QCOMPARE(storedPrice(good), QStringLiteral("52"));
}

// The tote's store price is 0 (an older release) when 42 is pushed: taking the run back would set
// 0. That write back is not sent and fails in the journal; the undo completes and the shop keeps 42.
void PushPriceTest::undoDoesNotSendAPriceThePlatformCannotHold() {
    QList<ShopRow> rows = shopRows();
    ShopRow& tote = rowOf(rows, kToteId);
    tote.sourcePrice = QStringLiteral("42");
    tote.sourceNum = 3;
    ShopWriteProgram p;
    QVERIFY(p.startWith(*sandbox, rows));
    runSql(appDb(), "update TB_Object set price=0 where num_iid=?", {kToteId});
    startedApp().comparisonPage().reload(QString());
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kPriceUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.runFlow(Command::UploadPrices, p.prices()), std::optional<bool>(true));
    QCOMPARE(shopPrice(*sandbox, kToteId), QStringLiteral("42.00"));
    const qint64 run = lastJournalRun();
    sandbox->clearCalls();

    p.dialogs.expect(kHintCaption, DialogIcon::Question,
                     QStringLiteral("是否要撤销此次同步?\r\n将按同步前的价格写回 1 个SKU(共 1 个宝贝)."), DialogAnswer::Yes);
    QCOMPARE(undoJournalRun(run), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(callsOf(*sandbox, kPriceMethods).size(), 0);
    QCOMPARE(shopPrice(*sandbox, kToteId), QStringLiteral("42.00"));
    QCOMPARE(storedPrice(tote), QStringLiteral("42"));
    QCOMPARE(scalarSql(appDb(), "select Outcome||'|'||Detail from TB_PushEntry where RunId>?", {run}).toString(),
             QStringLiteral("error|价格不在 0.01 到 100000000 之间,没有发送: 0"));
}

QTEST_MAIN(PushPriceTest)
#include "tst_upload_price.moc"
