#pragma once
// What a write's answer says it wrote, and the confirmation rule every kind of write follows.
//
// The platform answers a write with the thing written: the item (num_iid, num or price, modified),
// with the SKUs written inside it (sku_id, quantity), or the SKU itself (num_iid, sku_id,
// properties, price). A row is confirmed only when the answer names the item (and the SKU, where
// one was written) that was sent and, where it carries the value written, that value is the one
// expected. Anything else (another item, another value, nothing inside) is an unknown outcome:
// the shop may or may not hold what was sent.
#include "shopwrites/ShopWriteKind.h"

#include <QList>
#include <QString>

struct AnsweredSku {
    QString skuId;
    QString properties;
    QString quantity;
    QString price;
};

struct WriteAnswer {
    QString numIid;
    QString num;   // the item's stock
    QString price; // the item's price, or the SKU's in an answer about one SKU
    QList<AnsweredSku> skus;
};

// Reads the item or SKU the answer names (an answer checked as well-formed before).
WriteAnswer ReadWriteAnswer(const QString& answer);

// A quantity write of `sent` (its newValue; Incremental: an increment of it). Full: the answer's
// quantity must be the one sent. Incremental: the answer's quantity is the shop's new total.
RowOutcome ConfirmQuantity(const WriteAnswer& answer, const PushEntry& sent);
// A price write of `sent` (its newValue, the SKU named by its properties or SKU id).
RowOutcome ConfirmPrice(const WriteAnswer& answer, const PushEntry& sent);
// A write of the item as a whole (listing, delisting): `value` is what the shop now holds.
RowOutcome ConfirmItem(const WriteAnswer& answer, const PushEntry& sent, const QString& value);

// "商品数字ID 1, SKUID 2: 发送 5, 应答 8" for a row whose answer did not confirm it.
QString UnconfirmedLine(const PushEntry& sent, const RowOutcome& outcome);
