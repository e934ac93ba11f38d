#pragma once
// One cheap call with the shop's session: the first item on sale (taobao.items.onsale.get, one
// num_iid). An unattended cycle makes it first, so a session the platform no longer takes is
// known at once, also when the cycle has nothing to push.
//
// A refused session ends it through the request chain's own rule ("登录已失效,请重新登录." and
// OperationState::sessionRefused()); a platform error, a transport failure or an answer that is
// not the method's own is reported as the chain reports it. finished(true) only after a
// well-formed answer.
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "taobao/TaobaoSession.h"

#include <QObject>

class ApiRequestChain;

class SessionCheck : public QObject {
    Q_OBJECT
public:
    SessionCheck(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QObject* parent = nullptr);

    void start();
    bool running() const { return active; }

signals:
    void finished(bool accepted);

private:
    void end(bool accepted);

    OperationState& operations;
    ApiRequestChain* chain = nullptr;
    bool active = false;
};
