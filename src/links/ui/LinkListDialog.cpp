// The link window's construction, layout and showing.
#include "links/ui/LinkListDialog.h"

#include "common/Dialogs.h"
#include "common/Timings.h"
#include "links/LinkMode.h"
#include "links/ShopListingDownload.h"
#include "links/ui/CheckedGroupBox.h"
#include "links/ui/LinkListView.h"
#include "widgets/BusyPanel.h"
#include "widgets/MenuButtons.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QPushButton* plainButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter in the keyword box searches; it must never press a button of the dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The menu owns the action; the returned pointer is for connecting it or for changing it later.
QAction* namedAction(QMenu* menu, const QString& text, const char* name) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

LinkListDialog::LinkListDialog(TaobaoSession& session, QSqlDatabase db, QWidget* parent)
    : QDialog(parent), session(session), db(std::move(db)) {
    setObjectName(QStringLiteral("LinkListDialog"));
    setWindowTitle(QStringLiteral("配置源下载源(对方店铺)"));
    resize(1060, 620);

    linkList = new LinkListView(this);
    linkList->setObjectName(QStringLiteral("linkList"));
    linkList->setContextMenuPolicy(Qt::CustomContextMenu);

    // The order matters: buildListMenu connects to linkList and hangs its menu on
    // otherFunctionsButton, which buildToolBar creates. The layout below needs all the bars to
    // exist.
    buildToolBar();
    filterBar = buildFilterBar();
    bottomBar = buildBottomBar();
    buildListMenu();

    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setFrameShape(QFrame::StyledPanel);
    statusLine->setFrameShadow(QFrame::Sunken);
    statusLine->setContentsMargins(4, 2, 4, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(filterBar);
    layout->addWidget(linkList, 1);
    layout->addWidget(bottomBar);
    layout->addWidget(statusLine);

    // Not part of the layout: it floats over the list and is centred by placeProgressPanel. It has
    // to exist before connectProgressPanel wires it up.
    progressPanel = new BusyPanel(this, QSize(346, 78), QSize(261, 27));
    progressPanel->setObjectName(QStringLiteral("progressPanel"));
    connectProgressPanel();

    // Single shot, and starting it again restarts the wait, so showing the window twice in quick
    // succession fills the list once.
    fillTimer = new QTimer(this);
    fillTimer->setSingleShot(true);
    connect(fillTimer, &QTimer::timeout, this, &LinkListDialog::reloadList);

    // The parameter db was moved into the member in the initializer list, so the body must use
    // this->db; plain db would pass on the emptied parameter.
    listing = new ShopListingDownload(session, progress, Dialogs::instance(), kPanel, this->db, this);
    // Slots run in the order they were connected: after a completed download the list is reloaded
    // first and listingDownloadEnded follows. A stopped download goes straight to
    // listingDownloadEnded, without a reload from here.
    connect(listing, &ShopListingDownload::completed, this, &LinkListDialog::reloadList);
    connect(listing, &ShopListingDownload::completed, this, &LinkListDialog::listingDownloadEnded);
    connect(listing, &ShopListingDownload::stopped, this, &LinkListDialog::listingDownloadEnded);
}

LinkListDialog::~LinkListDialog() = default;

void LinkListDialog::buildToolBar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid #c8c8c8; padding: 2px; }"));

    addLinksAction = toolBar->addAction(QStringLiteral("搜索添加宝贝链接 "));
    addLinksAction->setObjectName(QStringLiteral("addLinksAction"));
    connect(addLinksAction, &QAction::triggered, this, &LinkListDialog::searchAddClicked);
    toolBar->addSeparator();

    // The dialog is the parent because QToolButton::setMenu does not take ownership of the menu.
    auto* groupMenu = new QMenu(this);
    connect(namedAction(groupMenu, QStringLiteral("新建分组"), "newGroupAction"), &QAction::triggered, this,
            &LinkListDialog::newGroupClicked);
    connect(namedAction(groupMenu, QStringLiteral("修改组名"), "renameGroupAction"), &QAction::triggered, this,
            &LinkListDialog::renameGroupClicked);
    connect(namedAction(groupMenu, QStringLiteral("删除分组"), "deleteGroupAction"), &QAction::triggered, this,
            &LinkListDialog::deleteGroupClicked);
    groupAdminButton = new QToolButton(toolBar);
    groupAdminButton->setObjectName(QStringLiteral("groupAdminButton"));
    groupAdminButton->setText(QStringLiteral("分组管理"));
    groupAdminButton->setMenu(groupMenu);
    // The button has no action of its own; pressing it opens the menu at once.
    groupAdminButton->setPopupMode(QToolButton::InstantPopup);
    ReleaseHoverWhenMenuCloses(groupAdminButton);
    toolBar->addWidget(groupAdminButton);

    // Gets its menu only in buildListMenu, since it shares the one that opens on a right click in
    // the list.
    otherFunctionsButton = new QToolButton(toolBar);
    otherFunctionsButton->setObjectName(QStringLiteral("otherFunctionsButton"));
    otherFunctionsButton->setText(QStringLiteral("其他功能"));
    otherFunctionsButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(otherFunctionsButton);
    toolBar->addSeparator();

    // A widget in a QToolBar is shown and hidden through the action that addWidget returns, not
    // through its own setVisible. The actions of the label, the field and the listing button are
    // therefore kept for applyModeLayout.
    conditionLabelAction = toolBar->addWidget(new QLabel(QStringLiteral(" 下载条件:"), toolBar));
    conditionEdit = new QLineEdit(toolBar);
    conditionEdit->setObjectName(QStringLiteral("conditionEdit"));
    conditionEdit->setMaxLength(120);
    conditionEdit->setFixedWidth(160);
    conditionAction = toolBar->addWidget(conditionEdit);

    auto* listingMenu = new QMenu(this);
    // Both entries lead to the same handler and differ only in the kind of listing they pass on.
    connect(namedAction(listingMenu, QStringLiteral("下载当前店铺销售中的列表(&S)"), "downloadOnSaleAction"),
            &QAction::triggered, this, [this] { downloadListingClicked(ShopListingDownload::OnSale); });
    listingMenu->addSeparator();
    connect(namedAction(listingMenu, QStringLiteral("下载当前店铺仓库中的列表(&K)"), "downloadWarehouseAction"),
            &QAction::triggered, this, [this] { downloadListingClicked(ShopListingDownload::Warehouse); });
    listingButton = new QToolButton(toolBar);
    listingButton->setObjectName(QStringLiteral("listingButton"));
    listingButton->setText(QStringLiteral("下载当前店铺宝贝列表"));
    listingButton->setMenu(listingMenu);
    listingButton->setPopupMode(QToolButton::InstantPopup);
    ReleaseHoverWhenMenuCloses(listingButton);
    listingAction = toolBar->addWidget(listingButton);
}

