/*
 * Loads a catalogue from JSON, writes it back, and applies partial changes to one item. Loading
 * goes down from catalogue to shops, accounts, items and SKUs, with a Reader for each object; they
 * share one error string, and its being empty means that all went well so far. Uniqueness is
 * checked and the index built only after everything has been read. Item changes take the same
 * route: the item is written to JSON, merged with the changes and read back, so itemToJson and
 * readItem must use the same keys.
 */
#include "CatalogueJson.h"

#include "LoginPages.h"
#include "Money.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>

namespace {

// Reads values of one JSON object, remembering the first problem with its place.
class Reader {
public:
    // Keeps its own copy of the object, so a temporary may be passed in. The error string belongs
    // to the caller and must outlive the reader; nested readers are given the same one.
    Reader(const QJsonObject& object, QString place, QString* error)
        : object(object), place(std::move(place)), error(error) {}

    bool has(const char* key) const { return object.contains(QLatin1String(key)); }

    // Ids may be written as JSON numbers: 1001 is read as "1001". The value passes through a
    // double, which is exact only up to 2^53, so longer ids need to be quoted. An absent or null
    // value gives empty text and is a problem only when required.
    QString text(const char* key, bool required = false) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString()) {
            if (required && value.toString().isEmpty())
                fail(key, QStringLiteral("must not be empty"));
            return value.toString();
        }
        if (value.isDouble())
            return QString::number(qint64(std::llround(value.toDouble())));
        if (value.isUndefined() || value.isNull()) {
            if (required)
                fail(key, QStringLiteral("is required"));
            return {};
        }
        fail(key, QStringLiteral("must be text"));
        return {};
    }

    // Takes 5, 5.0 or the text " 5 " as 5. A fraction such as 5.5, or text that is no number,
    // records a problem and gives 0, while an absent or null value quietly gives the fallback.
    int integer(const char* key, int fallback = 0) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return fallback;
        bool ok = value.isDouble() && std::floor(value.toDouble()) == value.toDouble();
        int result = ok ? value.toInt() : 0;
        if (value.isString())
            result = value.toString().trimmed().toInt(&ok);
        if (!ok)
            fail(key, QStringLiteral("must be a whole number"));
        return result;
    }

    // Gives the price in fen, a hundredth of a yuan, with 0 for an absent or null value. A
    // negative number leaves fen unset and is reported as a problem.
    qint64 price(const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return 0;
        std::optional<qint64> fen;
        if (value.isDouble() && value.toDouble() >= 0)
            fen = std::llround(value.toDouble() * 100);
        else if (value.isString())
            fen = parsePrice(value.toString());
        if (!fen)
            fail(key, QStringLiteral("must be a price such as \"59.00\""));
        return fen.value_or(0);
    }

    // A value of the wrong type records a problem and still returns an empty list, so the caller's
    // loop simply does nothing.
    QJsonArray array(const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull() && !value.isArray())
            fail(key, QStringLiteral("must be a list"));
        return value.toArray();
    }

    // Only the first problem is kept, so callers may go on reading after a failure without hiding
    // its cause. A message reads like "catalogue.shops[0].nick is required".
    void fail(const char* key, const QString& what) {
        if (error->isEmpty())
            *error = place + u'.' + QLatin1String(key) + u' ' + what;
    }

    // Names a list element as the place for a nested reader, for example
    // "catalogue.shops[0].items[2]".
    QString at(const char* key, qsizetype index) const {
        return place + u'.' + QLatin1String(key) + u'[' + QString::number(index) + u']';
    }

    const QJsonObject object;
    const QString place;
    QString* error;
};

// The error string must be empty on entry, because the result is judged by whether it is still
// empty at the end. The same holds for readItem and readShop.
bool readSku(const QJsonValue& value, const QString& place, Sku* sku, QString* error) {
    if (!value.isObject()) {
        *error = place + QStringLiteral(" must be an object");
        return false;
    }
    Reader r(value.toObject(), place, error);
    sku->skuId = r.text("sku_id", true);
    sku->properties = r.text("properties");
    sku->propertiesName = r.text("properties_name");
    sku->quantity = r.integer("quantity");
    sku->priceFen = r.price("price");
    sku->outerId = r.text("outer_id");
    if (sku->quantity < 0)
        r.fail("quantity", QStringLiteral("must not be below 0"));
    return error->isEmpty();
}

