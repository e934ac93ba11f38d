// Reading item answers into items and SKUs (colour, SKU text, article number, aliases) and storing
// them: bound values, bad numbers, the seller check and what stays after a stop.
#include "downloads/ItemResponseParser.h"
#include "downloads/ItemRowStore.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/TestProgram.h"

#include <QTest>

namespace {
// toHtmlEscaped comes first: run after the other replacements, it would turn the ampersand of
// "&apos;" into "&amp;". The line feed goes out as a character reference, so an alias such as 酒红,
// line feed, 色 arrives with the feed still in it.
QString escaped(const QString& text) {
    return text.toHtmlEscaped()
        .replace(u'\'', QLatin1String("&apos;"))
        .replace(u'\n', QLatin1String("&#10;"));
}

// Only the value is escaped; the name goes in as it is and must be a valid tag name.
QString element(const QString& name, const QString& value) {
    return u'<' + name + u'>' + escaped(value) + QStringLiteral("</") + name + u'>';
}

// One item in the platform's form: fields in alphabetical order, the SKU list in its place, so the
// title follows it.
struct ItemXml {
    // The defaults make a complete item that the store accepts, so a test sets only the fields it
    // is about.
    QString numIid = QStringLiteral("600000000001");
    QString nick = QStringLiteral("小鹿家的衣橱");
    QString outerId;
    QString propsName;
    QString propertyAlias;
    QString title = QStringLiteral("宝贝");
    QString num = QStringLiteral("5");
    QString price = QStringLiteral("59.00");
    // Without a value the tag is left out of the answer, which is not the same as sending an empty
    // tag.
    std::optional<QString> isFenxiao = QStringLiteral("0");
    // The positions here differ from the order in the XML, where the fields are written
    // alphabetically; tests that change one field of a SKU use these positions.
    QList<QStringList> skus; // properties_name, quantity, price, outer_id, sku_id

    QString xml() const {
        QString out = QStringLiteral("<item>") + element("approve_status", "onsale");
        if (isFenxiao)
            out += element("is_fenxiao", *isFenxiao);
        out += element("nick", nick) + element("num", num) + element("num_iid", numIid) +
               element("outer_id", outerId) + element("price", price) +
               element("property_alias", propertyAlias) + element("props_name", propsName);
        // An item without SKUs has no SKU list element at all, not an empty one.
        if (!skus.isEmpty()) {
            out += QStringLiteral("<skus>");
            for (const QStringList& sku : skus) {
                // value() gives an empty string for a position the list does not have, so a short
                // list still makes a well-formed SKU. The properties element is the same for each
                // SKU; tests vary the colour through properties_name, and an alias must be matched
                // against the ids found there.
                out += QStringLiteral("<sku>") + element("outer_id", sku.value(3)) +
                       element("price", sku.value(2)) +
                       element("properties", QStringLiteral("1627207:28341")) +
                       element("properties_name", sku.value(0)) + element("quantity", sku.value(1)) +
                       element("sku_id", sku.value(4)) + QStringLiteral("</sku>");
            }
            out += QStringLiteral("</skus>");
        }
        return out + element("title", title) + QStringLiteral("</item>");
    }
};

// Wraps the items in the envelope of a real answer. The total counts the items of this one answer,
// and an empty list gives an envelope with no item in it.
QString answer(const QList<ItemXml>& items) {
    QString body =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items>");
    for (const ItemXml& item : items)
        body += item.xml();
    return body + QStringLiteral("</items><total_results>") + QString::number(items.size()) +
           QStringLiteral("</total_results></items_list_get_response>");
}

// The item's code is ZY with the last two digits of its number: 600000000002 gives ZY02, which the
// link check relies on. Its SKUs differ only by id; they share one colour and size, 3 pieces at
// 59.00 and an empty code of their own.
ItemXml skuItem(const QString& numIid, const QStringList& skuIds) {
    ItemXml item;
    item.numIid = numIid;
    item.outerId = QStringLiteral("ZY") + numIid.right(2);
    for (const QString& id : skuIds)
        item.skus << QStringList{QStringLiteral("1627207:28341:颜色分类:黑色;20509:28314:尺码:M"), "3",
                                 "59.00", "", id};
    return item;
}

// A table name cannot be a bound value, so it is put into the statement text; callers pass fixed
// names only.
int rowCount(const QString& table) {
    return scalarSql(appDb(), QStringLiteral("select count(*) from %1").arg(table)).toInt();
}
} // namespace

