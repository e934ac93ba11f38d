/*
 * Turns the flattened lines of an item answer into ParsedItem records and derives from them the
 * texts the stores keep. ParseItemLines walks the lines once with one ItemBuilder for the item
 * being read: separator lines open an item or a SKU, and value lines pass through fieldOf to the
 * matching member. An item is completed only when the next one begins or the lines end, because
 * its derived values depend on fields that may follow its SKUs.
 */
#include "downloads/ItemResponseParser.h"

#include "common/TextHelpers.h"
#include "taobao/ResponseParsing.h"

#include <optional>

namespace {
enum class Field {
    None,
    Nick,
    ApproveStatus,
    Num,
    NumIid,
    OuterId,
    PropertyAlias,
    Price,
    Title,
    PropsName,
    IsFenxiao,
    Properties,
    PropertiesName,
    Quantity,
    SkuId
};

// The field a line name stands for; by length first, as this runs for every line of an answer.
Field fieldOf(QStringView name) {
    // Length and a single letter only pick the candidate; this full comparison decides, so an
    // unknown name of a known length still gives None.
    auto is = [name](const char16_t* text, Field field) {
        return name == QStringView(text) ? field : Field::None;
    };
    switch (name.size()) {
    case 3:
        return is(u"num", Field::Num);
    case 4:
        return is(u"nick", Field::Nick);
    case 5:
        return name.front() == u'p' ? is(u"price", Field::Price) : is(u"title", Field::Title);
    case 6:
        return is(u"sku_id", Field::SkuId);
    case 7:
        return is(u"num_iid", Field::NumIid);
    case 8:
        return name.front() == u'o' ? is(u"outer_id", Field::OuterId) : is(u"quantity", Field::Quantity);
    case 10:
        if (name.front() == u'i')
            return is(u"is_fenxiao", Field::IsFenxiao);
        // At index 5 "props_name" has '_' where "properties" has 'r'; the first letter cannot tell
        // them apart.
        return name.at(5) == u'_' ? is(u"props_name", Field::PropsName)
                                  : is(u"properties", Field::Properties);
    case 14:
        return name.front() == u'a' ? is(u"approve_status", Field::ApproveStatus)
                                    : is(u"property_alias", Field::PropertyAlias);
    case 15:
        return is(u"properties_name", Field::PropertiesName);
    default:
        return Field::None;
    }
}

// Null means that a SKU has no such field, which sends setField on to the item. The pointer leads
// into `sku`, so use it before the list holding that SKU changes.
QString* skuValue(ParsedSku& sku, Field field) {
    switch (field) {
    case Field::OuterId:
        return &sku.outerId;
    case Field::Price:
        return &sku.price;
    case Field::Properties:
        return &sku.properties;
    case Field::PropertiesName:
        return &sku.propertiesName;
    case Field::Quantity:
        return &sku.quantity;
    case Field::SkuId:
        return &sku.skuId;
    default:
        return nullptr;
    }
}

QString* itemValue(ParsedItem& item, Field field) {
    switch (field) {
    case Field::Nick:
        return &item.nick;
    case Field::ApproveStatus:
        return &item.approveStatus;
    case Field::Num:
        return &item.num;
    case Field::NumIid:
        return &item.numIid;
    case Field::OuterId:
        return &item.outerId;
    case Field::PropertyAlias:
        return &item.propertyAlias;
    case Field::Price:
        return &item.price;
    case Field::Title:
        return &item.title;
    case Field::PropsName:
        return &item.propsName;
    case Field::IsFenxiao:
        return &item.isFenxiao;
    default:
        return nullptr;
    }
}

// One bit per enumerator: Num is 3, so its bit is 8. The enumerators must stay below the bit width
// of unsigned, or the shift is undefined.
unsigned bit(Field field) {
    return 1u << unsigned(field);
}

// An item being read, with the fields already seen (the first value of a field counts).
struct ItemBuilder {
    ParsedItem item;
    // Bits rather than a test for empty text, so that an empty first value also counts as seen.
    unsigned itemSeen = 0;
    unsigned skuSeen = 0; // of the SKU being read

    void startSku() {
        item.skus.append(ParsedSku());
        skuSeen = 0;
    }

