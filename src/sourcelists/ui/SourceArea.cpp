/*
 * Stacks the list pages over a totals strip and switches between an expanded state and one where
 * only the strip is left. Whether the pages are hidden is the state itself: listShown() reads it,
 * and the strip's texts depend on it. The source list page reports its rows through loaded and
 * rowsLeft, while its other signals are passed on unchanged. Totals are read on a pool thread and
 * come back as an event on the GUI thread, where totalsAsked decides whether a late result may
 * still be shown. The constructor does not collapse the area; loadStoredOptions() does.
 */
#include "sourcelists/ui/SourceArea.h"

#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "sourcelists/SourceTotals.h"
#include "sourcelists/ui/SourceListPage.h"
#include "store/Database.h"
#include "store/OwnConnection.h"
#include "store/SqlRun.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <optional>

namespace {
// The area's height while its pages show.
constexpr int kExpandedHeight = 319;
// On a short screen (768 pixels less a task bar) the list gives way down to this, before the
// comparison below it does.
constexpr int kShortestExpandedHeight = 200;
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
    pages->addTab(new QWidget(pages), QStringLiteral("自定义商品价格列表"));
    pages->addTab(new QWidget(pages), QStringLiteral("自定义商品库存列表"));
    connect(pages, &QTabWidget::currentChanged, this, &SourceArea::currentPageChanged);
    layout->addWidget(pages);
    layout->addWidget(buildTotalBar());
    connect(sourceListPage, &SourceListPage::loaded, this, &SourceArea::showLoaded);
    connect(sourceListPage, &SourceListPage::rowsLeft, this, &SourceArea::showRowsLeft);
    connect(sourceListPage, &SourceListPage::windowControlsEnabled, this, &SourceArea::windowControlsEnabled);
}

void SourceArea::setCustomListPages(QWidget* priceListPage, QWidget* stockListPage) {
    // Taking pages out and putting others in can change the current index; blocked, that does not
    // go out as a page turned by the seller.
    const QSignalBlocker quiet(pages);
    const int current = pages->currentIndex();
    for (auto [index, page] : {std::pair{1, priceListPage}, {2, stockListPage}}) {
        const QString caption = pages->tabText(index);
        // Deleting a page also removes its tab, so the caption is read first. With page 1 gone,
        // page 2 slides to index 1 and the insert pushes it back to 2, which keeps the next
        // round's index right.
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
    // Collapses without setExpanded(): no expandedChanged goes out and no totals are read here.
    pages->hide();
    setFixedHeight(totalBar->sizeHint().height() + 5);
}

bool SourceArea::listShown() const {
    // Not isVisible(), which is also false while the window itself is not on screen.
    return !pages->isHidden();
}

void SourceArea::toggleExpanded() {
    if (operations.isBusy())
        return;
    setExpanded(!listShown());
}

void SourceArea::setExpanded(bool expanded) {
    // Visibility changes first because the rest reads it through listShown(). On collapse,
    // showRowsLeft() then ignores the rowsLeft(0) that clearList() emits.
    pages->setVisible(expanded);
    if (expanded) {
        // Collapsing fixed both the minimum and the maximum height, so both have to be set again.
        setMinimumHeight(kShortestExpandedHeight);
        setMaximumHeight(kExpandedHeight);
        updateGeometry();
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

QSize SourceArea::sizeHint() const {
    return {QWidget::sizeHint().width(), listShown() ? kExpandedHeight : totalBar->sizeHint().height() + 5};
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
    // This comes before showTotals(), because each takes a new number: from 4, the row count makes
    // it 5 and the totals ask as 6, so their result is accepted. The other way round it would be
    // dropped.
    showRowsLeft(rowsShown);
    if (allRows)
        showTotals();
}

void SourceArea::showRowsLeft(int rowsShown) {
    if (!listShown())
        return;
    ++totalsAsked; // a reading of the totals still under way would cover this count
    totals->setText(QStringLiteral(" 当前显示共 %1 项").arg(rowsShown));
}

// The counts read the whole source table (a few hundred milliseconds at a shop's size): on a
// worker with a connection of its own, so the window keeps answering. Only the newest reading is
// shown, and none that a count of the list's rows came after.
void SourceArea::showTotals() {
    try {
        updateTime->setText(SourceUpdateTimeText());
    } catch (const SqlError&) {
    }
    const int asked = ++totalsAsked;
    // The name is taken here because a database connection may only be used on the thread that
    // made it.
    const QString file = appDb().databaseName();
    QPointer<SourceArea> area(this);
    QThreadPool::globalInstance()->start([file, asked, area] {
        // Stays empty when the store cannot be read, and the label then keeps its last text.
        std::optional<SourceTotals> read;
        try {
            OwnConnection connection(file);
            read = ReadSourceTotals(connection.db());
        } catch (const SqlError&) {
        }
        // Labels may only be touched on the GUI thread, so the result is posted there. The area
        // may be gone by then, which the QPointer shows as null.
        QMetaObject::invokeMethod(qApp, [read, asked, area] {
            if (area && read && asked == area->totalsAsked)
                area->totals->setText(read->countText());
        });
    });
}

void SourceArea::showUpdateTime() {
    try {
        if (!listShown())
            updateTime->setText(SourceUpdateTimeText());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}
