#pragma once
// The downloaded target rows as the viewer lists them: 13 columns, a check box and the
// distribution icon in the first, the six pale colours by position.
#include "checks/TargetRows.h"

#include <QAbstractTableModel>

class TargetDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Account, Title, OuterId, Color, Sku, Quantity, Price, OuterIdSku, NumIid, SkuId, Status, SkuProperties, OldCode, kColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    static QStringList columnCaptions();
    static QList<int> columnWidths();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<TargetDataRow> rows);
    // Removes these rows (any order).
    void removeRowsAt(QList<int> rowNumbers);
    const TargetDataRow& row(int r) const { return rows[size_t(r)]; }
    QString text(int row, int column) const;

private:
    std::vector<TargetDataRow> rows;
};
