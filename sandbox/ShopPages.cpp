/*
 * Plays the shops' search pages from the working catalogue. The Host header picks the shop, the
 * path and viewType pick the layout, and the form fields give keyword and page number. A request
 * that fits no shop or path yields nothing, so that the caller can try its other handlers. Every
 * page leaves through gbkPage, so the bytes match the declared charset.
 */
#include "ShopPages.h"

#include <QStringEncoder>
#include <QUrl>

namespace {
constexpr int kOldPageSize = 20;
constexpr int kSearchPageSize = 24;

// Form fields of a GBK form body.
QMap<QString, QString> gbkForm(const QByteArray& body) {
    QStringDecoder gbk("GBK");
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // A pair without "=" becomes a name with an empty value. When a name comes twice, the
        // later value replaces the earlier one.
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Must come before the percent decoding, or an encoded plus would turn into a space as
        // well: "a%2Bb+c" becomes "a+b c".
        value.replace('+', ' ');
        fields.insert(QString::fromLatin1(name), gbk.decode(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

// Takes the host without its port, then its first label, in lower case: "Shop1.taobao.com:80"
// gives "shop1". Shops without a domain are skipped, so a missing host matches none of them. The
// pointer refers into the catalogue and holds only while that is unchanged.
const Shop* shopOfHost(const QByteArray& host, const Catalogue& catalogue) {
    const QString label = QString::fromLatin1(host).section(u':', 0, 0).section(u'.', 0, 0).toLower();
    for (const Shop& shop : catalogue.shops) {
        if (!shop.domain.isEmpty() && shop.domain.toLower() == label)
            return &shop;
    }
    return nullptr;
}

// An empty keyword is contained in every title, so it finds all items on sale. The pointers refer
// into the shop's own list.
QList<const Item*> itemsFound(const Shop& shop, QString keyword) {
    if (keyword == u"null")
        keyword.clear();
    QList<const Item*> found;
    for (const Item& item : shop.items) {
        if (item.approveStatus == u"onsale" && item.title.contains(keyword, Qt::CaseInsensitive))
            found << &item;
    }
    return found;
}

HttpResponse gbkPage(const QString& html) {
    QStringEncoder gbk("GBK");
    return {200, "text/html; charset=GBK", gbk.encode(html)};
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}
} // namespace

std::optional<HttpResponse> ShopPages::answer(const HttpRequest& request, const Catalogue& catalogue, quint16 port) {
    if (request.path != u"/" && request.path != u"/search.htm")
        return std::nullopt;
    const Shop* shop = shopOfHost(request.header("host"), catalogue);
    if (!shop)
        return std::nullopt;
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Item links lead back to the sandbox's own port, with a different path for tmall shops.
    const QString prefix = root + (shop->tmall ? QStringLiteral("/detail.htm?id=") : QStringLiteral("/item.htm?id="));
    // Body and query are read as one form, so a field may come in either. The query stands last
    // and therefore wins when both hold the same name.
    const QMap<QString, QString> form = gbkForm(request.body + (request.query.isEmpty() ? QByteArray() : "&" + request.query));

    if (request.path == u"/") {
        const QList<const Item*> items = itemsFound(*shop, form.value(QStringLiteral("searchWord")));
        // A missing or unreadable number converts to 0 and becomes page 1. A page past the end is
        // still a valid page, with no links.
        const int page = std::max(1, form.value(QStringLiteral("pageNum")).toInt());
        // The old layout's page count follows the total: a page more is a page's worth more items.
        const qsizetype reported = items.size() + (shop->extraSearchPage ? kOldPageSize : 0);
        QString html = QStringLiteral("<html><body><div class=\"shop\">%1</div><p>(共 %2 个宝贝)</p>"
                                      "<span>显示：</span><ul>")
                           .arg(escaped(shop->nick))
                           .arg(reported);
        // Page 2 covers indexes 20 to 39, or fewer when the items run out.
        for (qsizetype i = (page - 1) * kOldPageSize; i < items.size() && i < page * kOldPageSize; ++i)
            html += QStringLiteral("<li><a target=\"_blank\" href=\"%1%2\">%3</a></li>")
                        .arg(prefix, items[i]->numIid, escaped(items[i]->title));
        html += QStringLiteral("</ul><div class=\"page-bottom\">%1</div></body></html>").arg(page);
        return gbkPage(html);
    }

    const bool storefront = form.value(QStringLiteral("viewType")) == u"list";
    const QList<const Item*> items = itemsFound(*shop, form.value(QStringLiteral("keyword")));
    // pageNo wins whenever it is present, even when empty; pageNum is only the fallback.
    const QString pageText = form.contains(QStringLiteral("pageNo")) ? form.value(QStringLiteral("pageNo"))
                                                                      : form.value(QStringLiteral("pageNum"));
    // Drops anything from a "#" on, so "2#top" is page 2.
    const int page = std::max(1, pageText.section(u'#', 0, 0).toInt());
    // Rounds up: 48 items make 2 pages and 49 make 3. No items still make 1 page, so the display
    // reads "1/1" and not "1/0".
    int pages = std::max<int>(1, int((items.size() + kSearchPageSize - 1) / kSearchPageSize));
    if (shop->extraSearchPage)
        ++pages;
    QString html = QStringLiteral("<html><body><div class=\"shop\">%1</div>").arg(escaped(shop->nick));
    // Only the grid layout states the total number of items; the storefront gives the page count
    // in its place.
    if (storefront)
        html += QStringLiteral("<b class=\"ui-page-s-len\">%1/%2</b>").arg(page).arg(pages);
    else
        html += QStringLiteral("<p>共搜索到<span>%1</span>个符合条件的商品</p>").arg(items.size());
    html += QStringLiteral("<span class=\"page-info\">%1/%2</span><a>展开或者收缩</a><div class=\"items\">").arg(page).arg(pages);
    for (qsizetype i = (page - 1) * kSearchPageSize; i < items.size() && i < page * kSearchPageSize; ++i) {
        const QString id = items[i]->numIid;
        // The storefront has one link for each item. The grid has two to the same id, a picture
        // and a name, so whoever counts links there must count each id once.
        if (storefront)
            html += QStringLiteral("<dl><a href=\"%1%2&rn=8\">%3</a></dl>").arg(prefix, id, escaped(items[i]->title));
        else
            html += QStringLiteral("<dl><a target=\"_blank\" href=\"%1%2&spm=a1z10\"><img/></a>"
                                   "<a class=\"item-name\" href=\"%1%2\">%3</a></dl>")
                        .arg(prefix, id, escaped(items[i]->title));
    }
    html += QStringLiteral("</div><form id=\"J_Pagination\"></form></body></html>");
    return gbkPage(html);
}
