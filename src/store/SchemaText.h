#pragma once
// Column declarations shared by the base tables and the upgrade. Text columns never hold
// null and compare without regard to letter case, as every statement of the program expects.
#include <QString>

inline QString textColumn(const char* name, int width) {
    return QStringLiteral("%1 nvarchar(%2) not null default '' collate nocase").arg(QLatin1String(name)).arg(width);
}
inline QString intColumn(const char* name, int defaultValue = 0) {
    return QStringLiteral("%1 int not null default %2").arg(QLatin1String(name)).arg(defaultValue);
}
inline QString moneyColumn(const char* name) {
    return QStringLiteral("%1 money not null default 0").arg(QLatin1String(name));
}
inline QString bitColumn(const char* name, int defaultValue) {
    return QStringLiteral("%1 bit not null default %2").arg(QLatin1String(name)).arg(defaultValue);
}
// bigint identity(1,1): assigned on insert, never reused.
inline QString identityColumn() {
    return QStringLiteral("Uniqid integer primary key autoincrement");
}
