#pragma once
// The program's colours, in one place.
#include <QColor>

namespace Theme {
inline const QColor WindowBackground{213, 211, 211};
inline const QColor MenuIconBar{233, 238, 238};
inline const QColor Menu{246, 246, 246};
inline const QColor Selection{237, 128, 128};
inline const QColor SelectionFrame{168, 4, 4};
// Drop-downs whose mode is not the first one.
inline const QColor PaleYellow{252, 247, 186};
// Drop-downs in their first mode.
inline const QColor Salmon{237, 128, 128};
inline const QColor FilterBar{236, 236, 232};

// The six pale row backgrounds that lists cycle through by row position.
inline const QColor RowCycle[6] = {{240, 255, 240}, {255, 255, 240}, {255, 240, 240},
                                   {240, 255, 255}, {240, 240, 255}, {255, 240, 255}};
} // namespace Theme
