// The link window's construction, layout and showing.
#include "source/ui/TfrmFromDownload.h"

#include "app/Timings.h"
#include "app/ui/BusyPanel.h"
#include "app/ui/MenuButtons.h"
#include "source/LinkMode.h"
#include "source/ShopListingDownload.h"
#include "source/ui/CheckedGroupBox.h"
#include "source/ui/LinkListView.h"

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

// Adds an entry to the menu and returns it, so that the caller can connect it in the same
// expression. The menu owns the action.
QAction* namedAction(QMenu* menu, const QString& text, const char* name) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

TfrmFromDownload::TfrmFromDownload(TTaobaoApp& app, QSqlDatabase db, QWidget* parent)
    : QDialog(parent), app(app), db(std::move(db)) {
    setObjectName(QStringLiteral("TfrmFromDownload"));
    setWindowTitle(QStringLiteral("配置源下载源(对方店铺)"));
    resize(1060, 620);

    // The list comes first because buildListMenu() connects to it. buildToolBar() must also run
    // before buildListMenu(), which attaches its menu to the _OtherFunctions button made there.
    _List = new LinkListView(this);
    _List->setObjectName(QStringLiteral("_List"));
    _List->setContextMenuPolicy(Qt::CustomContextMenu);

    buildToolBar();
    filterBar = buildFilterBar();
    bottomBar = buildBottomBar();
    buildListMenu();

    _StatusBar = new QLabel(this);
    _StatusBar->setObjectName(QStringLiteral("_StatusBar"));
    _StatusBar->setFrameShape(QFrame::StyledPanel);
    _StatusBar->setFrameShadow(QFrame::Sunken);
    _StatusBar->setContentsMargins(4, 2, 4, 2);

    // The parts are stacked in the order they are added. Only the list has a stretch factor, so it
    // takes the height left over by the bars.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(filterBar);
    layout->addWidget(_List, 1);
    layout->addWidget(bottomBar);
    layout->addWidget(_StatusBar);

    // Not added to the layout, so it can lie over the list; placeProgressPanel() centres it. It
    // must exist before connectProgressPanel() uses it.
    progressPanel = new BusyPanel(this, QSize(346, 78), QSize(261, 27));
    progressPanel->setObjectName(QStringLiteral("_ProgressPanel"));
    connectProgressPanel();

    // Single shot, so each start gives one fill. Starting it again before it fires only restarts
    // the wait, so quick reopening does not queue up several fills.
    fillTimer = new QTimer(this);
    fillTimer->setSingleShot(true);
    connect(fillTimer, &QTimer::timeout, this, &TfrmFromDownload::GetDataList);

    // The member has to be named through this-> here: the parameter of the same name hides it and
    // was already moved from in the initializer list. The download shares this window's progress
    // object, so its work counts for busy() and can be cancelled through kPanel.
    listing = new ShopListingDownload(app, progress, kPanel, this->db, this);
    connect(listing, &ShopListingDownload::completed, this, &TfrmFromDownload::GetDataList);
}

TfrmFromDownload::~TfrmFromDownload() = default;

