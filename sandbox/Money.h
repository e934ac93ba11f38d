#pragma once
// Prices are kept in fen (hundredths of a yuan) and written with two decimals, as the platform does.
#include <QString>
#include <optional>

// "59", "59.5", "59.00" → 5900, 5950, 5900. Empty, negative, more than two decimals or not a
// number → nothing.
std::optional<qint64> parsePrice(const QString& text);
// 5950 → "59.50".
QString formatPrice(qint64 fen);
