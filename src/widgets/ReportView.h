#pragma once
// The main window's lists: whole rows, several selected at once, read-only, a popup menu of
// their own, a header that sorts at a click (the page decides how).
#include <QList>
#include <QString>
#include <functional>

class QTreeView;

void SetUpReportView(QTreeView* view);
// The columns' starting widths; a width of 0 hides its column.
void SetColumnWidths(QTreeView* view, const QList<int>& widths);
// A click on a column header: sorts the view's model by that column, ascending and descending in
// turn (`ascending` holds which comes next), and shows the indicator.
void SortByHeaderClick(QTreeView* view, int column, bool& ascending);
// The lists' delete question for `rows` (selected, from the top down): with none,
// "请选择要删除的项" and the focus to the list; one row is named by `nameOfRow`, several are
// counted. True when the seller answered Yes.
bool ConfirmRowDeletion(QTreeView* view, const QList<int>& rows, const std::function<QString(int row)>& nameOfRow);
// The selected rows' numbers from the top down.
QList<int> SelectedRowsInOrder(const QTreeView* view);
