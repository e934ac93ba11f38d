#pragma once
// A custom list's rows for the view: column 0 the running number "序号", then the list's columns
// (CustomListShape). The store key of each row has no column. Rows keep their running numbers
// until the next read, whatever is deleted or sorted meanwhile.
#include "customlists/CustomListKind.h"
#include "customlists/CustomListRow.h"

#include <QAbstractTableModel>
#include <vector>

class CustomListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CustomListModel(CustomListKind kind, QObject* parent = nullptr);

    const CustomListShape& shape() const { return listShape; }
    // The view column that shows field `field`.
    static int columnOfField(int field) { return field + 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stable, by the column's texts as the main window's lists compare them.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setRows(std::vector<CustomListRow> rows);
    void clear() { setRows({}); }
    const CustomListRow& row(int r) const { return rows[size_t(r)]; }
    QString text(int r, int field) const { return rows[size_t(r)].texts[size_t(field)]; }
    void setText(int r, int field, const QString& text);
    // Rows at these positions go; the others keep their order and numbers.
    void removeRowsAt(QList<int> positions);
    static constexpr qsizetype kMostRemovedOneByOne = 16;

private:
    const CustomListShape& listShape;
    std::vector<CustomListRow> rows;
};
