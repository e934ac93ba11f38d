#pragma once
// Whether a typed answer to "修改…" is taken, and what is then stored and shown. A text column
// takes any changed answer; the price a changed decimal (digits with at most one inner point);
// the quantity a decimal cut toward zero to a whole number that differs from the current one.
// A text longer than its column is refused too. Refused answers change nothing and say nothing.
#include "customlists/CustomListKind.h"

#include <QString>
#include <QVariant>
#include <optional>

struct AcceptedEdit {
    QVariant stored; // bound as it stands: a text, the price or the quantity
    QString shown;   // the row's new text
};

std::optional<AcceptedEdit> AcceptEditAnswer(const CustomListShape& shape, int field, const QString& current,
                                             const QString& answer);

// "修改主商家编码", "修改价格", … : the menu entry and the input box caption's start.
QString EditCommandCaption(const CustomListShape& shape, int field);
