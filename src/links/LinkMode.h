#pragma once
// The link window keeps two lists in the same tables, told apart by `Tag`.
#include "store/Parameter.h"

namespace LinkMode {
inline constexpr int Source = 0; // other shops' items whose stock is copied
inline constexpr int Target = 1; // the seller's own items
} // namespace LinkMode

// The parameter holding the checked groups of a mode's window.
inline Parameter GroupFilterParameter(int mode) {
    return mode == LinkMode::Target ? Parameter::TargetLinkGroups : Parameter::SourceLinkGroups;
}
