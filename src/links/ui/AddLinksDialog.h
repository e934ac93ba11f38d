#pragma once
// The link intake window: item page addresses pasted one per line are corrected, checked and
// added to the links of one group. The shop page search bar is shown but not yet in service.
#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class BusyPanel;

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

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSearchBar();
    QWidget* buildBottomBar();
    void restoreSearchBar();
    void linksChanged();
    void addClicked();
    void placeProgressPanel();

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
};
