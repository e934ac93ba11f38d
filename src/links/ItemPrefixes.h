#pragma once
// Item page addresses of the two marketplaces: prefix + numeric id is an item page.
#include <QString>

// The Taobao / Tmall item page up to and including "?id=" (from the settings, which may give the
// page with or without the query part).
QString TaobaoItemPrefix();
QString TmallItemPrefix();
// `page` ending in "?id=".
QString WithIdQuery(const QString& page);
