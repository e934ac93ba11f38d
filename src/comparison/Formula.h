#pragma once
// The quantity and price formulas that turn a source value into the value shown and pushed:
// source × multiplier + addend, rounded as chosen, never below 0.
//
// The arithmetic is decimal and exact (values are read from their texts), so an exact half
// really is a half: 2.5 rounds to 2 and 3.5 to 4, 1.015 to the hundredth gives 1.02.
#include <QString>
#include <QStringView>

enum class QuantityRounding { Round, Truncate };
enum class PriceRounding { None, Round, Truncate };

struct QuantityFormula {
    bool enabled = false;
    double multiplier = 1.0; // two decimals, as the box shows
    int addend = 0;
    QuantityRounding rounding = QuantityRounding::Round;

    // The source quantity text transformed; `sourceText` itself when the formula is off.
    QString apply(const QString& sourceText) const;
    // The same for a quantity read as a number (formula on).
    qint64 applyTo(qint64 quantity) const;
    // The multiplier as the formula uses it: whole hundredths.
    qint64 multiplierHundredths() const;
    // Parameter 30: enabled;multiplier;addend;round;truncate, numbers as the boxes show them.
    QString storedText() const;
    bool operator==(const QuantityFormula&) const = default;
};

struct PriceFormula {
    bool enabled = false;
    double multiplier = 1.0;
    double addend = 0.0;
    PriceRounding rounding = PriceRounding::None;

    QString apply(const QString& sourceText) const;
    // The same for a price read as a number (formula on), in ten-thousandths.
    qint64 applyToUnits(double price) const;
    // Parameter 31: enabled;multiplier;addend;none;round;truncate.
    QString storedText() const;
    bool operator==(const PriceFormula&) const = default;

private:
    // The result in hundredths, never below 0.
    qint64 hundredthsFor(__int128 priceMillionths) const;
};

// Reads a stored value into `formula`, field by field as the formula tab loads it: field 0 "1"
// turns it on, fields 1 and 2 are the numbers (a field that is not a number leaves that number
// alone), then the rounding flags. Missing fields count as empty.
void readStoredQuantityFormula(const QString& stored, QuantityFormula& formula);
void readStoredPriceFormula(const QString& stored, PriceFormula& formula);

inline const QString kQuantityFormulaDefault = QStringLiteral("0;1;0;1;0");
inline const QString kPriceFormulaDefault = QStringLiteral("0;1;0;1;0;0");
inline const QString kQuantityFormulaDescription = QStringLiteral("源数量启用;乘数;加数;取整;抹零");
inline const QString kPriceFormulaDescription = QStringLiteral("源价格启用;乘数;加数;无;取整;抹零");

// A money value in the program's shortest decimal form: "12.5", "12", "0.35" (four places at most).
QString moneyText(double value);

// Short number texts built without touching the heap, for code that makes many of them.
class NumberText {
public:
    static NumberText integer(qint64 value);
    static NumberText money(double value);
    // A money value held in ten-thousandths, written exactly: 125000 → "12.5".
    static NumberText moneyUnits(qint64 units);
    QStringView view() const { return QStringView(chars, length); }

private:
    void appendInteger(qint64 value);
    char16_t chars[40];
    qsizetype length = 0;
};
