/*
 * Runs a shop search as a chain of POST requests, one at a time. request() sends a page,
 * answered() checks the transport, readPage() interprets the text and collect() passes new links
 * on; then pageTimer leads through nextPage() back to request(). The first page also fixes how
 * many pages will be read. The active flag guards each asynchronous step, and a search ends
 * through end() or stop(), which emit a signal, or through cancel(), which emits none of its own.
 */
#include "links/ShopSearch.h"

#include "common/AppSettings.h"
#include "links/PastedLinks.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <optional>

namespace {
constexpr int kPageDelayMs = 200;

// Pages are GBK; the Chinese markers are matched in the decoded text.
QString decodedPage(const QByteArray& body) {
    // Which encodings the decoder knows depends on how Qt was built. Where GBK is missing, the
    // text is read as UTF-8, in which the Chinese markers of a GBK page will not match.
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? QString(gbk.decode(body)) : QString::fromUtf8(body);
}

QNetworkAccessManager* newNetwork(QObject* parent) {
    auto* network = new QNetworkAccessManager(parent);
    const QString proxy = AppSettings::value(Setting::ShopPageProxy).trimmed();
    if (!proxy.isEmpty()) {
        // fromUserInput() supplies the scheme that a bare host and port lack, so both can be read
        // from the URL. Without a port, 80 is used.
        const QUrl at = QUrl::fromUserInput(proxy);
        network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, at.host(), quint16(at.port(80))));
    }
    return network;
}

// A whole number of at least 0, or nothing.
std::optional<int> count(const QString& text) {
    // Text such as " 12 " gives 12; empty text, "1,200" and numbers too large for int give
    // nothing.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}
} // namespace

ShopSearch::ShopSearch(QObject* parent) : QObject(parent), network(new QNetworkAccessManager(this)) {
    pageTimer.setSingleShot(true);
    connect(&pageTimer, &QTimer::timeout, this, &ShopSearch::nextPage);
}

void ShopSearch::start(ShopType searchType, const QString& shopAddress, const QString& typedKeyword,
                       const ItemPrefixPair& prefixes) {
    // Must come before the state is reset: it stops a pending page timer and aborts the request of
    // the previous search, which would otherwise report into this one.
    cancel();
    // The proxy setting as it stands now; a fresh client too after a failure of the last search.
    network->deleteLater();
    network = newNetwork(this);
    type = searchType;
    shop = shopAddress;
    keyword = typedKeyword;
    marker = LinkMarkerOf(type, prefixes);
    // Page number 0 means that no first page has been read yet; readPage() relies on it.
    total = pageCount = pageNumber = 0;
    pageInfo.clear();
    collected.clear();
    seen.clear();
    active = true;
    emit captionChanged(kShopSearchCaption);
    request(FirstPageRequest(type, shop, EncodedKeyword(keyword, type)));
}

void ShopSearch::cancel() {
    pageTimer.stop();
    // Cleared before the abort, because an aborted reply still emits finished() and answered()
    // would report it as a network error.
    active = false;
    if (inFlight)
        inFlight->abort();
}

void ShopSearch::request(const ShopPageRequest& page) {
    QNetworkRequest request{QUrl(page.address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, kShopSearchUserAgent);
    request.setRawHeader("Accept", "*/*");
    if (page.queryAsReferer)
        request.setRawHeader("Referer", page.body);
    emit debugText(page.address + QStringLiteral("\r\n") + QString::fromLatin1(page.body));
    QNetworkReply* reply = network->post(request, page.body);
    inFlight = reply;
    // The lambda carries its own reply, so answered() can tell it from the one now in flight.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { answered(reply); });
}

void ShopSearch::answered(QNetworkReply* reply) {
    // Deleted later because this runs inside the reply's own signal.
    reply->deleteLater();
    if (inFlight == reply)
        inFlight.clear();
    if (!active)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        emit debugText(reply->errorString());
        stop(kShopSearchNetworkError, DialogIcon::Error);
        return;
    }
    const QString html = decodedPage(reply->readAll());
    emit debugText(html);
    readPage(html);
}

