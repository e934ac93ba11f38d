#pragma once
// The link intake window: item page addresses pasted one per line are corrected, checked and
// added to the links of one group; or "搜索" collects the item links of a shop's search pages
// (ShopSearch) into the box and, on the seller's word, adds them.
#include "common/Dialogs.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class BusyPanel;
class ShopSearch;

class AddLinksDialog : public QDialog {
    Q_OBJECT
public:
    AddLinksDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // The mode and group the links go to, and the caption.
    void prepare(int mode, qint64 groupKey, const QString& caption);
    int mode() const { return currentMode; }
    qint64 groupKey() const { return currentGroup; }

    // A line for the debug pane (shown with Ctrl+Alt+I).
    void appendDebug(const QString& text);

    // Esc, the close button and "取消" all end here: a search still running stops with the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSearchBar();
    QWidget* buildBottomBar();
    void restoreSearchBar();
    void linksChanged();
    void addClicked();
    void searchClicked();
    void searchFinished(int found);
    void searchStopped(const QString& caption, const QString& message, DialogIcon icon);
    void placeProgressPanel();
    void showProgress(const QString& caption);
    // Inserts `lines` (checked item page lines) into the group; false after an engine error.
    bool insertLines(const QStringList& lines);

    QSqlDatabase db;
    int currentMode = 0;
    qint64 currentGroup = 0;

    QComboBox* shopTypeBox = nullptr;
    QLineEdit* shopAddressEdit = nullptr;
    QLineEdit* searchKeywordEdit = nullptr;
    QPushButton* shopSearchButton = nullptr;
    QPlainTextEdit* linksEdit = nullptr;
    QCheckBox* autoCorrectBox = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* statusLine = nullptr;
    QPlainTextEdit* debugLog = nullptr;
    BusyPanel* progressPanel = nullptr;
    ShopSearch* search = nullptr;
};
