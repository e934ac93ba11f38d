#pragma once
// The public search pages of a shop, as the link intake's "搜索" reads them: the shop address check,
// the requests of the first and the next pages, and what a page holds (the section with the item
// links, the totals, the page counts) in each of the three page layouts.
#include "links/PastedLinks.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The shop types of the drop-down, by index.
enum class ShopType { Plain = 0, Old = 1, Tmall = 2, PlainNewStore = 3, TmallStore = 4 };
// The page layout a type is read in.
enum class ShopLayout { Old, Search, Storefront };
ShopLayout LayoutOf(ShopType type);

// The typed address lower-cased and cut right after the marketplace's domain, or the warning that
// refuses it (the address is then empty).
struct ShopAddress {
    QString address;
    QString warning;
    bool keepTyped = false; // the refusal names the marketplace: the typed text stays for editing
};
ShopAddress CheckShopAddress(const QString& typed, ShopType type, const QString& taobaoDomain,
                             const QString& tmallDomain);

// The keyword as the pages take it: form-encoded over its GBK bytes; "null" when empty in the old layout.
QString EncodedKeyword(const QString& keyword, ShopType type);

struct ShopPageRequest {
    QString address;
    QByteArray body;
    bool queryAsReferer = false; // the old layout also sends the query text as the Referer
};
ShopPageRequest FirstPageRequest(ShopType type, const QString& shop, const QString& keyword);
ShopPageRequest NextPageRequest(ShopType type, const QString& shop, const QString& keyword, int page);

// What a page says, by the layout's markers; texts are empty where a marker is missing.
struct ShopPage {
    QString section;   // where the item links are
    QString totalText; // items the shop reports (old and search layouts)
    QString pageInfo;  // "1/3" (search and storefront layouts)
    QString pageCount; // storefront layout: the number after "/" in its page length
};
ShopPage ReadShopPage(const QString& html, ShopLayout layout);

// Where a type's item links are: marker, terminator, and the prefix a link line gets.
struct LinkMarker {
    QString marker;
    QString terminator;
    QString linkPrefix;
};
LinkMarker LinkMarkerOf(ShopType type, const ItemPrefixPair& prefixes);
// The ids of the section's links, in page order: after each marker up to the next terminator; ends
// when no marker remains, or a marker has no terminator after it. Only ids of digits count.
QStringList LinkIdsOf(const QString& section, const LinkMarker& marker);
// Whether the section holds the marker at all.
bool HasLinks(const QString& section, const LinkMarker& marker);

// The search layout's page count: the page info after its first "/" (the whole info without "/",
// "1" when empty).
QString SearchPageCountText(const QString& pageInfo);

inline const QString kShopSearchUserAgent = QStringLiteral(
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; .NET CLR "
    "3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; Tablet PC 2.0)");
