#include "sourcelists/ui/SourceArea.h"

#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "sourcelists/SourceTotals.h"
#include "sourcelists/ui/SourceListPage.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The area's height while its pages show.
constexpr int kExpandedHeight = 319;
} // namespace

SourceArea::SourceArea(ComparisonOptions& options, OperationState& operations, QWidget* parent)
    : QWidget(parent), operations(operations) {
    setObjectName(QStringLiteral("sourceArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("sourcePages"));
    sourceListPage = new SourceListPage(options, operations, pages);
    connect(sourceListPage, &SourceListPage::checkStatisticsWanted, this, &SourceArea::checkStatisticsWanted);
    connect(sourceListPage, &SourceListPage::associationCheckWanted, this, &SourceArea::associationCheckWanted);
    pages->addTab(sourceListPage, QStringLiteral(" 源:宝贝列表(对方的店铺)"));
    pages->addTab(new QWidget(pages), QStringLiteral("自宝义商品价格列表"));
    pages->addTab(new QWidget(pages), QStringLiteral("自宝义商品库存列表"));
    connect(pages, &QTabWidget::currentChanged, this, &SourceArea::currentPageChanged);
    layout->addWidget(pages);
    layout->addWidget(buildTotalBar());
    connect(sourceListPage, &SourceListPage::loaded, this, &SourceArea::showLoaded);
    connect(sourceListPage, &SourceListPage::rowsLeft, this, &SourceArea::showRowsLeft);
    connect(sourceListPage, &SourceListPage::windowControlsEnabled, this, &SourceArea::windowControlsEnabled);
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
    sourceListPage->loadStoredOptions();
    pages->setCurrentIndex(0);
    pages->hide();
    setFixedHeight(totalBar->sizeHint().height() + 5);
}

bool SourceArea::listShown() const {
    return !pages->isHidden();
}

void SourceArea::toggleExpanded() {
    if (operations.isBusy())
        return;
    setExpanded(!listShown());
}

void SourceArea::setExpanded(bool expanded) {
    pages->setVisible(expanded);
    if (expanded) {
        setFixedHeight(kExpandedHeight);
        emit expandedChanged(true);
        sourceListPage->reload();
        return;
    }
    // Rows are kept only while they can be seen.
    sourceListPage->clearList();
    setFixedHeight(totalBar->sizeHint().height() + 5);
    showTotals();
    emit expandedChanged(false);
}

void SourceArea::reloadSourceList() {
    if (listShown())
        sourceListPage->load(QString());
}

void SourceArea::showLoaded(int rowsShown, bool allRows) {
    try {
        updateTime->setText(SourceUpdateTimeText(QStringLiteral("源宝贝库存更新时间:")));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
    showRowsLeft(rowsShown);
    if (allRows)
        showTotals();
}

void SourceArea::showRowsLeft(int rowsShown) {
    if (listShown())
        totals->setText(QStringLiteral(" 当前显示共 %1 项").arg(rowsShown));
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
