#pragma once
// "同步记录": the runs that wrote to the shop, newest first with their counts, and the requests of
// the chosen run (or, after a search, every request whose item id or merchant code holds the
// text), exported with the shared CSV writer.
#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QTreeWidget;
struct PushEntryRow;

class PushJournalDialog : public QDialog {
    Q_OBJECT
public:
    PushJournalDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // Reads the runs again; the first is chosen.
    void reload();
    // The run whose "撤销此次同步" was asked for (the window then closed); 0 when none.
    qint64 requestedUndo() const { return undoRun; }

private:
    void runChosen();
    void search();
    void showEntries(const QList<PushEntryRow>& entries);
    void exportEntries();
    void undoChosenRun();
    // "核对结果未知...": the seller says of each open increment whether the shop took it.
    void settleOpenDoubts();
    void showOpenDoubtCount();

    QSqlDatabase db;
    QLineEdit* searchBox = nullptr;
    QTreeWidget* runs = nullptr;
    QTreeWidget* entries = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* settleButton = nullptr;
    qint64 undoRun = 0;
};
