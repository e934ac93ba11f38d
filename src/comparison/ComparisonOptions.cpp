#include "comparison/ComparisonOptions.h"

#include "comparison/AssociationKey.h"
#include "comparison/StockReserve.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"

#include <stdexcept>

namespace {
// A stored mode that is not a whole number is an error, which the window reports at start.
int storedMode(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}
} // namespace

void ComparisonOptions::loadStoredAssociationMode() {
    // A mode outside the drop-down's rows is read as the first one, which matching then uses
    // and the drop-down shows.
    const int stored = storedMode(GetParameter(Parameter::AssociationMode));
    association = isValidAssociationMode(stored) ? stored : 0;
}

void ComparisonOptions::loadStoredStockMode() {
    stock = stockModeFromStored(storedMode(GetParameter(Parameter::StockMode)));
}

void ComparisonOptions::commitAssociationMode(AssociationMode mode) {
    SetParameter(Parameter::AssociationMode, QString::number(mode));
    association = mode;
}

void ComparisonOptions::commitStockMode(StockMode mode) {
    SetParameter(Parameter::StockMode, QString::number(storedStockMode(mode)));
    stock = mode;
}

void ComparisonOptions::loadStoredStockByItem() {
    byItem = GetParameter(Parameter::StockUploadByItem) == QLatin1String("1");
}

void ComparisonOptions::commitStockByItem(bool on) {
    SetParameter(Parameter::StockUploadByItem, on ? QStringLiteral("1") : QStringLiteral("0"));
    byItem = on;
}

ComparisonSettings ComparisonOptions::settings(const QString& account, const ComparisonSearch& search) const {
    ComparisonSettings s;
    s.mode = association;
    s.view = view.mode;
    s.showPrice = view.showPrice;
    s.showDigit = view.showDigit;
    s.incremental = incremental();
    s.uniqueOnly = view.uniqueOnly;
    s.ignoreCheck = ignoreAssociationCheck;
    s.noMainOuterId = downloads.withoutMainCode;
    s.accounts = account;
    s.keyword = search.keyword;
    s.searchOnly = search.searchOnly;
    s.searchField = search.field;
    s.quantity = quantity;
    s.price = price;
    // An unreadable reserve shows as none here; a push refuses to start on it.
    s.reserve = s.incremental ? 0 : ReadStockReserve().value.value_or(0);
    return s;
}
