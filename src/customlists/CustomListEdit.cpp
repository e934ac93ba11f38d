/*
 * Turns what the seller typed for one cell into the value to store and the text to show.
 * AcceptEditAnswer() branches on the field: texts get a length check, whole numbers go to
 * quantityAnswer(), and prices are checked and normalised in place. An answer with neither part
 * filled means nothing changed.
 */
#include "customlists/CustomListEdit.h"

#include "common/PlatformPrice.h"
#include "common/TextHelpers.h"
#include "comparison/Formula.h"
#include "customlists/CustomListImport.h"

#include <limits>

namespace {
EditAnswer refused(const QString& reason) {
    return {std::nullopt, reason};
}

// The text is normalised before it is compared with the current one: "-3.9" is cut to -3 and "007"
// becomes 7, so either may turn out unchanged.
EditAnswer quantityAnswer(const CustomListShape& shape, const QString& current, const QString& answer) {
    const QString refusal = shape.columns[shape.numberColumn].caption + QStringLiteral("须为整数,如 5 或 -3");
    const bool negative = answer.startsWith(u'-');
    const QString digits = negative ? answer.mid(1) : answer;
    if (!IsDecimalText(digits))
        return refused(refusal);
    const qsizetype point = digits.indexOf(u'.');
    bool fits = false;
    const qint64 magnitude = (point < 0 ? digits : digits.left(point)).toLongLong(&fits);
    // The sign returns in 64 bits before the range test, so -2147483648 passes while 2147483648 is
    // refused.
    const qint64 whole = negative ? -magnitude : magnitude;
    if (!fits || whole > std::numeric_limits<qint32>::max() || whole < std::numeric_limits<qint32>::min())
        return refused(refusal);
    const QString text = QString::number(whole);
    if (text == current)
        return {};
    return {AcceptedEdit{whole, text}, {}};
}
} // namespace

EditAnswer AcceptEditAnswer(const CustomListShape& shape, int field, const QString& current, const QString& answer) {
    if (field != shape.numberColumn) {
        if (answer == current)
            return {};
        const QString tooLong = CustomTextTooLong(shape, field, answer);
        if (!tooLong.isEmpty())
            return refused(tooLong);
        return {AcceptedEdit{answer, answer}, {}};
    }
    if (shape.numberIsInteger)
        return quantityAnswer(shape, current, answer);
    if (!IsDecimalText(answer) || !IsPlatformPriceText(answer))
        return refused(shape.columns[field].caption +
                       QStringLiteral("须为 0.01 到 100000000 之间的数字,如 12.8"));
    if (answer == current)
        return {};
    // Units are ten-thousandths, so 128000 becomes 12.8. The dereference relies on the price check
    // above.
    const double price = double(*PriceUnits(answer)) / 10000.0;
    return {AcceptedEdit{price, moneyText(price)}, {}};
}

QString EditCommandCaption(const CustomListShape& shape, int field) {
    return QStringLiteral("修改") + shape.columns[field].caption;
}
