#pragma once
// "同步记录": the runs that wrote to the shop, newest first with their counts, and the requests of
// the chosen run (or, after a search, every request whose item id or merchant code holds the
// text), exported with the shared CSV writer.
#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QTreeWidget;
struct PushEntryRow;

class PushJournalWindow : public QDialog {
    Q_OBJECT
public:
    PushJournalWindow(QSqlDatabase db, QWidget* parent = nullptr);

    // Reads the runs again; the first is chosen.
    void reload();

private:
    void runChosen();
    void search();
    void showEntries(const QList<PushEntryRow>& entries);
    void exportEntries();

    QSqlDatabase db;
    QLineEdit* searchBox = nullptr;
    QTreeWidget* runs = nullptr;
    QTreeWidget* entries = nullptr;
};
