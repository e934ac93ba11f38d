/*
 * Lists the SKUs marked as not to be synced and lets the user clear the mark on selected rows. The
 * rows come from ReadMarkedSkus; resuming turns the selection back into keys, passes them to
 * SetDoNotSync and reads the list again, so the tree follows what the store holds. The changed
 * flag records that at least one resume succeeded.
 */
#include "comparison/ui/DoNotSyncDialog.h"

#include "common/Dialogs.h"
#include "comparison/DoNotSyncMarks.h"
#include "store/SqlRun.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

DoNotSyncDialog::DoNotSyncDialog(QSqlDatabase db, QWidget* parent) : QDialog(parent), db(std::move(db)) {
    setObjectName(QStringLiteral("doNotSyncWindow"));
    setWindowTitle(QStringLiteral("不同步的SKU"));
    resize(720, 420);
    marks = new QTreeWidget(this);
    marks->setObjectName(QStringLiteral("markedSkus"));
    marks->setHeaderLabels({QStringLiteral("商品数字ID"), QStringLiteral("SKUID"), QStringLiteral("宝贝名称"),
                            QStringLiteral("商家编码")});
    marks->setRootIsDecorated(false);
    marks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    marks->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* resume = new QPushButton(QStringLiteral("恢复同步"), this);
    resume->setObjectName(QStringLiteral("resumeMarkedButton"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("这些SKU不会被勾选,也不会上传库存、价格或上下架."), this));
    buttons->addStretch();
    buttons->addWidget(resume);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(marks, 1);
    layout->addLayout(buttons);
    connect(resume, &QPushButton::clicked, this, &DoNotSyncDialog::resumeSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    reload();
}

void DoNotSyncDialog::reload() {
    marks->clear();
    try {
        // The tree owns the items through their parent argument, and clear() deletes them. Columns
        // 0 and 1 must stay the two halves of the key, because resumeSelected rebuilds the SkuKey
        // from their text.
        for (const MarkedSku& mark : ReadMarkedSkus(db))
            new QTreeWidgetItem(marks, {mark.key.numIid, mark.key.skuId, mark.title, mark.outerId});
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void DoNotSyncDialog::resumeSelected() {
    QList<SkuKey> skus;
    for (const QTreeWidgetItem* item : marks->selectedItems())
        skus << SkuKey{item->text(0), item->text(1)};
    if (skus.isEmpty())
        return;
    try {
        SetDoNotSync(db, skus, false);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Reached only once the store accepted the change; an SqlError returns earlier and leaves the
    // flag and the rows as they were.
    changed = true;
    reload();
}
