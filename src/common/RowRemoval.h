#pragma once
// The lists' models remove many scattered rows in one pass that keeps the others in their order:
// a removal per row would move every later row each time.
#include <QList>
#include <vector>

// Removes the elements at `positions` (any order; repeats and positions out of range ignored).
template <typename T>
void EraseAtPositions(std::vector<T>& rows, const QList<int>& positions) {
    std::vector<bool> removed(rows.size(), false);
    for (int r : positions) {
        if (r >= 0 && size_t(r) < rows.size())
            removed[size_t(r)] = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!removed[i])
            rows[kept++] = std::move(rows[i]);
    }
    rows.erase(rows.begin() + qsizetype(kept), rows.end());
}
