#pragma once
// One row of a custom list as the view shows it: its running number in load order, its texts in
// column order (the price or quantity in the program's shortest number form) and its store key.
#include <QString>
#include <array>

struct CustomListRow {
    static constexpr int kMaxFields = 6;
    qint64 uniqid = 0;
    int number = 0;
    std::array<QString, kMaxFields> texts;
};
