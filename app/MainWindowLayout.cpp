// Builds the main window's regions: menus, toolbars, areas, status bar and tray icon.
#include "widgets/BusyPanel.h"
#include "app/MainWindow.h"
#include "widgets/MenuButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QToolBar* makeToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

QTreeView* makeReportList(QWidget* parent, const QList<std::pair<QString, int>>& columns) {
    auto* view = new QTreeView(parent);
    auto* model = new QStandardItemModel(0, int(columns.size()), view);
    for (int i = 0; i < columns.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, columns[i].first);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(true);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].second >= 0)
            view->header()->resizeSection(i, columns[i].second);
        view->setColumnHidden(i, columns[i].second == 0);
    }
    return view;
}

QLabel* redLabelStyle(QLabel* label) {
    label->setStyleSheet(QStringLiteral("color: #c00000;"));
    return label;
}
} // namespace

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    menu.runSyncPlan = file->addAction(QStringLiteral("执行同步计划(&G)"));
    menu.syncPlanSettings = file->addAction(QStringLiteral("设置同步计划(&P)..."));
    file->addSeparator();
    menu.appKeySettings = file->addAction(QStringLiteral("配置淘宝授权证书(&K)..."));
    file->addSeparator();
    menu.exit = file->addAction(QStringLiteral("退出(&X)"));

    QMenu* view = bar->addMenu(QStringLiteral("视图(&V)"));
    menu.showSourceList = view->addAction(QStringLiteral("显示源宝贝表列表(&V)"));

    QMenu* ops = bar->addMenu(QStringLiteral("操作(&O)"));
    menu.accountAdmin = ops->addAction(QStringLiteral("店铺帐号管理(&A)..."));
    ops->addSeparator();
    menu.sourceLinks = ops->addAction(QStringLiteral("配置源下载源(对方店铺)..."));
    menu.downloadSource = ops->addAction(QStringLiteral("下载源宝贝库存数据"));
    ops->addSeparator();
    menu.targetLinks = ops->addAction(QStringLiteral("配置目标店铺下载源(我的店铺)..."));
    menu.downloadTarget = ops->addAction(QStringLiteral("下载目标宝贝库存数据"));
    ops->addSeparator();
    menu.upload = ops->addAction(QStringLiteral("上传库存到目标店铺(&U)"));
    menu.upload->setEnabled(false);

    QMenu* tools = bar->addMenu(QStringLiteral("工具(&T)"));
    menu.checkStatistics = tools->addAction(QStringLiteral("源与目标宝贝检查统计工具(&C)"));
    menu.associationCheck = tools->addAction(QStringLiteral("关联值自动检查工具(&O)"));
    tools->addSeparator();
    menu.calculator = tools->addAction(QStringLiteral("计算器(&C)"));
    menu.optimiseDatabase = tools->addAction(QStringLiteral("对本机数据库进行优化..."));
    tools->addSeparator();
    menu.installDriver = tools->addAction(QStringLiteral("安装 SQLCE 动态库(dll) ..."));

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    menu.onlineHelp = help->addAction(QStringLiteral("联机帮助(&H)"));
    menu.website = help->addAction(QStringLiteral("官方网站(&K)"));
    menu.feedback = help->addAction(QStringLiteral("意见反馈(&F)"));
    help->addSeparator();
    menu.onlineUpdate = help->addAction(QStringLiteral("在线升级(&U)"));
    menu.about = help->addAction(QStringLiteral("关于(&A)..."));
}