// The tests build an answer as XML, parse it with ParseItemResponse, store the result and read the
// tables back. init() and cleanup() run around each data row too, so row counts start from an
// empty store.
class DownloadParserTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void colourSizeArticleAndAlias_data();
    void colourSizeArticleAndAlias();
    void itemsAndSkusInOrder();
    void badNumbersStopTheStore_data();
    void badNumbersStopTheStore();
    void pricesThePlatformHoldsAreStored_data();
    void pricesThePlatformHoldsAreStored();
    void storeErrorKeepsTheRowsBefore();
    void answersStoredTogetherStopWhereOneStops();
    void foreignSellerStopsAtItsItem();
    void valuesAreStoredAsSent();

private:
    // Owns the program whose store the tests reach through appDb(); it has to live as long as the
    // test function runs.
    std::unique_ptr<TestProgram> program;
};

void DownloadParserTest::init() {
    program = std::make_unique<TestProgram>();
    QVERIFY(program->openStore());
}

void DownloadParserTest::cleanup() {
    // Ends the old program here. Otherwise the assignment in init() would build the next one while
    // the old one still existed.
    program.reset();
}

void DownloadParserTest::colourSizeArticleAndAlias_data() {
    QTest::addColumn<QString>("outerId");
    QTest::addColumn<QString>("propsName");
    QTest::addColumn<QString>("propertyAlias");
    QTest::addColumn<QString>("propertiesName");
    // True keeps only the last property as the SKU's text, without its two ids; false keeps the
    // whole properties name.
    QTest::addColumn<bool>("simpleSku");
    QTest::addColumn<QString>("wantOuterId");
    QTest::addColumn<QString>("wantArticle");
    QTest::addColumn<QString>("wantColour");
    QTest::addColumn<QString>("wantSku");

    // A property is two ids, a name and a value joined by colons, and a semicolon parts it from
    // the next. From this text the colour is 黑色 and the simple SKU text is 尺码:M.
    const QString colourSize = QStringLiteral("1627207:28341:颜色分类:黑色;20509:28314:尺码:M");
    const QString props =
        QStringLiteral("20000:3271614:品牌:织语;13021751:3381806:货号:ZY2301;1627207:28341:颜色分类:黑色");
    // The article number comes from the 货号 entry of props_name, here ZY2301, which stands between
    // two other properties.
    QTest::newRow("colour class and size, simple SKU")
        << "ZY2301" << props << "" << colourSize << true << "ZY2301"
        << "ZY2301"
        << "黑色"
        << "尺码:M";
    QTest::newRow("whole properties name without simple SKU")
        << "ZY2301" << props << "" << colourSize << false << "ZY2301"
        << "ZY2301"
        << "黑色" << colourSize;
    // An alias entry is two ids and the new text. The SKU's colour has the ids 1627207:28341, so
    // the second entry applies and 曜石黑 replaces 黑色; the first entry belongs to another value and
    // must be passed over.
    QTest::newRow("alias of the first property")
        << "ZY2302" << props << "1627207:28320:雪白;1627207:28341:曜石黑" << colourSize << true << "ZY2302"
        << "ZY2301"
        << "曜石黑"
        << "尺码:M";
    // The line feed inside the alias is dropped, so the two parts join to 酒红色.
    QTest::newRow("alias with a line feed")
        << "ZY2319" << props << "1627207:28341:酒红\n色" << colourSize << true << "ZY2319"
        << "ZY2301"
        << "酒红色"
        << "尺码:M";
    // The extra colon makes the entry four parts long instead of three. Such an entry is not cut
    // at the colon to give 黑; the SKU's own value 黑色 is used.
    QTest::newRow("alias holding a colon falls back to the colour value")
        << "A" << props << "1627207:28341:黑:亮面" << colourSize << true << "A"
        << "ZY2301"
        << "黑色"
        << "尺码:M";
    // The property id matches but the value id does not, 28320 against 28341: both must agree for
    // an alias to count.
    QTest::newRow("alias of another value is not used")
        << "A" << props << "1627207:28320:雪白" << colourSize << true << "A"
        << "ZY2301"
        << "黑色"
        << "尺码:M";
    // The name 颜色 marks a colour as 颜色分类 does. With a single property, that property gives both
    // the colour and the SKU's text.
    QTest::newRow("colour property named 颜色") << "ZB7201"
                                                << ""
                                                << ""
                                                << "1627207:28341:颜色:黑色" << true << "ZB7201"
                                                << ""
                                                << "黑色"
                                                << "颜色:黑色";
    // Blanks around the ids of an alias do not stop the match. The alias changes the colour alone;
    // the SKU's text keeps the value 香槟色 from the properties name.
    QTest::newRow("alias of the only property") << "ZB7202"
                                                << ""
                                                << " 1627207:28328 :香槟金"
                                                << "1627207:28328:颜色:香槟色" << true << "ZB7202"
                                                << ""
                                                << "香槟金"
                                                << "颜色:香槟色";
    // The colour is found by its name, wherever it stands, but the simple text is taken by
    // position. With the size first, the text is therefore the colour property and not the size.
    QTest::newRow("size first, colour second")
        << "A"
        << ""
        << ""
        << "20509:28314:尺码:M;1627207:28341:颜色分类:黑色" << true << "A"
        << ""
        << "黑色"
        << "颜色分类:黑色";
    // A SKU without a colour property gets an empty colour; the size is not taken in its place.
    QTest::newRow("no colour property") << "A"
                                        << ""
                                        << ""
                                        << "20509:28314:尺码:XL" << true << "A"
                                        << ""
                                        << ""
                                        << "尺码:XL";
    // A text that has no ids and no name cannot be split, so it becomes the SKU's text as a whole
    // and the colour stays empty.
    QTest::newRow("properties name without a colon") << "A"
                                                     << ""
                                                     << ""
                                                     << "均码" << true << "A"
                                                     << ""
                                                     << ""
                                                     << "均码";
    // An item without a code of its own takes the article number as its code, so both wanted
    // values are ZY2301.
    QTest::newRow("empty code takes 货号") << "" << props << "" << colourSize << true << "ZY2301"
                                           << "ZY2301"
                                           << "黑色"
                                           << "尺码:M";
    QTest::newRow("empty code takes 款号") << ""
                                           << "20000:3271614:品牌:织语;148242406:3381831:款号:KH-8811"
                                           << "" << colourSize << true << "KH-8811"
                                           << "KH-8811"
                                           << "黑色"
                                           << "尺码:M";
    // The order in props_name does not decide: 款号 stands first here, and 货号 still wins.
    QTest::newRow("货号 before 款号") << ""
                                      << "148242406:1:款号:KH-1;13021751:2:货号:ZY-2"
                                      << "" << colourSize << true << "ZY-2"
                                      << "ZY-2"
                                      << "黑色"
                                      << "尺码:M";
    // An empty 货号 counts as absent, so the search goes on to 款号 instead of ending with an empty
    // article number.
    QTest::newRow("empty 货号 value gives 款号") << ""
                                                 << "13021751:2:货号:;148242406:1:款号:KH-1"
                                                 << "" << colourSize << true << "KH-1"
                                                 << "KH-1"
                                                 << "黑色"
                                                 << "尺码:M";
    // The last entry has no semicolon after it, so its value must run to the end of the text.
    QTest::newRow("货号 last in props_name") << ""
                                             << "20000:3271614:品牌:织语;13021751:3381806:货号:AB12"
                                             << "" << colourSize << true << "AB12"
                                             << "AB12"
                                             << "黑色"
                                             << "尺码:M";
    // The item's own code is not overwritten; the article number from 款号 is kept in its own field.
    QTest::newRow("own code kept beside the article number") << "XL-KS05"
                                                             << "13021751:3381810:款号:ZY2305"
                                                             << "" << colourSize << true << "XL-KS05"
                                                             << "ZY2305"
                                                             << "黑色"
                                                             << "尺码:M";
    // Having neither is no error: both stay empty and the item is still stored, as the test also
    // checks.
    QTest::newRow("no code and no article number") << ""
                                                   << "20000:3271614:品牌:织语"
                                                   << "" << colourSize << true << ""
                                                   << ""
                                                   << "黑色"
                                                   << "尺码:M";
}

