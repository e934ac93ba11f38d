// The stock upload by item ("按商品批量上传库存") against the sandbox: the checked SKU rows of an item go
// in calls of taobao.skus.quantity.update of at most 20, rows without SKUs and lone SKUs in calls of
// their own; each row is recorded from the answer; an error fails exactly its call's rows; every way
// the server can fail, in both modes, leaves the shop right and nothing added twice; the preview
// names the same calls.
#include "fixtures/UploadFixture.h"

#include "common/AppInfo.h"
#include "taobao/ApiTexts.h"
#include "shopwrites/StockCalls.h"
#include "shopwrites/StockPushPreview.h"
#include "shopwrites/MassChangeGuard.h"

#include <QLabel>

using namespace upload_fixture;

namespace {
const QStringList kStockMethods{kQuantityMethod, kSkusQuantityUpdateMethod};

QString itemId(int item) {
    return QString::number(710000000000LL + item);
}
QString skuIdOf(int item, int sku) {
    return QString::number(810000000000LL + item * 100 + sku);
}

// Items 1..3 with 7 SKUs, item 4 with 45, items 5 and 6 without SKUs; every stock at 10.
QJsonObject byItemCatalogue() {
    QJsonObject catalogue = uploadCatalogue();
    QJsonArray items;
    for (int item = 1; item <= 6; ++item) {
        const int skuCount = item <= 3 ? 7 : item == 4 ? 45 : 0;
        QJsonObject object{{"num_iid", itemId(item)}, {"title", QStringLiteral("宝贝%1").arg(item)},
                           {"outer_id", QStringLiteral("BI%1").arg(item)}, {"price", "59.00"}};
        QJsonArray skus;
        for (int sku = 0; sku < skuCount; ++sku) {
            skus.append(QJsonObject{{"sku_id", skuIdOf(item, sku)},
                                    {"properties", QStringLiteral("20509:%1").arg(30000 + sku)},
                                    {"quantity", 10},
                                    {"price", "59.00"},
                                    {"outer_id", QStringLiteral("BI%1-%2").arg(item).arg(sku)}});
        }
        if (skuCount > 0)
            object["skus"] = skus;
        else
            object["num"] = 10;
        items.append(object);
    }
    QJsonArray shops = catalogue["shops"].toArray();
    QJsonObject shop = shops[0].toObject();
    shop["items"] = items;
    shops[0] = shop;
    catalogue["shops"] = shops;
    return catalogue;
}

// The pairs of `items`, each SKU's source quantity 11 + its number (so every row differs from 10).
QList<Pair> pairsOf(const QList<int>& items) {
    QList<Pair> pairs;
    for (int item : items) {
        const int skuCount = item <= 3 ? 7 : item == 4 ? 45 : 0;
        if (skuCount == 0) {
            pairs.append({itemId(item), "", QStringLiteral("宝贝%1").arg(item), QStringLiteral("BI%1").arg(item), "", "",
                          10, 3});
            continue;
        }
        for (int sku = 0; sku < skuCount; ++sku)
            pairs.append({itemId(item), skuIdOf(item, sku), QStringLiteral("宝贝%1").arg(item),
                          QStringLiteral("BI%1").arg(item), QStringLiteral("黑色"), QString::number(sku), 10, 11 + sku});
    }
    return pairs;
}

// The stock calls the shop received: "method num_iid N" with N the SKUs of a batch (1 for a row).
QStringList stockCalls(const SandboxProcess& sandbox) {
    QStringList calls;
    for (const QJsonValue& call : sandbox.calls()) {
        const QString method = call["method"].toString();
        if (!kStockMethods.contains(method))
            continue;
        const QJsonObject params = call["params"].toObject();
        const int skus = method == kSkusQuantityUpdateMethod
                             ? int(params["skuid_quantities"].toString().split(u';', Qt::SkipEmptyParts).size())
                             : 1;
        calls << QStringLiteral("%1 %2 %3").arg(method == kSkusQuantityUpdateMethod ? "skus" : "item",
                                                params["num_iid"].toString())
                     .arg(skus);
    }
    return calls;
}

QStringList skuIdsOf(const QList<Pair>& pairs) {
    QStringList ids;
    for (const Pair& pair : pairs)
        ids << pair.skuId;
    return ids;
}

// An answer of taobao.skus.quantity.update for item 1 naming `quantities` (SKU id, quantity).
QString skusAnswer(const QList<std::pair<QString, int>>& quantities) {
    QString answer = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><skus_quantity_update_response><item>"
                                    "<num_iid>%1</num_iid><skus>")
                         .arg(itemId(1));
    for (const auto& [skuId, quantity] : quantities)
        answer += QStringLiteral("<sku><sku_id>%1</sku_id><quantity>%2</quantity></sku>").arg(skuId).arg(quantity);
    return answer + QStringLiteral("</skus></item></skus_quantity_update_response>");
}

