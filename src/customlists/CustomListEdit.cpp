#include "customlists/CustomListEdit.h"

#include "common/TextHelpers.h"
#include "comparison/Formula.h"

#include <limits>

std::optional<AcceptedEdit> AcceptEditAnswer(const CustomListShape& shape, int field, const QString& current,
                                             const QString& answer) {
    if (field != shape.numberColumn) {
        // A text longer than its column is refused like an unchanged one.
        if (answer == current || answer.size() > shape.columns[field].maxLength)
            return std::nullopt;
        return AcceptedEdit{answer, answer};
    }
    if (!IsDecimalText(answer))
        return std::nullopt;
    if (!shape.numberIsInteger) {
        if (answer == current)
            return std::nullopt;
        const double price = answer.toDouble();
        return AcceptedEdit{price, moneyText(price)};
    }
    const qsizetype point = answer.indexOf(u'.');
    bool fits = false;
    const qint64 whole = (point < 0 ? answer : answer.left(point)).toLongLong(&fits);
    if (!fits || whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    const QString text = QString::number(whole);
    if (text == current)
        return std::nullopt;
    return AcceptedEdit{whole, text};
}

QString EditCommandCaption(const CustomListShape& shape, int field) {
    return QStringLiteral("修改") + shape.columns[field].caption;
}
