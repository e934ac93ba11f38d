#pragma once
// `--report-start`: the program prints "shown" on standard output once its main window has shown
// and painted, and "filled <ms>" once the first load has filled the comparison list, with the
// longest time in between that the window's thread did not answer. Each line goes out at once, so
// a process watching from outside can time the seller's wait at start.
class Startup;

void reportStartMoments(Startup& startup);