int expectedAfter(const Pair& pair, int mode) {
    return mode == 1 ? pair.targetNum + pair.sourceNum : pair.sourceNum;
}

struct ByItemProgram : UploadProgram {
    bool startByItem(const SandboxProcess& sandbox, const QList<Pair>& pairs, int mode) {
        byItem = true;
        return start(sandbox, pairs, mode);
    }
};
} // namespace

class PushByItemTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pushesItemsInCalls_data();
    void pushesItemsInCalls();
    void bigItemGoesInCallsOfTwenty();
    void errorFailsExactlyItsCallsRows();
    void failures_data();
    void failures();
    void answerThatDisagreesIsUnknown();
    void incrementLeftOutOfTheAnswerIsUnknown();
    void undoGoesBackByItem_data();
    void undoGoesBackByItem();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void PushByItemTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
    QVERIFY(sandbox->loadCatalogue(byItemCatalogue()));
}

void PushByItemTest::init() {
    QVERIFY(sandbox->reset());
}

void PushByItemTest::pushesItemsInCalls_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("full") << 0;
    QTest::newRow("incremental") << 1;
}

// Three items of 7 SKUs and two without SKUs: five calls; the shop, the list and the store hold the
// answers' quantities; the journal groups the rows into their calls; the preview named the same calls.
void PushByItemTest::pushesItemsInCalls() {
    QFETCH(int, mode);
    const QList<Pair> pairs = pairsOf({1, 2, 3, 5, 6});
    ByItemProgram p;
    QVERIFY(p.startByItem(*sandbox, pairs, mode));
    const StockPushPreview preview = PreviewStockPush(p.list(), mode == 1, true);
    QCOMPARE(preview.callCount, 5);
    QCOMPARE(PreviewSummaryText(preview), QStringLiteral("将调用 5 次接口,涉及 5 个宝贝,其中 0 个SKU的库存将变为 0."));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());

    QCOMPARE(stockCalls(*sandbox), (QStringList{"skus " + itemId(1) + " 7", "skus " + itemId(2) + " 7",
                                                "skus " + itemId(3) + " 7", "item " + itemId(5) + " 1",
                                                "item " + itemId(6) + " 1"}));
    for (const QJsonValue& call : sandbox->calls()) {
        if (call["method"].toString() == kSkusQuantityUpdateMethod)
            QCOMPARE(call["params"]["type"].toString(), QString::number(mode + 1));
    }
    for (const Pair& pair : pairs) {
        QCOMPARE(shopStock(*sandbox, pair.numIid, pair.skuId), expectedAfter(pair, mode));
        QCOMPARE(scalarSql(appDb(), "select num from TB_Object where num_iid=? and sku_id=?", {pair.numIid, pair.skuId})
                     .toInt(),
                 expectedAfter(pair, mode));
    }
    QVERIFY(p.list().checkedRows().isEmpty());
    QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='ok'"), int(pairs.size()));
    QCOMPARE(count("select count(distinct coalesce(nullif(CallNo,0),Uniqid)) from TB_PushEntry"), 5);
    // The progress counts rows, not calls.
    QVERIFY2(p.captions.contains(QStringLiteral("正在上传最新库存数量到目标店铺...(30%)")), qPrintable(p.captions.join(u'|')));
}

