/*
 * Hands out one shared, changeable set of intervals, created on first use.
 */
#include "source/LinkTimings.h"

LinkTimings& LinkTimings::current() {
    static LinkTimings timings;
    return timings;
}
