/*
 * Builds a ComparisonOptions from its defaults, the parameter store and the database's saved
 * uniqueness filter.
 */
#include "comparison/SavedComparisonOptions.h"

#include "store/Database.h"
#include "store/ParameterStore.h"

ComparisonOptions LoadSavedComparisonOptions() {
    ComparisonOptions options;
    options.loadStoredAssociationMode();
    options.loadStoredStockMode();
    options.loadStoredStockByItem();
    // The price formula is looked up only when a quantity formula is stored; without one, both
    // keep their defaults.
    if (HasParameter(Parameter::QuantityFormula)) {
        readStoredQuantityFormula(GetParameter(Parameter::QuantityFormula), options.quantity);
        if (HasParameter(Parameter::PriceFormula))
            readStoredPriceFormula(GetParameter(Parameter::PriceFormula), options.price);
    }
    // Never saved: the window starts with short SKU texts on.
    options.downloads.shortSku = !HasParameter(Parameter::ShortSku) || GetParameter(Parameter::ShortSku) == QLatin1String("1");
    // Fixed here rather than read from the store.
    options.view.mode = ViewMode::QuantityDiffers;
    options.view.uniqueOnly = Database::hideNonUniqueAtOpen() == 1;
    return options;
}
