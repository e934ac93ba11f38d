#pragma once
// A cell's stored value as the sheet shows it, and where a cell reference points.
#include <QString>
#include <QStringView>
#include <optional>

// A number as Excel's General format shows it, up to 15 significant digits: "12.0" and "1.2E1"
// are "12", "0.10000000000000001" is "0.1", 6308712450021 stays all digits. Text that is not a
// number comes back as it is.
QString XlsxNumberText(QStringView stored);

// A date cell's day count as "yyyy-MM-dd" (the time of day dropped); nothing when the count is
// outside the dates Excel shows.
std::optional<QString> XlsxDateText(QStringView stored, bool date1904);

struct XlsxCellPosition {
    int row = 0;    // 1-based; 0 when the reference has none
    int column = 0; // 1-based
};
// "B3" → row 3, column 2; nothing when the reference is malformed. A row or column past maxRow /
// maxColumn comes back as one past it, however long the reference.
std::optional<XlsxCellPosition> ParseXlsxCellReference(QStringView reference, int maxRow, int maxColumn);