void MainWindow::buildSourceToolbar(QWidget* host) {
    SourceToolbar& b = sourceBar;
    b.bar = makeToolBar(host);
    b.bar->setWindowTitle(QStringLiteral("下载宝贝库存"));
    b.showList = b.bar->addAction(QStringLiteral("显示源宝贝列表"));
    b.configureLinks = b.bar->addAction(QStringLiteral("配置源下载源(对方店铺)"));
    b.download = b.bar->addAction(QStringLiteral("下载源宝贝库存数据"));
    b.refresh = b.bar->addAction(QStringLiteral("刷新"));
    b.refresh->setEnabled(false);

    auto* toolsMenu = new QMenu(b.bar);
    b.checkStatistics = toolsMenu->addAction(QStringLiteral("源与目标宝贝检查统计工具"));
    b.associationCheck = toolsMenu->addAction(QStringLiteral("关联值自动检查工具"));
    toolsMenu->addSeparator();
    b.viewTargetData = toolsMenu->addAction(QStringLiteral("查看目标店铺当前用户所有已下载的数据"));
    b.tools = new QToolButton(b.bar);
    b.tools->setText(QStringLiteral("简易排查工具"));
    b.tools->setMenu(toolsMenu);
    b.tools->setPopupMode(QToolButton::InstantPopup);
    ReleaseHoverWhenMenuCloses(b.tools);
    b.bar->addWidget(b.tools);
    b.onlineUpdate = b.bar->addAction(QStringLiteral("在线升级"));
}

void MainWindow::buildTargetToolbar(QWidget* host) {
    TargetToolbar& b = targetBar;
    b.row1 = makeToolBar(host);
    b.accountAdmin = b.row1->addAction(QStringLiteral("帐号管理"));
    b.row1->addWidget(new QLabel(QStringLiteral(" 帐号:"), b.row1));
    b.accounts = new QComboBox(b.row1);
    b.accounts->setMinimumWidth(150);
    b.row1->addWidget(b.accounts);
    b.login = b.row1->addAction(QStringLiteral("登录"));
    b.row1->addSeparator();
    b.configureLinks = b.row1->addAction(QStringLiteral("配置目标下载源(我的店铺)"));
    b.download = b.row1->addAction(QStringLiteral("下载目标店铺宝贝数据"));
    b.upload = b.row1->addAction(QStringLiteral("上传库存到目标店铺"));
    b.upload->setEnabled(false);
    b.refresh = b.row1->addAction(QStringLiteral("刷新"));

    b.row2 = makeToolBar(host);
    b.listing = b.row2->addAction(QStringLiteral("执行商品上架"));
    b.listing->setEnabled(false);
    b.delisting = b.row2->addAction(QStringLiteral("执行商品下架"));
    b.delisting->setEnabled(false);
    auto* priceMenu = new QMenu(b.row2);
    b.shortAuthorization = priceMenu->addAction(QStringLiteral("获取短授权(更新价格需先获取短授权)"));
    b.shortAuthorization->setEnabled(false);
    b.uploadPrices = priceMenu->addAction(QStringLiteral("上传更新商品价格"));
    b.uploadPrices->setEnabled(false);
    b.priceTools = new QToolButton(b.row2);
    b.priceTools->setText(QStringLiteral("价格处理功能"));
    b.priceTools->setMenu(priceMenu);
    ReleaseHoverWhenMenuCloses(b.priceTools);
    b.priceTools->setPopupMode(QToolButton::InstantPopup);
    b.priceTools->setEnabled(false);
    b.row2->addWidget(b.priceTools);
    b.row2->addSeparator();

    const QString uniqidHint =
        QStringLiteral("唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据.");
    b.uniqidLabel = new QLabel(QStringLiteral("关联值:"), b.row2);
    b.uniqidLabel->setToolTip(uniqidHint);
    b.row2->addWidget(b.uniqidLabel);
    b.uniqid = new QComboBox(b.row2);
    b.uniqid->addItems({QStringLiteral("主商家编码+颜色+SKU(尺码)"), QStringLiteral("SKU商家编码"),
                        QStringLiteral("主商家编码+颜色+SKU(尺码)+SKU商家编码"),
                        QStringLiteral("主商家编码+SKU商家编码"),
                        QStringLiteral("主商家编码+颜色+SKU商家编码"), QStringLiteral("主商家编码+SKU(尺码)"),
                        QStringLiteral("货号+颜色+SKU(尺码)"), QStringLiteral("货号+颜色"),
                        QStringLiteral("货号+SKU(尺码)")});
    b.uniqid->setToolTip(uniqidHint);
    b.row2->addWidget(b.uniqid);

    const QString stockHint =
        QStringLiteral("全量:是指源库存数量直接覆盖更新目标库存数量\n"
                       "增量:是指源库存数量累加到目标库存数量并更新(如果减少库存,源库存数据填负数即可)");
    b.upgradeStockLabel = new QLabel(QStringLiteral("库存更新:"), b.row2);
    b.upgradeStockLabel->setToolTip(stockHint);
    b.row2->addWidget(b.upgradeStockLabel);
    b.upgradeStock = new QComboBox(b.row2);
    b.upgradeStock->addItems({QStringLiteral("1.全量"), QStringLiteral("2.增量")});
    b.upgradeStock->setToolTip(stockHint);
    b.row2->addWidget(b.upgradeStock);
    b.row2->addSeparator();
    b.skipErrors = new QCheckBox(QStringLiteral("执行失败时,跳过错误"), b.row2);
    b.skipErrors->setToolTip(QStringLiteral("涉及的功能：上架、下架、上传价格"));
    b.row2->addWidget(b.skipErrors);
}

