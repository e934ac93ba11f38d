#pragma once
// Deletes target rows from the store on a worker (BackgroundStoreWork), in one transaction, so
// the window is free as soon as the list has dropped them (a 40,000-row delete takes the store
// about half a second: every row leaves the table and each of its indexes).
//
// Whoever reads the store's target rows next waits for it first (wait()), so no reader sees the
// rows again. A failed delete changes nothing in the store, and finished() reports it.
#include "store/BackgroundStoreWork.h"

#include <QList>

class BackgroundRowDelete : public BackgroundStoreWork {
    Q_OBJECT
public:
    using BackgroundStoreWork::BackgroundStoreWork;

    // Starts deleting the TB_Object rows `ids` from `databaseFile`. A delete still running is
    // ended first (finishPending).
    void start(const QString& databaseFile, const QList<qint64>& ids);
};
