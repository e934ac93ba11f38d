#pragma once
// "目标店铺(我的店铺)已下载数据": every downloaded target row of the accounts in use, read straight
// from the store (each row's texts in one string), searched by a keyword in every field or in one.
#include "store/JoinedTexts.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <vector>

struct TargetDataRow {
    enum Text { UserId, Title, OuterId, Color, Sku, OuterIdSku, NumIid, SkuId, SkuProperties, OldCode, kTextCount };
    JoinedTexts<kTextCount> texts;
    qint64 uniqid = 0;
    qint64 num = 0;
    double price = 0;
    bool onSale = false;
    quint8 icon = 0; // 1: a distribution item
    bool checked = false;

    QStringView text(Text t) const { return texts.text(t); }
};

// The fields "仅搜索" can pick, in the drop-down's order.
enum class TargetSearchField { Title, OuterId, Color, Sku, OuterIdSku, NumIid, OldCode };
QStringList TargetSearchFieldCaptions();

struct TargetRowFilter {
    QStringList accounts;   // the account box's names ("," separated there)
    QString keyword;
    bool searchOnly = false; // the keyword as typed (its own wildcards) in `field` only
    TargetSearchField field = TargetSearchField::OldCode;
    bool firstRowsOnly = true; // "只显示前200行"
};
inline constexpr int kFirstRowsShown = 200;

struct TargetRowsRead {
    std::vector<TargetDataRow> rows;
    bool cancelled = false;
};
// `progress(rows read, rows the filter lists)` now and then; false stops the read. Throws SqlError.
TargetRowsRead ReadTargetRows(const QSqlDatabase& db, const TargetRowFilter& filter,
                              const std::function<bool(qint64 rowsRead, qint64 rowCount)>& progress = {});
