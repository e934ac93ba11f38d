#pragma once
// The main window's lists: whole rows, several selected at once, read-only, a popup menu of
// their own, a header that sorts at a click (the page decides how).
#include <QList>

class QTreeView;

void SetUpReportView(QTreeView* view);
// A click on a column header: sorts the view's model by that column, ascending and descending in
// turn (`ascending` holds which comes next), and shows the indicator.
void SortByHeaderClick(QTreeView* view, int column, bool& ascending);
// The selected rows' numbers from the top down.
QList<int> SelectedRowsInOrder(const QTreeView* view);
