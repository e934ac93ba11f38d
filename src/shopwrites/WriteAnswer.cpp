/*
 * Parses the shop's XML answer into a WriteAnswer and compares it with the entry that was sent.
 * ReadWriteAnswer makes one pass and keeps the fields as text; the Confirm functions then check
 * the item id first, pick the SKU if one was written, and compare the value where there is one. A
 * missing field stays empty, and a missing item id, quantity or price ends as Unknown.
 */
#include "shopwrites/WriteAnswer.h"

#include "common/PlatformPrice.h"

#include <QXmlStreamReader>

namespace {
RowOutcome unknown(const QString& detail) {
    return {RowVerdict::Unknown, {}, detail};
}

RowOutcome confirmed(const QString& value) {
    return {RowVerdict::Confirmed, value, {}};
}

// The SKU of the answer that `sent` wrote: by SKU id, else by its properties.
const AnsweredSku* skuOf(const WriteAnswer& answer, const PushEntry& sent) {
    // Properties decide just when the answered SKU carries no id, so a SKU with a different id is
    // not taken for a match. The returned pointer lives as long as the answer's list.
    for (const AnsweredSku& sku : answer.skus) {
        if ((!sent.skuId.isEmpty() && sku.skuId == sent.skuId) ||
            (sku.skuId.isEmpty() && !sent.properties.isEmpty() && sku.properties == sent.properties))
            return &sku;
    }
    return nullptr;
}

// An answer about another item, or about none: the write is not confirmed.
std::optional<RowOutcome> otherItem(const WriteAnswer& answer, const PushEntry& sent) {
    if (answer.numIid.isEmpty())
        return unknown(QStringLiteral("店铺应答中没有商品"));
    if (answer.numIid != sent.numIid)
        return unknown(QStringLiteral("店铺应答的是另一个商品 ") + answer.numIid);
    return std::nullopt;
}
} // namespace

WriteAnswer ReadWriteAnswer(const QString& text) {
    WriteAnswer answer;
    QXmlStreamReader xml(text);
    // Under the root: the item (its SKUs in <skus><sku>), or one SKU.
    int depth = 0;
    QString thing;
    AnsweredSku sku;
    bool inSku = false;
    // The root has depth 1, the item or single SKU 2, its fields 3, a SKU inside <skus> 4 and that
    // SKU's fields 5. An end tag is handled before depth drops, so a closing SKU is still seen at
    // 2 or 4 and is stored there.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (inSku && xml.name() == u"sku" && (depth == 2 || depth == 4)) {
                answer.skus << sku;
                inSku = false;
            }
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        ++depth;
        const QString name = xml.name().toString();
        if (depth == 2) {
            thing = name;
            inSku = thing == u"sku";
            sku = {};
            continue;
        }
        if (thing == u"item" && depth == 4 && name == u"sku") {
            inSku = true;
            sku = {};
            continue;
        }
        // <skus> is left out because reading it as text would swallow the SKUs inside it. Other
        // children of the item are consumed whole, so nothing below them is mistaken for a SKU.
        const bool field =
            (depth == 3 && (thing == u"item" || thing == u"sku") && name != u"skus") || (depth == 5 && inSku);
        if (!field)
            continue;
        // Reading the text consumes the element's end.
        const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        // The end tag is already consumed and will not reach the branch above, so depth is lowered
        // here; a field met at depth 3 is therefore tested as 2 below.
        --depth;
        if (name == u"num_iid" && depth == 2)
            answer.numIid = value;
        else if (name == u"num" && thing == u"item" && depth == 2)
            answer.num = value;
        else if (name == u"price" && !inSku)
            answer.price = value;
        else if (inSku && name == u"sku_id")
            sku.skuId = value;
        else if (inSku && name == u"properties")
            sku.properties = value;
        else if (inSku && name == u"quantity")
            sku.quantity = value;
        else if (inSku && name == u"price")
            sku.price = value;
    }
    return answer;
}

RowOutcome ConfirmQuantity(const WriteAnswer& answer, const PushEntry& sent) {
    if (const std::optional<RowOutcome> other = otherItem(answer, sent))
        return *other;
    QString quantity = answer.num;
    if (!sent.skuId.isEmpty()) {
        const AnsweredSku* sku = skuOf(answer, sent);
        if (!sku)
            return unknown(QStringLiteral("店铺应答中没有该SKU的库存"));
        quantity = sku->quantity;
    }
    bool ok = false;
    const qint64 held = quantity.toLongLong(&ok);
    if (!ok)
        return unknown(QStringLiteral("店铺应答中没有库存"));
    // An increment cannot be compared, as the answer holds the new total: 3 sent and 12 answered
    // confirms 12. In Full mode, 5 sent and 8 answered is Unknown.
    if (sent.mode == StockMode::Full && held != sent.newValue.toLongLong())
        return unknown(QStringLiteral("店铺应答的库存为 ") + QString::number(held));
    return confirmed(QString::number(held));
}

RowOutcome ConfirmPrice(const WriteAnswer& answer, const PushEntry& sent) {
    if (const std::optional<RowOutcome> other = otherItem(answer, sent))
        return *other;
    QString price = answer.price;
    // For a SKU its own price counts; the item's price is not used in its place.
    if (!sent.properties.isEmpty() || !sent.skuId.isEmpty()) {
        const AnsweredSku* sku = skuOf(answer, sent);
        if (!sku)
            return unknown(QStringLiteral("店铺应答中没有该SKU的价格"));
        price = sku->price;
    }
    const std::optional<qint64> held = PriceUnits(price);
    if (!held)
        return unknown(QStringLiteral("店铺应答中没有价格"));
    // Both sides are compared as PriceUnits numbers, not as text. If the sent price cannot be
    // read, the two differ and the row stays Unknown.
    if (held != PriceUnits(sent.newValue))
        return unknown(QStringLiteral("店铺应答的价格为 ") + price);
    return confirmed(sent.newValue);
}

// The item id is the whole check here: the value is passed in by the caller and not compared with
// the answer.
RowOutcome ConfirmItem(const WriteAnswer& answer, const PushEntry& sent, const QString& value) {
    if (const std::optional<RowOutcome> other = otherItem(answer, sent))
        return *other;
    return confirmed(value);
}

QString UnconfirmedLine(const PushEntry& sent, const RowOutcome& outcome) {
    QString line = QStringLiteral("商品数字ID ") + sent.numIid;
    if (!sent.skuId.isEmpty())
        line += QStringLiteral(", SKUID ") + sent.skuId;
    return line + QStringLiteral(": 发送 ") + sent.newValue + QStringLiteral(", ") + outcome.detail;
}
