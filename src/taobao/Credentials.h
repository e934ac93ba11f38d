#pragma once
// Application credentials and the gateway route, loaded from the single `_AppKey` row.
#include "taobao/TaobaoSession.h"

#include <QSqlDatabase>

// Fills appKey, appSecret, selectedKeyIndex, useRelay, retryOnIspError, relayAddress, the
// direct gateway addresses, the route (gatewayUrl, gatewayReferer) and containerUrl from the
// `_AppKey` row: the custom pair when bCheck is on, else built-in pair SelectKey (0 or 1; any
// other value leaves key and secret empty). The built-in pairs and every address come from
// AppSettings. False when the row cannot be read; the address fields are filled all the same.
// When the select itself fails (a table or column missing from an older store) `error`, when
// given, receives the engine's message; a table without a row leaves it empty.
bool loadCredentials(QSqlDatabase& db, TaobaoSession& app, QString* error = nullptr);

// Built-in pair no. `index` + 1 (0 or 1): key and secret from AppSettings.
struct CredentialPair {
    QString key;
    QString secret;
};
CredentialPair builtInCredentials(int index);

// gatewayUrl / gatewayReferer for the current useRelay and relayAddress: the relay's
// "/openapi/getdata.aspx", or the direct gateway.
void applyGatewayRoute(TaobaoSession& app);

// containerUrl := authorization container + "?appkey=" + appKey.
void rebuildContainerUrl(TaobaoSession& app);
