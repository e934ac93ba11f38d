#pragma once
// The association-key ("关联值") and stock-update ("库存更新") drop-downs. Each shows the committed
// mode, salmon for the first mode and pale yellow for any other; a choice is only a request; the
// comparison page asks, stores and then shows the new mode.
#include "store/StockMode.h"

#include <QWidget>

class QComboBox;

class MatchModeBar : public QWidget {
    Q_OBJECT
public:
    explicit MatchModeBar(QWidget* parent = nullptr);

    void showAssociationMode(int mode);
    void showStockMode(StockMode mode);

signals:
    void associationModeChosen(int mode);
    void stockModeChosen(int mode);

private:
    QComboBox* association;
    QComboBox* stock;
};
