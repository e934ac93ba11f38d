#pragma once
// The download-source configuration window: the source links (mode 0) or the target links
// (mode 1) in their groups, with check marks, merchant-code tools, link intake, exports and, in
// mode 1, the download of the shop's own listing. One instance serves the whole run; the opener
// sets the mode before each showing.
#include "common/OperationState.h"
#include "taobao/TaobaoSession.h"

#include <QDialog>
#include <QSqlDatabase>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class BusyPanel;
class CheckedGroupBox;
class LinkListView;
class ShopListingDownload;
class AddLinksDialog;
class MoveToGroupDialog;

class LinkListDialog : public QDialog {
    Q_OBJECT
public:
    LinkListDialog(TaobaoSession& session, QSqlDatabase db, QWidget* parent = nullptr);
    ~LinkListDialog() override;

    void setMode(int mode);
    int mode() const { return currentMode; }

    void reloadGroups();
    void reloadList();
    void showTotal();
    // Background of list row `index` (mode 0); invalid in mode 1.
    QColor rowColour(int index) const;
    // Copies column `column` of the selected rows.
    void copyColumn(int column);

    // The progress panel is up: reloads, saving and searching do nothing.
    bool busy() const;

signals:
    // A reload of the list ran to its end (or was cancelled).
    void dataListed();
    // The shop listing download ended, completed or not.
    void listingDownloadEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Layout.
    void buildToolBar();
    QWidget* buildFilterBar();
    QWidget* buildBottomBar();
    void buildListMenu();
    void connectProgressPanel();
    void applyModeLayout();
    void enableMainArea(bool enabled);
    void placeProgressPanel();

    // List and check marks.
    void groupChecksChanged();
    void checkAllClicked(bool checked);
    void checkSelected(bool checked);
    void saveConfigClicked();
    QStringList checkedGroups() const;

    // Groups.
    void newGroupClicked();
    void renameGroupClicked();
    void deleteGroupClicked();
    void moveToGroupClicked();
    void searchAddClicked();

    // Rows.
    void deleteSelectedClicked();
    void exportSelectedClicked();
    void exportAllClicked();
    void openPageClicked();
    bool warnWhenNothingSelected(const QString& warning);

    // Merchant codes.
    void codesFromTitlesClicked();
    void customCodeClicked();
    void clearCodesClicked();
    void blankCodesClicked();
    void generateCodesClicked();
    void codesFromSourceTitlesClicked();

    // Shop listing.
    void downloadListingClicked(int kind);

    TaobaoSession& session;
    QSqlDatabase db;
    int currentMode = 0;
    // The window's own long-operation state: its progress panel and cancel flag.
    OperationState progress;
    static constexpr int kPanel = OperationState::TargetPanel;

    QToolBar* toolBar = nullptr;
    QAction* addLinksAction = nullptr;
    QToolButton* groupAdminButton = nullptr;
    QToolButton* otherFunctionsButton = nullptr;
    QAction* conditionLabelAction = nullptr;
    QAction* conditionAction = nullptr;
    QLineEdit* conditionEdit = nullptr;
    QAction* listingAction = nullptr;
    QToolButton* listingButton = nullptr;

    QWidget* filterBar = nullptr;
    QCheckBox* checkAllBox = nullptr;
    CheckedGroupBox* groupBox = nullptr;
    QLineEdit* keywordEdit = nullptr;
    QPushButton* searchButton = nullptr;

    LinkListView* linkList = nullptr;
    QMenu* listMenu = nullptr;
    QAction* blankCodesAction = nullptr;
    QAction* generateCodesAction = nullptr;
    QAction* codesFromSourceTitlesAction = nullptr;

    QWidget* bottomBar = nullptr;
    QCheckBox* otherModeMissingBox = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* statusLine = nullptr;
    BusyPanel* progressPanel = nullptr;
    QTimer* fillTimer = nullptr;

    ShopListingDownload* listing = nullptr;
    MoveToGroupDialog* moveDialog = nullptr;
    AddLinksDialog* addDialog = nullptr;
};
