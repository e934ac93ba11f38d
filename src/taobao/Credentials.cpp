/*
 * Builds a complete AppCredentials value from the stored row and the application settings, then
 * hands it to the session in one piece. The direct addresses are filled in first, the row's
 * choices are laid over them, and the route and container address are derived last because they
 * depend on the result. The derivation helpers take and return values, so they can also be applied
 * to credentials obtained elsewhere.
 */
#include "taobao/Credentials.h"

#include "common/AppSettings.h"
#include "taobao/CustomAppSecret.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// The flag columns hold 1/0, but rows written as text ('1', '0', 'true') read the same.
bool flagValue(const QVariant& value) {
    // Null counts as off. Other values are compared as trimmed text, then as a number: "1.0" and
    // "2" are on, "0" and "yes" are off.
    if (value.isNull())
        return false;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool numeric = false;
    const double number = text.toDouble(&numeric);
    return numeric && number != 0;
}
} // namespace

CredentialPair builtInCredentials(int index) {
    if (index == 0)
        return {AppSettings::value(Setting::BuiltInKey1), AppSettings::value(Setting::BuiltInSecret1)};
    if (index == 1)
        return {AppSettings::value(Setting::BuiltInKey2), AppSettings::value(Setting::BuiltInSecret2)};
    // An index outside 0 and 1 yields an empty key and secret instead of falling back to a pair.
    return {};
}

AppCredentials withGatewayRoute(AppCredentials credentials) {
    if (credentials.useRelay) {
        credentials.gatewayUrl =
            QStringLiteral("http://") + credentials.relayAddress + QStringLiteral("/openapi/getdata.aspx");
        // The Referer is the relay's root without the path, matching the direct branch, which uses
        // the gateway's root.
        credentials.gatewayReferer = QStringLiteral("http://") + credentials.relayAddress;
    } else {
        credentials.gatewayUrl = credentials.directGatewayUrl;
        credentials.gatewayReferer = credentials.directGatewayRoot;
    }
    return credentials;
}

AppCredentials withContainerUrl(AppCredentials credentials) {
    // Takes the key as it is now, so call this after the final appKey is set, and again whenever
    // it changes.
    credentials.containerUrl =
        AppSettings::value(Setting::ContainerUrl) + QStringLiteral("?appkey=") + credentials.appKey;
    return credentials;
}

AppCredentials readCredentials(QSqlDatabase& db, bool* found, QString* error, QString* secretProblem) {
    AppCredentials read;
    // Set before the query, so a failed select still ends with a usable direct route: useRelay
    // stays false by default.
    read.directGatewayUrl = AppSettings::value(Setting::GatewayRestUrl);
    read.directGatewayRoot = AppSettings::value(Setting::GatewayRootUrl);

    QSqlQuery query(db);
    const bool selected = query.exec(
        QStringLiteral("select bCheck, appkey, AppSecret, SelectKey, IsTower, IsRetry, IP from _AppKey"));
    if (!selected && error)
        *error = query.lastError().text();
    // next() runs only after a successful select, so `rowRead` is false both for a failed query
    // and for an empty table.
    const bool rowRead = selected && query.next();
    if (rowRead) {
        const bool custom = flagValue(query.value(0));
        const int selectKey = query.value(3).toInt();
        const QString clearSecret = query.value(2).toString().trimmed();
        read.appKey = query.value(1).toString().trimmed();
        // Out of range, the index keeps its default 0 while the raw value goes to
        // builtInCredentials: 5 gives index 0 with an empty pair.
        if (selectKey == 0 || selectKey == 1)
            read.selectedKeyIndex = selectKey;
        read.useRelay = flagValue(query.value(4));
        read.retryOnIspError = flagValue(query.value(5));
        read.relayAddress = query.value(6).toString().trimmed();
        query.finish();
        // Runs for built-in choices too, so a secret left in the row is dealt with whichever pair
        // is in use.
        QString problem = CustomAppSecret::moveOutOfRow(db, clearSecret);
        if (custom) {
            read.appSecret = clearSecret.isEmpty() ? CustomAppSecret::kept(&problem) : clearSecret;
        } else {
            const CredentialPair pair = builtInCredentials(selectKey);
            // Replaces the custom key read from the row above.
            read.appKey = pair.key;
            read.appSecret = pair.secret;
        }
        if (secretProblem)
            *secretProblem = problem;
    }
    if (found)
        *found = rowRead;
    // Both helpers read fields filled above, so they come last.
    return withContainerUrl(withGatewayRoute(std::move(read)));
}

bool loadCredentials(QSqlDatabase& db, TaobaoSession& session, QString* error, QString* secretProblem) {
    bool found = false;
    // The session's credentials are replaced even when no row was found; the result only reports
    // that.
    session.setCredentials(readCredentials(db, &found, error, secretProblem));
    return found;
}
