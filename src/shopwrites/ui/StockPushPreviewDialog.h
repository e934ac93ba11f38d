#pragma once
// "预览上传": the calls "上传库存到目标店铺" would make now — item, SKU, the shop's quantity before
// and after, the mode — with their number, the items they touch and how many go to 0. Nothing is
// sent; the list can be exported.
#include "shopwrites/StockPushPreview.h"

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QTreeWidget;

class StockPushPreviewDialog : public QDialog {
    Q_OBJECT
public:
    StockPushPreviewDialog(StockPushPreview preview, QWidget* parent = nullptr);

    // Before a sync plan starts: "开始同步计划" accepts, "取消" rejects.
    void offerPlanStart();

private:
    void exportCalls();

    StockPushPreview preview;
    QTreeWidget* calls = nullptr;
    QPushButton* closeButton = nullptr;
    QHBoxLayout* buttonRow = nullptr;
};