QWidget* MainWindow::buildSourceArea() {
    source.area = new QWidget(this);
    auto* layout = new QVBoxLayout(source.area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    source.pages = new QTabWidget(source.area);
    auto* sourcePage = new QWidget(source.pages);
    auto* pageLayout = new QVBoxLayout(sourcePage);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    source.filterBar = new QWidget(sourcePage);
    auto* filter = new QHBoxLayout(source.filterBar);
    filter->setContentsMargins(4, 2, 4, 2);
    for (const char* caption : {"显示所有", "仅有商家编码宝贝", "仅无商家编码宝贝", "仅目标店铺没有的宝贝"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), source.filterBar);
        radio->setChecked(QString::fromUtf8(caption) == QStringLiteral("仅有商家编码宝贝"));
        filter->addWidget(radio);
    }
    filter->addStretch();
    source.easySku = new QCheckBox(QStringLiteral("简易SKU(尺码)"), source.filterBar);
    filter->addWidget(source.easySku);
    pageLayout->addWidget(source.filterBar);
    source.list = makeReportList(sourcePage, {{QStringLiteral("宝贝名称"), 340},
                                              {QStringLiteral("主商家编码"), 90},
                                              {QStringLiteral("颜色"), 140},
                                              {QStringLiteral("SKU(尺码)"), 130},
                                              {QStringLiteral("数量"), 50},
                                              {QStringLiteral("价格"), 60},
                                              {QStringLiteral("SKU商家编码"), 90},
                                              {QStringLiteral("状态"), 60},
                                              {QStringLiteral("货号"), 80}});
    pageLayout->addWidget(source.list);
    source.pages->addTab(sourcePage, QStringLiteral(" 源:宝贝列表(对方的店铺)"));
    source.pages->addTab(new QWidget(source.pages), QStringLiteral("自宝义商品价格列表"));
    source.pages->addTab(new QWidget(source.pages), QStringLiteral("自宝义商品库存列表"));
    layout->addWidget(source.pages);

    source.totalBar = new QWidget(source.area);
    auto* totals = new QHBoxLayout(source.totalBar);
    totals->setContentsMargins(6, 3, 6, 3);
    source.totals = new QLabel(QStringLiteral(" 共 0 项"), source.totalBar);
    source.updateTime = new QLabel(QStringLiteral("更新时间:"), source.totalBar);
    totals->addWidget(source.totals);
    totals->addStretch();
    totals->addWidget(source.updateTime);
    layout->addWidget(source.totalBar);
    return source.area;
}

