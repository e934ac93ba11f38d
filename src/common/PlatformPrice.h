#pragma once
// Prices as the platform holds them: 0.01 to 100,000,000 yuan. The one reading of a price text,
// for what comes in (downloads, the custom price list) and what goes out (the price push and its
// answer check), so they agree on what a price is.
#include <QString>
#include <QStringView>
#include <optional>

// "55", "55.00" and "55.0000" are one price, in ten-thousandths of a yuan; nothing when the text is
// not a number or too large to be one. Any sign: the range is checked apart.
std::optional<qint64> PriceUnits(QStringView text);

constexpr qint64 kLowestPriceUnits = 100;                     // 0.01
constexpr qint64 kHighestPriceUnits = 100'000'000LL * 10'000; // 100,000,000

// Whether the platform can hold the price.
constexpr bool IsPlatformPrice(qint64 units) {
    return units >= kLowestPriceUnits && units <= kHighestPriceUnits;
}
// The text, read, is a price the platform can hold.
bool IsPlatformPriceText(QStringView text);

// Said of a price that is not one: "价格不在 0.01 到 100000000 之间".
inline const QString kPriceOutOfRangeText = QStringLiteral("不在 0.01 到 100000000 之间");