void DownloadParserTest::colourSizeArticleAndAlias() {
    QFETCH(QString, outerId);
    QFETCH(QString, propsName);
    QFETCH(QString, propertyAlias);
    QFETCH(QString, propertiesName);
    QFETCH(bool, simpleSku);
    QFETCH(QString, wantOuterId);
    QFETCH(QString, wantArticle);
    QFETCH(QString, wantColour);
    QFETCH(QString, wantSku);

    ItemXml item;
    item.outerId = outerId;
    item.propsName = propsName;
    item.propertyAlias = propertyAlias;
    // Quantity and price are valid in every data row, so only the texts can make a row fail, and
    // the store further down accepts the item.
    item.skus << QStringList{propertiesName, "3", "59.00", "SKU-1", "4312875605763"};
    const QList<ParsedItem> items = ParseItemResponse(answer({item}), simpleSku);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].outerId, wantOuterId);
    QCOMPARE(items[0].articleNumber, wantArticle);
    QCOMPARE(items[0].skus.size(), 1);
    QCOMPARE(items[0].skus[0].colour, wantColour);
    QCOMPARE(items[0].skus[0].skuText, wantSku);

    // The same values reach the store.
    QCOMPARE(StoreItems(appDb(), items, {ItemTable::Source, {}, false, {}}).kind, ItemStoreOutcome::Stored);
    // The article number is held in oldcode, beside the item's code in outer_id.
    QSqlQuery row = runSql(appDb(), "select outer_id,oldcode,color,sku from TB_Source");
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), wantOuterId);
    QCOMPARE(row.value(1).toString(), wantArticle);
    QCOMPARE(row.value(2).toString(), wantColour);
    QCOMPARE(row.value(3).toString(), wantSku);
}