// Serves both the catalogue load and applyItemChanges, so a rule added here also applies to
// changes made to a loaded item.
bool readItem(const QJsonValue& value, const QString& place, Item* item, QString* error) {
    if (!value.isObject()) {
        *error = place + QStringLiteral(" must be an object");
        return false;
    }
    Reader r(value.toObject(), place, error);
    item->numIid = r.text("num_iid", true);
    item->title = r.text("title");
    item->outerId = r.text("outer_id");
    item->num = r.integer("num");
    item->priceFen = r.price("price");
    // The default is for a missing key only. An explicit null or empty text is read as empty and
    // then fails the check below.
    item->approveStatus = r.has("approve_status") ? r.text("approve_status") : QStringLiteral("onsale");
    item->propsName = r.text("props_name");
    item->propertyAlias = r.text("property_alias");
    // Left unset when the key is missing, which is different from 0: an unset value is left out of
    // responses.
    if (r.has("is_fenxiao"))
        item->isFenxiao = r.integer("is_fenxiao");
    item->modified = r.has("modified") ? r.text("modified") : QStringLiteral("2024-01-01 00:00:00");
    if (item->approveStatus != QLatin1String("onsale") && item->approveStatus != QLatin1String("instock"))
        r.fail("approve_status", QStringLiteral("must be \"onsale\" or \"instock\""));
    const QJsonArray skus = r.array("skus");
    // Stops at the first problem, since whatever is read after it would be thrown away.
    for (qsizetype i = 0; i < skus.size() && error->isEmpty(); ++i) {
        Sku sku;
        if (readSku(skus[i], r.at("skus", i), &sku, error))
            item->skus.push_back(sku);
    }
    // With SKUs, the file's own num is overwritten: num 10 with SKU quantities 3 and 4 ends up as
    // 7. Without SKUs the value read above stays.
    item->recomputeNum();
    return error->isEmpty();
}

bool readShop(const QJsonValue& value, const QString& place, Shop* shop, QString* error) {
    if (!value.isObject()) {
        *error = place + QStringLiteral(" must be an object");
        return false;
    }
    Reader r(value.toObject(), place, error);
    shop->nick = r.text("nick", true);
    shop->domain = r.text("domain");
    shop->tmall = value.toObject().value(QStringLiteral("tmall")).toBool();
    shop->extraSearchPage = value.toObject().value(QStringLiteral("extraSearchPage")).toBool();
    const QJsonArray accounts = r.array("accounts");
    for (qsizetype i = 0; i < accounts.size() && error->isEmpty(); ++i) {
        // An entry that is not an object turns into an empty one here, so it is reported as a
        // missing name.
        Reader a(accounts[i].toObject(), r.at("accounts", i), error);
        // The values are positional and must follow the member order of Account. Six of them are
        // texts, so swapping two would still compile. Braces also fix the evaluation order, so the
        // first problem reported is that of the first bad field.
        shop->accounts.push_back({a.text("name", true), a.text("password"), a.text("sessionKey"),
                                  a.text("priceSessionKey"), a.text("login"), a.text("loginError"),
                                  accounts[i].toObject().value(QStringLiteral("sessionExpired")).toBool()});
        // Checked after the push so that the stored login can be used; a shop with a bad account
        // is dropped by the caller anyway.
        if (!isLoginBehaviour(shop->accounts.back().login))
            a.fail("login", QStringLiteral("must be one of ") + loginBehaviours().join(QStringLiteral(", ")));
    }
    const QJsonArray items = r.array("items");
    for (qsizetype i = 0; i < items.size() && error->isEmpty(); ++i) {
        Item item;
        if (readItem(items[i], r.at("items", i), &item, error))
            shop->items.push_back(std::move(item));
    }
    return error->isEmpty();
}

