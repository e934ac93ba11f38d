/*
 * Keeps one run for listing and one for delisting over the same comparison rows, session and
 * operation state, and passes a start to the run of the asked kind. The skip-errors choice goes to
 * both, so it holds whichever starts next.
 */
#include "shopwrites/ui/ListingController.h"

#include "common/Dialogs.h"
#include "store/Database.h"

ListingController::ListingController(TaobaoSession& session, OperationState& operations,
                                     ComparisonModel& rows, QObject* parent)
    : QObject(parent), listing(new ListingRun(ListingKind::Listing, session, operations, Dialogs::instance(),
                                              appDb(), rows, this)),
      delisting(new ListingRun(ListingKind::Delisting, session, operations, Dialogs::instance(), appDb(),
                               rows, this)) {}

void ListingController::start(ListingKind kind, bool planRunning) {
    run(kind)->start(planRunning);
}

void ListingController::setSkipErrors(bool on) {
    listing->setSkipErrors(on);
    delisting->setSkipErrors(on);
}
