// Builds the frame's menus, toolbars and status bar.
#include "app/MainWindow.h"

#include "accounts/ui/UnattendedAccessController.h"
#include "widgets/MenuButtons.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// The user can neither drag these bars to another place nor pull them off: they sit in the central
// widget's layout, not in the window's own toolbar areas.
QToolBar* makeToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

// An invisible place holder a subsystem's widget is inserted before.
QAction* slotMark(QToolBar* bar) {
    // The bar is the mark's parent, which placeInToolbar relies on to get from the mark to its
    // bar.
    auto* mark = new QAction(bar);
    // Hidden, the mark takes no room in the bar but still serves as the position to insert before.
    mark->setVisible(false);
    bar->addAction(mark);
    return mark;
}
} // namespace

// Must run before the toolbar builders: it puts the menu entry first in a command's list and
// creates priceMenu, which buildTargetToolbar hangs on its button. Shortcuts are given to the menu
// entries alone, since Qt takes the same sequence on two enabled actions as ambiguous and triggers
// neither.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    // The object names tell the forms of a command apart: they end in Entry in the menu bar and in
    // Button on a toolbar.
    addCommand(Command::RunSyncPlan, file->addAction(QStringLiteral("执行同步计划(&G)")), "runSyncPlanEntry");
    addCommand(Command::SyncPlanSettings, file->addAction(QStringLiteral("设置同步计划(&P)...")),
               "syncPlanSettingsEntry");
    addCommand(Command::AlertSettings, file->addAction(QStringLiteral("提醒设置(&N)...")), "alertSettingsEntry");
    addCommand(Command::AlertList, file->addAction(QStringLiteral("提醒(&W)...")), "alertListEntry");
    file->addSeparator();
    addCommand(Command::AppKeySettings, file->addAction(QStringLiteral("配置淘宝授权证书(&K)...")),
               "appKeySettingsEntry");
    file->addSeparator();
    addCommand(Command::Exit, file->addAction(QStringLiteral("退出(&X)")), "exitEntry");

    QMenu* view = bar->addMenu(QStringLiteral("视图(&V)"));
    addCommand(Command::ShowSourceList, view->addAction(QStringLiteral("显示源宝贝表列表(&V)")),
               "showSourceListEntry");

    QMenu* ops = bar->addMenu(QStringLiteral("操作(&O)"));
    addCommand(Command::AccountAdmin, ops->addAction(QStringLiteral("店铺帐号管理(&A)...")), "accountAdminEntry");
    // The caption is a named constant from a header, so its text is changed there.
    addCommand(Command::AllowUnattended, ops->addAction(kUnattendedEntryText), "allowUnattendedEntry");
    QAction* login = ops->addAction(QStringLiteral("登录(&L)"));
    login->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    addCommand(Command::Login, login, "loginEntry");
    ops->addSeparator();
    addCommand(Command::ConfigureSourceLinks, ops->addAction(QStringLiteral("配置源下载源(对方店铺)...")),
               "sourceLinksEntry");
    addCommand(Command::DownloadSource, ops->addAction(QStringLiteral("下载源宝贝库存数据")), "downloadSourceEntry");
    ops->addSeparator();
    addCommand(Command::ConfigureTargetLinks, ops->addAction(QStringLiteral("配置目标店铺下载源(我的店铺)...")),
               "targetLinksEntry");
    addCommand(Command::DownloadTarget, ops->addAction(QStringLiteral("下载目标宝贝库存数据")), "downloadTargetEntry");
    ops->addSeparator();
    QAction* upload = ops->addAction(QStringLiteral("上传库存到目标店铺(&U)"));
    upload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    addCommand(Command::Upload, upload, "uploadEntry");
    addCommand(Command::PreviewUpload, ops->addAction(QStringLiteral("预览上传(&P)...")), "previewUploadEntry");
    ops->addSeparator();
    QAction* listing = ops->addAction(QStringLiteral("执行商品上架(&S)"));
    // Differs from the login's Ctrl+L by Shift alone; a new shortcut has to avoid both.
    listing->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    addCommand(Command::Listing, listing, "listItemsEntry");
    QAction* delisting = ops->addAction(QStringLiteral("执行商品下架(&D)"));
    delisting->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    addCommand(Command::Delisting, delisting, "delistItemsEntry");
    // The same menu as the toolbar's "价格处理功能" button, enabled with it.
    priceMenu = ops->addMenu(QStringLiteral("价格处理功能(&M)"));
    priceMenu->setObjectName(QStringLiteral("priceMenu"));
    // This action and the next exist once, in the shared menu, so enabling or renaming them shows
    // in the 操作 menu and under the toolbar button alike.
    QAction* shortAuthorization = priceMenu->addAction(QStringLiteral("获取短授权(更新价格需先获取短授权)"));
    shortAuthorization->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    addCommand(Command::ShortAuthorization, shortAuthorization, "shortAuthorizationEntry");
    QAction* uploadPrices = priceMenu->addAction(QStringLiteral("上传更新商品价格"));
    uploadPrices->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    addCommand(Command::UploadPrices, uploadPrices, "uploadPricesEntry");
    ops->addSeparator();
    QAction* journal = ops->addAction(QStringLiteral("同步记录(&J)..."));
    journal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    addCommand(Command::PushJournal, journal, "pushJournalEntry");

    QMenu* tools = bar->addMenu(QStringLiteral("工具(&T)"));
    addCommand(Command::CheckStatistics, tools->addAction(QStringLiteral("源与目标宝贝检查统计工具(&C)")),
               "checkStatisticsEntry");
    addCommand(Command::AssociationCheck, tools->addAction(QStringLiteral("关联值自动检查工具(&O)")),
               "associationCheckEntry");
    tools->addSeparator();
    addCommand(Command::Calculator, tools->addAction(QStringLiteral("计算器(&C)")), "calculatorEntry");
    addCommand(Command::OptimiseDatabase, tools->addAction(QStringLiteral("对本机数据库进行优化...")),
               "optimiseDatabaseEntry");
    tools->addSeparator();
    addCommand(Command::InstallDriver, tools->addAction(QStringLiteral("安装 SQLCE 动态库(dll) ...")),
               "installDriverEntry");

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    addCommand(Command::OnlineHelp, help->addAction(QStringLiteral("联机帮助(&H)")), "onlineHelpEntry");
    addCommand(Command::Website, help->addAction(QStringLiteral("官方网站(&K)")), "websiteEntry");
    addCommand(Command::Feedback, help->addAction(QStringLiteral("意见反馈(&F)")), "feedbackEntry");
    help->addSeparator();
    addCommand(Command::OnlineUpdate, help->addAction(QStringLiteral("在线升级(&U)")), "onlineUpdateEntry");
    addCommand(Command::About, help->addAction(QStringLiteral("关于(&A)...")), "aboutEntry");
}

