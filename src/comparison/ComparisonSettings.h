#pragma once
// Everything a comparison refresh depends on, as the window's controls hold it at the moment
// the refresh starts.
#include "comparison/AssociationKey.h"
#include "comparison/Formula.h"

#include <QString>
#include <algorithm>

// The ten radio buttons of the target filter bar, in order.
enum class ViewMode {
    All = 0,           // "显示所有"
    QuantityDiffers,   // "仅显示有库存差异的宝贝" / incremental: not yet pushed
    QuantityEqual,     // "仅显示无库存差异宝贝" / incremental: already pushed
    SourceDelisted,    // "源已下架的宝贝"
    TargetDelisted,    // "源销售中目标已下架宝贝"
    SourcePriceHigher, // "仅显示源价大于目标价"
    SourcePriceLower,  // "仅显示源价小于目标价"
    PriceList,         // "使用自定义商品价格列表"
    StockList,         // "使用自定义商品库存列表"
    AbsentFromStock,   // "仅显不在商品库存列表宝贝"
};
inline constexpr int kViewModeCount = 10;

SourceKind sourceKindOf(ViewMode view);
// Whether the view reads one of the two custom lists (the formula tab is then disabled).
bool usesCustomList(ViewMode view);

// "仅搜索" fields, in the order of the field drop-down.
enum class SearchField { Title = 0, OuterId, Color, Sku, OuterIdSku, NumIid, OldCode };

struct ComparisonSettings {
    AssociationMode mode = 0; // the committed mode
    ViewMode view = ViewMode::QuantityDiffers;
    int showPrice = 0;          // with the price list: 0 all, 1 price differs, 2 price equal
    int showDigit = 0;          // with the stock list: 0 all, 1 quantity differs, 2 quantity equal
    bool incremental = false;   // committed stock-update mode 1
    bool uniqueOnly = false;    // rows whose association value is not unique are left out
    bool ignoreCheck = false;   // the refresh skips the association-uniqueness check
    bool noMainOuterId = false; // target rows were downloaded without their main merchant code
    QString accounts;           // the account box's text; "," separates several accounts
    QString keyword;
    bool searchOnly = false; // the keyword is looked for in searchField alone
    SearchField searchField = SearchField::OldCode;
    QuantityFormula quantity;
    PriceFormula price;
    qint64 reserve = 0; // kept back from every full push (never below 0); 0 in incremental mode

    SourceKind kind() const { return sourceKindOf(view); }
    // What a stock push sends for a source quantity: the formula's result, less the reserve. The
    // list shows it, the difference views compare it, the guard counts it and the push sends it.
    qint64 quantityToSend(qint64 sourceQuantity) const {
        const qint64 formed = quantity.enabled ? quantity.applyTo(sourceQuantity) : sourceQuantity;
        return reserve > 0 ? std::max<qint64>(0, formed - reserve) : formed;
    }
    bool operator==(const ComparisonSettings&) const = default;
};
