#include "common/AppSettings.h"

#include "common/OwnerOnlyFiles.h"
#include "common/ProgramFolder.h"

#include <QFile>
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
    {Setting::UpdatePublicKey, "7qFIuuQsjHHW7ng43AR7h69oU/tTvrUI6wF3UjwqSOU=", false},
    {Setting::FeedbackMail, "support@lanquesoft.com", false},
    {Setting::CalculatorPrograms, "gnome-calculator;kcalc;galculator;xcalc", false},
    {Setting::TaobaoItemPrefix, "http://item.taobao.com/item.htm", false},
    {Setting::TmallItemPrefix, "http://detail.tmall.com/item.htm", false},
    {Setting::TaobaoDomain, "taobao.com", false},
    {Setting::TmallDomain, "tmall.com", false},
    {Setting::ShopPageProxy, "", false},
    {Setting::AccountDesKey, "UwN9pugh", true},
    {Setting::TextAlphabet, "C+FIxXiTMBD3r4kgvjzpGoORNAPa5yS6Q8E9YLu2lnb/ZV0cJedHKshqU7wtfW1m", false},
    {Setting::JournalKeepDays, "90", false},
    {Setting::GuardZeroPercent, "30", false},
    {Setting::GuardChangePercent, "80", false},
    {Setting::GuardReserve, "0", false},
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

// A key name the INI reader keeps as it is written (no escaping), so it can be looked up as is.
bool isPlainKey(const QString& key) {
    for (QChar c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'.' && c != u'-' && c != u'/')
            return false;
    }
    return !key.isEmpty();
}

// The plain keys that a line-by-line look at `path` finds: "[section]" lines and "name=value"
// lines, ";" and "#" lines being comments.
QStringList keysOnLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList keys;
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString key = section.isEmpty() ? name : section + u'/' + name;
        if (isPlainKey(key))
            keys << key;
    }
    return keys;
}
} // namespace

bool AppSettings::load() {
    loaded.clear();
    const QString path = ProgramFolder::settingsFile();
    // The program only reads the file, but the seller may put secrets in it (the built-in pairs,
    // the password key): one written with the default rights is made owner-only.
    OwnerOnlyFiles::tighten(path);
    QSettings file(path, QSettings::IniFormat);
    for (const Entry& e : kEntries) {
        const QString key = QString::fromLatin1(e.key);
        if (file.contains(key))
            loaded.insert(key, file.value(key).toString());
    }
    // The INI reader does not always say when it gave up: an unbalanced quote makes one value run
    // on over every later line. A key that stands on a line of its own but was not read shows that.
    if (!QFile::exists(path))
        return true;
    if (file.status() != QSettings::NoError)
        return false;
    const QStringList read = file.allKeys();
    for (const QString& key : keysOnLines(path)) {
        if (!read.contains(key))
            return false;
    }
    return true;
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
