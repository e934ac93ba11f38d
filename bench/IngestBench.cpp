// Storing downloaded items: 100 item answers of 20 items × 10 SKUs (20,000 rows) in the platform's
// XML form, flattened, parsed and stored the way a download stores them (one transaction per
// answer, the links refreshed), against the floor: the same rows inserted by one prepared
// statement in one transaction.
#include "common/ProgramFolder.h"
#include "downloads/ItemResponseParser.h"
#include "downloads/ItemRowStore.h"
#include "app/StoreCommands.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
constexpr int kAnswers = 100;
constexpr int kItemsPerAnswer = 20;
constexpr int kSkusPerItem = 10;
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

void addTargetLinks() {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    for (int a = 0; a < kAnswers; ++a) {
        for (int i = 0; i < kItemsPerAnswer; ++i)
            runSql(db, QStringLiteral("insert into TB_URL(Tag,num_iid) values(1,?)"), {itemId(a, i)});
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
    for (const QString& answer : answers) {
        const ItemStoreOutcome outcome =
            StoreItems(appDb(), ParseItemLines(FlattenXml(answer), true), options);
        if (outcome.kind != ItemStoreOutcome::Stored)
            QTextStream(stderr) << "store failed: " << outcome.error << "\n";
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    *stored = storedRows();
    return ms;
}

// The rows as the download stores them, ready to bind.
QList<QVariantList> floorRows(const QStringList& answers) {
    QList<QVariantList> rows;
    for (const QString& answer : answers) {
        for (const ParsedItem& item : ParseItemLines(FlattenXml(answer), true)) {
            for (const ParsedSku& sku : item.skus) {
                rows.append({item.title, item.articleNumber, item.isFenxiao.toLongLong(), sku.properties,
                             item.nick, sku.outerId, item.approveStatus, item.outerId, sku.colour,
                             sku.skuText, sku.quantity.toLongLong(), sku.price, item.numIid, sku.skuId});
            }
        }
    }
    return rows;
}

double floorRun(const QList<QVariantList>& rows) {
    clearRows();
    QElapsedTimer timer;
    timer.start();
    QSqlDatabase db = appDb();
    Transaction tx(db);
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("insert into TB_Object(title,oldcode,is_fenxiao,sku_properties,userid,outer_id_sku,"
                       "approve_status,outer_id,color,sku,num,price,num_iid,sku_id) "
                       "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row.at(i));
        insert.exec();
    }
    tx.commit();
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

void benchIngest() {
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    openStoreReportingErrors(ProgramFolder::databaseFile());
    addTargetLinks();
    QStringList answers;
    for (int a = 0; a < kAnswers; ++a)
        answers << answerXml(a);
    const QList<QVariantList> rows = floorRows(answers);

    double own = 1e12;
    double floor = 1e12;
    int ownStored = 0;
    for (int run = 0; run < 3; ++run) {
        own = std::min(own, ownRun(answers, &ownStored));
        floor = std::min(floor, floorRun(rows));
    }
    const int floorStored = storedRows();
    Database::close();

    QTextStream(stdout) << "ingest, " << kAnswers << " answers × " << kItemsPerAnswer << " items × "
                        << kSkusPerItem << " SKUs, " << rows.size() << " rows (stored: own " << ownStored
                        << ", floor " << floorStored << "):\n"
                        << "  own (flatten, parse, store, refresh links): " << QString::number(own, 'f', 1)
                        << " ms\n"
                        << "  floor (one prepared insert, one transaction): "
                        << QString::number(floor, 'f', 1) << " ms\n"
                        << "  ratio " << QString::number(own / floor, 'f', 2)
                        << " (best of 3; goal at most 3)\n";
}
