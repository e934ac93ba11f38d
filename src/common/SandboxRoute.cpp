#include "common/SandboxRoute.h"

#include "common/AppSettings.h"

void RouteToSandbox(const QString& host) {
    const QString root = QStringLiteral("http://") + host;
    AppSettings::override(Setting::GatewayRestUrl, root + QStringLiteral("/router/rest"));
    AppSettings::override(Setting::GatewayRootUrl, root);
    AppSettings::override(Setting::ContainerUrl, root + QStringLiteral("/container"));
    AppSettings::override(Setting::LoginUrl, root + QStringLiteral("/member/login.jhtml"));
    AppSettings::override(Setting::RelayDefaultAddress, host);
    // The vendor's notice and the update server too; the update key stays the settings file's.
    AppSettings::override(Setting::VendorServiceBase, root);
    AppSettings::override(Setting::UpdateServerBase, root);
    AppSettings::override(Setting::TaobaoItemPrefix, root + QStringLiteral("/item.htm"));
    AppSettings::override(Setting::TmallItemPrefix, root + QStringLiteral("/detail.htm"));
    // The shops' own pages (http://SHOP.taobao.com/...) are served by the sandbox as a proxy.
    AppSettings::override(Setting::ShopPageProxy, host);
}
