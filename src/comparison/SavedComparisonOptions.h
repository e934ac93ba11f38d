#pragma once
// The comparison options as the seller last saved them, for a run without the window (the
// unattended runner): the committed association and stock-update modes, the saved formulas,
// "简易SKU(尺码)" and the uniqueness filter the list opens with, and the stock-difference view a
// sync plan pushes from.
#include "comparison/ComparisonOptions.h"

// Throws SqlError, or std::runtime_error when a stored mode is not a whole number.
ComparisonOptions LoadSavedComparisonOptions();