void TfrmFromDownload::buildToolBar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("_ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid #c8c8c8; padding: 2px; }"));

    _SearchAdd = toolBar->addAction(QStringLiteral("搜索添加宝贝链接 "));
    _SearchAdd->setObjectName(QStringLiteral("_SearchAdd"));
    connect(_SearchAdd, &QAction::triggered, this, &TfrmFromDownload::searchAddClicked);
    toolBar->addSeparator();

    // A tool button does not take ownership of its menu, so the dialog is made the parent and
    // deletes it.
    auto* groupMenu = new QMenu(this);
    connect(namedAction(groupMenu, QStringLiteral("新建分组"), "_NewGroup"), &QAction::triggered, this,
            &TfrmFromDownload::newGroupClicked);
    connect(namedAction(groupMenu, QStringLiteral("修改组名"), "_RenameGroup"), &QAction::triggered, this,
            &TfrmFromDownload::renameGroupClicked);
    connect(namedAction(groupMenu, QStringLiteral("删除分组"), "_DeleteGroup"), &QAction::triggered, this,
            &TfrmFromDownload::deleteGroupClicked);
    _GroupAdmin = new QToolButton(toolBar);
    _GroupAdmin->setObjectName(QStringLiteral("_GroupAdmin"));
    _GroupAdmin->setText(QStringLiteral("分组管理"));
    _GroupAdmin->setMenu(groupMenu);
    _GroupAdmin->setPopupMode(QToolButton::InstantPopup);
    ReleaseHoverWhenMenuCloses(_GroupAdmin);
    toolBar->addWidget(_GroupAdmin);

    // Gets no menu yet: buildListMenu() attaches the list's context menu later, so the button and
    // a right click offer the same entries.
    _OtherFunctions = new QToolButton(toolBar);
    _OtherFunctions->setObjectName(QStringLiteral("_OtherFunctions"));
    _OtherFunctions->setText(QStringLiteral("其他功能"));
    _OtherFunctions->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(_OtherFunctions);
    toolBar->addSeparator();

    // The action returned by addWidget() is kept because a widget in a toolbar is shown and hidden
    // through its action, not through its own setVisible(). applyModeLayout() relies on this for
    // the label, the condition box and the listing button.
    conditionLabelAction = toolBar->addWidget(new QLabel(QStringLiteral(" 下载条件:"), toolBar));
    _Condition = new QLineEdit(toolBar);
    _Condition->setObjectName(QStringLiteral("_Condition"));
    _Condition->setMaxLength(120);
    _Condition->setFixedWidth(160);
    conditionAction = toolBar->addWidget(_Condition);

    auto* listingMenu = new QMenu(this);
    // Both entries lead to the same method and differ only in the kind they pass, which also picks
    // the word used in its messages.
    connect(namedAction(listingMenu, QStringLiteral("下载当前店铺销售中的列表(&S)"), "_DownloadOnSale"),
            &QAction::triggered, this, [this] { downloadListingClicked(ShopListingDownload::OnSale); });
    listingMenu->addSeparator();
    connect(namedAction(listingMenu, QStringLiteral("下载当前店铺仓库中的列表(&K)"), "_DownloadWarehouse"),
            &QAction::triggered, this, [this] { downloadListingClicked(ShopListingDownload::Warehouse); });
    _DownloadListing = new QToolButton(toolBar);
    _DownloadListing->setObjectName(QStringLiteral("_DownloadListing"));
    _DownloadListing->setText(QStringLiteral("下载当前店铺宝贝列表"));
    _DownloadListing->setMenu(listingMenu);
    _DownloadListing->setPopupMode(QToolButton::InstantPopup);
    ReleaseHoverWhenMenuCloses(_DownloadListing);
    listingAction = toolBar->addWidget(_DownloadListing);
}

QWidget* TfrmFromDownload::buildFilterBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("_FilterBar"));
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);

    _CheckAll = new QCheckBox(QStringLiteral("宝贝列表(全部勾选/不勾选)"), bar);
    _CheckAll->setObjectName(QStringLiteral("_CheckAll"));
    // Uses clicked rather than toggled, so only the user's own click gets here; setting the box
    // from code does not.
    connect(_CheckAll, &QCheckBox::clicked, this, &TfrmFromDownload::checkAllClicked);
    row->addWidget(_CheckAll);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("筛选:  组:"), bar));

    _Groups = new CheckedGroupBox(bar);
    _Groups->setObjectName(QStringLiteral("_Groups"));
    _Groups->setMinimumWidth(200);
    connect(_Groups, &CheckedGroupBox::checksChanged, this, &TfrmFromDownload::groupChecksChanged);
    row->addWidget(_Groups);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("关键字:"), bar));

    _Keyword = new QLineEdit(bar);
    _Keyword->setObjectName(QStringLiteral("_Keyword"));
    _Keyword->setMinimumWidth(180);
    // Enter in the keyword box and the search button below run the same query.
    connect(_Keyword, &QLineEdit::returnPressed, this, &TfrmFromDownload::GetDataList);
    row->addWidget(_Keyword);

    _Search = plainButton(QStringLiteral("搜索"), QStringLiteral("_Search"), bar);
    connect(_Search, &QPushButton::clicked, this, &TfrmFromDownload::GetDataList);
    row->addWidget(_Search);
    row->addStretch(1);
    return bar;
}

