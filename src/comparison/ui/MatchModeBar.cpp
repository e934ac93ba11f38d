/*
 * Shows two labelled combo boxes, one for the association mode and one for the stock update mode.
 * Picks by the user are passed on as an index, and the show methods set the selection and its
 * colour from outside. An index doubles as the mode number, so the order of the entries must match
 * the stored values.
 */
#include "comparison/ui/MatchModeBar.h"

#include "comparison/AssociationKey.h"
#include "widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace {
void colourModeBox(QComboBox* box, int mode) {
    // Salmon marks the first entry, mode 0; other modes get pale yellow.
    const QColor colour = mode == 0 ? Theme::Salmon : Theme::PaleYellow;
    box->setStyleSheet(QStringLiteral("QComboBox { background: %1; }").arg(colour.name(QColor::HexRgb)));
}
} // namespace

MatchModeBar::MatchModeBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Spaced as the toolbar spaces its own items.
    row->setSpacing(style()->pixelMetric(QStyle::PM_ToolBarItemSpacing));
    const QString associationHint =
        QStringLiteral("唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据.");
    auto* associationLabel = new QLabel(QStringLiteral("关联值:"), this);
    associationLabel->setToolTip(associationHint);
    association = new QComboBox(this);
    association->setObjectName(QStringLiteral("associationModeBox"));
    association->addItems(associationModeCaptions());
    association->setToolTip(associationHint);

    const QString stockHint =
        QStringLiteral("全量:是指源库存数量直接覆盖更新目标库存数量\n"
                       "增量:是指源库存数量累加到目标库存数量并更新(如果减少库存,源库存数据填负数即可)");
    auto* stockLabel = new QLabel(QStringLiteral("库存更新:"), this);
    stockLabel->setToolTip(stockHint);
    stock = new QComboBox(this);
    stock->setObjectName(QStringLiteral("stockModeBox"));
    stock->addItems({QStringLiteral("1.全量"), QStringLiteral("2.增量")});
    stock->setToolTip(stockHint);

    row->addWidget(associationLabel);
    row->addWidget(association);
    row->addWidget(stockLabel);
    row->addWidget(stock);
    // activated fires only for a choice by the user, not for setCurrentIndex, so the show methods
    // do not trigger these connections. The box colour changes in the show methods, not on the
    // pick itself.
    connect(association, &QComboBox::activated, this, &MatchModeBar::associationModeChosen);
    connect(stock, &QComboBox::activated, this, &MatchModeBar::stockModeChosen);
}

void MatchModeBar::showAssociationMode(int mode) {
    association->setCurrentIndex(mode);
    colourModeBox(association, mode);
}

void MatchModeBar::showStockMode(StockMode mode) {
    stock->setCurrentIndex(storedStockMode(mode));
    colourModeBox(stock, storedStockMode(mode));
}
