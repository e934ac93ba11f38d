// Storing downloaded items at a shop's size: 2,000 item answers of 20 items × 5 SKUs (200,000 rows)
// in the platform's XML form, flattened, parsed and stored the way a download stores answers that
// come quickly (in groups, one transaction each, the links refreshed) into a store that already
// holds 200,000 target links, against the floor: the same rows inserted by one prepared statement
// in one transaction through SQLite's C API.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "downloads/ItemResponseParser.h"
#include "downloads/ItemRowStore.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace {
constexpr int kFullAnswers = 2000;
constexpr int kItemsPerAnswer = 20;
constexpr int kSkusPerItem = 5;
constexpr int kFullLinks = 200000;
const QString kShop = QStringLiteral("岚雀测试店");
const QString kColours[] = {QStringLiteral("黑色"), QStringLiteral("白色"), QStringLiteral("灰色"),
                            QStringLiteral("米白色"), QStringLiteral("卡其色")};
const QString kSizes[] = {QStringLiteral("S"), QStringLiteral("M")};

QString itemId(int answer, int item) {
    return QString::number(630000000000LL + answer * kItemsPerAnswer + item);
}

QString element(const char* name, const QString& value) {
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value.toHtmlEscaped());
}

QString answerXml(int answer) {
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items>");
    for (int i = 0; i < kItemsPerAnswer; ++i) {
        const QString code =
            QStringLiteral("ZY%1").arg(answer * kItemsPerAnswer + i, 5, 10, QLatin1Char('0'));
        xml += QStringLiteral("<item>") + element("approve_status", "onsale") + element("is_fenxiao", "0") +
               element("nick", kShop) + element("num", "100") + element("num_iid", itemId(answer, i)) +
               element("outer_id", code) + element("price", "129.90") +
               element("property_alias", "1627207:28341:曜石黑") +
               element("props_name", "20000:3271614:品牌:岚雀;13021751:3381806:货号:" + code +
                                         ";1627207:28341:颜色分类:黑色;20509:28314:尺码:S") +
               QStringLiteral("<skus>");
        for (int s = 0; s < kSkusPerItem; ++s) {
            const QString colour = kColours[s / 2];
            const QString size = kSizes[s % 2];
            const QString properties =
                QStringLiteral("1627207:%1;20509:%2").arg(28341 + s / 2).arg(28314 + s % 2);
            xml += QStringLiteral("<sku>") + element("outer_id", code + u'-' + QString::number(s)) +
                   element("price", "129.90") + element("properties", properties) +
                   element("properties_name", QStringLiteral("1627207:%1:颜色分类:%2;20509:%3:尺码:%4")
                                                  .arg(28341 + s / 2)
                                                  .arg(colour)
                                                  .arg(28314 + s % 2)
                                                  .arg(size)) +
                   element("quantity", QString::number(s * 3)) +
                   element("sku_id",
                           QString::number(4300000000000LL + (answer * kItemsPerAnswer + i) * 10 + s)) +
                   QStringLiteral("</sku>");
        }
        xml += QStringLiteral("</skus>") +
               element("title", QStringLiteral("岚雀2024秋冬新款 \"加厚\" 卫衣,女 %1").arg(i)) +
               QStringLiteral("</item>");
    }
    return xml + QStringLiteral("</items><total_results>20</total_results></items_list_get_response>");
}

void clearRows() {
    runSql(appDb(), QStringLiteral("delete from TB_Object"));
}

// The shop's 40,000 items linked, and as many other links again four times (items of other
// groups and shops), so every refresh looks its items up among 200,000 links.
void addTargetLinks(int links) {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into TB_URL(Tag,num_iid) values(1,?)"));
    for (int link = 0; link < links; ++link) {
        insert.bindValue(0, QString::number(630000000000LL + link));
        if (!insert.exec())
            qFatal("link insert failed");
    }
    tx.commit();
}

int storedRows() {
    return scalarSql(appDb(), QStringLiteral("select count(*) from TB_Object")).toInt();
}

