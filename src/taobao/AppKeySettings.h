#pragma once
// The `_AppKey` row as the credential dialog edits it.
#include "taobao/AppCredentials.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

struct AppKeyRow {
    bool custom = false;  // bCheck: use the custom pair
    QString appKey;
    QString appSecret;    // kept apart from the row (CustomAppSecret)
    int selectKey = 0;    // built-in pair: 0 or 1
    bool useRelay = true; // IsTower
    bool retry = false;   // IsRetry
    QString relayAddress; // IP
};

// The row, trimmed; nothing when the table has no row. The secret is the kept one
// (CustomAppSecret), after moving one still in the row out; `secretProblem`, when given, receives
// why that failed, or for a custom pair why no secret could be read.
std::optional<AppKeyRow> readAppKeyRow(const QSqlDatabase& db, QString* secretProblem = nullptr);
// Keeps the secret (when one is given) and updates the one row (values bound), leaving its
// AppSecret column empty. Returns why the secret could not be kept; nothing is saved then.
// Throws SqlError.
QString saveAppKeyRow(const QSqlDatabase& db, const AppKeyRow& row);
// What "确定" validates for a custom pair: the message to show, or empty when fine.
// `field` tells which box gets the focus: 0 key, 1 secret.
QString validateCustomPair(const QString& key, const QString& secret, int* field);
// `credentials` as a saved row makes them: key, secret, relay, retry and route. The container
// address is left as it was.
AppCredentials withAppKeyRow(AppCredentials credentials, const AppKeyRow& row);
