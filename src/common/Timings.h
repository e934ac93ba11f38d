#pragma once
// Every timer interval of the program, in one place, so that tests can shrink them and
// a 30-retry run or a five-minute plan runs in milliseconds.
struct Timings {
    int deferredLoadMs = 20;      // first load after the main window shows (its reads run on a worker)
    int tipsStartMs = 1000;       // vendor notice job
    int targetPacingMs = 100;     // between target download batches
    int sourcePacingMs = 200;     // between source batches and row-by-row pushes
    int countdownTickMs = 1000;   // one step of the retry countdown
    int countdownSteps = 10;      // steps of the retry countdown
    int syncTickMs = 1000;        // one second of the sync plan countdown
    int requestTimeoutMs = 10000; // the HTTP clients' time-out
    int statusScrollMs = 20;      // scrolling status message
    int linkListFillMs = 500;     // the link window paints before its list is filled
    int listingPageMs = 1000;     // between pages of the shop listing download

    static Timings& current();
    // Divides every interval by `factor` (at least 1 ms each); for tests.
    static void shrink(int factor);
    static void reset();
};