QWidget* LinkListDialog::buildFilterBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("filterBar"));
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);

    checkAllBox = new QCheckBox(QStringLiteral("宝贝列表(全部勾选/不勾选)"), bar);
    checkAllBox->setObjectName(QStringLiteral("checkAllBox"));
    // clicked comes only from the user, unlike toggled, so code may set the box without running
    // checkAllClicked.
    connect(checkAllBox, &QCheckBox::clicked, this, &LinkListDialog::checkAllClicked);
    row->addWidget(checkAllBox);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("筛选:  组:"), bar));

    groupBox = new CheckedGroupBox(bar);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setMinimumWidth(200);
    // Only a click in the list emits this; setGroups and setCheckedNames stay silent, so filling
    // the box from code does not start the filter.
    connect(groupBox, &CheckedGroupBox::checksChanged, this, &LinkListDialog::groupChecksChanged);
    row->addWidget(groupBox);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("关键字:"), bar));

    keywordEdit = new QLineEdit(bar);
    keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    keywordEdit->setMinimumWidth(180);
    // Enter does the same as the search button. It relies on plainButton switching off
    // auto-default, since otherwise Enter would press a button of the dialog as well.
    connect(keywordEdit, &QLineEdit::returnPressed, this, &LinkListDialog::reloadList);
    row->addWidget(keywordEdit);

    searchButton = plainButton(QStringLiteral("搜索"), QStringLiteral("searchButton"), bar);
    connect(searchButton, &QPushButton::clicked, this, &LinkListDialog::reloadList);
    row->addWidget(searchButton);
    row->addStretch(1);
    return bar;
}

QWidget* LinkListDialog::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 6, 6);
    // Created without a caption: the text names the opposite list and so depends on the mode,
    // which applyModeLayout fills in.
    otherModeMissingBox = new QCheckBox(bar);
    otherModeMissingBox->setObjectName(QStringLiteral("otherModeMissingBox"));
    // Bound to clicked so that the setChecked(false) in showEvent does not reload the list; the
    // fill timer does that a little later.
    connect(otherModeMissingBox, &QCheckBox::clicked, this, &LinkListDialog::reloadList);
    row->addWidget(otherModeMissingBox);
    row->addStretch(1);
    saveButton = plainButton(QStringLiteral("保存配置"), QStringLiteral("saveButton"), bar);
    saveButton->setMinimumWidth(90);
    connect(saveButton, &QPushButton::clicked, this, &LinkListDialog::saveConfigClicked);
    row->addWidget(saveButton);
    closeButton = plainButton(QStringLiteral("取消"), QStringLiteral("closeButton"), bar);
    closeButton->setMinimumWidth(90);
    // Hides the dialog, and hideEvent then asks a running listing download to stop.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(closeButton);
    return bar;
}

