/*
 * Turns catalogue items and their SKUs into XML elements, limited to the fields a caller asked
 * for. FieldSelection::parse reduces the request text to two sets of known names, and writeItem
 * then walks the two fixed order lists and writes what the sets hold. The order and repetition of
 * names in a request therefore have no effect on the output. The order lists serve both as the
 * list of accepted names and as the writing order, so a new field needs an entry there and a
 * branch in itemValue or skuValue.
 */
#include "ItemXml.h"

#include "Money.h"

#include <optional>

namespace {

// Every item field the sandbox answers, in the order written ("skus" marks the SKU list).
const QStringList& itemFieldOrder() {
    static const QStringList order{
        QStringLiteral("approve_status"), QStringLiteral("detail_url"), QStringLiteral("is_fenxiao"),
        QStringLiteral("modified"),       QStringLiteral("nick"),       QStringLiteral("num"),
        QStringLiteral("num_iid"),        QStringLiteral("outer_id"),   QStringLiteral("price"),
        QStringLiteral("property_alias"), QStringLiteral("props_name"), QStringLiteral("skus"),
        QStringLiteral("title")};
    return order;
}

const QStringList& skuFieldOrder() {
    static const QStringList order{QStringLiteral("outer_id"),   QStringLiteral("price"),
                                   QStringLiteral("properties"), QStringLiteral("properties_name"),
                                   QStringLiteral("quantity"),   QStringLiteral("sku_id")};
    return order;
}

// An empty optional means the element is left out, while an empty string still reaches the writer
// as a value. "skus" has no branch here because writeItem handles that marker itself.
std::optional<QString> itemValue(const Item& item, const QString& nick, const QString& field) {
    if (field == QLatin1String("approve_status"))
        return item.approveStatus;
    if (field == QLatin1String("detail_url"))
        return QStringLiteral("https://item.taobao.com/item.htm?id=") + item.numIid;
    if (field == QLatin1String("is_fenxiao"))
        return item.isFenxiao ? std::optional<QString>(QString::number(*item.isFenxiao)) : std::nullopt;
    if (field == QLatin1String("modified"))
        return item.modified;
    if (field == QLatin1String("nick"))
        return nick;
    if (field == QLatin1String("num"))
        return QString::number(item.num);
    if (field == QLatin1String("num_iid"))
        return item.numIid;
    if (field == QLatin1String("outer_id"))
        return item.outerId;
    if (field == QLatin1String("price"))
        return formatPrice(item.priceFen);
    if (field == QLatin1String("property_alias"))
        return item.propertyAlias;
    if (field == QLatin1String("props_name"))
        return item.propsName;
    if (field == QLatin1String("title"))
        return item.title;
    return std::nullopt;
}

QString skuValue(const Sku& sku, const QString& field) {
    if (field == QLatin1String("outer_id"))
        return sku.outerId;
    if (field == QLatin1String("price"))
        return formatPrice(sku.priceFen);
    if (field == QLatin1String("properties"))
        return sku.properties;
    if (field == QLatin1String("properties_name"))
        return sku.propertiesName;
    if (field == QLatin1String("quantity"))
        return QString::number(sku.quantity);
    // The last name, sku_id, is the fall-through: a field added to skuFieldOrder without a branch
    // above would be written with the SKU id as its value.
    return sku.skuId;
}

} // namespace

// For example, "title, sku.price,foo" gives itemFields {title} and skuFields {price}; spaces
// around a name are dropped and "foo" is ignored.
FieldSelection FieldSelection::parse(const QString& fields) {
    FieldSelection selection;
    for (const QString& piece : fields.split(u',', Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (name == QLatin1String("skus") || name == QLatin1String("sku")) {
            // Either spelling of the whole list stands for all six SKU fields.
            for (const QString& field : skuFieldOrder())
                selection.skuFields.insert(field);
        } else if (name.startsWith(QLatin1String("sku."))) {
            // mid(4) cuts off "sku.", so the bare name is what gets checked and stored.
            if (skuFieldOrder().contains(name.mid(4)))
                selection.skuFields.insert(name.mid(4));
        } else if (itemFieldOrder().contains(name) && name != QLatin1String("skus")) {
            selection.itemFields.insert(name);
        }
    }
    return selection;
}

void writeItem(XmlWriter& xml, const Item& item, const QString& nick, const FieldSelection& fields,
               bool withSkus) {
    // The item element is opened and closed even when none of its fields was selected.
    xml.start(QStringLiteral("item"));
    for (const QString& field : itemFieldOrder()) {
        if (field == QLatin1String("skus")) {
            // Checked before the list is opened, so that no empty skus element is written.
            if (!withSkus || fields.skuFields.isEmpty() || item.skus.empty())
                continue;
            xml.start(QStringLiteral("skus"));
            for (const Sku& sku : item.skus) {
                xml.start(QStringLiteral("sku"));
                for (const QString& skuField : skuFieldOrder()) {
                    if (fields.skuFields.contains(skuField))
                        xml.element(skuField, skuValue(sku, skuField));
                }
                xml.end();
            }
            xml.end();
            continue;
        }
        if (!fields.itemFields.contains(field))
            continue;
        if (const std::optional<QString> value = itemValue(item, nick, field))
            xml.element(field, *value);
    }
    xml.end();
}