void ShopSearch::readPage(const QString& html) {
    const ShopPage page = ReadShopPage(html, LayoutOf(type));
    // Only the first page is checked for totals. On false, stop() has already told the user, so
    // nothing more is done here.
    if (pageNumber == 0 && !readFirstPage(page))
        return;
    if (LayoutOf(type) != ShopLayout::Old)
        pageInfo = page.pageInfo;
    if (!HasLinks(page.section, marker)) {
        // Shops report a last page that holds nothing: the links of the pages before are the result.
        if (collected.isEmpty())
            stop(QStringLiteral(".完成搜索,共搜索到 0 个符合条件的商品.") + kShopSearchNothingHint);
        else
            end();
        return;
    }
    collect(page.section);
    if (!active) // cancelled while the links were shown
        return;
    // The number is that of the page just read, so with 3 pages the third one ends the search.
    const bool morePages = pageNumber < pageCount;
    // The search layout stops as soon as it has every item the shop reported.
    const bool allFound = LayoutOf(type) == ShopLayout::Search && collected.size() == total;
    // collected holds distinct links, so repeated ones can keep it below the total; the page count
    // then ends the search.
    if (morePages && !allFound) {
        // Raised before the pause, since nextPage() requests this number as it stands.
        ++pageNumber;
        pageTimer.start(kPageDelayMs);
        return;
    }
    end();
}

bool ShopSearch::readFirstPage(const ShopPage& page) {
    const ShopLayout layout = LayoutOf(type);
    if (layout == ShopLayout::Storefront) {
        // This layout supplies a page count but no item total, so total stays 0. A count of 0 is
        // accepted and ends the search after this page.
        const std::optional<int> pages = IsItemId(page.pageCount) ? count(page.pageCount) : std::nullopt;
        if (!pages) {
            stop(QStringLiteral("没找到符合条件的商品,换个条件或关键词试试吧。"), DialogIcon::Warning);
            return false;
        }
        pageCount = *pages;
        pageNumber = 1;
        return true;
    }
    // A missing total counts as 0 and ends as an empty result, while one that is present but not a
    // number is an error.
    const std::optional<int> reported = count(page.totalText.isEmpty() ? QStringLiteral("0") : page.totalText);
    // The old layout gives no page count, so it is worked out at 20 items a page, rounded up: 40
    // items give 2 pages, 41 give 3.
    const std::optional<int> pages =
        layout == ShopLayout::Old ? (reported ? std::optional<int>((*reported + 19) / 20) : std::nullopt)
                                  : count(SearchPageCountText(page.pageInfo));
    if (!reported || !pages) {
        stop(QStringLiteral("店铺页面的宝贝总数或页数无法识别,搜索已停止.") + kShopSearchNothingHint, DialogIcon::Error,
             QStringLiteral("错误"));
        return false;
    }
    total = *reported;
    pageCount = *pages;
    pageNumber = 1;
    if (total == 0) {
        const QString done = layout == ShopLayout::Old ? QStringLiteral("完成搜索.共搜索到 0 个符合条件的商品.")
                                                       : QStringLiteral("完成搜索,共搜索到 0 个符合条件的商品.");
        stop(done + kShopSearchNothingHint);
        return false;
    }
    return true;
}

void ShopSearch::collect(const QString& section) {
    QStringList found;
    for (const QString& id : LinkIdsOf(section, marker)) {
        const QString line = marker.linkPrefix + id;
        // Pages can repeat a link; only lines new to the whole search are emitted.
        if (seen.contains(line))
            continue;
        seen.insert(line);
        collected << line;
        found << line;
    }
    if (!found.isEmpty())
        emit linksFound(found);
    // Sent even when no link was new, because the page shown may have changed.
    emit captionChanged(caption());
}

QString ShopSearch::caption() const {
    const QString lines = QString::number(collected.size());
    switch (LayoutOf(type)) {
    case ShopLayout::Old:
        return kShopSearchCaption + u'(' + lines + u'/' + QString::number(total) + u')';
    case ShopLayout::Search:
        return kShopSearchCaption + u'(' + lines + u'/' + QString::number(total) + QStringLiteral(") 页:") + pageInfo;
    // With no item total to compare with, the pages are shown as the fraction and the links after
    // it.
    case ShopLayout::Storefront:
        return kShopSearchCaption + u'(' + QString::number(pageNumber) + u'/' + QString::number(pageCount) +
               QStringLiteral("页) :") + lines;
    }
    return kShopSearchCaption;
}

void ShopSearch::nextPage() {
    if (!active)
        return;
    request(NextPageRequest(type, shop, EncodedKeyword(keyword, type), pageNumber));
}

void ShopSearch::end() {
    // Cleared before the signal, so a receiver already sees running() as false.
    active = false;
    // The links in the box, not the shop's own count: that one may promise more than its pages hold.
    emit finished(int(collected.size()));
}

void ShopSearch::stop(const QString& message, DialogIcon icon, const QString& caption) {
    // The collected links are left alone and remain available through links().
    active = false;
    pageTimer.stop();
    emit stopped(caption, message, icon);
}
