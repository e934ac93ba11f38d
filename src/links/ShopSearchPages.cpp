/*
 * Holds what the search needs to know about a shop's pages: how an address must look, what to
 * post, and which texts surround the data in the answer. The shop type selects the request fields
 * and the link marker, while LayoutOf() reduces the types to the layouts that ReadShopPage() tells
 * apart. The functions keep no state between calls. A missing marker yields empty text, and the
 * caller decides whether that is an error, a zero or the end of the search.
 */
#include "links/ShopSearchPages.h"

#include "common/TextHelpers.h"
#include "taobao/RequestSigning.h"

namespace {
QString between(const QString& text, const QString& start, const QString& end) {
    return ExtractBetween(text, start, end);
}

// The address cut right after the first `domain` that is not at its very start; empty when none.
QString cutAfter(const QString& address, const QString& domain) {
    const qsizetype at = domain.isEmpty() ? -1 : address.indexOf(domain);
    // A match at position 0 is refused because no shop name stands before it. With the domain
    // "dom", "abc.dom/x" becomes "abc.dom" and "dom/x" gives nothing.
    if (at <= 0)
        return {};
    return address.left(at + domain.size());
}
} // namespace

ShopLayout LayoutOf(ShopType type) {
    switch (type) {
    case ShopType::Old: return ShopLayout::Old;
    case ShopType::TmallStore: return ShopLayout::Storefront;
    case ShopType::Plain:
    case ShopType::Tmall:
    case ShopType::PlainNewStore: return ShopLayout::Search;
    }
    // Reached only by a value outside the enumeration.
    return ShopLayout::Search;
}

ShopAddress CheckShopAddress(const QString& typed, ShopType type, const QString& taobaoDomain,
                             const QString& tmallDomain) {
    const QString lower = typed.trimmed().toLower();
    const QString taobao = taobaoDomain.toLower();
    const QString tmall = tmallDomain.toLower();
    // The Taobao domain is tried first, so an address containing both is cut after that one.
    QString cut = cutAfter(lower, taobao);
    const bool isTaobao = !cut.isEmpty();
    if (!isTaobao)
        cut = cutAfter(lower, tmall);
    if (cut.isEmpty())
        return {{}, QStringLiteral("请确认淘宝店铺地址是否正确．"), false};
    const bool wantsTmall = type == ShopType::Tmall || type == ShopType::TmallStore;
    // The cut text ends with the domain that matched, so its ending tells which marketplace was
    // typed.
    if (wantsTmall && !cut.endsWith(tmall)) {
        return {{},
                QStringLiteral("请输入正确的天猫商城店铺地址.(格式 http://店铺名.") + tmall + QStringLiteral(")"),
                true};
    }
    if (!wantsTmall && !cut.endsWith(taobao))
        return {{}, QStringLiteral("请输入正确的淘宝C店店铺地址."), true};
    return {cut, {}, false};
}

QString EncodedKeyword(const QString& keyword, ShopType type) {
    // Only the empty keyword of the old layout becomes this word; its query writes its other unset
    // fields the same way.
    if (type == ShopType::Old && keyword.isEmpty())
        return QStringLiteral("null");
    return UrlEncodeForm(keyword);
}

// The keyword must already be encoded, as EncodedKeyword() returns it. It is joined into the body
// unchanged, so a raw "&" would start a new field.
ShopPageRequest FirstPageRequest(ShopType type, const QString& shop, const QString& keyword) {
    switch (type) {
    case ShopType::Old:
        // The old layout asks for its first page as for any other.
        return NextPageRequest(type, shop, keyword, 1);
    case ShopType::TmallStore:
        return {shop + QStringLiteral("/search.htm"),
                (QStringLiteral("orderType=hotsell_desc&viewType=list&keyword=") + keyword +
                 QStringLiteral("&lowPrice=&highPrice="))
                    .toLatin1(),
                false};
    case ShopType::Plain:
    case ShopType::Tmall:
    case ShopType::PlainNewStore:
        break;
    }
    // Unlike the later requests, this one names no page and has no "search=y".
    return {shop + QStringLiteral("/search.htm"),
            (QStringLiteral("orderType=_hotsell&viewType=grid&baobei_type=&keyword=") + keyword +
             QStringLiteral("&price1=&price2="))
                .toLatin1(),
            false};
}

ShopPageRequest NextPageRequest(ShopType type, const QString& shop, const QString& keyword, int page) {
    // Pages count from 1, and the number is sent as given.
    const QString p = QString::number(page);
    switch (type) {
    case ShopType::Old: {
        const QString query = QStringLiteral("pageNum=") + p +
                              QStringLiteral("&catId=null&categoryName=null&encodeCategoriesName=y&price1=&price2="
                                             "&searchWord=") +
                              keyword + QStringLiteral("&order=null&queryType=all&browseType=list");
        // The last value asks the caller to repeat this query as the Referer.
        return {shop + QStringLiteral("/?"), query.toLatin1(), true};
    }
    // Differs from the shared request at the end in the name of the page field: pageNo here,
    // pageNum there.
    case ShopType::PlainNewStore:
        return {shop + QStringLiteral("/search.htm"),
                (QStringLiteral("search=y&keyword=") + keyword +
                 QStringLiteral("&viewType=grid&orderType=_hotsell&pageNo=") + p)
                    .toLatin1(),
                false};
    case ShopType::TmallStore:
        return {shop + QStringLiteral("/search.htm"),
                (QStringLiteral("search=y&orderType=hotsell_desc&viewType=list&keyword=") + keyword +
                 QStringLiteral("&pageNo=") + p + QStringLiteral("&tsearch=y#anchor"))
                    .toLatin1(),
                false};
    case ShopType::Plain:
    case ShopType::Tmall:
        break;
    }
    return {shop + QStringLiteral("/search.htm"),
            (QStringLiteral("search=y&keyword=") + keyword + QStringLiteral("&viewType=grid&orderType=_hotsell&pageNum=") + p)
                .toLatin1(),
            false};
}

