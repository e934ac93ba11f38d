/*
 * Looks up and derives values in the in-memory marketplace. Items are found through a hash of
 * positions that reindex builds, while apps, sessions and SKUs are found by walking the lists.
 * After items or shops are added, removed or moved, reindex must run before the next item look-up.
 * The clock functions at the end give platform time independently of the catalogue.
 */
#include "Catalogue.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace {

// Brings a property list into a comparable form: "2:20;1:10" and "1:10; 2:20;" both give the pairs
// 1:10 and 2:20.
QStringList sortedPairs(const QString& properties) {
    QStringList pairs = properties.split(u';', Qt::SkipEmptyParts);
    for (QString& pair : pairs)
        pair = pair.trimmed();
    pairs.sort();
    return pairs;
}

} // namespace

Sku* Item::skuById(const QString& skuId) {
    for (Sku& sku : skus) {
        if (sku.skuId == skuId)
            return &sku;
    }
    return nullptr;
}

Sku* Item::skuByProperties(const QString& properties) {
    const QStringList wanted = sortedPairs(properties);
    for (Sku& sku : skus) {
        if (sortedPairs(sku.properties) == wanted)
            return &sku;
    }
    return nullptr;
}

// Without SKUs num is the item's own stock and stays as it is; otherwise quantities 3 and 4 make
// it 7.
void Item::recomputeNum() {
    if (skus.empty())
        return;
    num = 0;
    for (const Sku& sku : skus)
        num += sku.quantity;
}

std::optional<qint64> Item::minSkuPrice() const {
    if (skus.empty())
        return std::nullopt;
    return std::min_element(skus.begin(), skus.end(),
                            [](const Sku& a, const Sku& b) { return a.priceFen < b.priceFen; })
        ->priceFen;
}

std::optional<qint64> Item::maxSkuPrice() const {
    if (skus.empty())
        return std::nullopt;
    return std::max_element(skus.begin(), skus.end(),
                            [](const Sku& a, const Sku& b) { return a.priceFen < b.priceFen; })
        ->priceFen;
}

// Stores positions rather than pointers, so the index still fits after the whole catalogue is
// copied or moved. If an id occurs twice, the later item wins.
void Catalogue::reindex() {
    itemIndex.clear();
    for (int s = 0; s < int(shops.size()); ++s) {
        for (int i = 0; i < int(shops[s].items.size()); ++i)
            itemIndex.insert(shops[s].items[i].numIid, {s, i});
    }
}

const AppPair* Catalogue::app(const QString& key) const {
    for (const AppPair& pair : apps) {
        if (pair.key == key)
            return &pair;
    }
    return nullptr;
}

// An empty key is refused first because accounts may have empty keys, which it would otherwise
// match. Expired accounts are found as well; the caller has to look at sessionExpired. On a miss,
// isPriceSession is left untouched.
int Catalogue::shopOfSession(const QString& session, bool* isPriceSession) const {
    if (session.isEmpty())
        return -1;
    for (int s = 0; s < int(shops.size()); ++s) {
        for (const Account& account : shops[s].accounts) {
            if (account.sessionKey == session || account.priceSessionKey == session) {
                if (isPriceSession)
                    *isPriceSession = account.priceSessionKey == session;
                return s;
            }
        }
    }
    return -1;
}

const Account* Catalogue::accountOfSession(const QString& session) const {
    if (session.isEmpty())
        return nullptr;
    for (const Shop& shop : shops) {
        for (const Account& account : shop.accounts) {
            if (account.sessionKey == session || account.priceSessionKey == session)
                return &account;
        }
    }
    return nullptr;
}

// The pointer leads into a vector, so it is good only until that shop's items or the shop list are
// resized.
Item* Catalogue::item(const QString& numIid, int* shopIndex) {
    const auto found = itemIndex.constFind(numIid);
    if (found == itemIndex.cend())
        return nullptr;
    if (shopIndex)
        *shopIndex = found->first;
    return &shops[found->first].items[found->second];
}

// The cast holds only as long as the other overload changes nothing in the catalogue.
const Item* Catalogue::item(const QString& numIid, int* shopIndex) const {
    return const_cast<Catalogue*>(this)->item(numIid, shopIndex);
}

// A fixed offset without daylight saving: 20:00 UTC is 04:00 the next day here.
QDateTime platformClock() {
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600);
}

QString platformNow() {
    return platformClock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
