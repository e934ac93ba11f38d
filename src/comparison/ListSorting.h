#pragma once
// How a click on a column header orders the rows of the main window's lists: two texts that
// are both decimal numbers (digits with at most one point) compare by value, whatever their
// length (item ids run past 32 bits); any other pair compares as text without regard to case.
#include <QStringView>

// < 0, 0 or > 0.
int CompareListTexts(QStringView a, QStringView b);
