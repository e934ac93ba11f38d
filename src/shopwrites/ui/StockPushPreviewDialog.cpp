/*
 * Shows a planned stock push as a table and lets the user export it. The constructor fills the
 * tree from its own copy of the plan and gives the dialog a plain close button; offerPlanStart,
 * called before the dialog is executed, turns it into a question whose result is accept or reject.
 * Table and export get their cells from the same function, so their texts agree.
 */
#include "shopwrites/ui/StockPushPreviewDialog.h"

#include "export/ui/ListCommands.h"
#include "widgets/SortableList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order must match textsOf, which fills the columns by position; a new column needs an entry
// in both.
const QStringList kCaptions{
    QStringLiteral("调用"),     QStringLiteral("商品数字ID"), QStringLiteral("SKUID"),
    QStringLiteral("宝贝名称"), QStringLiteral("商家编码"),   QStringLiteral("当前数量"),
    QStringLiteral("上传数量"), QStringLiteral("上传后数量"), QStringLiteral("方式")};

QStringList textsOf(const PlannedStockPush& call) {
    return {QString::number(call.call),
            call.numIid,
            call.skuId,
            call.title,
            call.outerId,
            QString::number(call.current),
            QString::number(call.sent),
            QString::number(call.after),
            call.incremental ? QStringLiteral("增量") : QStringLiteral("全量")};
}
} // namespace

StockPushPreviewDialog::StockPushPreviewDialog(StockPushPreview shown, QWidget* parent)
    : QDialog(parent), preview(std::move(shown)) {
    setObjectName(QStringLiteral("stockPushPreview"));
    setWindowTitle(QStringLiteral("预览上传(不会发送到店铺)"));
    resize(900, 520);

    auto* summary = new QLabel(PreviewSummaryText(preview), this);
    summary->setObjectName(QStringLiteral("previewSummary"));
    calls = new QTreeWidget(this);
    calls->setObjectName(QStringLiteral("previewCalls"));
    calls->setHeaderLabels(kCaptions);
    calls->setRootIsDecorated(false);
    calls->setUniformRowHeights(true);
    QList<QTreeWidgetItem*> items;
    for (const PlannedStockPush& call : preview.calls) {
        // The items have no owner until addTopLevelItems hands them to the tree.
        auto* item = new SortableItem(textsOf(call));
        // What would empty a SKU stands out.
        if (call.after == 0) {
            for (int c = 0; c < kCaptions.size(); ++c)
                item->setForeground(c, Qt::red);
        }
        items << item;
    }
    calls->addTopLevelItems(items);
    // Sorting is set up after the rows are in, so they need not be put in order again while being
    // added.
    EnableColumnSorting(calls);
    calls->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* exportButton = new QPushButton(QStringLiteral("导出..."), this);
    exportButton->setObjectName(QStringLiteral("previewExportButton"));
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("previewCloseButton"));
    // Kept as a member because offerPlanStart inserts a button later; addLayout below gives the
    // row to the dialog's layout.
    buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(exportButton);
    buttonRow->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(calls, 1);
    layout->addLayout(buttonRow);
    connect(exportButton, &QPushButton::clicked, this, &StockPushPreviewDialog::exportCalls);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void StockPushPreviewDialog::offerPlanStart() {
    setWindowTitle(QStringLiteral("同步计划将上传以下库存(预览)"));
    closeButton->setText(QStringLiteral("取消"));
    // Closing a plain preview counts as accept. Left connected, the cancel button would run accept
    // as well as reject, and accept means that the plan starts.
    disconnect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* startButton = new QPushButton(QStringLiteral("开始同步计划"), this);
    startButton->setObjectName(QStringLiteral("previewStartButton"));
    startButton->setDefault(true);
    // Inserting at the close button's index puts the start button just before it.
    buttonRow->insertWidget(buttonRow->indexOf(closeButton), startButton);
    connect(startButton, &QPushButton::clicked, this, &QDialog::accept);
}

void StockPushPreviewDialog::exportCalls() {
    ExportRows(
        QStringLiteral("uPreview"), kCaptions, AllRows(int(preview.calls.size())),
        [this](int row, int column) { return textsOf(preview.calls[row]).value(column); },
        QStringLiteral("导出预览完成,请确认."));
}