QWidget* TfrmFromDownload::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("_BottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 6, 6);
    // Created without a caption, because the wording depends on the mode; applyModeLayout() sets
    // it before the window is used.
    chkObjectConfig = new QCheckBox(bar);
    chkObjectConfig->setObjectName(QStringLiteral("chkObjectConfig"));
    // With clicked, the setChecked(false) in showEvent does not start a query of its own ahead of
    // the timer's fill.
    connect(chkObjectConfig, &QCheckBox::clicked, this, &TfrmFromDownload::GetDataList);
    row->addWidget(chkObjectConfig);
    row->addStretch(1);
    _Save = plainButton(QStringLiteral("保存配置"), QStringLiteral("_Save"), bar);
    _Save->setMinimumWidth(90);
    connect(_Save, &QPushButton::clicked, this, &TfrmFromDownload::saveConfigClicked);
    row->addWidget(_Save);
    _Close = plainButton(QStringLiteral("取消"), QStringLiteral("_Close"), bar);
    _Close->setMinimumWidth(90);
    connect(_Close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(_Close);
    return bar;
}

void TfrmFromDownload::buildListMenu() {
    listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("_ListMenu"));
    QMenu* m = listMenu;
    // Goes straight to the tree's own slot and changes the row selection, not the check marks.
    connect(namedAction(m, QStringLiteral("全选(&A)"), "_SelectAll"), &QAction::triggered, _List,
            &QTreeWidget::selectAll);
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("选中-勾选 "), "_CheckSelected"), &QAction::triggered, this,
            [this] { checkSelected(true); });
    connect(namedAction(m, QStringLiteral("选中-取消勾选"), "_UncheckSelected"), &QAction::triggered, this,
            [this] { checkSelected(false); });
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("删除选中项(&D)"), "_DeleteSelected"), &QAction::triggered, this,
            &TfrmFromDownload::deleteSelectedClicked);
    connect(namedAction(m, QStringLiteral("清除商家编码"), "_ClearCodes"), &QAction::triggered, this,
            &TfrmFromDownload::clearCodesClicked);
    // Kept as a member, like _GenerateCodes and _CodesFromSourceTitles below, because
    // applyModeLayout() shows each of them in one mode only.
    _BlankCodes = namedAction(m, QStringLiteral("选中商家编码设为空"), "_BlankCodes");
    connect(_BlankCodes, &QAction::triggered, this, &TfrmFromDownload::blankCodesClicked);
    m->addSeparator();

    QMenu* copy = m->addMenu(QStringLiteral("复制文本"));
    // Matched with copyCaptions by index, so the two arrays must keep the same order and length.
    // Index 1, for instance, joins the name _CopyNumIid, NumIidColumn and the second caption. A
    // new entry also needs the loop's limit raised.
    const std::pair<const char*, int> copies[] = {{"_CopyCode", MainCodeColumn},
                                                  {"_CopyNumIid", NumIidColumn},
                                                  {"_CopyTitle", TitleColumn},
                                                  {"_CopyUrl", UrlColumn}};
    const QString copyCaptions[] = {QStringLiteral("复制商家编码"), QStringLiteral("复制宝贝数字ID"),
                                    QStringLiteral("复制宝贝名称"), QStringLiteral("复制宝贝链接地址(URL)")};
    for (int i = 0; i < 4; ++i) {
        // A local copy for the lambda to capture by value: the array no longer exists when the
        // entry is clicked.
        const int column = copies[i].second;
        connect(namedAction(copy, copyCaptions[i], copies[i].first), &QAction::triggered, this,
                [this, column] { CopyText_URL(column); });
    }
    QMenu* exports = m->addMenu(QStringLiteral("导出(&E)"));
    connect(namedAction(exports, QStringLiteral("选中项另存为..."), "_ExportSelected"), &QAction::triggered,
            this, &TfrmFromDownload::exportSelectedClicked);
    connect(namedAction(exports, QStringLiteral("导出列表数据(&E)..."), "_ExportAll"), &QAction::triggered,
            this, &TfrmFromDownload::exportAllClicked);
    connect(namedAction(m, QStringLiteral("移动到组..."), "_MoveToGroup"), &QAction::triggered, this,
            &TfrmFromDownload::moveToGroupClicked);
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("自定义商家编码"), "_CustomCode"), &QAction::triggered, this,
            &TfrmFromDownload::customCodeClicked);
    _GenerateCodes = namedAction(m, QStringLiteral("选中项-批量生成主商家编码"), "_GenerateCodes");
    connect(_GenerateCodes, &QAction::triggered, this, &TfrmFromDownload::generateCodesClicked);
    _CodesFromSourceTitles =
        namedAction(m, QStringLiteral("选中项-与源标题关联生成自定义商家编码"), "_CodesFromSourceTitles");
    connect(_CodesFromSourceTitles, &QAction::triggered, this,
            &TfrmFromDownload::codesFromSourceTitlesClicked);
    connect(namedAction(m, QStringLiteral("选中项-自动截取标题中商家编码(推荐)(&W)"), "_CodesFromTitles"),
            &QAction::triggered, this, &TfrmFromDownload::codesFromTitlesClicked);
    m->addSeparator();
    connect(namedAction(m, QStringLiteral("打开所选项网页地址(&T)"), "_OpenPage"), &QAction::triggered, this,
            &TfrmFromDownload::openPageClicked);

    _OtherFunctions->setMenu(listMenu);
    ReleaseHoverWhenMenuCloses(_OtherFunctions);
    // For a scroll area such as this tree the position is given relative to the viewport. Mapping
    // it from _List itself would shift the menu by the height of the header.
    connect(_List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { listMenu->popup(_List->viewport()->mapToGlobal(at)); });
}

