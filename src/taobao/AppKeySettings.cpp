/*
 * Carries the credential row between the database and an editable AppKeyRow, checks a typed custom
 * pair and turns a row into AppCredentials. The secret takes its own path through CustomAppSecret,
 * so both reading and saving deal with it apart from the other columns. Applying a row touches no
 * database: it works on a copy of the credentials passed in and reuses the route and built-in pair
 * helpers of Credentials.
 */
#include "taobao/AppKeySettings.h"

#include "common/TextHelpers.h"
#include "store/SqlRun.h"
#include "taobao/CustomAppSecret.h"
#include "taobao/Credentials.h"

#include <QSqlQuery>
#include <QVariant>

std::optional<AppKeyRow> readAppKeyRow(const QSqlDatabase& db, QString* secretProblem) {
    QSqlQuery q = runSql(db, QStringLiteral("select bCheck, appkey, AppSecret, SelectKey, IsTower, IsRetry, IP from _AppKey"));
    if (!q.next())
        return std::nullopt;
    AppKeyRow row;
    row.custom = q.value(0).toInt() != 0;
    row.appKey = q.value(1).toString().trimmed();
    const QString clearSecret = q.value(2).toString().trimmed();
    row.selectKey = q.value(3).toInt();
    row.useRelay = q.value(4).toInt() != 0;
    row.retry = q.value(5).toInt() != 0;
    row.relayAddress = q.value(6).toString().trimmed();
    // Ends the select before the same connection is handed on; every column has been copied by
    // now.
    q.finish();
    QString problem = CustomAppSecret::moveOutOfRow(db, clearSecret);
    // A secret still found in the row wins, even if moving it reported a problem. Otherwise the
    // kept one is read, and only a custom row passes `problem`, so a built-in choice raises no
    // complaint from this lookup.
    row.appSecret = clearSecret.isEmpty() ? CustomAppSecret::kept(row.custom ? &problem : nullptr) : clearSecret;
    if (secretProblem)
        *secretProblem = problem;
    return row;
}

QString saveAppKeyRow(const QSqlDatabase& db, const AppKeyRow& row) {
    // An empty field leaves the kept secret alone: a keyring that did not answer when the dialog
    // was filled must not cost the seller a secret kept before.
    if (!row.appSecret.isEmpty()) {
        // Must come before the update, which blanks the AppSecret column: returning here leaves
        // the row untouched.
        const KeptSecret kept = CustomAppSecret::keep(row.appSecret);
        if (kept.place == KeptSecret::Place::Nowhere)
            return QStringLiteral("无法保存 App Secret(%1),设置没有保存.").arg(kept.reason);
    }
    runSql(db,
           QStringLiteral("update _AppKey set bcheck=?, isTower=?, isRetry=?, SelectKey=?, ip=?, appkey=?, appsecret=''"),
           {row.custom ? 1 : 0, row.useRelay ? 1 : 0, row.retry ? 1 : 0, row.selectKey, row.relayAddress, row.appKey});
    return {};
}

QString validateCustomPair(const QString& key, const QString& secret, int* field) {
    if (key.isEmpty()) {
        *field = 0;
        return QStringLiteral("请输入淘宝 App Key 值.");
    }
    // Tested after the empty check, so an empty key gets its own message. `field` is written only
    // on failure.
    if (!IsDecimalText(key)) {
        *field = 0;
        return QStringLiteral("输入的 App Key 值,格式不正确.");
    }
    if (secret.isEmpty()) {
        *field = 1;
        return QStringLiteral("请输入淘宝 App Secret 值.");
    }
    return {};
}

AppCredentials withAppKeyRow(AppCredentials credentials, const AppKeyRow& row) {
    credentials.useRelay = row.useRelay;
    credentials.retryOnIspError = row.retry;
    // Any value but 0 becomes 1 (5 gives 1), so the lookup below is always asked for an existing
    // pair.
    credentials.selectedKeyIndex = row.selectKey == 0 ? 0 : 1;
    credentials.relayAddress = row.relayAddress;
    // Needs the relay flag and address set above; for the direct route it copies the direct
    // addresses already in `credentials`.
    credentials = withGatewayRoute(std::move(credentials));
    if (row.custom) {
        credentials.appKey = row.appKey;
        credentials.appSecret = row.appSecret;
    } else {
        const CredentialPair pair = builtInCredentials(credentials.selectedKeyIndex);
        credentials.appKey = pair.key;
        credentials.appSecret = pair.secret;
    }
    return credentials;
}