// 45 checked SKUs of one item: calls of 20, 20 and 5, in list order.
void PushByItemTest::bigItemGoesInCallsOfTwenty() {
    const QList<Pair> pairs = pairsOf({4});
    ByItemProgram p;
    QVERIFY(p.startByItem(*sandbox, pairs, 0));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    QCOMPARE(stockCalls(*sandbox), (QStringList{"skus " + itemId(4) + " 20", "skus " + itemId(4) + " 20",
                                                "skus " + itemId(4) + " 5"}));
    for (const Pair& pair : pairs)
        QCOMPARE(shopStock(*sandbox, pair.numIid, pair.skuId), pair.sourceNum);
}

// The third call is refused: the run ends with the platform's message; the rows of the first two
// calls are pushed and unchecked, exactly the third call's rows stay checked, and the shop kept
// their stock.
void PushByItemTest::errorFailsExactlyItsCallsRows() {
    const QList<Pair> pairs = pairsOf({1, 2, 3});
    ByItemProgram p;
    QVERIFY(p.startByItem(*sandbox, pairs, 0));
    QVERIFY(sandbox->injectFault(kSkusQuantityUpdateMethod, "error", 1,
                                 {{"after", 2}, {"sub_code", "isv.item-is-locked"}, {"sub_msg", QStringLiteral("宝贝被锁定")}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes)
        .expectPrefix(kHintCaption, DialogIcon::Error, kStockUploadFailureText);
    QCOMPARE(p.run(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(stockCalls(*sandbox).size(), 3);
    QStringList stillChecked;
    for (int row : p.list().checkedRows())
        stillChecked << p.list().text(row, ComparisonRow::NumIid);
    QCOMPARE(stillChecked, QStringList(7, itemId(3)));
    for (const Pair& pair : pairs)
        QCOMPARE(shopStock(*sandbox, pair.numIid, pair.skuId), pair.numIid == itemId(3) ? 10 : pair.sourceNum);
    QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='error'"), 7);
    // The status bar says what the run did.
    const QLabel* lastRun = p.window->findChild<QLabel*>(QStringLiteral("lastRunOutcome"));
    QVERIFY(lastRun && lastRun->isVisible());
    QVERIFY2(lastRun->text().endsWith(QStringLiteral("已上传 14 个SKU的库存, 7 个失败")), qPrintable(lastRun->text()));
}

void PushByItemTest::failures_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("completes"); // the run retries the call and completes
    const QJsonObject none;
    for (int mode : {0, 1}) {
        const QString name = mode == 0 ? QStringLiteral("full, ") : QStringLiteral("incremental, ");
        // A server error may come after the shop added the increment: never sent again.
        QTest::newRow(qPrintable(name + "platform isp error")) << mode << "isp" << none << (mode == 0);
        QTest::newRow(qPrintable(name + "connection cut")) << mode << "drop" << none << (mode == 0);
        QTest::newRow(qPrintable(name + "no answer in time"))
            << mode << "stall" << QJsonObject{{"ms", 3000}} << (mode == 0);
        QTest::newRow(qPrintable(name + "answer not readable")) << mode << "malformed" << none << (mode == 0);
        QTest::newRow(qPrintable(name + "HTTP error page"))
            << mode << "html" << QJsonObject{{"status", 502}} << (mode == 0);
        QTest::newRow(qPrintable(name + "applied, answer lost")) << mode << "apply-then-drop" << none << (mode == 0);
        QTest::newRow(qPrintable(name + "applied, closed before any answer"))
            << mode << "apply-then-close" << none << (mode == 0);
    }
}

// The first call of an item of 7 SKUs meets the fault. Full mode sends the call again (setting the
// same stock twice is harmless) and completes; incremental mode never sends an increment again: the
// run stops naming the item, its rows stay checked and are recorded as unknown. Judged by the shop.
void PushByItemTest::failures() {
    QFETCH(int, mode);
    QFETCH(QString, kind);
    QFETCH(QJsonObject, fields);
    QFETCH(bool, completes);
    const QList<Pair> pairs = pairsOf({1});
    ByItemProgram p;
    QVERIFY(p.startByItem(*sandbox, pairs, mode));
    Timings::current().requestTimeoutMs = 400;
    Timings::current().countdownTickMs = 10;
    QVERIFY(sandbox->injectFault(kSkusQuantityUpdateMethod, kind, 1, fields));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    if (!completes)
        p.dialogs.expect(kHintCaption, DialogIcon::Error, UnknownOutcomeText(itemId(1), skuIdsOf(pairs)));
    QCOMPARE(p.run(), std::optional<bool>(completes));
    QTest::qWait(100);
    QCOMPARE(p.dialogs.problems(), QString());
    const bool applied = kind.startsWith(QLatin1String("apply-then"));
    for (const Pair& pair : pairs) {
        const int shop = shopStock(*sandbox, pair.numIid, pair.skuId);
        if (completes)
            QCOMPARE(shop, expectedAfter(pair, mode));
        else
            QCOMPARE(shop, applied ? expectedAfter(pair, mode) : pair.targetNum);
    }
    if (!completes) {
        QCOMPARE(stockCalls(*sandbox).size(), 1);
        QCOMPARE(p.list().checkedRows().size(), 7);
        QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='unknown'"), 7);
        QCOMPARE(count("select count(*) from TB_Object where num<>10"), 0);
    } else {
        QVERIFY(p.list().checkedRows().isEmpty());
    }
    QVERIFY(!startedApp().operations().isBusy());
}

// The shop answers a full call with a quantity other than the one sent for one SKU (another
// program changed it meanwhile): the call is all or nothing, so nobody knows what that SKU holds.
// Its outcome is unknown and it stays checked; the others are recorded.
void PushByItemTest::answerThatDisagreesIsUnknown() {
    const QList<Pair> pairs = pairsOf({1});
    ByItemProgram p;
    QVERIFY(p.startByItem(*sandbox, pairs, 0));
    // The answer of the call, with the first SKU's quantity changed.
    QList<std::pair<QString, int>> quantities;
    for (const Pair& pair : pairs)
        quantities.append({pair.skuId, pair.skuId == pairs[0].skuId ? 99 : pair.sourceNum});
    const QString answer = skusAnswer(quantities);
    QVERIFY(sandbox->injectFault(kSkusQuantityUpdateMethod, "malformed", 1, {{"status", 200}, {"body", answer}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes)
        .expectPrefix(kHintCaption, DialogIcon::Error, kStockUnconfirmedText);
    QCOMPARE(p.run(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(p.list().checkedRows().size(), 1);
    QCOMPARE(p.list().text(p.list().checkedRows().first(), ComparisonRow::SkuId), pairs[0].skuId);
    QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='ok'"), 6);
    QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='unknown'"), 1);
    QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='error'"), 0);
    QCOMPARE(count("select count(*) from TB_Object where num=10"), 1);

    // The undo offers the unknown SKU to tick, as it offers every unknown one.
    const qint64 run = count("select max(RunId) from TB_PushRun");
    p.dialogs.expectTicks(QStringLiteral("是否要撤销此次同步?\r\n将按同步前的数量写回 6 个SKU(共 1 个宝贝)."
                                         "\r\n另有 1 个结果未知的请求(见下),勾选的才会写回,请先到店铺核对."),
                          {}, DialogAnswer::No);
    QVERIFY(!startedApp().runUndo().start(run));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(p.dialogs.tickableLines().size(), 1);
    QVERIFY(p.dialogs.tickableLines().first().contains(pairs[0].skuId));
}

// An incremental call whose answer leaves one SKU out: the call was accepted, so that increment may
// have been added. It is recorded as unknown, stays checked, and the seller is told to check the
// shop before pushing again; the others are recorded.
void PushByItemTest::incrementLeftOutOfTheAnswerIsUnknown() {
    const QList<Pair> pairs = pairsOf({1});
    ByItemProgram p;
    QVERIFY(p.startByItem(*sandbox, pairs, 1));
    QList<std::pair<QString, int>> quantities;
    for (const Pair& pair : pairs.mid(1))
        quantities.append({pair.skuId, pair.targetNum + pair.sourceNum});
    const QString answer = skusAnswer(quantities);
    QVERIFY(sandbox->injectFault(kSkusQuantityUpdateMethod, "malformed", 1, {{"status", 200}, {"body", answer}}));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Error, UnknownOutcomeText(itemId(1), {pairs[0].skuId}));
    QCOMPARE(p.run(), std::optional<bool>(false));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(p.list().checkedRows().size(), 1);
    QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='ok'"), 6);
    QCOMPARE(count("select count(*) from TB_PushEntry where Outcome='unknown'"), 1);
}

void PushByItemTest::undoGoesBackByItem_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("fault"); // met by the undo's second call
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("completes");
    const QJsonObject none;
    QTest::newRow("full") << 0 << "" << none << true;
    QTest::newRow("incremental") << 1 << "" << none << true;
    QTest::newRow("platform error") << 0 << "error" << QJsonObject{{"sub_code", "isv.item-is-locked"}} << false;
    QTest::newRow("connection cut") << 0 << "drop" << none << false;
    QTest::newRow("no answer in time") << 0 << "stall" << QJsonObject{{"ms", 3000}} << false;
    QTest::newRow("answer not readable") << 0 << "malformed" << none << false;
    QTest::newRow("applied, answer lost") << 0 << "apply-then-drop" << none << false;
    // Closed before the answer began: the network layer sends the same setting again, harmlessly.
    QTest::newRow("applied, closed before any answer") << 0 << "apply-then-close" << none << true;
    QTest::newRow("applied, another quantity answered") << 0 << "other-value" << QJsonObject{{"apply", true}} << false;
    QTest::newRow("applied, nothing inside") << 0 << "empty-answer" << QJsonObject{{"apply", true}} << false;
}

// A push by item (items 1 and 2 of 7 SKUs, item 4 of 45 in calls of 20, 20 and 5, item 5 without SKUs)
// is undone the same way, last call first: six calls, not 60, every SKU confirmed by the answer and
// back at 10. A fault on the undo's second call stops it there with nothing more sent and nothing
// counted as written back that the answer did not confirm; the run undone once more then brings
// the whole shop back.
void PushByItemTest::undoGoesBackByItem() {
    QFETCH(int, mode);
    QFETCH(QString, fault);
    QFETCH(QJsonObject, fields);
    QFETCH(bool, completes);
    const QList<Pair> pairs = pairsOf({1, 2, 4, 5});
    ByItemProgram p;
    QVERIFY(p.startByItem(*sandbox, pairs, mode));
    p.dialogs.expect(kHintCaption, DialogIcon::Question, kStockUploadQuestion, DialogAnswer::Yes);
    QCOMPARE(p.run(), std::optional<bool>(true));
    const qint64 run = count("select max(RunId) from TB_PushRun");
    sandbox->clearCalls();
    Timings::current().requestTimeoutMs = 400;
    if (!fault.isEmpty())
        QVERIFY(sandbox->injectFault(kSkusQuantityUpdateMethod, fault, 1, fields));
    const QString question = QStringLiteral("是否要撤销此次同步?\r\n将按同步前的数量写回 %1 个SKU(共 4 个宝贝).").arg(pairs.size());
    p.dialogs.expect(kHintCaption, DialogIcon::Question, question, DialogAnswer::Yes);
    if (!completes)
        p.dialogs.expectPrefix(kHintCaption, DialogIcon::Error, QString());
    QCOMPARE(undoJournalRun(run), std::optional<bool>(completes));
    QTest::qWait(100);
    QCOMPARE(p.dialogs.problems(), QString());

    const QStringList byItem{"item " + itemId(5) + " 1", "skus " + itemId(4) + " 5", "skus " + itemId(4) + " 20",
                             "skus " + itemId(4) + " 20", "skus " + itemId(2) + " 7", "skus " + itemId(1) + " 7"};
    for (const QJsonValue& call : sandbox->calls()) {
        if (call["method"].toString() == kSkusQuantityUpdateMethod)
            QCOMPARE(call["params"]["type"].toString(), QStringLiteral("1"));
    }
    if (completes) {
        QStringList sent = stockCalls(*sandbox);
        if (!fault.isEmpty() && sent.size() == byItem.size() + 1 && sent[1] == sent[2])
            sent.removeAt(1); // the faulty call, sent again
        QCOMPARE(sent, byItem);
    } else {
        // Nothing after the faulty call was sent (a cut connection may have carried it twice).
        const QStringList sent = stockCalls(*sandbox);
        QVERIFY2(sent.size() >= 2 && sent.mid(0, 2) == byItem.mid(0, 2) &&
                     QSet<QString>(sent.begin() + 1, sent.end()).size() == 1,
                 qPrintable(sent.join(u'|')));
        // Only the first call counts as written back; the faulty call's SKUs may or may not have
        // been applied, the store keeps what it knew.
        QCOMPARE(count("select count(*) from TB_PushEntry e join TB_PushRun r on r.RunId=e.RunId "
                       "where r.StartedBy='undo' and e.Outcome='ok'"),
                 1);
        for (const Pair& pair : pairs) {
            const int shop = shopStock(*sandbox, pair.numIid, pair.skuId);
            const int stored =
                scalarSql(appDb(), "select num from TB_Object where num_iid=? and sku_id=?", {pair.numIid, pair.skuId})
                    .toInt();
            const bool inFaultyCall = pair.numIid == itemId(4) && pair.size.toInt() >= 40;
            if (pair.numIid == itemId(5))
                QCOMPARE(shop, 10);
            else if (inFaultyCall)
                QVERIFY(shop == 10 || shop == expectedAfter(pair, mode));
            else
                QCOMPARE(shop, expectedAfter(pair, mode));
            QCOMPARE(stored, pair.numIid == itemId(5) ? 10 : expectedAfter(pair, mode));
        }
        sandbox->clearCalls();
        p.dialogs.expect(kHintCaption, DialogIcon::Question, question, DialogAnswer::Yes);
        QCOMPARE(undoJournalRun(run), std::optional<bool>(true));
        QCOMPARE(p.dialogs.problems(), QString());
        QCOMPARE(stockCalls(*sandbox), byItem);
    }
    const QLabel* lastRun = p.window->findChild<QLabel*>(QStringLiteral("lastRunOutcome"));
    QVERIFY2(lastRun && lastRun->text().endsWith(QStringLiteral("已撤销 %1 个SKU的库存").arg(pairs.size())),
             qPrintable(lastRun->text()));
    for (const Pair& pair : pairs) {
        QCOMPARE(shopStock(*sandbox, pair.numIid, pair.skuId), 10);
        QCOMPARE(scalarSql(appDb(), "select num from TB_Object where num_iid=? and sku_id=?", {pair.numIid, pair.skuId})
                     .toInt(),
                 10);
    }
}

QTEST_MAIN(PushByItemTest)
#include "tst_upload_by_item.moc"