void DownloadParserTest::itemsAndSkusInOrder() {
    ItemXml withSkus = skuItem("600000000001", {"41", "42"});
    withSkus.title = QStringLiteral("标题在SKU之后");
    // The second SKU gets values of its own in each field, so one that was read from the first SKU
    // or from the item would be noticed.
    withSkus.skus[1] = {QStringLiteral("1627207:28320:颜色分类:白色;20509:28315:尺码:L"), "0", "61.50", "K-L",
                        "42"};
    ItemXml plain;
    plain.numIid = QStringLiteral("600000000002");
    plain.title = QStringLiteral("A & B <C>");
    // Leaves the distribution flag out of the answer; the parser is expected to give "0" for it.
    plain.isFenxiao.reset();
    plain.num = QStringLiteral("7");

    const QList<ParsedItem> items = ParseItemResponse(answer({withSkus, plain}), true);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].numIid, QStringLiteral("600000000001"));
    // The title follows the SKU list, so reading must go on at the item's level once the list has
    // ended.
    QCOMPARE(items[0].title, QStringLiteral("标题在SKU之后"));
    // price and outer_id occur both in an item and in its SKUs. The item keeps its own 59.00
    // although the second SKU sends 61.50.
    QCOMPARE(items[0].price, QStringLiteral("59.00"));
    QCOMPARE(items[0].skus.size(), 2);
    QCOMPARE(items[0].skus[1].skuId, QStringLiteral("42"));
    QCOMPARE(items[0].skus[1].outerId, QStringLiteral("K-L"));
    QCOMPARE(items[0].skus[1].price, QStringLiteral("61.50"));
    QCOMPARE(items[0].skus[1].quantity, QStringLiteral("0"));
    QCOMPARE(items[0].skus[1].colour, QStringLiteral("白色"));
    QCOMPARE(items[1].title, QStringLiteral("A & B <C>"));
    QCOMPARE(items[1].isFenxiao, QStringLiteral("0"));
    QVERIFY(items[1].skus.isEmpty());

    // An answer that is not the expected XML, such as a gateway's error page, gives no items, just
    // as a valid answer with an empty list does.
    QVERIFY(ParseItemResponse(QStringLiteral("<html><body>502"), true).isEmpty());
    QVERIFY(ParseItemResponse(answer({}), true).isEmpty());
}