// Builds the one menu that serves both the right click in the list and the "其他功能" button. Actions
// whose visibility depends on the mode are kept in members; the others are reached only through
// their connections.
void LinkListDialog::buildListMenu() {
    listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("listMenu"));
    QMenu* m = listMenu;
    // This selects rows and leaves their check marks alone; the two entries that follow turn a
    // selection into check marks.
    connect(namedAction(m, QStringLiteral("全选(&A)"), "selectAllAction"), &QAction::triggered, linkList,
            &QTreeWidget::selectAll);
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("选中-勾选 "), "checkSelectedAction"), &QAction::triggered, this,
            [this] { checkSelected(true); });
    connect(namedAction(m, QStringLiteral("选中-取消勾选"), "uncheckSelectedAction"), &QAction::triggered, this,
            [this] { checkSelected(false); });
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("删除选中项(&D)"), "deleteSelectedAction"), &QAction::triggered, this,
            &LinkListDialog::deleteSelectedClicked);
    connect(namedAction(m, QStringLiteral("清除商家编码"), "clearCodesAction"), &QAction::triggered, this,
            &LinkListDialog::clearCodesClicked);
    blankCodesAction = namedAction(m, QStringLiteral("选中商家编码设为空"), "blankCodesAction");
    connect(blankCodesAction, &QAction::triggered, this, &LinkListDialog::blankCodesClicked);
    m->addSeparator();

    QMenu* copy = m->addMenu(QStringLiteral("复制文本"));
    // This table and the captions below belong together by index: entry 1 pairs copyItemIdAction
    // and NumIidColumn with "复制宝贝数字ID". A new copy entry needs a row in both arrays, in the same
    // place, and a higher loop bound.
    const std::pair<const char*, int> copies[] = {{"copyCodeAction", MainCodeColumn},
                                                  {"copyItemIdAction", NumIidColumn},
                                                  {"copyTitleAction", TitleColumn},
                                                  {"copyUrlAction", UrlColumn}};
    const QString copyCaptions[] = {QStringLiteral("复制商家编码"), QStringLiteral("复制宝贝数字ID"),
                                    QStringLiteral("复制宝贝名称"), QStringLiteral("复制宝贝链接地址(URL)")};
    for (int i = 0; i < 4; ++i) {
        // A copy for each round, captured by value: the action fires long after the loop and its
        // variables are gone.
        const int column = copies[i].second;
        connect(namedAction(copy, copyCaptions[i], copies[i].first), &QAction::triggered, this,
                [this, column] { copyColumn(column); });
    }
    QMenu* exports = m->addMenu(QStringLiteral("导出(&E)"));
    connect(namedAction(exports, QStringLiteral("选中项另存为..."), "exportSelectedAction"), &QAction::triggered,
            this, &LinkListDialog::exportSelectedClicked);
    connect(namedAction(exports, QStringLiteral("导出列表数据(&E)..."), "exportAllAction"), &QAction::triggered,
            this, &LinkListDialog::exportAllClicked);
    connect(namedAction(m, QStringLiteral("移动到组..."), "moveToGroupAction"), &QAction::triggered, this,
            &LinkListDialog::moveToGroupClicked);
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("自定义商家编码"), "customCodeAction"), &QAction::triggered, this,
            &LinkListDialog::customCodeClicked);
    generateCodesAction = namedAction(m, QStringLiteral("选中项-批量生成主商家编码"), "generateCodesAction");
    connect(generateCodesAction, &QAction::triggered, this, &LinkListDialog::generateCodesClicked);
    codesFromSourceTitlesAction =
        namedAction(m, QStringLiteral("选中项-与源标题关联生成自定义商家编码"), "codesFromSourceTitlesAction");
    connect(codesFromSourceTitlesAction, &QAction::triggered, this,
            &LinkListDialog::codesFromSourceTitlesClicked);
    connect(namedAction(m, QStringLiteral("选中项-自动截取标题中商家编码(推荐)(&W)"), "codesFromTitlesAction"),
            &QAction::triggered, this, &LinkListDialog::codesFromTitlesClicked);
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("打开所选项网页地址(&T)"), "openPageAction"), &QAction::triggered, this,
            &LinkListDialog::openPageClicked);

    // Sharing the menu means that hiding an action in applyModeLayout takes it out of both places.
    otherFunctionsButton->setMenu(listMenu);
    ReleaseHoverWhenMenuCloses(otherFunctionsButton);
    // For a scroll area such as the tree the position is given in viewport coordinates. Mapping it
    // from linkList itself would shift the menu by the height of the header.
    connect(linkList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { listMenu->popup(linkList->viewport()->mapToGlobal(at)); });
}

