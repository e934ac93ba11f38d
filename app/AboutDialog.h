#pragma once
// "关于(&A)...": a borderless box over the main window with the program's version and the vendor's
// contact lines. A click on its texts or picture, or Ctrl+W, closes it; dragging elsewhere moves it.
#include <QDialog>

class QLabel;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // "版本：" + `version` (a full-width colon).
    void setVersion(const QString& version);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* versionLabel = nullptr;
    QPoint dragStart;
    bool dragging = false;
};
