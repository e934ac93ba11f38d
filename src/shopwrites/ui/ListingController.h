#pragma once
// The two toolbar buttons "执行商品上架" and "执行商品下架" and their runs over the comparison list.
#include "shopwrites/ListingRun.h"

#include <QObject>

class ComparisonModel;
class OperationState;
class TaobaoSession;

class ListingController : public QObject {
    Q_OBJECT
public:
    ListingController(TaobaoSession& session, OperationState& operations, ComparisonModel& rows, QObject* parent);

    ListingRun* run(ListingKind kind) const { return kind == ListingKind::Listing ? listing : delisting; }
    // A button; `planRunning`: a sync plan runs meanwhile (no question, no empty-selection warning).
    void start(ListingKind kind, bool planRunning);
    // "执行失败时,跳过错误".
    void setSkipErrors(bool on);

private:
    ListingRun* listing = nullptr;
    ListingRun* delisting = nullptr;
};
