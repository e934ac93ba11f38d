/*
 * Turns the text of an item answer into ParsedItem records. The text is first flattened into lines
 * of the form <name>=value, with separator lines that open each item and each SKU. An ItemBuilder
 * gathers the fields of one item until the next item line or the end of the input, and its finish
 * step then derives the article number, colours and SKU texts. The string helpers at the end keep
 * no state and depend only on their arguments.
 */
#include "download/ItemResponseParser.h"

#include "app/TextHelpers.h"
#include "top/ResponseParsing.h"

#include <iterator>
#include <optional>

namespace {
// Each field is a bit of its own, because skuSeen packs the fields already met into one int:
// outer_id and price together give 1 | 2 = 3.
enum SkuField {
    SkuOuterId = 1,
    SkuPrice = 2,
    SkuProperties = 4,
    SkuPropertiesName = 8,
    SkuQuantity = 16,
    SkuId = 32
};

// The SKU field a line name stands for, or 0.
int skuField(QStringView name) {
    if (name == u"outer_id")
        return SkuOuterId;
    if (name == u"price")
        return SkuPrice;
    if (name == u"properties")
        return SkuProperties;
    if (name == u"properties_name")
        return SkuPropertiesName;
    if (name == u"quantity")
        return SkuQuantity;
    if (name == u"sku_id")
        return SkuId;
    return 0;
}

// Must have a case for every value skuField can return other than 0, because setField dereferences
// the result without testing it.
QString* skuValue(ParsedSku& sku, int field) {
    switch (field) {
    case SkuOuterId:
        return &sku.outerId;
    case SkuPrice:
        return &sku.price;
    case SkuProperties:
        return &sku.properties;
    case SkuPropertiesName:
        return &sku.propertiesName;
    case SkuQuantity:
        return &sku.quantity;
    case SkuId:
        return &sku.skuId;
    default:
        return nullptr;
    }
}

struct ItemField {
    QString* value;
    const char16_t* name;
};

// An item being read, with the fields already seen (the first value of a field counts).
struct ItemBuilder {
    ParsedItem item;
    // Runs parallel to item.skus, one entry per SKU. ParseItemLines appends to both together, and
    // setField relies on their last entries belonging to the same SKU.
    QList<int> skuSeen;
    int itemSeen = 0;

    void setItemField(QStringView name, const QString& value) {
        const ItemField fields[] = {
            {&item.nick, u"nick"},
            {&item.approveStatus, u"approve_status"},
            {&item.num, u"num"},
            {&item.numIid, u"num_iid"},
            {&item.outerId, u"outer_id"},
            {&item.propertyAlias, u"property_alias"},
            {&item.price, u"price"},
            {&item.title, u"title"},
            {&item.propsName, u"props_name"},
            {&item.isFenxiao, u"is_fenxiao"},
        };
        for (int i = 0; i < int(std::size(fields)); ++i) {
            if (name == QStringView(fields[i].name)) {
                // The bit is the field's index in the table, so title, at index 7, uses 128.
                // Testing the bit and not the text makes an empty first value count as well.
                if (!(itemSeen & (1 << i))) {
                    itemSeen |= 1 << i;
                    *fields[i].value = value;
                }
                return;
            }
        }
    }

    // Inside a SKU: the SKU's own fields belong to it until it has them; the rest (the item's
    // fields that follow the SKU list, such as "title") belong to the item.
    void setField(QStringView name, const QString& value) {
        if (!item.skus.isEmpty()) {
            const int field = skuField(name);
            // A name the SKU already has falls through to the item. After a SKU line, price 5 and
            // then price 9 give the SKU 5 and the item 9, unless the item had a price before.
            if (field && !(skuSeen.last() & field)) {
                skuSeen.last() |= field;
                *skuValue(item.skus.last(), field) = value;
                return;
            }
        }
        setItemField(name, value);
    }

    ParsedItem finish(bool simpleSku) {
        // Comes first because the next step uses the article number in place of a missing
        // outer_id.
        item.articleNumber = ArticleNumber(item.propsName);
        if (item.outerId.isEmpty())
            item.outerId = item.articleNumber;
        if (item.isFenxiao.isEmpty())
            item.isFenxiao = QStringLiteral("0");
        if (!item.skus.isEmpty()) {
            // Built here and not while reading, since the item's aliases may arrive after its SKU
            // list. One table serves all SKUs of the item.
            const QHash<QString, QString> aliases = PropertyAliasTable(item.propertyAlias);
            for (ParsedSku& sku : item.skus) {
                sku.colour = SkuColour(sku.propertiesName, aliases);
                sku.skuText = SkuText(sku.propertiesName, simpleSku);
            }
        }
        // Moves the item out, which leaves the builder spent; both callers replace or drop it
        // straight afterwards.
        return std::move(item);
    }
};
} // namespace

