#pragma once
// The small red-on-cream panel with the account's API allowance left this month; a click asks again.
#include <QLabel>

class AllowancePanel : public QLabel {
    Q_OBJECT
public:
    explicit AllowancePanel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setText(const QString& text);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
