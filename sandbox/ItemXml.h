#pragma once
// Items and SKUs in the platform's XML, limited to the requested `fields`.
#include "Catalogue.h"
#include "XmlWriter.h"

#include <QSet>

struct FieldSelection {
    QSet<QString> itemFields; // item field names, e.g. "title"
    QSet<QString> skuFields;  // SKU field names, e.g. "sku_id" (from "sku.sku_id", or all from "skus")

    // Parses the `fields` parameter: names separated by ",", unknown names ignored.
    static FieldSelection parse(const QString& fields);
    bool empty() const { return itemFields.isEmpty() && skuFields.isEmpty(); }
};

// Writes <item>…</item>. Fields come in alphabetical order, so <skus> (when a SKU field was asked
// for and the item has SKUs) stands between props_name and title, as on the platform: fields after
// the SKU list occur in real responses. Fields the item does not have (is_fenxiao) are left out.
void writeItem(XmlWriter& xml, const Item& item, const QString& nick, const FieldSelection& fields,
               bool withSkus = true);
