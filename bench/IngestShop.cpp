/*
 * Builds the shop's item answers and links purely from item indexes, so the same count gives the
 * same text. Items are numbered on across answers, and the XML, the requested ids and the links
 * all take their num_iid from itemId, which is what makes them match. ShopAnswers only builds
 * strings; AddTargetLinks writes through appDb(), so that store must be open with its TB_URL
 * table.
 */
#include "bench/IngestShop.h"

#include "store/Database.h"
#include "store/SqlRun.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
const QString kColours[] = {QStringLiteral("黑色"), QStringLiteral("白色"), QStringLiteral("灰色"),
                            QStringLiteral("米白色"), QStringLiteral("卡其色")};
const QString kSizes[] = {QStringLiteral("S"), QStringLiteral("M")};

// The LL base makes the sum 64-bit, as it exceeds an int: item 25 gives 630000000025.
QString itemId(int item) {
    return QString::number(630000000000LL + item);
}

// Only the value is escaped, so the quotes in a title become entities. Both texts go in through
// one arg call, so a %1 inside a value stays as it is.
QString element(const char* name, const QString& value) {
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value.toHtmlEscaped());
}

QString answerXml(int answer) {
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items>");
    for (int i = 0; i < kItemsPerAnswer; ++i) {
        // Padded to five digits: item 7 of answer 3 is number 67, code ZY00067.
        const QString code =
            QStringLiteral("ZY%1").arg(answer * kItemsPerAnswer + i, 5, 10, QLatin1Char('0'));
        xml += QStringLiteral("<item>") + element("approve_status", "onsale") + element("is_fenxiao", "0") +
               element("nick", kIngestShop) + element("num", "100") +
               element("num_iid", itemId(answer * kItemsPerAnswer + i)) + element("outer_id", code) +
               element("price", "129.90") + element("property_alias", "1627207:28341:曜石黑") +
               element("props_name", "20000:3271614:品牌:岚雀;13021751:3381806:货号:" + code +
                                         ";1627207:28341:颜色分类:黑色;20509:28314:尺码:S") +
               QStringLiteral("<skus>");
        for (int s = 0; s < kSkusPerItem; ++s) {
            // Halving picks the colour and the remainder the size, so no pair repeats: s = 3 is 白色
            // in M, with the properties 1627207:28342;20509:28315. More SKUs per item must keep s
            // / 2 inside kColours.
            const QString colour = kColours[s / 2];
            const QString size = kSizes[s % 2];
            const QString properties =
                QStringLiteral("1627207:%1;20509:%2").arg(28341 + s / 2).arg(28314 + s % 2);
            // The sku_id leaves one decimal digit for s, so ids stay unique up to ten SKUs per
            // item: item 21 with s = 4 gives 4300000000214. The first SKU of each item has
            // quantity 0.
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
    // The total is written out and equals kItemsPerAnswer, so the two change together.
    return xml + QStringLiteral("</items><total_results>20</total_results></items_list_get_response>");
}

QString requestedIds(int answer) {
    QStringList ids;
    for (int i = 0; i < kItemsPerAnswer; ++i)
        ids << itemId(answer * kItemsPerAnswer + i);
    return ids.join(u',');
}
} // namespace

QList<ItemAnswer> ShopAnswers(int count) {
    QList<ItemAnswer> answers;
    for (int a = 0; a < count; ++a)
        answers.append({answerXml(a), requestedIds(a)});
    return answers;
}

void AddTargetLinks(int links) {
    QSqlDatabase db = appDb();
    // One transaction around the loop spares SQLite a commit per link.
    Transaction tx(db);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into TB_URL(Tag,num_iid) values(1,?)"));
    for (int link = 0; link < links; ++link) {
        insert.bindValue(0, itemId(link));
        if (!insert.exec())
            qFatal("link insert failed");
    }
    tx.commit();
}
