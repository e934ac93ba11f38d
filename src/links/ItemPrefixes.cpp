/*
 * Completes the configured item pages so that they end in "?id=": such an ending is kept in any
 * letter case, "page?" gains "id=".
 */
#include "links/ItemPrefixes.h"

#include "common/AppSettings.h"

QString WithIdQuery(const QString& page) {
    if (page.endsWith(QLatin1String("?id="), Qt::CaseInsensitive))
        return page;
    if (page.endsWith(u'?'))
        return page + QStringLiteral("id=");
    return page + QStringLiteral("?id=");
}

QString TaobaoItemPrefix() {
    return WithIdQuery(AppSettings::value(Setting::TaobaoItemPrefix));
}

QString TmallItemPrefix() {
    return WithIdQuery(AppSettings::value(Setting::TmallItemPrefix));
}
