#pragma once
// The link window keeps two lists in the same tables, told apart by `Tag`.
namespace LinkMode {
inline constexpr int Source = 0; // other shops' items whose stock is copied
inline constexpr int Target = 1; // the seller's own items
} // namespace LinkMode

// The numbered parameter holding the checked groups of a mode's window.
inline int GroupFilterParameter(int mode) {
    return mode == LinkMode::Target ? 5 : 4;
}
