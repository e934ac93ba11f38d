#pragma once
// Whether a typed answer to "修改…" is taken, and what is then stored and shown. A text column
// takes any changed answer that fits it; the price a changed decimal (digits with at most one inner
// point) that the platform can hold; the quantity a whole number, negative too (incremental stock
// mode subtracts it), typed decimals cut toward zero, that differs from the current one. An
// unchanged answer changes nothing and says nothing; a refused one says why.
#include "customlists/CustomListKind.h"

#include <QString>
#include <QVariant>
#include <optional>

struct AcceptedEdit {
    QVariant stored; // bound as it stands: a text, the price or the quantity
    QString shown;   // the row's new text
};

struct EditAnswer {
    std::optional<AcceptedEdit> accepted; // nothing: unchanged or refused
    QString refusal;                      // why the answer was refused, for the seller
};

EditAnswer AcceptEditAnswer(const CustomListShape& shape, int field, const QString& current, const QString& answer);

// "修改主商家编码", "修改价格", … : the menu entry and the input box caption's start.
QString EditCommandCaption(const CustomListShape& shape, int field);
