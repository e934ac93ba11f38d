/*
 * Computes source × multiplier + addend in scaled 128-bit integers and turns numbers into text.
 * Source texts are parsed to millionths, multipliers and addends enter as whole hundredths or
 * whole numbers, and one division at the end applies the chosen rounding before a negative result
 * becomes 0. The stored form of a formula is a list of fields joined by semicolons, written and
 * read back here by position. NumberText builds its digits in a fixed buffer of its own.
 */
#include "comparison/Formula.h"

#include <QStringList>
#include <cmath>
#include <optional>

namespace {
using Wide = __int128;

// Values are carried in millionths; products of two such values in millionths of millionths.
constexpr qint64 kUnit = 1000000;
constexpr int kUnitDigits = 6;

// Integer division rounding an exact half to the even neighbour.
Wide divideHalfEven(Wide value, Wide divisor) {
    Wide quotient = value / divisor;
    // The remainder takes the sign of the value, so its magnitude is compared; the divisor must be
    // positive.
    const Wide remainder = value % divisor;
    const Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
    // Rounding steps away from zero: -3.5 has quotient -3, which is odd, and becomes -4, while
    // -2.5 stays at -2.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        quotient += value < 0 ? -1 : 1;
    return quotient;
}

// A decimal text ("-12.345", "+3", ".5") in millionths; digits beyond the sixth place round
// half to even. Nothing when the text is not such a number.
std::optional<Wide> parseMillionths(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    Wide whole = 0;
    Wide fraction = 0; // first six places
    int places = 0;
    bool seenDigit = false, seenPoint = false;
    int beyondFirst = -1;    // the seventh place
    bool beyondRest = false; // any non-zero place after the seventh
    for (QChar c : text) {
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int d = c.unicode() - u'0';
        if (!seenPoint) {
            whole = whole * 10 + d;
            // Tested after each digit, the bound stops a long text before the sum can overflow and
            // leaves room for the multiplication by kUnit below.
            if (whole > Wide(1) << 80)
                return std::nullopt;
        } else if (places < kUnitDigits) {
            fraction = fraction * 10 + d;
            ++places;
        } else if (beyondFirst < 0) {
            beyondFirst = d;
        } else if (d != 0) {
            beyondRest = true;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // Pads to six places: ".5" has fraction 5 after one place and ends as 500000.
    for (; places < kUnitDigits; ++places)
        fraction *= 10;
    Wide value = whole * kUnit + fraction;
    // The dropped places decide: "0.0000005" is an exact half above an even 0 and stays 0,
    // "0.0000015" goes from 1 to 2, and "0.00000051" is more than half and becomes 1.
    if (beyondFirst > 5 || (beyondFirst == 5 && (beyondRest || value % 2 != 0)))
        value += 1;
    return negative ? -value : value;
}

// Rounding to whole hundredths first removes the binary error of the double: 0.29 × 100 falls just
// below 29, is rounded to 29 and gives exactly 290000.
Wide millionthsOf(double value) {
    return Wide(std::llround(value * 100.0)) * (kUnit / 100);
}

// `hundredths` (≥ 0) as "12", "12.5", "12.05".
QString hundredthsText(Wide hundredths) {
    const qint64 whole = qint64(hundredths / 100);
    const int rest = int(hundredths % 100);
    if (rest == 0)
        return QString::number(whole);
    QString text = QString::number(whole) + QLatin1Char('.') + QString::number(rest).rightJustified(2, u'0');
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

QString boxText(double value) {
    return QString::number(value, 'f', 2);
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<double> numberField(const QStringList& fields, int index) {
    if (index >= fields.size())
        return std::nullopt;
    bool ok = false;
    const double value = fields[index].trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The field is compared untrimmed, unlike the number fields, so " 1" counts as off.
bool isOne(const QStringList& fields, int index) {
    return index < fields.size() && fields[index] == QLatin1String("1");
}
} // namespace

// "7.9" enters the formula as 7. A text that is not a number counts as 0, which leaves the addend
// alone as the result.
QString QuantityFormula::apply(const QString& sourceText) const {
    if (!enabled)
        return sourceText;
    // The quantity itself is a whole number; anything after a point does not count.
    return QString::number(applyTo(qint64(parseMillionths(sourceText).value_or(0) / kUnit)));
}

qint64 QuantityFormula::multiplierHundredths() const {
    return std::llround(multiplier * 100.0);
}

// Works in millionths: 7 × 0.5 + 0 is 7 × 50 × 10000 = 3500000, which Round turns into 4 and
// Truncate into 3. quantityFormulaSql repeats this arithmetic in SQL, so a change here must be
// made there too, or the quantity filters disagree with the list.
qint64 QuantityFormula::applyTo(qint64 quantity) const {
    const Wide value = Wide(quantity) * multiplierHundredths() * (kUnit / 100) + Wide(addend) * kUnit;
    const Wide result = rounding == QuantityRounding::Round ? divideHalfEven(value, kUnit) : value / kUnit;
    return result < 0 ? 0 : qint64(result);
}

QString QuantityFormula::storedText() const {
    return QStringList{flag(enabled), boxText(multiplier), QString::number(addend),
                       flag(rounding == QuantityRounding::Round),
                       flag(rounding == QuantityRounding::Truncate)}
        .join(u';');
}

QString PriceFormula::apply(const QString& sourceText) const {
    if (!enabled)
        return sourceText;
    return hundredthsText(hundredthsFor(parseMillionths(sourceText).value_or(0)));
}

qint64 PriceFormula::applyToUnits(double price) const {
    // A stored price has at most four places: its millionths are exact after rounding.
    if (!std::isfinite(price) || std::fabs(price) >= 1e12)
        price = 0;
    // Prices under 1e12 stay under 1e18 in millionths, which fits qint64. The result is whole
    // hundredths in every rounding mode; × 100 merely changes the unit to ten-thousandths.
    return hundredthsFor(Wide(std::llround(price * double(kUnit)))) * 100;
}

qint64 PriceFormula::hundredthsFor(__int128 price) const {
    // In millionths of millionths.
    const Wide value = price * millionthsOf(multiplier) + millionthsOf(addend) * kUnit;
    const Wide scale = Wide(kUnit) * kUnit;
    Wide hundredths = 0;
    // For 12.35 × 1.1 + 0 the value stands for 13.585. None still rounds to the hundredth, here
    // the even 1358; Round gives 14 and Truncate 13, stored as 1400 and 1300.
    switch (rounding) {
    case PriceRounding::None:
        hundredths = divideHalfEven(value, scale / 100);
        break;
    case PriceRounding::Round:
        hundredths = divideHalfEven(value, scale) * 100;
        break;
    case PriceRounding::Truncate:
        hundredths = value / scale * 100;
        break;
    }
    return hundredths < 0 ? 0 : qint64(hundredths);
}

QString PriceFormula::storedText() const {
    return QStringList{flag(enabled),
                       boxText(multiplier),
                       boxText(addend),
                       flag(rounding == PriceRounding::None),
                       flag(rounding == PriceRounding::Round),
                       flag(rounding == PriceRounding::Truncate)}
        .join(u';');
}

void readStoredQuantityFormula(const QString& stored, QuantityFormula& formula) {
    const QStringList fields = stored.split(u';');
    formula.enabled = isOne(fields, 0);
    formula.multiplier = numberField(fields, 1).value_or(formula.multiplier);
    // The addend is read as a decimal and rounded, so a stored "2.00" is accepted as 2.
    formula.addend = int(std::lround(numberField(fields, 2).value_or(formula.addend)));
    // Unlike the numbers, the rounding is not left alone when its field is missing: anything but
    // "1" in field 3 selects Truncate, and field 4 is not consulted.
    formula.rounding = isOne(fields, 3) ? QuantityRounding::Round : QuantityRounding::Truncate;
}

void readStoredPriceFormula(const QString& stored, PriceFormula& formula) {
    const QStringList fields = stored.split(u';');
    formula.enabled = isOne(fields, 0);
    formula.multiplier = numberField(fields, 1).value_or(formula.multiplier);
    formula.addend = numberField(fields, 2).value_or(formula.addend);
    // The first flag set wins, in the order None, Round; with neither set the result is Truncate,
    // whatever field 5 holds.
    formula.rounding = isOne(fields, 3)   ? PriceRounding::None
                       : isOne(fields, 4) ? PriceRounding::Round
                                          : PriceRounding::Truncate;
}

QString moneyText(double value) {
    // The view points into the temporary's buffer, so toString must copy it within this same
    // statement.
    return NumberText::money(value).view().toString();
}

void NumberText::appendInteger(qint64 value) {
    char16_t digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating as unsigned also handles the smallest qint64, whose magnitude has no signed form.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    // The body runs at least once, so 0 is written as "0". Digits come out lowest first and are
    // copied in reverse below.
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative)
        chars[length++] = u'-';
    while (n)
        chars[length++] = digits[--n];
}

NumberText NumberText::integer(qint64 value) {
    NumberText t;
    t.appendInteger(value);
    return t;
}

NumberText NumberText::money(double value) {
    NumberText t;
    // Four places at most; beyond what a shop's price can be, the plain form.
    if (!std::isfinite(value) || std::fabs(value) >= 1e14) {
        t.appendInteger(std::isfinite(value) ? qint64(value) : 0);
        return t;
    }
    // Below 1e14 the scaled value stays within 1e18, so the rounding to qint64 cannot overflow.
    return moneyUnits(std::llround(value * 10000.0));
}

NumberText NumberText::moneyUnits(qint64 units) {
    NumberText t;
    // The sign is written before the split because the whole part can be 0: -5000 must give
    // "-0.5", and 0 carries no sign.
    if (units < 0) {
        t.chars[t.length++] = u'-';
        units = -units;
    }
    t.appendInteger(units / 10000);
    int fraction = int(units % 10000);
    if (fraction != 0) {
        t.chars[t.length++] = u'.';
        int places = 4;
        // Stripping zeros while counting places keeps the leading ones: 120500 leaves fraction
        // 500, then 5 with two places, written as "05" to give "12.05". The loop ends because the
        // fraction is not 0.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        for (int p = places - 1; p >= 0; --p) {
            int d = fraction;
            for (int k = 0; k < p; ++k)
                d /= 10;
            t.chars[t.length++] = char16_t(u'0' + d % 10);
        }
    }
    return t;
}
