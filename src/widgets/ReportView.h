#pragma once
// The main window's lists: whole rows, several selected at once, read-only, a popup menu of
// their own, a header that sorts at a click (the page decides how).
#include <QList>

class QTreeView;

void SetUpReportView(QTreeView* view);
// The selected rows' numbers from the top down.
QList<int> SelectedRowsInOrder(const QTreeView* view);
