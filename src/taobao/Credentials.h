#pragma once
// Application credentials and the gateway route, loaded from the single `_AppKey` row.
#include "taobao/TaobaoSession.h"

#include <QSqlDatabase>

// Fills AppKey, AppSecret, SelectedKeyIndex, UseRelay, RetryOnIspError, RelayAddress, the
// direct gateway addresses, the route (GatewayUrl, GatewayReferer) and ContainerUrl from the
// `_AppKey` row: the custom pair when bCheck is on, else built-in pair SelectKey (0 or 1; any
// other value leaves key and secret empty). The built-in pairs and every address come from
// AppSettings. False when the row cannot be read; the address fields are filled all the same.
bool loadCredentials(QSqlDatabase& db, TaobaoSession& app);

// Built-in pair no. `index` + 1 (0 or 1): key and secret from AppSettings.
struct CredentialPair {
    QString key;
    QString secret;
};
CredentialPair builtInCredentials(int index);

// GatewayUrl / GatewayReferer for the current UseRelay and RelayAddress: the relay's
// "/openapi/getdata.aspx", or the direct gateway.
void applyGatewayRoute(TaobaoSession& app);

// ContainerUrl := authorization container + "?appkey=" + AppKey.
void rebuildContainerUrl(TaobaoSession& app);
