#include "shopwrites/StockCalls.h"

#include "comparison/ComparisonModel.h"
#include "taobao/ResponseParsing.h"

#include <QXmlStreamReader>

ItemRows::ItemRows(const ComparisonModel& list) : list(list) {
    for (int row = 0; row < list.rowCount(); ++row)
        rowsOfItem[list.text(row, ComparisonRow::NumIid)].append(row);
}

QList<int> ItemRows::callOf(int first, bool byItem, const QSet<int>& taken) const {
    const QString skuId = list.text(first, ComparisonRow::SkuId);
    if (!byItem || skuId.isEmpty())
        return {first};
    QList<int> call{first};
    for (int row : rowsOfItem.value(list.text(first, ComparisonRow::NumIid))) {
        if (call.size() >= kMostSkusPerCall)
            break;
        if (row != first && list.isChecked(row) && !list.text(row, ComparisonRow::SkuId).isEmpty() &&
            !taken.contains(row))
            call.append(row);
    }
    return call;
}

std::optional<QHash<QString, qint64>> SkuQuantitiesOfAnswer(const QString& answer) {
    if (!IsWellFormedAnswer(answer, AnswerElementName(kSkusQuantityUpdateMethod)))
        return std::nullopt;
    QHash<QString, qint64> quantities;
    QXmlStreamReader xml(answer);
    QString skuId;
    std::optional<qint64> quantity;
    bool inSku = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"sku") {
                inSku = true;
                skuId.clear();
                quantity.reset();
            } else if (inSku && xml.name() == u"sku_id") {
                skuId = xml.readElementText().trimmed();
            } else if (inSku && xml.name() == u"quantity") {
                bool ok = false;
                const qint64 value = xml.readElementText().trimmed().toLongLong(&ok);
                if (ok)
                    quantity = value;
            }
        } else if (xml.isEndElement() && xml.name() == u"sku") {
            inSku = false;
            if (!skuId.isEmpty() && quantity)
                quantities.insert(skuId, *quantity);
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return quantities;
}
