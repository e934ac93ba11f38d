#pragma once
// How a stock push sets the shop's quantity: to the quantity sent, or by adding it to what the shop
// holds. Stored as a parameter ("0" / "1") and in the push journal's Mode column (0 / 1).
#include <QString>

enum class StockMode { Full, Incremental };

constexpr int storedStockMode(StockMode mode) {
    return mode == StockMode::Incremental ? 1 : 0;
}
constexpr StockMode stockModeFromStored(int stored) {
    return stored == 1 ? StockMode::Incremental : StockMode::Full;
}