// Ids and session keys must not repeat anywhere in the catalogue.
bool checkUnique(const Catalogue& catalogue, QString* error) {
    QSet<QString> itemIds, skuIds, sessions;
    // Empty values are skipped because an account may lack a key. Item ids, SKU ids and session
    // keys each have a set of their own, so the same text may occur once in each.
    auto unique = [&](QSet<QString>& seen, const QString& value, const QString& what) {
        if (value.isEmpty())
            return true;
        if (seen.contains(value)) {
            *error = what + u' ' + value + QStringLiteral(" occurs twice");
            return false;
        }
        seen.insert(value);
        return true;
    };
    for (const Shop& shop : catalogue.shops) {
        for (const Account& account : shop.accounts) {
            // Both kinds of key go into one set, so an account cannot use the same text for both.
            // shopOfSession relies on this: it returns the first match and tells from the key
            // which kind of session it is.
            if (!unique(sessions, account.sessionKey, QStringLiteral("session key")) ||
                !unique(sessions, account.priceSessionKey, QStringLiteral("session key")))
                return false;
        }
        for (const Item& item : shop.items) {
            // The catalogue's index holds one position per num_iid, so a second item with the same
            // id would hide the first.
            if (!unique(itemIds, item.numIid, QStringLiteral("num_iid")))
                return false;
            for (const Sku& sku : item.skus) {
                if (!unique(skuIds, sku.skuId, QStringLiteral("sku_id")))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

// Everything is read into a local catalogue that is moved to out only at the end, so a failed load
// leaves the caller's catalogue as it was.
bool catalogueFromJson(const QByteArray& json, Catalogue* out, QString* error) {
    QString problem;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A null document means that parsing failed, and the parser's message and offset are given.
    // Valid JSON with another top level, such as a list, gets the second message.
    if (!doc.isObject()) {
        *error = doc.isNull() ? QStringLiteral("not JSON: ") + parseError.errorString() +
                                    QStringLiteral(" at ") + QString::number(parseError.offset)
                              : QStringLiteral("the catalogue must be a JSON object");
        return false;
    }
    Catalogue catalogue;
    Reader top(doc.object(), QStringLiteral("catalogue"), &problem);
    const QJsonArray apps = top.array("apps");
    for (qsizetype i = 0; i < apps.size() && problem.isEmpty(); ++i) {
        Reader r(apps[i].toObject(), top.at("apps", i), &problem);
        catalogue.apps.push_back({r.text("app_key", true), r.text("app_secret", true)});
    }
    const QJsonArray shops = top.array("shops");
    for (qsizetype i = 0; i < shops.size() && problem.isEmpty(); ++i) {
        Shop shop;
        if (readShop(shops[i], top.at("shops", i), &shop, &problem))
            catalogue.shops.push_back(std::move(shop));
    }
    const QJsonValue vendor = doc.object().value(QStringLiteral("vendor"));
    // Only a missing key keeps the default texts; an explicit null is refused as not being an
    // object.
    if (problem.isEmpty() && !vendor.isUndefined()) {
        if (!vendor.isObject())
            top.fail("vendor", QStringLiteral("must be an object"));
        else
            catalogue.vendor.merge(vendor.toObject(), QStringLiteral("catalogue.vendor"), &problem);
    }
    // Must wait until reading has succeeded: checkUnique writes its message directly and would
    // replace an earlier problem.
    if (problem.isEmpty())
        checkUnique(catalogue, &problem);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // The index holds positions, not addresses, so it may be built before the move.
    catalogue.reindex();
    *out = std::move(catalogue);
    return true;
}

bool catalogueFromFile(const QString& path, Catalogue* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // The inner message is read back from error and prefixed with the path, so the user sees which
    // file is at fault.
    if (!catalogueFromJson(file.readAll(), out, error)) {
        *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

// Uses the keys that readItem reads, with prices as text, so the result can be read back. The nick
// is extra: readItem ignores it, because it belongs to the shop.
QJsonObject itemToJson(const Item& item, const QString& nick) {
    QJsonObject object{
        {QStringLiteral("num_iid"), item.numIid},
        {QStringLiteral("nick"), nick},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("outer_id"), item.outerId},
        {QStringLiteral("num"), item.num},
        {QStringLiteral("price"), formatPrice(item.priceFen)},
        {QStringLiteral("approve_status"), item.approveStatus},
        {QStringLiteral("props_name"), item.propsName},
        {QStringLiteral("property_alias"), item.propertyAlias},
        {QStringLiteral("modified"), item.modified},
    };
    // Left out when unset, so that reading the object back leaves it unset again instead of making
    // it 0.
    if (item.isFenxiao)
        object.insert(QStringLiteral("is_fenxiao"), *item.isFenxiao);
    QJsonArray skus;
    for (const Sku& sku : item.skus) {
        skus.append(QJsonObject{
            {QStringLiteral("sku_id"), sku.skuId},
            {QStringLiteral("properties"), sku.properties},
            {QStringLiteral("properties_name"), sku.propertiesName},
            {QStringLiteral("quantity"), sku.quantity},
            {QStringLiteral("price"), formatPrice(sku.priceFen)},
            {QStringLiteral("outer_id"), sku.outerId},
        });
    }
    object.insert(QStringLiteral("skus"), skus);
    return object;
}

// The result can be loaded again with catalogueFromJson. Optional account and shop fields are
// written only when they differ from their defaults, since a missing key reads back as the
// default.
QJsonObject catalogueToJson(const Catalogue& catalogue) {
    QJsonArray apps, shops;
    for (const AppPair& app : catalogue.apps)
        apps.append(
            QJsonObject{{QStringLiteral("app_key"), app.key}, {QStringLiteral("app_secret"), app.secret}});
    for (const Shop& shop : catalogue.shops) {
        QJsonArray accounts, items;
        for (const Account& account : shop.accounts) {
            QJsonObject object{{QStringLiteral("name"), account.name},
                               {QStringLiteral("password"), account.password},
                               {QStringLiteral("sessionKey"), account.sessionKey},
                               {QStringLiteral("priceSessionKey"), account.priceSessionKey}};
            if (!account.login.isEmpty())
                object.insert(QStringLiteral("login"), account.login);
            if (!account.loginError.isEmpty())
                object.insert(QStringLiteral("loginError"), account.loginError);
            if (account.sessionExpired)
                object.insert(QStringLiteral("sessionExpired"), true);
            accounts.append(object);
        }
        for (const Item& item : shop.items) {
            QJsonObject object = itemToJson(item, shop.nick);
            object.remove(QStringLiteral("nick")); // the shop says it
            items.append(object);
        }
        QJsonObject object{{QStringLiteral("nick"), shop.nick},
                           {QStringLiteral("accounts"), accounts},
                           {QStringLiteral("items"), items}};
        if (!shop.domain.isEmpty())
            object.insert(QStringLiteral("domain"), shop.domain);
        if (shop.tmall)
            object.insert(QStringLiteral("tmall"), true);
        if (shop.extraSearchPage)
            object.insert(QStringLiteral("extraSearchPage"), true);
        shops.append(object);
    }
    return {{QStringLiteral("apps"), apps},
            {QStringLiteral("shops"), shops},
            {QStringLiteral("vendor"), catalogue.vendor.toJson()}};
}

// Changes an item completely or not at all: the item is assigned only after all checks have
// passed, and each failure before that returns with it untouched.
bool applyItemChanges(Item& item, const QJsonObject& changes, QString* error) {
    static const QSet<QString> known{QStringLiteral("num_iid"),    QStringLiteral("title"),
                                     QStringLiteral("outer_id"),   QStringLiteral("num"),
                                     QStringLiteral("price"),      QStringLiteral("approve_status"),
                                     QStringLiteral("props_name"), QStringLiteral("property_alias"),
                                     QStringLiteral("is_fenxiao"), QStringLiteral("modified"),
                                     QStringLiteral("skus")};
    // Unknown names are refused because readItem would silently ignore them, and a misspelt field
    // would look like a successful change.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!known.contains(it.key())) {
            *error = QStringLiteral("unknown item field ") + it.key();
            return false;
        }
    }
    // Merge the changes into the item's own JSON form and read it back whole: one validation path.
    QJsonObject merged = itemToJson(item, {});
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The SKU list is held back, since inserting it here would replace the whole list with
        // just the SKUs that are being changed.
        if (it.key() != QLatin1String("skus"))
            merged.insert(it.key(), it.value());
    }
    // Refused openly because readItem would recompute num from the SKUs and the requested value
    // would vanish without a message.
    if (!item.skus.empty() && changes.contains(QStringLiteral("num"))) {
        *error = QStringLiteral("num of an item with SKUs is the sum of their quantities; change the SKUs");
        return false;
    }
    QJsonArray skus = merged.value(QStringLiteral("skus")).toArray();
    // Each entry is laid over the SKU with the same sku_id: sku_id "2001" with price "60.00"
    // changes that price and keeps its other fields. SKUs can be neither added nor removed this
    // way.
    for (const QJsonValue& change : changes.value(QStringLiteral("skus")).toArray()) {
        const QJsonObject skuChange = change.toObject();
        // Going through a variant lets the id be given as a number too, so 2001 finds the SKU
        // "2001".
        const QString skuId = skuChange.value(QStringLiteral("sku_id")).toVariant().toString();
        qsizetype index = -1;
        for (qsizetype i = 0; i < skus.size(); ++i) {
            if (skus[i].toObject().value(QStringLiteral("sku_id")).toString() == skuId)
                index = i;
        }
        if (index < 0) {
            *error = QStringLiteral("the item has no sku_id ") + skuId;
            return false;
        }
        QJsonObject sku = skus[index].toObject();
        for (auto it = skuChange.begin(); it != skuChange.end(); ++it)
            sku.insert(it.key(), it.value());
        // The element was copied out above, so it has to be put back for the change to reach the
        // list.
        skus[index] = sku;
    }
    merged.insert(QStringLiteral("skus"), skus);
    Item updated;
    // A fresh string is needed because readItem takes any text already in it for a failure, and
    // the caller's error may still hold an old message.
    QString problem;
    if (!readItem(merged, QStringLiteral("item"), &updated, &problem)) {
        *error = problem;
        return false;
    }
    // The catalogue's index is keyed by num_iid and is not rebuilt here, so a changed id could not
    // be found. With the id fixed, the item can be replaced in place.
    if (updated.numIid != item.numIid) {
        *error = QStringLiteral("num_iid cannot be changed");
        return false;
    }
    item = std::move(updated);
    return true;
}