QWidget* MainWindow::buildComparisonPage() {
    auto* page = new QWidget(target.pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    target.filterBar = new QWidget(page);
    target.filterBar->setAutoFillBackground(true);
    auto* filterRows = new QVBoxLayout(target.filterBar);
    filterRows->setContentsMargins(4, 2, 4, 2);
    filterRows->setSpacing(1);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    filterRows->addLayout(row1);
    filterRows->addLayout(row2);
    const QList<std::pair<const char*, const char*>> modes = {
        {"显示所有", "仅显示所有能够关联上的宝贝"},
        {"仅显示有库存差异的宝贝", "仅显示能够关联上并有库存差异的宝贝"},
        {"仅显示无库存差异宝贝", "仅显示能够关联上并有没有库存差异的宝贝"},
        {"源已下架的宝贝", "源已下架的宝贝(已关联值关联)"},
        {"源销售中目标已下架宝贝", "源销售中目标已下架宝贝(已关联值关联)"},
        {"仅显示源价大于目标价", ""},
        {"仅显示源价小于目标价", ""},
        {"使用自定义商品价格列表", "显示与使用自定义商品价格列表的数据关联上的宝贝"},
        {"使用自定义商品库存列表", "显示与使用自定义商品库存列表的数据关联上的宝贝"},
        {"仅显不在商品库存列表宝贝", "显示与使用自定义商品库存列表的数据关联上的宝贝"},
    };
    for (int i = 0; i < modes.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(modes[i].first), target.filterBar);
        radio->setToolTip(QString::fromUtf8(modes[i].second));
        radio->setChecked(i == 1);
        target.viewModes.append(radio);
        (i < 7 ? row1 : row2)->addWidget(radio);
        if (i == 7) {
            target.showPrice = new QComboBox(target.filterBar);
            target.showPrice->addItems({QStringLiteral("显示所有"), QStringLiteral("仅显示有价格差异"),
                                        QStringLiteral("仅显示无价格差异")});
            target.showPrice->setEnabled(false);
            row2->addWidget(target.showPrice);
        } else if (i == 8) {
            target.showDigit = new QComboBox(target.filterBar);
            target.showDigit->addItems({QStringLiteral("显示所有"), QStringLiteral("仅显示有库存差异"),
                                        QStringLiteral("仅显示无库存差异")});
            target.showDigit->setEnabled(false);
            row2->addWidget(target.showDigit);
        }
    }
    row1->addStretch();
    target.noShowOnly = new QCheckBox(QStringLiteral("不显示不是唯一关联值的宝贝"), target.filterBar);
    target.noShowOnly->setStyleSheet(QStringLiteral("color: #c00000;"));
    row2->addWidget(target.noShowOnly);
    row2->addStretch();
    layout->addWidget(target.filterBar);

    target.searchPanel = new QWidget(page);
    auto* search = new QHBoxLayout(target.searchPanel);
    search->setContentsMargins(4, 0, 4, 0);
    target.searchOnly = new QCheckBox(QStringLiteral("仅搜索"), target.searchPanel);
    target.searchField = new QComboBox(target.searchPanel);
    target.searchField->addItems({QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"),
                                  QStringLiteral("颜色"), QStringLiteral("SKU(尺码)"),
                                  QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
                                  QStringLiteral("货号")});
    target.searchField->setCurrentIndex(6);
    target.searchField->setEnabled(false);
    target.keyword = new QLineEdit(target.searchPanel);
    target.keyword->setMaximumWidth(220);
    target.search = new QPushButton(QStringLiteral("搜索"), target.searchPanel);
    target.listCaption = new QLabel(QStringLiteral("以下列表仅会显示正确关联的宝贝："), target.searchPanel);
    QFont bold = target.listCaption->font();
    bold.setBold(true);
    target.listCaption->setFont(bold);
    target.viewTargetData = new QPushButton(QStringLiteral("查看已下载目标数据"), target.searchPanel);
    target.runSyncPlan = new QPushButton(QStringLiteral("执行同步计划"), target.searchPanel);
    target.syncPlanSettings = new QPushButton(QStringLiteral("设置同步计划"), target.searchPanel);
    search->addWidget(target.searchOnly);
    search->addWidget(target.searchField);
    search->addWidget(new QLabel(QStringLiteral("关键字:"), target.searchPanel));
    search->addWidget(target.keyword);
    search->addWidget(target.search);
    search->addSpacing(16);
    search->addWidget(target.listCaption);
    search->addStretch();
    search->addWidget(target.viewTargetData);
    search->addWidget(target.runSyncPlan);
    search->addWidget(target.syncPlanSettings);
    layout->addWidget(target.searchPanel);

    // Columns, model, colours and sorting come from the comparison controller.
    target.list = new QTreeView(page);
    target.list->setRootIsDecorated(false);
    target.list->setUniformRowHeights(true);
    target.list->setAllColumnsShowFocus(true);
    target.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    target.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    target.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    target.list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(target.list, 1);

    auto* totalBar = new QWidget(page);
    auto* totals = new QHBoxLayout(totalBar);
    totals->setContentsMargins(6, 2, 6, 2);
    target.totals = redLabelStyle(new QLabel(QStringLiteral(" 当前显示共 0 项"), totalBar));
    target.updateTime = new QLabel(QStringLiteral("目标店铺更新时间:"), totalBar);
    target.updateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(target.totals);
    totals->addStretch();
    totals->addWidget(target.updateTime);
    layout->addWidget(totalBar);
    return page;
}