    // Inside a SKU: the SKU's own fields belong to it until it has them; the rest (the item's
    // fields that follow the SKU list, such as "title") belong to the item.
    void setField(QStringView name, QString value) {
        const Field field = fieldOf(name);
        if (field == Field::None)
            return;
        // With a SKU open, its first "price" goes to the SKU and sets the bit. A second "price"
        // before the next SKU fails this test and falls through to the item, which takes it only
        // if it has none yet.
        if (!item.skus.isEmpty() && !(skuSeen & bit(field))) {
            if (QString* target = skuValue(item.skus.last(), field)) {
                skuSeen |= bit(field);
                *target = std::move(value);
                return;
            }
        }
        if (itemSeen & bit(field))
            return;
        if (QString* target = itemValue(item, field)) {
            itemSeen |= bit(field);
            *target = std::move(value);
        }
    }

    // Call once, after the item's last line: the item is moved out, and the builder must not be
    // used afterwards.
    ParsedItem finish(bool simpleSku) {
        item.articleNumber = ArticleNumber(item.propsName);
        if (item.outerId.isEmpty())
            item.outerId = item.articleNumber;
        // Empty text would fail the whole-number check in ItemRowStore.cpp and stop the store.
        if (item.isFenxiao.isEmpty())
            item.isFenxiao = QStringLiteral("0");
        if (!item.skus.isEmpty()) {
            // Built here and not in startSku, since property_alias may come after the SKUs; one
            // table serves all SKUs of the item.
            const QHash<QString, QString> aliases = PropertyAliasTable(item.propertyAlias);
            for (ParsedSku& sku : item.skus) {
                sku.colour = SkuColour(sku.propertiesName, aliases);
                sku.skuText = SkuText(sku.propertiesName, simpleSku);
            }
        }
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
            // The previous item must be finished before emplace() below destroys its builder.
            if (current)
                items.append(current->finish(simpleSku));
            current.emplace();
            continue;
        }
        if (!current)
            continue; // the answer's own lines before the first item
        if (line == skuLine) {
            current->startSku();
            continue;
        }
        if (!line.startsWith(u'<'))
            continue;
        // For "<num>=5" `close` is 4: the name is the 3 characters from index 1, the value starts
        // at index 6. The first ">=" ends the name, so a later one stays in the value.
        const qsizetype close = line.indexOf(QLatin1String(">="));
        if (close < 0)
            continue;
        current->setField(QStringView(line).mid(1, close - 1), line.mid(close + 2));
    }
    if (current)
        items.append(current->finish(simpleSku));
    return items;
}

QList<ParsedItem> ParseItemResponse(const QString& responseText, bool simpleSku) {
    return ParseItemLines(FlattenXml(responseText), simpleSku);
}

QString ArticleNumber(const QString& propsName) {
    // The added ';' gives the last property an end too: "货号:A12" becomes "货号:A12;" and yields
    // "A12".
    const QString props = propsName + u';';
    const QString number = ExtractBetween(props, QStringLiteral("货号:"), QStringLiteral(";"));
    if (!number.isEmpty())
        return number;
    return ExtractBetween(props, QStringLiteral("款号:"), QStringLiteral(";"));
}

QHash<QString, QString> PropertyAliasTable(const QString& propertyAlias) {
    QHash<QString, QString> table;
    for (const QString& entry : SplitSimple(propertyAlias, u';')) {
        // The position counts from 1, with 0 for not found. In "20:32:红" the second ':' is at 6,
        // so left(5) is the key "20:32" and mid(6) the alias "红".
        const int second = NthCharPosition(2, u':', entry);
        if (second == 0)
            continue;
        const QString key = entry.left(second - 1).trimmed();
        if (!table.contains(key))
            table.insert(key, entry.mid(second));
    }
    return table;
}

QString SkuColour(const QString& propertiesName, const QHash<QString, QString>& aliases) {
    const QString pn = propertiesName + u';';
    const int second = NthCharPosition(2, u':', pn);
    // Without a second ':' the key is empty and matches nothing, as the keys of PropertyAliasTable
    // contain a ':'.
    const QString key = second > 0 ? pn.left(second - 1).trimmed() : QString();
    const auto alias = aliases.constFind(key);
    if (alias != aliases.constEnd()) {
        QString colour = alias.value();
        colour.remove(u'\n');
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
    // Cuts after the last but one ':'. "20:32:颜色:红;21:33:尺码:M" has six, and what follows the fifth
    // is "尺码:M".
    return propertiesName.mid(NthCharPosition(colons - 1, u':', propertiesName));
}
