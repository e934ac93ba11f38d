/*
 * Orders two list texts and answers -1, 0 or 1. CompareListTexts first checks whether both are
 * plain decimals; if so, their digits are compared as characters without conversion to a number
 * type, so a long id neither overflows nor loses precision.
 */
#include "comparison/ListSorting.h"

namespace {
// The rule of IsDecimalText, on a view: digits with at most one '.', not at either end.
bool isDecimal(QStringView text) {
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.')
        return false;
    bool point = false;
    for (QChar c : text) {
        if (c == u'.') {
            if (point)
                return false;
            point = true;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

int compareDecimals(QStringView a, QStringView b) {
    auto split = [](QStringView t, QStringView& whole, QStringView& fraction) {
        const qsizetype point = t.indexOf(u'.');
        whole = point < 0 ? t : t.left(point);
        fraction = point < 0 ? QStringView() : t.mid(point + 1);
        // One digit always stays: "007" becomes "7", while the whole part of "0.5" remains "0".
        while (whole.size() > 1 && whole.front() == u'0')
            whole = whole.mid(1);
        // Trailing zeros carry no value: "1.50" and "1.5" both leave "5" and tie.
        while (!fraction.isEmpty() && fraction.back() == u'0')
            fraction.chop(1);
    };
    QStringView aWhole, aFraction, bWhole, bFraction;
    split(a, aWhole, aFraction);
    split(b, bWhole, bFraction);
    if (aWhole.size() != bWhole.size())
        return aWhole.size() < bWhole.size() ? -1 : 1;
    // Same number of digits: the characters order as the values do.
    if (const int c = aWhole.compare(bWhole); c != 0)
        return sign(c);
    // Fractions order from the left, whatever their length: "5" comes after "45", as 1.5 is
    // greater than 1.45.
    return sign(aFraction.compare(bFraction));
}
} // namespace

int CompareListTexts(QStringView a, QStringView b) {
    if (isDecimal(a) && isDecimal(b))
        return compareDecimals(a, b);
    return sign(a.compare(b, Qt::CaseInsensitive));
}
