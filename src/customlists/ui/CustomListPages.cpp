/*
 * Builds the price and stock pages over the same options, operations and session, answers an
 * export request from either with the page of the requested kind, and rereads a list without a
 * keyword when its page is shown.
 */
#include "customlists/ui/CustomListPages.h"

#include "customlists/ui/CustomListPage.h"

CustomListPages::CustomListPages(const ComparisonOptions& options, OperationState& operations,
                                 const TaobaoSession& session, QObject* parent)
    : QObject(parent) {
    price = new CustomListPage(CustomListKind::Price, options, operations, session);
    stock = new CustomListPage(CustomListKind::Stock, options, operations, session);
    for (CustomListPage* p : {price, stock})
        connect(p, &CustomListPage::exportRequested, this, [this](CustomListKind kind) { page(kind)->exportList(); });
}

void CustomListPages::pageShown(int index) {
    if (index == 1)
        price->reload(QString());
    else if (index == 2)
        stock->reload(QString());
}