// Ties the state object to the panel: the code doing the work only talks to progress, and the
// signals show, relabel and hide the widget. The panel number in the signals is ignored, so
// whatever progress shows appears in this one panel.
void LinkListDialog::connectProgressPanel() {
    connect(&progress, &OperationState::panelShown, this, [this](int, const QString& caption) {
        placeProgressPanel();
        progressPanel->setCaption(caption);
        progressPanel->show();
        progressPanel->raise();
        // Lets the panel appear before the caller goes on with work that may block the event loop.
        // User input is left out, so that no click is handled in the middle of an operation that
        // is just starting.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    connect(&progress, &OperationState::panelCaptionChanged, progressPanel,
            [this](int, const QString& caption) { progressPanel->setCaption(caption); });
    connect(&progress, &OperationState::panelHidden, progressPanel, &QWidget::hide);
    // Cancel is only a request. The panel stays visible until the operation reacts to it and
    // progress reports panelHidden.
    connect(progressPanel, &BusyPanel::cancelClicked, this, [this] { progress.requestCancel(kPanel); });
}

// Half of the space left over on each side: a panel of 346 by 78 in a window of 1060 by 620 goes
// to (357, 271).
void LinkListDialog::placeProgressPanel() {
    progressPanel->move((width() - progressPanel->width()) / 2, (height() - progressPanel->height()) / 2);
}

// No layout manages the panel, so it has to be centred again after every change of size.
void LinkListDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeProgressPanel();
}

// Records the mode only; captions and visible actions follow in applyModeLayout at the next
// showEvent, so it belongs before showing the window. Any value other than Target counts as
// Source.
void LinkListDialog::setMode(int mode) {
    currentMode = mode == LinkMode::Target ? LinkMode::Target : LinkMode::Source;
}

bool LinkListDialog::busy() const {
    return progress.isBusy();
}

// Leaves out the progress panel, whose cancel button has to stay usable while the rest is
// disabled, and the status line. The casts give the braced list a single element type, without
// which the loop does not compile.
void LinkListDialog::enableMainArea(bool enabled) {
    for (QWidget* part : {static_cast<QWidget*>(toolBar), filterBar, static_cast<QWidget*>(linkList), bottomBar})
        part->setEnabled(enabled);
}

// Sets everything that differs between the two modes, and sets each item in both directions,
// because the same dialog object may be shown first for one mode and then for the other. Target
// mode adds the condition field, the shop listing button and the two code actions that apply to
// it; generating main codes is offered in source mode only.
void LinkListDialog::applyModeLayout() {
    const bool target = currentMode == LinkMode::Target;
    addLinksAction->setText(target ? QStringLiteral("搜索添加宝贝链接(目标店铺)")
                               : QStringLiteral("搜索添加宝贝链接(源店铺)"));
    blankCodesAction->setVisible(target);
    generateCodesAction->setVisible(!target);
    codesFromSourceTitlesAction->setVisible(target);
    conditionLabelAction->setVisible(target);
    conditionAction->setVisible(target);
    listingAction->setVisible(target);
    // Only a logged-in shop has a session to list its own items with.
    listingButton->setEnabled(!session.sessionKey().isEmpty());
    otherModeMissingBox->setText(target
                                 ? QStringLiteral("显示[配置源下载源]没有的宝贝-以主商家编码关联判断")
                                 : QStringLiteral("显示[配置目标店铺下载源]没有的宝贝-以主商家编码关联判断"));
    linkList->setRowColours(!target);
}

// Puts the window back to a fresh state on every showing, since the object and its widgets outlive
// a close. The filters are reset before the timer starts, so the delayed reloadList works with an
// empty keyword and an unticked box.
void LinkListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A panel left over from an operation of the last showing is taken down, so that the window
    // does not open underneath it.
    if (progress.isBusy())
        progress.hidePanel(kPanel);
    // An operation may have ended with the main area still disabled.
    enableMainArea(true);
    otherModeMissingBox->setChecked(false);
    applyModeLayout();
    // The old rows go at once, so rows of the other mode are not seen during the delay, and
    // showTotal runs after the clearing.
    linkList->clear();
    reloadGroups();
    showTotal();
    keywordEdit->clear();
    // The fill is put off so that the window can appear first, with the list following after the
    // configured delay.
    fillTimer->start(Timings::current().linkListFillMs);
}

// Hiding is the common end of the cancel button, Esc and the close button, so the check sits here
// and not in one of their handlers.
void LinkListDialog::hideEvent(QHideEvent* event) {
    // A listing download does not outlive its window: it stops at its next page.
    if (listing->running())
        progress.requestCancel(kPanel);
    QDialog::hideEvent(event);
}
