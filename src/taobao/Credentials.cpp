#include "taobao/Credentials.h"

#include "common/AppSettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// The flag columns hold 1/0, but rows written as text ('1', '0', 'true') read the same.
bool flagValue(const QVariant& value) {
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
    return {};
}

void applyGatewayRoute(TaobaoSession& app) {
    if (app.useRelay) {
        app.gatewayUrl =
            QStringLiteral("http://") + app.relayAddress + QStringLiteral("/openapi/getdata.aspx");
        app.gatewayReferer = QStringLiteral("http://") + app.relayAddress;
    } else {
        app.gatewayUrl = app.directGatewayUrl;
        app.gatewayReferer = app.directGatewayRoot;
    }
}

void rebuildContainerUrl(TaobaoSession& app) {
    app.containerUrl = AppSettings::value(Setting::ContainerUrl) + QStringLiteral("?appkey=") + app.appKey;
}

bool loadCredentials(QSqlDatabase& db, TaobaoSession& app, QString* error) {
    app.directGatewayUrl = AppSettings::value(Setting::GatewayRestUrl);
    app.directGatewayRoot = AppSettings::value(Setting::GatewayRootUrl);

    QSqlQuery query(db);
    const bool selected = query.exec(
        QStringLiteral("select bCheck, appkey, AppSecret, SelectKey, IsTower, IsRetry, IP from _AppKey"));
    if (!selected && error)
        *error = query.lastError().text();
    const bool found = selected && query.next();
    if (found) {
        const bool custom = flagValue(query.value(0));
        const int selectKey = query.value(3).toInt();
        if (custom) {
            app.appKey = query.value(1).toString().trimmed();
            app.appSecret = query.value(2).toString().trimmed();
        } else {
            const CredentialPair pair = builtInCredentials(selectKey);
            app.appKey = pair.key;
            app.appSecret = pair.secret;
        }
        if (selectKey == 0 || selectKey == 1)
            app.selectedKeyIndex = selectKey;
        app.useRelay = flagValue(query.value(4));
        app.retryOnIspError = flagValue(query.value(5));
        app.relayAddress = query.value(6).toString().trimmed();
    }
    applyGatewayRoute(app);
    rebuildContainerUrl(app);
    return found;
}