void DownloadParserTest::badNumbersStopTheStore_data() {
    // These are the names the test branches on, not always XML tags: quantity and skuprice change
    // a SKU, the others change the item.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("item num not a number") << "num"
                                           << "12a";
    // An empty number is refused, not read as 0.
    QTest::newRow("empty item price") << "price"
                                      << "";
    QTest::newRow("price with a comma") << "price"
                                        << "1,299.00";
    // Quantities are whole numbers; 1.5 is neither cut nor rounded.
    QTest::newRow("fractional quantity") << "quantity"
                                         << "1.5";
    QTest::newRow("SKU price as text") << "skuprice"
                                       << "abc";
    QTest::newRow("distribution flag as text") << "is_fenxiao"
                                               << "true";
    QTest::newRow("SQL in a number") << "num"
                                     << "1);delete from TB_Source;--";
    // Quantities the upload would push: none may turn into 0 or go out below 0.
    QTest::newRow("SKU quantity beyond 64 bits") << "quantity"
                                                 << "99999999999999999999";
    // One more than 2147483647, the largest 32-bit int: it would fit a 64-bit read, so the
    // narrower range has to be checked as well.
    QTest::newRow("SKU quantity beyond int") << "quantity"
                                             << "2147483648";
    QTest::newRow("negative SKU quantity") << "quantity"
                                           << "-3";
    QTest::newRow("item num beyond 64 bits") << "num"
                                             << "99999999999999999999";
    QTest::newRow("negative item num") << "num"
                                       << "-3";
    QTest::newRow("distribution flag beyond 64 bits") << "is_fenxiao"
                                                      << "99999999999999999999";
    // Source prices the price upload would push: the platform holds 0.01 to 100000000.
    const QList<std::pair<const char*, const char*>> prices{
        {"price", "-1"},         {"skuprice", "0"},          {"price", "0.00"},
        {"skuprice", "0.001"},   {"price", "100000000.01"}, {"skuprice", "99999999999999999999.99"}};
    // The same field occurs several times, so the value is part of the row's name to tell the rows
    // apart.
    for (const auto& [field, value] : prices)
        QTest::addRow("%s %s", field, value) << field << value;
}