// Ties the panel to the progress object in both directions: the object's signals show, relabel and
// hide the panel, and the panel's cancel button sends a request back. Code doing long work
// therefore only needs to talk to progress.
void TfrmFromDownload::connectProgressPanel() {
    connect(&progress, &OperationState::panelShown, this, [this](int, const QString& caption) {
        // The panel is centred before it is shown, and raised afterwards so that it lies above the
        // list.
        placeProgressPanel();
        progressPanel->setCaption(caption);
        progressPanel->show();
        progressPanel->raise();
        // Gives the panel a chance to paint before control returns to the code that asked for it.
        // User input is left waiting, so no click can start something else from inside this call.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    connect(&progress, &OperationState::panelCaptionChanged, progressPanel,
            [this](int, const QString& caption) { progressPanel->setCaption(caption); });
    connect(&progress, &OperationState::panelHidden, progressPanel, &QWidget::hide);
    // This only asks for a stop. The running work has to notice the request, and the panel is
    // hidden when panelHidden arrives.
    connect(progressPanel, &BusyPanel::cancelClicked, this, [this] { progress.requestCancel(kPanel); });
}

void TfrmFromDownload::placeProgressPanel() {
    progressPanel->move((width() - progressPanel->width()) / 2, (height() - progressPanel->height()) / 2);
}

void TfrmFromDownload::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The panel is outside the layout, so without this it would stay at its old spot when the
    // window changes size.
    placeProgressPanel();
}

// Only stores the mode, with anything other than Target taken as Source. The widgets follow in
// showEvent, so this has to be called before the window is shown.
void TfrmFromDownload::setMode(int mode) {
    currentMode = mode == LinkMode::Target ? LinkMode::Target : LinkMode::Source;
}

bool TfrmFromDownload::busy() const {
    return progress.isBusy();
}

// Leaves out the progress panel, so its cancel button is not disabled along with the rest, and the
// status bar.
void TfrmFromDownload::enableMainArea(bool enabled) {
    // The casts give the braced list a single element type, which the loop needs; the parts are
    // declared with different widget classes.
    for (QWidget* part : {static_cast<QWidget*>(toolBar), filterBar, static_cast<QWidget*>(_List), bottomBar})
        part->setEnabled(enabled);
}

// Adapts the one window to the current mode. Hiding an entry here is what keeps the user from
// reaching an action meant for the other mode, so an entry made for one mode belongs in this
// method too.
void TfrmFromDownload::applyModeLayout() {
    const bool target = currentMode == LinkMode::Target;
    _SearchAdd->setText(target ? QStringLiteral("搜索添加宝贝链接(目标店铺)")
                               : QStringLiteral("搜索添加宝贝链接(源店铺)"));
    _BlankCodes->setVisible(target);
    _GenerateCodes->setVisible(!target);
    _CodesFromSourceTitles->setVisible(target);
    conditionLabelAction->setVisible(target);
    conditionAction->setVisible(target);
    listingAction->setVisible(target);
    // Only a logged-in shop has a session to list its own items with.
    _DownloadListing->setEnabled(!app.SessionKey.isEmpty());
    // The caption names the opposite list: with target links the box asks for items missing from
    // the source links, and the other way round.
    chkObjectConfig->setText(target
                                 ? QStringLiteral("显示[配置源下载源]没有的宝贝-以主商家编码关联判断")
                                 : QStringLiteral("显示[配置目标店铺下载源]没有的宝贝-以主商家编码关联判断"));
    _List->setRowColours(!target);
}

// The same window object serves each opening and both modes, so everything left from the last
// showing is reset here. The layout for the mode is applied before groups and total are loaded,
// and the list itself is filled last, by the timer.
void TfrmFromDownload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Work from an earlier showing may not have ended yet, as hideEvent only requests a stop. This
    // takes away its panel, not the work itself.
    if (progress.isBusy())
        progress.hidePanel(kPanel);
    enableMainArea(true);
    chkObjectConfig->setChecked(false);
    applyModeLayout();
    // Emptied right away, so that rows from the last opening, perhaps of the other mode, are not
    // on view during the delay.
    _List->clear();
    GetGroupList();
    GetTotal();
    _Keyword->clear();
    // Started instead of calling GetDataList() directly, so that the window can appear before the
    // rows are loaded.
    fillTimer->start(Timings::current().linkListFillMs);
}

void TfrmFromDownload::hideEvent(QHideEvent* event) {
    // A listing download does not outlive its window: it stops at its next page.
    if (listing->running())
        progress.requestCancel(kPanel);
    QDialog::hideEvent(event);
}