// The commands here that already have a menu entry join its list, so that entry and button are
// enabled and renamed as one.
void MainWindow::buildSourceToolbar(QWidget* host) {
    sourceBar = makeToolBar(host);
    sourceBar->setObjectName(QStringLiteral("sourceToolBar"));
    sourceBar->setWindowTitle(QStringLiteral("下载宝贝库存"));
    addCommand(Command::ShowSourceList, sourceBar->addAction(QStringLiteral("显示源宝贝列表")), "showSourceListButton");
    addCommand(Command::ConfigureSourceLinks, sourceBar->addAction(QStringLiteral("配置源下载源(对方店铺)")),
               "sourceLinksButton");
    addCommand(Command::DownloadSource, sourceBar->addAction(QStringLiteral("下载源宝贝库存数据")),
               "downloadSourceButton");
    QAction* refresh = sourceBar->addAction(QStringLiteral("刷新"));
    // Starts disabled until the command is enabled. RefreshSource has no menu entry, so this one
    // action is all there is to switch.
    refresh->setEnabled(false);
    addCommand(Command::RefreshSource, refresh, "refreshSourceButton");

    auto* toolsMenu = new QMenu(sourceBar);
    // A second action for a command that the 工具 menu already has, as is the next one. Being added
    // later, these give the captions that commandText returns.
    addCommand(Command::CheckStatistics, toolsMenu->addAction(QStringLiteral("源与目标宝贝检查统计工具")),
               "checkStatisticsTool");
    addCommand(Command::AssociationCheck, toolsMenu->addAction(QStringLiteral("关联值自动检查工具")),
               "associationCheckTool");
    toolsMenu->addSeparator();
    // This command has no entry in the menu bar.
    addCommand(Command::ViewTargetData, toolsMenu->addAction(QStringLiteral("查看目标店铺当前用户所有已下载的数据")),
               "viewTargetDataTool");
    sourceTools = new QToolButton(sourceBar);
    sourceTools->setObjectName(QStringLiteral("sourceToolsButton"));
    sourceTools->setText(QStringLiteral("简易排查工具"));
    sourceTools->setMenu(toolsMenu);
    // InstantPopup opens the menu on a plain press; the button has no action of its own.
    sourceTools->setPopupMode(QToolButton::InstantPopup);
    ReleaseHoverWhenMenuCloses(sourceTools);
    sourceBar->addWidget(sourceTools);
    addCommand(Command::OnlineUpdate, sourceBar->addAction(QStringLiteral("在线升级")), "onlineUpdateButton");
}