// The item after two good ones carries the bad value: the two stay, nothing after it is stored, and
// the error names the item, the field and the value.
void DownloadParserTest::badNumbersStopTheStore() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    ItemXml good1;
    good1.numIid = QStringLiteral("600000000001");
    ItemXml good2 = skuItem("600000000002", {"21", "22"});
    ItemXml bad = skuItem("600000000003", {"31", "32"});
    ItemXml after;
    after.numIid = QStringLiteral("600000000004");
    if (field == QLatin1String("num")) {
        // With SKUs present the stored quantity and price are those of the SKUs, so the list is
        // emptied to make the item's own number the one that counts.
        bad.skus.clear();
        bad.num = value;
    } else if (field == QLatin1String("price")) {
        bad.skus.clear();
        bad.price = value;
    } else if (field == QLatin1String("quantity")) {
        // Position 1 is the second SKU, 32. SKU 31 comes before it and is good, so one row of this
        // item is stored.
        bad.skus[1][1] = value;
    } else if (field == QLatin1String("skuprice")) {
        bad.skus[1][2] = value;
    } else {
        // The flag belongs to the item, so it stops the item before its first SKU is stored,
        // although both SKUs are good.
        bad.isFenxiao = value;
    }
    // Both links start with an empty code, so a refreshed one can be told from an untouched one.
    runSql(appDb(),
           "insert into TB_URL(Tag,num_iid,outer_id) values(0,'600000000002',''),(0,'600000000003','')");

    const QList<ParsedItem> items = ParseItemResponse(answer({good1, good2, bad, after}), true);
    // The check made beforehand must agree with what storing then does. Empty options mean the
    // source table and no seller check.
    QVERIFY(!StoresWhole(items, {}));
    const ItemStoreOutcome outcome = StoreItems(appDb(), items, {});
    QCOMPARE(outcome.kind, ItemStoreOutcome::Failed);
    const bool ofSku = field == QLatin1String("quantity") || field == QLatin1String("skuprice");
    // For a quantity or SKU price the message begins 宝贝 600000000003 (SKU 32) 的; for an item's
    // field the part in brackets is missing.
    QVERIFY2(outcome.error.startsWith(QStringLiteral("宝贝 600000000003 ") + (ofSku ? "(SKU 32) " : "") + u'的'),
             qPrintable(outcome.error));
    // The value closes the message in quotes, so even an empty one is visible, as "".
    QVERIFY2(outcome.error.endsWith(u'"' + value + u'"'), qPrintable(outcome.error));
    const int rowsOfBad = ofSku ? 1 : 0;
    // The first item has no SKUs and gives one row, the second gives two: 3 in all, or 4 when SKU
    // 31 was stored before the bad SKU.
    QCOMPARE(outcome.rows, 3 + rowsOfBad);
    QCOMPARE(rowCount("TB_Source"), 3 + rowsOfBad);
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Source where num_iid='600000000004'").toInt(), 0);
    // The links of the items stored before it are refreshed; the bad item's is not.
    QCOMPARE(scalarSql(appDb(), "select outer_id from TB_URL where num_iid='600000000002'").toString(),
             QStringLiteral("ZY02"));
    QCOMPARE(scalarSql(appDb(), "select outer_id from TB_URL where num_iid='600000000003'").toString(),
             QString());
}

void DownloadParserTest::pricesThePlatformHoldsAreStored_data() {
    QTest::addColumn<bool>("target");
    QTest::addColumn<QString>("price");
    // Both ends of the range are allowed, and the upper one also with decimals written out.
    for (const char* price : {"0.01", "12.5", "100000000", "100000000.00"})
        QTest::addRow("source %s", price) << false << price;
    // The shop's own prices are only read, never pushed: kept whatever they are.
    QTest::newRow("target 0") << true << "0";
    QTest::newRow("target -1") << true << "-1";
}

// An item without SKUs and a SKU at the price: both stored as sent.
void DownloadParserTest::pricesThePlatformHoldsAreStored() {
    QFETCH(bool, target);
    QFETCH(QString, price);
    ItemXml plain;
    plain.price = price;
    ItemXml withSku = skuItem("600000000002", {"21"});
    withSku.skus[0][2] = price;
    // The seller is the item's own nick, so the target rows pass the seller check and the price
    // alone is tested.
    const ItemStoreOptions options{target ? ItemTable::Target : ItemTable::Source, plain.nick, false, {}};
    const QList<ParsedItem> items = ParseItemResponse(answer({plain, withSku}), true);
    QVERIFY(StoresWhole(items, options));
    const ItemStoreOutcome outcome = StoreItems(appDb(), items, options);
    QCOMPARE(outcome.kind, ItemStoreOutcome::Stored);
    const QString table = target ? QStringLiteral("TB_Object") : QStringLiteral("TB_Source");
    QSqlQuery rows = runSql(appDb(), QStringLiteral("select price from %1").arg(table));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(rows.next());
        // Compared as numbers, because 100000000 and 100000000.00 are the same price but different
        // texts.
        QCOMPARE(rows.value(0).toDouble(), price.toDouble());
    }
    QVERIFY(!rows.next());
}

