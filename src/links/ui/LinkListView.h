#pragma once
// The link window's list: a check box per row, the six link columns and the row's key.
// Rows may be painted by position with the pale row colours; a header click sorts by that
// column's text without regard to letter case, in a direction that flips with every click and
// is shared by all columns for the whole run.
#include "links/LinkRows.h"

#include <QTreeWidget>

class LinkListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit LinkListView(QWidget* parent = nullptr);

    // Paints rows by position (mode 0) or leaves the default background.
    void setRowColours(bool on);
    bool rowColours() const { return coloured; }
    // Background of the row at `position` when row colours are on; invalid otherwise.
    QColor rowColour(int position) const;

    void addRows(const QList<LinkRow>& rows);
    static qint64 uniqidOf(const QTreeWidgetItem* item);
    static LinkRow rowOf(const QTreeWidgetItem* item);

    // Highlighted rows, top to bottom.
    QList<QTreeWidgetItem*> selectedInListOrder() const;
    QList<qint64> selectedIds() const;
    QList<QTreeWidgetItem*> allRows() const;

    // What a click on header `column` does.
    void sortByColumn(int column);
    // The direction the next header click sorts in (descending at the start of the run).
    static Qt::SortOrder nextSortOrder();

private:
    bool coloured = false;
};