// Needs priceMenu from buildMenus, and leaves Upload, Listing, Delisting and the price commands
// disabled. setCommandEnabled reaches their menu entries too, as those are already in the lists.
void MainWindow::buildTargetToolbar(QWidget* host) {
    targetRow1 = makeToolBar(host);
    targetRow1->setObjectName(QStringLiteral("targetToolBar1"));
    addCommand(Command::AccountAdmin, targetRow1->addAction(QStringLiteral("帐号管理")), "accountAdminButton");
    targetRow1->addWidget(new QLabel(QStringLiteral(" 帐号:"), targetRow1));
    // The account choice goes in here, between its label and the login button.
    slotMarks[ToolbarSlot::AccountChoice] = slotMark(targetRow1);
    addCommand(Command::Login, targetRow1->addAction(QStringLiteral("登录")), "loginButton");
    targetRow1->addSeparator();
    addCommand(Command::ConfigureTargetLinks, targetRow1->addAction(QStringLiteral("配置目标下载源(我的店铺)")),
               "targetLinksButton");
    addCommand(Command::DownloadTarget, targetRow1->addAction(QStringLiteral("下载目标店铺宝贝数据")),
               "downloadTargetButton");
    addCommand(Command::Upload, targetRow1->addAction(QStringLiteral("上传库存到目标店铺")), "uploadButton");
    // On the toolbar only, like RefreshSource, but enabled from the start.
    addCommand(Command::RefreshTarget, targetRow1->addAction(QStringLiteral("刷新")), "refreshTargetButton");
    // Shop writes need a logged-in account.
    setCommandEnabled(Command::Upload, false);

    targetRow2 = makeToolBar(host);
    targetRow2->setObjectName(QStringLiteral("targetToolBar2"));
    addCommand(Command::Listing, targetRow2->addAction(QStringLiteral("执行商品上架")), "listItemsButton");
    addCommand(Command::Delisting, targetRow2->addAction(QStringLiteral("执行商品下架")), "delistItemsButton");
    priceTools = new QToolButton(targetRow2);
    priceTools->setObjectName(QStringLiteral("priceToolsButton"));
    priceTools->setText(QStringLiteral("价格处理功能"));
    // The button only borrows the menu, which still belongs to the 操作 menu that made it.
    priceTools->setMenu(priceMenu);
    ReleaseHoverWhenMenuCloses(priceTools);
    priceTools->setPopupMode(QToolButton::InstantPopup);
    targetRow2->addWidget(priceTools);
    targetRow2->addSeparator();
    // The mark lies between two separators, so what is inserted there is set off on both sides.
    slotMarks[ToolbarSlot::MatchModes] = slotMark(targetRow2);
    targetRow2->addSeparator();
    // Last in the row, so widgets put in before it end up at the row's end.
    slotMarks[ToolbarSlot::UploadOptions] = slotMark(targetRow2);
    // Runs after the buttons are added, so Listing and Delisting are switched off in both places.
    // ShortAuthorization and UploadPrices have menu entries alone, and disabling these stops their
    // shortcuts as well.
    for (Command command : {Command::Listing, Command::Delisting, Command::ShortAuthorization, Command::UploadPrices})
        setCommandEnabled(command, false);
    // Needs both the button and the menu, so it comes last. It closes the way into the menu, while
    // the loop above disabled the commands in it.
    setPriceToolsEnabled(false);
}

// An empty text hides the label, so it takes no room in the status bar.
void MainWindow::showLastRun(const QString& text) {
    lastRun->setText(text);
    lastRun->setVisible(!text.isEmpty());
}

// The order of adding matters: the version label takes index 0 and the notice index 1, the place
// where setNoticePane later puts its pane.
void MainWindow::buildStatusBar() {
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    // Keeps room for the version, which stays blank until setProgramVersion is called.
    versionLabel->setMinimumWidth(110);
    // The notice's place until the vendor displays put their pane here.
    noticePane = new QWidget(this);
    // A QLabel has no signal for a plain click, so eventFilter watches for the mouse release on
    // this one.
    noticeGlyph = new QLabel(QStringLiteral("  ⓘ  "), this);
    noticeGlyph->setObjectName(QStringLiteral("noticeGlyph"));
    noticeGlyph->setToolTip(QStringLiteral("点击显示更新日记详情"));
    statusBar()->addWidget(versionLabel);
    // Stretch 1 gives the notice the width that the other widgets leave.
    statusBar()->addWidget(noticePane, 1);
    lastRun = new QLabel(this);
    lastRun->setObjectName(QStringLiteral("lastRunOutcome"));
    // Stays hidden until showLastRun brings a text.
    lastRun->hide();
    // Permanent widgets stand at the right end and are not covered by temporary status messages.
    // This one is added first and so lies to the left of the glyph.
    statusBar()->addPermanentWidget(lastRun);
    statusBar()->addPermanentWidget(noticeGlyph);
}