void DownloadParserTest::storeErrorKeepsTheRowsBefore() {
    // The trigger makes the database itself refuse SKU 32, in the middle of an item whose values
    // are good. The abort undoes the one insert only; what happens to the rows before it is up to
    // the store's code.
    runSql(appDb(), "create trigger refuse before insert on TB_Object when new.sku_id='32' "
                    "begin select raise(abort, '磁盘空间不足'); end");
    ItemXml first = skuItem("600000000001", {"11"});
    ItemXml second = skuItem("600000000002", {"31", "32", "33"});
    ItemStoreOptions options{ItemTable::Target, QStringLiteral("小鹿家的衣橱"), false, {}};
    const ItemStoreOutcome outcome =
        StoreItems(appDb(), ParseItemResponse(answer({first, second}), true), options);
    QCOMPARE(outcome.kind, ItemStoreOutcome::Failed);
    QVERIFY2(outcome.error.contains(QStringLiteral("磁盘空间不足")), qPrintable(outcome.error));
    // A database error also carries its statement, so the report can show which insert was
    // refused.
    QVERIFY(outcome.statement.contains(QStringLiteral("insert into TB_Object")));
    // SKU 11 of the first item and SKU 31 of the second stay; after 32 is refused, 33 is not
    // tried.
    QCOMPARE(outcome.rows, 2);
    QCOMPARE(rowCount("TB_Object"), 2);
    // The store is usable afterwards: no transaction was left open.
    runSql(appDb(), "drop trigger refuse");
    QCOMPARE(StoreItems(appDb(), ParseItemResponse(answer({second}), true), options).kind,
             ItemStoreOutcome::Stored);
    // The second item adds its three SKUs to the two rows already there. SKU 31 is now present
    // twice: storing appends and does not look for rows of the same SKU.
    QCOMPARE(rowCount("TB_Object"), 5);
}

// Answers stored in one transaction end as they would one by one: the answers before the stop
// and the rows of its answer before the bad item stay, nothing after it is stored. Whether an
// answer would stop the store is known before storing it.
void DownloadParserTest::answersStoredTogetherStopWhereOneStops() {
    ItemXml good1 = skuItem("600000000001", {"11", "12"});
    ItemXml good2 = skuItem("600000000002", {"21"});
    ItemXml bad;
    bad.numIid = QStringLiteral("600000000003");
    // A Chinese numeral is not accepted as a quantity.
    bad.num = QStringLiteral("七");
    ItemXml after = skuItem("600000000004", {"41"});
    ItemXml foreign = skuItem("600000000005", {"51"});
    foreign.nick = QStringLiteral("别人家的店");
    const QList<ParsedItem> first = ParseItemResponse(answer({good1, good2}), true);
    // The good item stands before the bad one, so the answer that fails still leaves a row, SKU
    // 41.
    const QList<ParsedItem> second = ParseItemResponse(answer({after, bad}), true);
    const QList<ParsedItem> third = ParseItemResponse(answer({after}), true);
    const ItemStoreOptions options{ItemTable::Target, QStringLiteral("小鹿家的衣橱"), false, {}};

    QVERIFY(StoresWhole(first, options));
    QVERIFY(!StoresWhole(second, options));
    // A foreign seller is a reason to stop too, not only a bad number.
    QVERIFY(!StoresWhole(ParseItemResponse(answer({good1, foreign}), true), options));
    // Without a seller in the options the same foreign item is accepted.
    QVERIFY(StoresWhole(ParseItemResponse(answer({foreign}), true), {}));
    // The checks above only look at the parsed items and write nothing.
    QCOMPARE(rowCount("TB_Object"), 0);

    const ItemStoreOutcome outcome = StoreItemAnswers(appDb(), {first, second, third}, options);
    QCOMPARE(outcome.kind, ItemStoreOutcome::Failed);
    QVERIFY2(outcome.error.contains(QStringLiteral("600000000003")), qPrintable(outcome.error));
    // Counts the answers stored completely: the first one. The second stopped partway, although
    // its row is included in the row count.
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(outcome.rows, 4);
    // The inner select fixes the order, as group_concat promises none by itself. The third answer
    // repeats item 600000000004, so storing it would show as a second 41.
    QCOMPARE(scalarSql(appDb(), "select group_concat(sku_id,',') from (select sku_id from TB_Object order by Uniqid)")
                 .toString(),
             QStringLiteral("11,12,21,41"));
}

