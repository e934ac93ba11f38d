#pragma once
// What the check windows' lists share: a numbered, read-only list with the six pale row colours, a
// popup menu, its selected texts copied, and its rows exported.
#include <QStringList>
#include <functional>

class QMenu;
class QTreeWidget;
class QWidget;

QTreeWidget* NewCheckList(const QStringList& captions, const QString& name, QWidget* parent);
// Adds a row numbered after the last one; `red` paints its text red.
void AddCheckRow(QTreeWidget* list, const QStringList& texts, bool red = false);
// Column `column` of the selected rows onto the clipboard, one per line.
void CopySelectedColumn(QTreeWidget* list, int column);
// "导出列表数据(&E)..." of every row, with the row number first.
void ExportCheckList(QTreeWidget* list);
// The popup menu of `list`, built by `fill` at each right click.
void SetCheckListMenu(QTreeWidget* list, const std::function<void(QMenu& menu)>& fill);
