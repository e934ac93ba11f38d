#pragma once
// The two custom list pages of the source area, built together: either page's export entries
// export either list, and turning to a page reads its list afresh.
#include "customlists/ui/CustomListPage.h"

#include <QObject>

class CustomListPages : public QObject {
    Q_OBJECT
public:
    // The pages are created without a parent: the source area takes them.
    CustomListPages(const ComparisonOptions& options, OperationState& operations, const TaobaoSession& session,
                    QObject* parent = nullptr);

    CustomListPage* pricePage() const { return price; }
    CustomListPage* stockPage() const { return stock; }
    CustomListPage* page(CustomListKind kind) const { return kind == CustomListKind::Price ? price : stock; }

    // The source area turned to page `index` (1 the price list, 2 the stock list; others: nothing).
    void pageShown(int index);

private:
    CustomListPage* price = nullptr;
    CustomListPage* stock = nullptr;
};