void DownloadParserTest::foreignSellerStopsAtItsItem() {
    ItemXml own1;
    own1.nick = QStringLiteral("Pine小店");
    ItemXml own2 = own1;
    own2.numIid = QStringLiteral("600000000002");
    // Only the case of the Latin letters differs from the seller in the options, so this item
    // still belongs to the shop.
    own2.nick = QStringLiteral("PINE小店");
    ItemXml foreign = own1;
    foreign.numIid = QStringLiteral("600000000003");
    foreign.nick = QStringLiteral("Ｐine小店"); // a full-width letter is another seller
    ItemXml own3 = own1;
    own3.numIid = QStringLiteral("600000000004");

    const ItemStoreOutcome outcome =
        StoreItems(appDb(), ParseItemResponse(answer({own1, own2, foreign, own3}), true),
                   {ItemTable::Target, QStringLiteral("pine小店"), false, {}});
    // A foreign seller has a result of its own, apart from Failed, so a caller can tell it from a
    // bad number or a database error.
    QCOMPARE(outcome.kind, ItemStoreOutcome::ForeignSeller);
    QCOMPARE(outcome.rows, 2);
    QSqlQuery rows = runSql(appDb(), "select num_iid,UserID from TB_Object order by Uniqid");
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toString(), QStringLiteral("600000000001"));
    // The seller is stored as the answer spells it, Pine小店, not as the options do, pine小店.
    QCOMPARE(rows.value(1).toString(), QStringLiteral("Pine小店"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toString(), QStringLiteral("600000000002"));
    // Nothing follows the foreign item, not even the shop's own item after it.
    QVERIFY(!rows.next());
}

void DownloadParserTest::valuesAreStoredAsSent() {
    ItemXml item = skuItem("600000000001", {"11"});
    // Quotes of both kinds and a piece of SQL: pasted into the statement text, this title would
    // end the string early. It has to come back unchanged.
    item.title = QStringLiteral("Levi's \"复古\" 外套,女'); drop table TB_Object;--");
    item.outerId = QStringLiteral("O'B-01");
    item.skus[0][3] = QStringLiteral("O'B-01-'S'");
    item.skus[0][2] = QStringLiteral("129.90");
    item.nick = QStringLiteral("O'Neil小店");
    const ItemStoreOutcome outcome = StoreItems(appDb(), ParseItemResponse(answer({item}), true),
                                                {ItemTable::Target, QStringLiteral("O'Neil小店"), false, {}});
    QCOMPARE(outcome.kind, ItemStoreOutcome::Stored);
    QSqlQuery row =
        runSql(appDb(), "select title,outer_id,outer_id_sku,UserID,price,num,is_fenxiao from TB_Object");
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), item.title);
    QCOMPARE(row.value(1).toString(), QStringLiteral("O'B-01"));
    QCOMPARE(row.value(2).toString(), QStringLiteral("O'B-01-'S'"));
    QCOMPARE(row.value(3).toString(), QStringLiteral("O'Neil小店"));
    // The row has the SKU's price, not the item's 59.00.
    QCOMPARE(row.value(4).toDouble(), 129.9);
    // Again the SKU's value: 3 pieces, where the item itself says 5.
    QCOMPARE(row.value(5).toInt(), 3);
    QCOMPARE(row.value(6).toInt(), 0);
}

QTEST_MAIN(DownloadParserTest)
#include "tst_download_parser.moc"
