/*
 * Reads the reserve setting with the largest qint64 as upper bound.
 */
#include "comparison/StockReserve.h"

#include "common/AppSettings.h"

#include <limits>

WholeNumberSetting ReadStockReserve() {
    return ReadWholeNumberSetting(Setting::GuardReserve, 0, std::numeric_limits<qint64>::max());
}
