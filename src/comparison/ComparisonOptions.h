#pragma once
// The options the comparison list is read with, and that the upload and the sync plan follow:
// the committed association and stock-update modes (stored as parameters), the formulas as the
// formula page holds them (saved or not), the view with its selectors, and the switches of the
// advanced page. One object for the run, passed to whoever reads them; nobody reads another
// part's widgets.
#include "comparison/ComparisonSettings.h"
#include "downloads/DownloadOptions.h"
#include "store/StockMode.h"

#include <QString>

// What the comparison page shows: the view and its two selectors, and the uniqueness filter.
struct ComparisonView {
    ViewMode mode = ViewMode::QuantityDiffers;
    int showPrice = 0; // with the price list: 0 all, 1 price differs, 2 price equal
    int showDigit = 0; // with the stock list: 0 all, 1 quantity differs, 2 quantity equal
    bool uniqueOnly = false;
};

// How the list is searched: the keyword and, with "仅搜索", the one field it is looked for in.
struct ComparisonSearch {
    QString keyword;
    bool searchOnly = false;
    SearchField field = SearchField::OldCode;
};

class ComparisonOptions {
public:
    // Read the committed modes from the store. Throw SqlError, or std::runtime_error when a
    // stored mode is not a whole number. An association mode outside 0..8 reads as 0.
    void loadStoredAssociationMode();
    void loadStoredStockMode();
    AssociationMode associationMode() const { return association; }
    StockMode stockMode() const { return stock; }
    bool incremental() const { return stock == StockMode::Incremental; }
    // Stores and commits a mode. Throws SqlError; the committed mode then stays as it was.
    void commitAssociationMode(AssociationMode mode);
    void commitStockMode(StockMode mode);
    // "按商品批量上传库存": an item's checked SKUs go together, up to 20 to a call. Throw SqlError.
    void loadStoredStockByItem();
    void commitStockByItem(bool on);
    bool stockByItem() const { return byItem; }

    ComparisonView view;
    QuantityFormula quantity;
    PriceFormula price;
    bool ignoreAssociationCheck = false;
    DownloadOptions downloads;

    // What a refresh of `account`'s rows (several joined with ",") with `search` uses now.
    ComparisonSettings settings(const QString& account, const ComparisonSearch& search) const;

private:
    AssociationMode association = 0;
    StockMode stock = StockMode::Full;
    bool byItem = false;
};
