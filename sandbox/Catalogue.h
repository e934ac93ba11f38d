#pragma once
// The marketplace the sandbox stands in for: application pairs, and shops with their accounts
// (each with its session keys) and items; and the texts of the vendor's services. A plain value: the
// sandbox keeps the loaded one for reset and a working copy that the API calls change.
#include "VendorTexts.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

struct Sku {
    QString skuId;
    QString properties;     // "1627207:28341;20509:28315"
    QString propertiesName; // "1627207:28341:颜色分类:黑色;20509:28315:尺码:M"
    int quantity = 0;
    qint64 priceFen = 0;
    QString outerId;
};

struct Item {
    QString numIid;
    QString title;
    QString outerId;
    int num = 0; // for an item with SKUs always the sum of their quantities
    qint64 priceFen = 0;
    QString approveStatus;        // "onsale" or "instock"
    QString propsName;            // "20000:3271614:品牌:织语;13021751:3381429:货号:ZY2301;..."
    QString propertyAlias;        // "1627207:28341:曜石黑;..."
    std::optional<int> isFenxiao; // absent: the element is left out of responses
    QString modified;             // "yyyy-MM-dd HH:mm:ss"
    std::vector<Sku> skus;

    Sku* skuById(const QString& skuId);
    // The SKU whose property-id list equals `properties` (pairs compared regardless of order).
    Sku* skuByProperties(const QString& properties);
    void recomputeNum();
    std::optional<qint64> minSkuPrice() const;
    std::optional<qint64> maxSkuPrice() const;
};

struct Account {
    QString name;                // member name used at login and as the relay's codeid
    QString password;            // plain; a login page of the sandbox compares against it
    QString sessionKey;          // what a login yields
    QString priceSessionKey;     // what the short authorization yields: may also change prices
    QString login;               // how its login goes on the login pages (LoginPages.h); empty: plain
    QString loginError;          // the container's error_description for login "error"
    bool sessionExpired = false; // both keys are refused as expired (27, session-expired)
};

struct Shop {
    QString nick;
    // The shop's own pages: http://DOMAIN.taobao.com (or .tmall.com with `tmall`), served through
    // the sandbox as a proxy. Empty: the shop has no pages.
    QString domain;
    bool tmall = false;
    bool extraSearchPage = false; // its search pages report one page more than they fill, in every layout
    std::vector<Account> accounts;
    std::vector<Item> items;
};

struct AppPair {
    QString key;
    QString secret;
};

class Catalogue {
public:
    std::vector<AppPair> apps;
    std::vector<Shop> shops;
    VendorTexts vendor; // the catalogue's optional "vendor" block, else the built-in texts

    // Rebuilds the look-up tables; call after changing the lists above.
    void reindex();
    const AppPair* app(const QString& key) const;
    // The shop whose account holds this session key, or -1; `isPriceSession` tells which key it is.
    int shopOfSession(const QString& session, bool* isPriceSession = nullptr) const;
    // The account holding this session key, or nullptr.
    const Account* accountOfSession(const QString& session) const;
    Item* item(const QString& numIid, int* shopIndex = nullptr);
    const Item* item(const QString& numIid, int* shopIndex = nullptr) const;

private:
    QHash<QString, std::pair<int, int>> itemIndex; // num_iid → (shop, item)
};

// The platform's clock: Beijing time (UTC+8), whatever the zone of the machine the sandbox runs on.
QDateTime platformClock();
// The time text the platform uses, for "modified": platformClock() as "yyyy-MM-dd HH:mm:ss".
QString platformNow();
