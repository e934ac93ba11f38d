#pragma once
// Which source rows the source list shows: the filter options, the search and the statement
// that reads them. Every value the seller types is bound.
#include "comparison/AssociationKey.h"
#include "comparison/ComparisonSettings.h"
#include "comparison/ComparisonSql.h"

enum class SourceFilter {
    All,                 // "显示所有"
    WithMerchantCode,    // "仅有商家编码宝贝"
    WithoutMerchantCode, // "仅无商家编码宝贝"
    NotInTarget,         // "仅目标店铺没有的宝贝": by the association key chosen in the main window
};

struct SourceListFilter {
    SourceFilter filter = SourceFilter::WithMerchantCode;
    bool searchOnly = false; // "仅搜索": the keyword is the whole pattern of one field
    SearchField field = SearchField::OldCode;
    QString keyword;
    AssociationMode mode = 0;
};

// Columns of the statement's result, in order.
enum SourceListColumn {
    SourceColUniqid = 0,
    SourceColNum,
    SourceColPrice,
    SourceColOnSale, // 1 when the trimmed status is "onsale"
    SourceColIcon,   // is_fenxiao
    SourceColTexts,  // the row's texts from here on, in the order of SourceRow::Text
};

SqlStatement sourceListStatement(const SourceListFilter& filter);