namespace {
QDoubleSpinBox* decimalBox(QWidget* parent, double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setLocale(QLocale::c());
    box->setDecimals(2);
    box->setRange(-99999.99, 99999.99);
    box->setValue(value);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// The formula caption keeps its blanks ("源数量 ×               +"); the multiplier box sits over
// them, between the "×" and the "+". The blanks widen when the box would not fit.
QLabel* formulaLabel(const QString& caption, QDoubleSpinBox* multiplier, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    multiplier->setParent(label);
    const qsizetype times = caption.indexOf(u'×');
    const qsizetype plus = caption.lastIndexOf(u'+');
    const qsizetype blanks = plus - times - 1;
    const int wanted = QFontMetrics(multiplier->font()).horizontalAdvance(QStringLiteral("-00000.00")) + 10;
    QFont font = label->font();
    const int have = QFontMetrics(font).horizontalAdvance(QString(blanks - 2, u' '));
    if (have < wanted && blanks > 2)
        font.setWordSpacing(qreal(wanted - have) / qreal(blanks - 2) + 1);
    label->setFont(font);
    const QFontMetrics fm(font);
    const int left = fm.horizontalAdvance(caption.left(times + 2));
    const int right = fm.horizontalAdvance(caption.left(plus - 1));
    const int height = multiplier->sizeHint().height();
    label->setFixedSize(fm.horizontalAdvance(caption) + 4, height);
    multiplier->setGeometry(left, 0, right - left, height);
    return label;
}
} // namespace

QWidget* MainWindow::buildFormulaPage() {
    target.formulaPage = new QWidget(target.pages);
    TargetArea::FormulaControls& f = target.formula;
    auto* outer = new QVBoxLayout(target.formulaPage);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(14);

    f.quantityOn = new QCheckBox(QStringLiteral("源数量  ="), target.formulaPage);
    f.quantityMultiplier = decimalBox(target.formulaPage, 1.0);
    f.quantityLabel =
        formulaLabel(QStringLiteral("源数量 ×               +"), f.quantityMultiplier, target.formulaPage);
    f.quantityAddend = new QSpinBox(target.formulaPage);
    f.quantityAddend->setLocale(QLocale::c());
    f.quantityAddend->setRange(-99999, 99999);
    f.quantityAddend->setButtonSymbols(QAbstractSpinBox::NoButtons);
    f.quantityAddend->setAlignment(Qt::AlignRight);
    f.quantityAddend->setMinimumWidth(70);
    auto* quantityChoice = new QWidget(target.formulaPage);
    auto* quantityChoiceRow = new QHBoxLayout(quantityChoice);
    quantityChoiceRow->setContentsMargins(0, 0, 0, 0);
    f.quantityRound = new QRadioButton(QStringLiteral("取整(四舍五入)"), quantityChoice);
    f.quantityTruncate = new QRadioButton(QStringLiteral("抹零"), quantityChoice);
    f.quantityRound->setChecked(true);
    quantityChoiceRow->addWidget(f.quantityRound);
    quantityChoiceRow->addWidget(f.quantityTruncate);

    f.priceOn = new QCheckBox(QStringLiteral("源价格  ="), target.formulaPage);
    f.priceMultiplier = decimalBox(target.formulaPage, 1.0);
    f.priceLabel =
        formulaLabel(QStringLiteral("源价格 ×               +"), f.priceMultiplier, target.formulaPage);
    f.priceAddend = decimalBox(target.formulaPage, 0.0);
    f.priceAddend->setMinimumWidth(70);
    auto* priceChoice = new QWidget(target.formulaPage);
    auto* priceChoiceRow = new QHBoxLayout(priceChoice);
    priceChoiceRow->setContentsMargins(0, 0, 0, 0);
    f.priceNone = new QRadioButton(QStringLiteral("无"), priceChoice);
    f.priceRound = new QRadioButton(QStringLiteral("取整(四舍五入)"), priceChoice);
    f.priceTruncate = new QRadioButton(QStringLiteral("抹零"), priceChoice);
    f.priceNone->setChecked(true);
    priceChoiceRow->addWidget(f.priceNone);
    priceChoiceRow->addWidget(f.priceRound);
    priceChoiceRow->addWidget(f.priceTruncate);

    grid->addWidget(f.quantityOn, 0, 0);
    grid->addWidget(f.quantityLabel, 0, 1);
    grid->addWidget(f.quantityAddend, 0, 2);
    grid->addWidget(quantityChoice, 0, 3);
    grid->addWidget(f.priceOn, 1, 0);
    grid->addWidget(f.priceLabel, 1, 1);
    grid->addWidget(f.priceAddend, 1, 2);
    grid->addWidget(priceChoice, 1, 3);
    grid->setColumnStretch(4, 1);
    outer->addLayout(grid);

    f.save = new QPushButton(QStringLiteral("保存设置"), target.formulaPage);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(f.save);
    buttons->addStretch();
    outer->addSpacing(8);
    outer->addLayout(buttons);
    outer->addStretch();

    // Until a formula is switched on its numbers and choices are not editable.
    for (QWidget* w : std::initializer_list<QWidget*>{
             f.quantityLabel, f.quantityMultiplier, f.quantityAddend, f.quantityRound, f.quantityTruncate,
             f.priceLabel, f.priceMultiplier, f.priceAddend, f.priceNone, f.priceRound, f.priceTruncate})
        w->setEnabled(false);
    return target.formulaPage;
}

QWidget* MainWindow::buildAdvancedPage() {
    target.advancedPage = new QWidget(target.pages);
    auto* layout = new QVBoxLayout(target.advancedPage);
    target.noMainOuterId =
        new QCheckBox(QStringLiteral("下载目标宝贝时，不下载主商家编码"), target.advancedPage);
    target.ignoreAssociation = new QCheckBox(QStringLiteral("忽略关联值检查"), target.advancedPage);
    target.checkAppKeyRights =
        new QCheckBox(QStringLiteral("登录时检查 淘宝证书 Appkey  权限"), target.advancedPage);
    layout->addWidget(target.noMainOuterId);
    layout->addWidget(target.ignoreAssociation);
    layout->addWidget(target.checkAppKeyRights);
    layout->addStretch();
    return target.advancedPage;
}

QWidget* MainWindow::buildTargetArea() {
    target.pages = new QTabWidget(this);
    target.comparisonPage = buildComparisonPage();
    target.pages->addTab(target.comparisonPage, QStringLiteral(" 目标:店铺宝贝(我的店铺)"));
    target.pages->addTab(buildFormulaPage(), QStringLiteral("自定义公式(未启用)"));
    target.pages->addTab(buildAdvancedPage(), QStringLiteral("高级选项"));
    return target.pages;
}

void MainWindow::buildStatusBar() {
    status.version = new QLabel(this);
    status.version->setMinimumWidth(110);
    status.message = new QLabel(this);
    status.glyph = new QLabel(QStringLiteral("  ⓘ  "), this);
    status.glyph->setToolTip(QStringLiteral("点击显示更新日记详情"));
    statusBar()->addWidget(status.version);
    statusBar()->addWidget(status.message, 1);
    statusBar()->addPermanentWidget(status.glyph);
}

void MainWindow::buildTray() {
    tray = new QSystemTrayIcon(this);
    tray->setToolTip(QStringLiteral("正在执行同步计划"));
    trayMenu = new QMenu(this);
    trayCancelPlan = trayMenu->addAction(QStringLiteral("取消执行同步计划"));
    tray->setContextMenu(trayMenu);
    // Shown only while a sync plan runs.
    tray->hide();
}
