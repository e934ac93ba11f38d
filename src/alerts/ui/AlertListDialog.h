#pragma once
// "提醒": the alerts kept in the store, newest first, unread ones in bold, each with where it was
// sent and what the robots answered. "全部标为已读" marks them read. Follows new alerts while open.
#include <QDialog>

class AlertCenter;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class AlertListDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlertListDialog(AlertCenter& alerts, QWidget* parent = nullptr);

    QTreeWidget* list = nullptr;
    QPlainTextEdit* detailsView = nullptr;
    QPushButton* markReadButton = nullptr;

    void reload();

signals:
    // The alerts were marked read.
    void markedRead();

private:
    void showDetails();
    void markAllRead();
};
