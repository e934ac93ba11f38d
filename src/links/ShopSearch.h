#pragma once
// "搜索" in the link intake window: reads a shop's public search pages one after another (200 ms
// apart), collects the item links they hold, and ends with the total found. The pages are ordinary
// web pages in GBK, read in the layout of the shop type chosen (ShopSearchPages.h).
//
// Any way a page cannot be read ends the search with a message and keeps the links collected so
// far: a transport failure, a total or page count that is not a number. A page without links ends
// it in every layout: with the message when nothing was found, else as the last page does. A
// cancel stops it at once; an answer that comes afterwards is ignored.
#include "common/Dialogs.h"
#include "links/ShopSearchPages.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

class ShopSearch : public QObject {
    Q_OBJECT
public:
    explicit ShopSearch(QObject* parent = nullptr);

    // Searches `shop` (a checked address) for `keyword`.
    void start(ShopType type, const QString& shop, const QString& keyword, const ItemPrefixPair& prefixes);
    void cancel();
    bool running() const { return active; }
    // The link lines collected, in page order, each once.
    const QStringList& links() const { return collected; }

signals:
    void captionChanged(const QString& caption);
    // Lines to append to the text box.
    void linksFound(const QStringList& lines);
    // The search is over: the number of links collected, to name in the question.
    void finished(int found);
    // The search ended early with this message, to show under `caption` with `icon`.
    void stopped(const QString& caption, const QString& message, DialogIcon icon);
    // Every request (address and body) and every answer, for the debug pane.
    void debugText(const QString& text);

private:
    void request(const ShopPageRequest& page);
    void answered(QNetworkReply* reply);
    void readPage(const QString& html);
    // True when the page's total and page count could be read (first page).
    bool readFirstPage(const ShopPage& page);
    void collect(const QString& section);
    void nextPage();
    void end();
    void stop(const QString& message, DialogIcon icon = DialogIcon::Information,
              const QString& caption = QStringLiteral("提示"));
    QString caption() const;

    QNetworkAccessManager* network = nullptr;
    QPointer<QNetworkReply> inFlight;
    QTimer pageTimer;
    ShopType type = ShopType::Plain;
    QString shop;
    QString keyword;
    LinkMarker marker;
    int total = 0;
    int pageCount = 0;
    int pageNumber = 0;
    QString pageInfo;
    QStringList collected;
    QSet<QString> seen;
    bool active = false;
};

inline const QString kShopSearchCaption = QStringLiteral("正在搜索中...");
inline const QString kShopSearchNetworkError = QStringLiteral("网络通讯错误,请稍候重试.");
inline const QString kShopSearchNothingHint = QStringLiteral("\r\n（友情提示：请注意检查选择店铺类型是否正确）");