ShopPage ReadShopPage(const QString& html, ShopLayout layout) {
    ShopPage page;
    if (layout == ShopLayout::Old) {
        // Only the section and the total are filled for this layout; the caller derives the page
        // count from the total.
        page.section = between(html, QStringLiteral("<span>显示：</span>"), QStringLiteral("<div class=\"page-bottom\">"));
        page.totalText = between(html, QStringLiteral("(共 "), QStringLiteral(" 个宝贝)")).trimmed();
        return page;
    }
    const QString open = QStringLiteral("展开或者收缩");
    // The element that follows the links varies between pages, so the ends are tried in this order
    // and the first that gives a non-empty section wins.
    for (const QString& end : {QStringLiteral("<form id=\"J_Pagination\""), QStringLiteral("class=\"J_SearchAsync next\""),
                               QStringLiteral("<a class=\"disable\">下一页</a>")}) {
        page.section = between(html, open, end);
        if (!page.section.isEmpty())
            break;
    }
    page.pageInfo = between(html, QStringLiteral("<span class=\"page-info\">"), QStringLiteral("</span>"));
    page.totalText = between(html, QStringLiteral("共搜索到<span>"), QStringLiteral("</span>个符合条件的商品")).trimmed();
    if (layout == ShopLayout::Storefront) {
        // Cut in two steps. For a length of 1/7, the first cut stops inside the closing tag and
        // keeps "1/7" with the start of that tag; the second takes what lies between the slash and
        // the tag, 7.
        const QString length = between(html, QStringLiteral("<b class=\"ui-page-s-len\">"), QStringLiteral(">")).trimmed();
        page.pageCount = between(length, QStringLiteral("/"), QStringLiteral("</b")).trimmed();
    }
    return page;
}

// Each marker ends with the item prefix, so the id starts right after it. The terminator is "&"
// where further parameters follow the id, and the quote where the id closes the address. The
// prefix is kept separately to rebuild a plain link.
LinkMarker LinkMarkerOf(ShopType type, const ItemPrefixPair& prefixes) {
    const QString newWindow = QStringLiteral("<a target=\"_blank\" href=\"");
    switch (type) {
    case ShopType::Old: return {newWindow + prefixes.taobao, QStringLiteral("\""), prefixes.taobao};
    case ShopType::Plain: return {newWindow + prefixes.taobao, QStringLiteral("&"), prefixes.taobao};
    case ShopType::Tmall: return {newWindow + prefixes.tmall, QStringLiteral("&"), prefixes.tmall};
    case ShopType::PlainNewStore:
        return {QStringLiteral("<a class=\"item-name\" href=\"") + prefixes.taobao, QStringLiteral("\""), prefixes.taobao};
    case ShopType::TmallStore: return {QStringLiteral("href=\"") + prefixes.tmall, QStringLiteral("&"), prefixes.tmall};
    }
    return {};
}

QStringList LinkIdsOf(const QString& section, const LinkMarker& marker) {
    QStringList ids;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = section.indexOf(marker.marker, from);
        if (at < 0)
            break;
        // The id starts behind the marker. If the text up to the terminator is "123" it is taken;
        // "12a" is skipped and the scan goes on.
        const qsizetype start = at + marker.marker.size();
        const qsizetype end = section.indexOf(marker.terminator, start);
        if (end < 0)
            break;
        const QString id = section.mid(start, end - start);
        if (IsItemId(id))
            ids << id;
        // Moves past the terminator whether or not the id was taken, so each round advances.
        // Repeated ids are kept here; ShopSearch::collect() drops them.
        from = end + marker.terminator.size();
    }
    return ids;
}

// Looser than LinkIdsOf(): a marker followed by something other than an id still counts. Such a
// page adds no links, but the search goes on to the next one.
bool HasLinks(const QString& section, const LinkMarker& marker) {
    return section.contains(marker.marker);
}

QString SearchPageCountText(const QString& pageInfo) {
    // A result without page info is taken as a single page.
    if (pageInfo.isEmpty())
        return QStringLiteral("1");
    const qsizetype slash = pageInfo.indexOf(u'/');
    // "1/3" gives "3" and "3" stays "3". The text is not checked here; "1/3/5" gives "3/5", which
    // the caller's number check refuses.
    return slash < 0 ? pageInfo : pageInfo.mid(slash + 1);
}