QList<ParsedItem> ParseItemLines(const QStringList& lines, bool simpleSku) {
    const QString itemLine = ItemSeparatorLine();
    const QString skuLine = SkuSeparatorLine();
    QList<ParsedItem> items;
    std::optional<ItemBuilder> current;
    for (const QString& line : lines) {
        if (line == itemLine) {
            if (current)
                items.append(current->finish(simpleSku));
            current.emplace();
            continue;
        }
        if (!current)
            continue; // the answer's own lines before the first item
        if (line == skuLine) {
            current->item.skus.append(ParsedSku());
            current->skuSeen.append(0);
            continue;
        }
        if (!line.startsWith(u'<'))
            continue;
        // The first ">=" ends the name, so a value may contain another one. In "<price>=12" it is
        // found at 6, which gives the name "price" and the value "12".
        const qsizetype close = line.indexOf(QLatin1String(">="));
        if (close < 0)
            continue;
        current->setField(QStringView(line).mid(1, close - 1), line.mid(close + 2));
    }
    // No separator follows the last item, so it is completed here.
    if (current)
        items.append(current->finish(simpleSku));
    return items;
}

QList<ParsedItem> ParseItemResponse(const QString& responseText, bool simpleSku) {
    return ParseItemLines(FlattenXml(responseText), simpleSku);
}

QString ArticleNumber(const QString& propsName) {
    // The added semicolon closes a last property that has none of its own, so its value can be
    // found too.
    const QString props = propsName + u';';
    const QString number = ExtractBetween(props, QStringLiteral("货号:"), QStringLiteral(";"));
    if (!number.isEmpty())
        return number;
    return ExtractBetween(props, QStringLiteral("款号:"), QStringLiteral(";"));
}

QHash<QString, QString> PropertyAliasTable(const QString& propertyAlias) {
    QHash<QString, QString> table;
    for (const QString& entry : SplitSimple(propertyAlias, u';')) {
        // The position counts from 1 and is 0 when there is no second colon. For "20:30:Red" it is
        // 6, giving the key "20:30" and the alias "Red".
        const int second = NthCharPosition(2, u':', entry);
        if (second == 0)
            continue;
        const QString key = entry.left(second - 1).trimmed();
        // The first alias given for a key is kept; later ones are ignored.
        if (!table.contains(key))
            table.insert(key, entry.mid(second));
    }
    return table;
}

QString SkuColour(const QString& propertiesName, const QHash<QString, QString>& aliases) {
    const QString pn = propertiesName + u';';
    const int second = NthCharPosition(2, u':', pn);
    // Only the first property of the SKU is looked up among the aliases: "20:30:颜色:Red" gives the
    // key "20:30".
    const QString key = second > 0 ? pn.left(second - 1).trimmed() : QString();
    const auto alias = aliases.constFind(key);
    if (alias != aliases.constEnd()) {
        QString colour = alias.value();
        colour.remove(u'\n');
        // An alias that still contains a colon is not used as a colour; the search goes on in the
        // properties' own names, 颜色分类 before 颜色.
        if (!colour.contains(u':'))
            return colour;
    }
    const QString sorted = ExtractBetween(pn, QStringLiteral("颜色分类:"), QStringLiteral(";"));
    if (!sorted.isEmpty())
        return sorted;
    return ExtractBetween(pn, QStringLiteral("颜色:"), QStringLiteral(";"));
}

QString SkuText(const QString& propertiesName, bool simpleSku) {
    if (!simpleSku)
        return propertiesName;
    const int colons = CountOccurrences(QStringLiteral(":"), propertiesName);
    // Cuts after the last colon but one, which leaves the last property's name and value:
    // "1:2:颜色:Red;3:4:尺码:M" has six colons, and the text after the fifth is "尺码:M".
    return propertiesName.mid(NthCharPosition(colons - 1, u':', propertiesName));
}
