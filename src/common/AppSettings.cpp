#include "common/AppSettings.h"

#include "common/ProgramFolder.h"

#include <QHash>
#include <QSettings>

namespace {
struct Entry {
    const char* key;
    const char* defaultValue;
    bool secret;
};

// The compiled-in defaults. Anything here can be changed in orvello.ini without a rebuild.
const Entry kEntries[] = {
    {Setting::GatewayRestUrl, "http://gw.api.taobao.com/router/rest", false},
    {Setting::GatewayRootUrl, "http://gw.api.taobao.com", false},
    {Setting::ContainerUrl, "http://container.api.taobao.com/container", false},
    {Setting::AlternateContainerUrl, "http://container.open.taobao.com/container", false},
    {Setting::LoginUrl, "https://login.taobao.com/member/login.jhtml", false},
    {Setting::PlatformHomeUrl, "http://open.taobao.com", false},
    {Setting::CloudServiceUrl, "http://cloud.taobao.com", false},
    {Setting::RelayDefaultAddress, "api.lanquesoft.com", false},
    {Setting::BuiltInKey1, "30475196", false},
    {Setting::BuiltInSecret1, "6be93c07a1d54f28e6b0c7a3914d8f52", true},
    {Setting::BuiltInKey2, "47390624", false},
    {Setting::BuiltInSecret2, "c83e1f9a04b76d25e9a1c0f47b3d2e68", true},
    {Setting::VendorServiceBase, "http://www.lanquesoft.com", false},
    {Setting::UpdateServerBase, "http://update.lanquesoft.com", false},
    {Setting::TaobaoItemPrefix, "http://item.taobao.com/item.htm", false},
    {Setting::TmallItemPrefix, "http://detail.tmall.com/item.htm", false},
    {Setting::AccountDesKey, "UwN9pugh", true},
    {Setting::TextAlphabet, "C+FIxXiTMBD3r4kgvjzpGoORNAPa5yS6Q8E9YLu2lnb/ZV0cJedHKshqU7wtfW1m", false},
};

QHash<QString, QString> loaded;
QHash<QString, QString> overrides;

const Entry* find(const char* key) {
    for (const Entry& e : kEntries) {
        if (qstrcmp(e.key, key) == 0)
            return &e;
    }
    return nullptr;
}
} // namespace

void AppSettings::load() {
    loaded.clear();
    QSettings file(ProgramFolder::settingsFile(), QSettings::IniFormat);
    for (const Entry& e : kEntries) {
        const QString key = QString::fromLatin1(e.key);
        if (file.contains(key))
            loaded.insert(key, file.value(key).toString());
    }
}

QString AppSettings::value(const char* key) {
    const QString name = QString::fromLatin1(key);
    if (auto it = overrides.constFind(name); it != overrides.cend())
        return *it;
    if (auto it = loaded.constFind(name); it != loaded.cend())
        return *it;
    return defaultValue(key);
}

void AppSettings::override(const char* key, const QString& value) {
    overrides.insert(QString::fromLatin1(key), value);
}

QString AppSettings::defaultValue(const char* key) {
    const Entry* e = find(key);
    return e ? QString::fromUtf8(e->defaultValue) : QString();
}

bool AppSettings::isSecret(const char* key) {
    const Entry* e = find(key);
    return e && e->secret;
}
