#pragma once
// The comparison list's model: a vector of compact ComparisonRow records.
//
// Columns: 0 is the caption ("淘宝会员号", with the check box), column c is sub-item c - 1, so the
// 17 columns show the caption and sub-items 0..15; sub-item 16 (Uniqid) has no column.
//
// For the flows that work on the list (stock and price upload, listing, the sync plan, export):
//   rowCount(), row(i), text(i, position)      read rows by position (ComparisonRow's table)
//   isChecked(i), checkedRows(), firstCheckedRow()
//   setChecked(i, on), uncheck(i)              the list repaints the row; a row paired with
//                                              several sources is never checked
//   setTargetQuantity(i, text), setTargetPrice(i, text), setText(i, position, text)
//                                              write back what a push stored in TB_Object
//   removeRowsAt(rows)                         rows deleted from the store
// Rows keep their positions until the next refresh, delete or sort.
//
// Colours and icons are the window's business (see ComparisonListModel); this model tells which
// rows draw in red (isRedRow) and which icon a row shows (row(i).icon()).
#include "comparison/ComparisonRow.h"

#include <QAbstractTableModel>
#include <QList>
#include <vector>

class ComparisonModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 17;

    explicit ComparisonModel(QObject* parent = nullptr);

    // Column captions in column order, and the widths the list starts with (0: hidden).
    static QStringList columnCaptions();
    static QList<int> columnWidths();
    // The row position a column shows (ComparisonRow::kCaption for column 0).
    static int positionOfColumn(int column) { return column - 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stable sort by the column's texts (CompareListTexts).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Replaces every row at once.
    void setRows(std::vector<ComparisonRow> rows);
    void clear();

    // How red text is decided: in incremental mode a checked row is red; otherwise a row whose
    // target and source quantity texts differ, or price texts with the custom price list.
    void setRedRule(bool incremental, bool comparesPrices);
    bool isRedRow(int row) const;

    const ComparisonRow& row(int row) const { return rows[size_t(row)]; }
    QString text(int row, int position) const { return rows[size_t(row)].text(position); }
    bool isChecked(int row) const { return rows[size_t(row)].checked(); }
    QList<int> checkedRows() const;
    // The first checked row from the top, or -1.
    int firstCheckedRow() const;
    void setChecked(int row, bool on);
    void uncheck(int row) { setChecked(row, false); }
    void setRowsChecked(const QList<int>& rowNumbers, bool on);
    void setAllChecked(bool on);
    // Marks or unmarks rows "不同步此SKU"; a marked row loses its check mark.
    void setDoNotSync(const QList<int>& rowNumbers, bool on);
    // False when the position cannot hold `value` (see ComparisonRow::setText).
    bool setText(int row, int position, const QString& value);
    bool setTargetQuantity(int row, const QString& quantity) {
        return setText(row, ComparisonRow::TargetQuantity, quantity);
    }
    bool setTargetPrice(int row, const QString& price) {
        return setText(row, ComparisonRow::TargetPrice, price);
    }
    // A few runs of rows are removed run by run, so the view keeps its scroll position and
    // selection; more runs reset the model in one pass.
    void removeRowsAt(QList<int> rowNumbers);
    static constexpr qsizetype kMostRunsRemovedOneByOne = 16;

    // Rows whose target and source quantity texts differ (the totals of "显示所有").
    int differingQuantityCount() const;
    // Bytes held by the rows.
    qsizetype memoryBytes() const;

private:
    void emitRowChanged(int row);
    // A row paired with several sources takes no check mark: which quantity to push is unknown.
    bool checkable(int row, bool on) const;

    std::vector<ComparisonRow> rows;
    bool incremental = false;
    bool comparesPrices = false;
};
