#pragma once
// Opens the one link window in source mode (other shops) or target mode (the seller's own shop).
#include <QObject>

class QWidget;
class LinkListDialog;
class OperationState;
class TaobaoSession;

class LinkListsController : public QObject {
    Q_OBJECT
public:
    LinkListsController(TaobaoSession& session, OperationState& operations, QWidget& window);

    // Opens the link window in `mode` with `title` unless a long operation is running.
    void open(int mode, const QString& title);
    // The window, once it has been opened.
    LinkListDialog* linkWindow() const { return dialog; }

signals:
    // The link window's shop listing download ended.
    void listingDownloadEnded();

private:
    TaobaoSession& session;
    OperationState& operations;
    QWidget& window;
    LinkListDialog* dialog = nullptr;
};
