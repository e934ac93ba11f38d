#pragma once
// A floating white panel shown over the area a long operation concerns: animation, caption,
// retry countdown label, two progress labels and "取消".
#include <QFrame>

class QLabel;
class QPushButton;
class QTimer;

class BusyPanel : public QFrame {
    Q_OBJECT
public:
    BusyPanel(QWidget* parent, QSize size, QSize captionSize);

    void setCaption(const QString& text);
    QString caption() const;
    void setRetryText(const QString& text, bool visible);
    QLabel* retryLabel() const { return retry; }
    QPushButton* cancelButton() const { return cancel; }

signals:
    void cancelClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* animation;
    QLabel* captionLabel;
    QLabel* retry;
    QLabel* progressLeft;
    QLabel* progressRight;
    QPushButton* cancel;
    QTimer* spinner;
    int frame = 0;
};