double ownRun(const QStringList& answers, int* stored) {
    clearRows();
    QElapsedTimer timer;
    timer.start();
    const ItemStoreOptions options{ItemTable::Target, kShop, false, {}};
    // As a download stores answers that come quickly: in groups, one transaction each.
    QList<QList<ParsedItem>> waiting;
    for (qsizetype a = 0; a < answers.size(); ++a) {
        waiting.append(ParseItemLines(FlattenXml(answers[a]), true));
        if (waiting.size() < kAnswersPerTransaction && a + 1 < answers.size())
            continue;
        const ItemStoreOutcome outcome = StoreItemAnswers(appDb(), std::exchange(waiting, {}), options);
        if (outcome.kind != ItemStoreOutcome::Stored)
            QTextStream(stderr) << "store failed: " << outcome.error << "\n";
    }
    const double took = timer.nsecsElapsed() / 1e6;
    *stored = storedRows();
    return took;
}

// The rows as the download stores them, as UTF-8 ready to bind (texts) or numbers.
using FloorRow = std::array<QByteArray, 14>;
QList<FloorRow> floorRows(const QStringList& answers) {
    QList<FloorRow> rows;
    for (const QString& answer : answers) {
        for (const ParsedItem& item : ParseItemLines(FlattenXml(answer), true)) {
            for (const ParsedSku& sku : item.skus) {
                rows.append({item.title.toUtf8(), item.articleNumber.toUtf8(), item.isFenxiao.toUtf8(),
                             sku.properties.toUtf8(), item.nick.toUtf8(), sku.outerId.toUtf8(),
                             item.approveStatus.toUtf8(), item.outerId.toUtf8(), sku.colour.toUtf8(),
                             sku.skuText.toUtf8(), sku.quantity.toUtf8(), sku.price.toUtf8(),
                             item.numIid.toUtf8(), sku.skuId.toUtf8()});
            }
        }
    }
    return rows;
}

double floorRun(const QList<FloorRow>& rows) {
    clearRows();
    sqlite3* db = sqliteHandle(appDb());
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    const char* sql = "insert into TB_Object(title,oldcode,is_fenxiao,sku_properties,userid,outer_id_sku,"
                      "approve_status,outer_id,color,sku,num,price,num_iid,sku_id) "
                      "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db));
    // Columns 2 (is_fenxiao) and 10 (num) are numbers, 11 (price) money; the rest text.
    for (const FloorRow& row : rows) {
        for (int i = 0; i < int(row.size()); ++i) {
            if (i == 2 || i == 10)
                sqlite3_bind_int64(insert, i + 1, row[size_t(i)].toLongLong());
            else if (i == 11)
                sqlite3_bind_double(insert, i + 1, row[size_t(i)].toDouble());
            else
                sqlite3_bind_text(insert, i + 1, row[size_t(i)].constData(), int(row[size_t(i)].size()),
                                  SQLITE_STATIC);
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("floor: %s", sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

void benchIngest() {
    BenchFolder folder;
    const int answerCount = scaled(kFullAnswers);
    // Every item of the shop is linked, whatever the scale.
    const int links = std::max(scaled(kFullLinks), answerCount * kItemsPerAnswer);
    addTargetLinks(links);
    QStringList answers;
    for (int a = 0; a < answerCount; ++a)
        answers << answerXml(a);
    const QList<FloorRow> rows = floorRows(answers);

    double own = 1e12;
    double floor = 1e12;
    int ownStored = 0;
    for (int run = 0; run < 5; ++run) {
        own = std::min(own, ownRun(answers, &ownStored));
        floor = std::min(floor, floorRun(rows));
    }
    const int floorStored = storedRows();
    printRatio(QStringLiteral("ingest: %1 answers × %2 items × %3 SKUs into a store with %4 links, own (flatten, "
                              "parse, store, refresh links) %5 for %6 rows, floor (C API, one prepared insert, "
                              "one transaction) %7 for %8 rows, best of 5, goal at most 2")
                   .arg(answerCount)
                   .arg(kItemsPerAnswer)
                   .arg(kSkusPerItem)
                   .arg(links)
                   .arg(ms(own))
                   .arg(ownStored)
                   .arg(ms(floor))
                   .arg(floorStored),
               own / floor);
}
