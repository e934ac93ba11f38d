#include "app/DemoSetup.h"

#include "accounts/AccountPassword.h"
#include "accounts/AccountStore.h"
#include "common/AppSettings.h"
#include "common/Dialogs.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QStringList>

namespace {
QString argumentAfter(const QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}
} // namespace

DemoSetup DemoSetup::fromArguments(const QStringList& arguments) {
    DemoSetup demo;
    demo.sandboxHost = argumentAfter(arguments, QStringLiteral("--sandbox"));
    demo.accountName = argumentAfter(arguments, QStringLiteral("--demo-account"));
    demo.accountPassword = argumentAfter(arguments, QStringLiteral("--demo-password"));
    return demo;
}

void DemoSetup::applySettings() const {
    const QString root = QStringLiteral("http://") + sandboxHost;
    AppSettings::override(Setting::GatewayRestUrl, root + QStringLiteral("/router/rest"));
    AppSettings::override(Setting::GatewayRootUrl, root);
    AppSettings::override(Setting::ContainerUrl, root + QStringLiteral("/container"));
    AppSettings::override(Setting::LoginUrl, root + QStringLiteral("/member/login.jhtml"));
    AppSettings::override(Setting::RelayDefaultAddress, sandboxHost);
    AppSettings::override(Setting::TaobaoItemPrefix, root + QStringLiteral("/item.htm"));
    AppSettings::override(Setting::TmallItemPrefix, root + QStringLiteral("/detail.htm"));
}

void DemoSetup::applyToStore() const {
    try {
        runSql(appDb(), QStringLiteral("update _AppKey set IP=?"), {sandboxHost});
        if (accountName.isEmpty())
            return;
        AccountStore store(appDb());
        const std::optional<bool> taken = store.nameTaken(accountName);
        if (taken && !*taken) {
            const ProtectResult stored = ProtectPassword(accountPassword);
            if (stored.failure == ProtectResult::Failure::None)
                store.add(accountName, stored.stored, QStringLiteral("演示店铺(本机沙箱)"));
        }
        if (GetParameter(Parameter::LastAccount).trimmed().isEmpty())
            SetParameter(Parameter::LastAccount, accountName);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}
