#pragma once
// The source list's model: the 14 columns of the supplier's SKUs, striped by position, with the
// item's small picture in the first column.
#include "sourcelists/SourceRows.h"

#include <QAbstractTableModel>

class SourceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 14;
    enum Column {
        Title,
        OuterId,
        Color,
        Sku,
        Quantity,
        Price,
        OuterIdSku,
        NumIid,
        SkuId,
        Status,
        Nick,
        SkuProperties,
        OldCode,
        Empty,
    };

    using QAbstractTableModel::QAbstractTableModel;

    static QStringList columnCaptions();
    // Widths as the list opens: 1 and 0 keep a column out of sight while its texts stay.
    static QList<int> columnWidths();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void setRows(std::vector<SourceRow> rows);
    void clear();
    // Removes these rows (in any order); the others keep their order.
    void removeRowsAt(QList<int> rowNumbers);
    const SourceRow& row(int r) const { return rows[size_t(r)]; }
    // The text a column shows.
    QString text(int row, int column) const;
    qsizetype memoryBytes() const;

private:
    std::vector<SourceRow> rows;
};
