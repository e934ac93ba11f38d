#pragma once
// Which columns pair a target SKU row (TB_Object) with source rows, and where the source rows
// come from. The SQL fragments here are the program's own table of names: nothing outside the
// program ever reaches them.
#include <QString>
#include <QStringList>

// 0..8, the entry of the association drop-down; persisted as Parameter::AssociationMode.
using AssociationMode = int;
inline constexpr int kAssociationModeCount = 9;

enum class SourceKind {
    Shop,           // TB_Source, filled by the source download
    PriceList,      // TB_Source_Price: pairs by merchant code alone
    StockList,      // TB_Source_Stock
    AbsentFromStock // target rows with no partner in TB_Source_Stock
};

// The drop-down's entries, in mode order.
QStringList associationModeCaptions();
bool isValidAssociationMode(int mode);

// The association value: the key columns joined without separator, compared without regard
// to letter case (the concatenation of case-blind columns is not case-blind by itself).
// Unqualified: refers to whichever table the statement reads.
QString keyExpression(AssociationMode mode);
// The same over the source side of the comparison join (alias b).
QString qualifiedKeyExpression(AssociationMode mode);
// The join condition between target a and source b, starting with "on ".
QString pairCondition(AssociationMode mode);
// The key's columns one by one, each with `prefix` ("a." or ""), joined by ",": what the pair
// condition compares.
QString keyColumns(AssociationMode mode, const QString& prefix);
// How many columns the key joins.
int keyPartCount(AssociationMode mode);

// Texts of the two mode questions and the duplicate warning.
inline const QString kChangeAssociationQuestion =
    QStringLiteral("是否要更改\"关联值设定\"?\r\n\r\n(提示:关联值是作为同步的唯一识别标志,如源与目标不一致,"
                   "将不能同步到数据)");
inline const QString kTooManyDuplicatesWarning =
    QStringLiteral("检查到目标店铺过多关联值不是唯一的，请维护或改变关联值设定,确保商品可以一一对应.\r\n\r\n"
                   "(可通过“关联值自动检查工具”查看哪些关联值不唯一)");
// Up to this many duplicate groups the comparison still runs.
inline constexpr int kDuplicateGroupsAllowed = 10;
