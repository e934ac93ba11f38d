#pragma once
// Application credentials and the gateway route, loaded from the single `_AppKey` row.
#include "taobao/AppCredentials.h"
#include "taobao/TaobaoSession.h"

#include <QSqlDatabase>

// Credentials from the `_AppKey` row: appKey and appSecret (the custom pair when bCheck is on,
// else built-in pair SelectKey, 0 or 1; any other value leaves key and secret empty),
// selectedKeyIndex, useRelay, retryOnIspError, relayAddress, the direct gateway addresses, the
// route (gatewayUrl, gatewayReferer) and containerUrl. The built-in pairs and every address come
// from AppSettings. `found`, when given, says whether the row could be read; without it the
// address fields are filled all the same. When the select itself fails (a table or column missing
// from an older store) `error`, when given, receives the engine's message; a table without a row
// leaves it empty. The custom secret is the kept one (CustomAppSecret); one still in the row is moved
// out first. `secretProblem`, when given, receives what the seller should hear about it (it could
// not be moved, or the custom pair has none): the rest is read all the same.
AppCredentials readCredentials(QSqlDatabase& db, bool* found = nullptr, QString* error = nullptr,
                               QString* secretProblem = nullptr);

// readCredentials handed to `session`. False when the row cannot be read.
bool loadCredentials(QSqlDatabase& db, TaobaoSession& session, QString* error = nullptr,
                     QString* secretProblem = nullptr);

// Built-in pair no. `index` + 1 (0 or 1): key and secret from AppSettings.
struct CredentialPair {
    QString key;
    QString secret;
};
CredentialPair builtInCredentials(int index);

// `credentials` with gatewayUrl / gatewayReferer for its useRelay and relayAddress: the relay's
// "/openapi/getdata.aspx", or the direct gateway.
AppCredentials withGatewayRoute(AppCredentials credentials);

// `credentials` with containerUrl := authorization container + "?appkey=" + appKey.
AppCredentials withContainerUrl(AppCredentials credentials);
