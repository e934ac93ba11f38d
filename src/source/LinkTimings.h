#pragma once
// Intervals of the link window, which tests shrink.
struct LinkTimings {
    int listFillDelayMs = 500; // the window paints before its list is filled
    int listingPageMs = 1000;  // between pages of the shop listing download

    static LinkTimings& current();
};
