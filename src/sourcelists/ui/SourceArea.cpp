#include "sourcelists/ui/SourceArea.h"

#include "common/Dialogs.h"
#include "comparison/ComparisonOptions.h"
#include "sourcelists/SourceTotals.h"
#include "store/Database.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "widgets/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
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
} // namespace

SourceArea::SourceArea(ComparisonOptions& options, QWidget* parent) : QWidget(parent), options(options) {
    setObjectName(QStringLiteral("sourceArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("sourcePages"));
    pages->addTab(buildSourceListPage(), QStringLiteral(" 源:宝贝列表(对方的店铺)"));
    pages->addTab(new QWidget(pages), QStringLiteral("自宝义商品价格列表"));
    pages->addTab(new QWidget(pages), QStringLiteral("自宝义商品库存列表"));
    connect(pages, &QTabWidget::currentChanged, this, &SourceArea::currentPageChanged);
    layout->addWidget(pages);
    layout->addWidget(buildTotalBar());
}

void SourceArea::setCustomListPages(QWidget* priceListPage, QWidget* stockListPage) {
    const QSignalBlocker quiet(pages);
    const int current = pages->currentIndex();
    for (auto [index, page] : {std::pair{1, priceListPage}, {2, stockListPage}}) {
        const QString caption = pages->tabText(index);
        delete pages->widget(index);
        pages->insertTab(index, page, caption);
    }
    pages->setCurrentIndex(current);
}

QWidget* SourceArea::buildSourceListPage() {
    auto* page = new QWidget(pages);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    filterBar = new QWidget(page);
    auto* filter = new QHBoxLayout(filterBar);
    filter->setContentsMargins(4, 2, 4, 2);
    for (const char* caption : {"显示所有", "仅有商家编码宝贝", "仅无商家编码宝贝", "仅目标店铺没有的宝贝"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), filterBar);
        radio->setChecked(QString::fromUtf8(caption) == QStringLiteral("仅有商家编码宝贝"));
        filter->addWidget(radio);
    }
    filter->addStretch();
    shortSku = new QCheckBox(QStringLiteral("简易SKU(尺码)"), filterBar);
    shortSku->setObjectName(QStringLiteral("shortSkuBox"));
    connect(shortSku, &QCheckBox::clicked, this, &SourceArea::shortSkuClicked);
    connect(shortSku, &QCheckBox::toggled, this, [this](bool on) { this->options.shortSku = on; });
    filter->addWidget(shortSku);
    pageLayout->addWidget(filterBar);
    list = makeReportList(page, {{QStringLiteral("宝贝名称"), 340},
                                 {QStringLiteral("主商家编码"), 90},
                                 {QStringLiteral("颜色"), 140},
                                 {QStringLiteral("SKU(尺码)"), 130},
                                 {QStringLiteral("数量"), 50},
                                 {QStringLiteral("价格"), 60},
                                 {QStringLiteral("SKU商家编码"), 90},
                                 {QStringLiteral("状态"), 60},
                                 {QStringLiteral("货号"), 80}});
    pageLayout->addWidget(list);
    return page;
}

QWidget* SourceArea::buildTotalBar() {
    totalBar = new QWidget(this);
    auto* row = new QHBoxLayout(totalBar);
    row->setContentsMargins(6, 3, 6, 3);
    totals = new QLabel(QStringLiteral(" 共 0 项"), totalBar);
    totals->setObjectName(QStringLiteral("sourceTotals"));
    updateTime = new QLabel(QStringLiteral("更新时间:"), totalBar);
    updateTime->setObjectName(QStringLiteral("sourceUpdateTime"));
    row->addWidget(totals);
    row->addStretch();
    row->addWidget(updateTime);
    return totalBar;
}

void SourceArea::loadStoredOptions() {
    // Collapsed to its totals strip.
    pages->hide();
    setFixedHeight(totalBar->sizeHint().height() + 5);
    pages->setCurrentIndex(0);
    EnsureParameter(Parameter::ShortSku, QStringLiteral("1"), QStringLiteral("使用简易sku(尺码)"));
    shortSku->setChecked(GetParameter(Parameter::ShortSku) == QLatin1String("1"));
    filterBar->setAutoFillBackground(true);
    QPalette pal = filterBar->palette();
    pal.setColor(QPalette::Window, Theme::FilterBar);
    filterBar->setPalette(pal);
}

bool SourceArea::listShown() const {
    return pages->isVisible();
}

void SourceArea::shortSkuClicked(bool checked) {
    try {
        SetParameter(Parameter::ShortSku, checked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void SourceArea::showTotals() {
    try {
        totals->setText(ReadSourceTotals(appDb()).countText());
        updateTime->setText(SourceUpdateTimeText());
    } catch (const SqlError&) {
    }
}

void SourceArea::showUpdateTime() {
    try {
        if (!listShown())
            updateTime->setText(SourceUpdateTimeText());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}
