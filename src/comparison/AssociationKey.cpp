/*
 * Turns an association mode into the SQL fragments and captions that go with it, all read from one
 * table indexed by the mode. The key expressions and column lists are built from a row's parts,
 * while the join condition is stored ready-made, so both must name the same columns for a mode to
 * pair rows by the key it shows.
 */
#include "comparison/AssociationKey.h"

#include <algorithm>
#include <array>

namespace {
struct ModeRow {
    const char* caption;
    // The order matters for keyExpression and keyColumns, which walk the parts from left to right
    // and skip the nulls.
    std::array<const char*, 4> parts; // key parts in concatenation order, unused ones null
    const char* pair;
};

// Mode 4 joins merchant code, SKU merchant code, colour: not the order of its caption.
const std::array<ModeRow, kAssociationModeCount> kModes = {{
    {"主商家编码+颜色+SKU(尺码)",
     {"outer_id", "color", "sku", nullptr},
     "on a.outer_id=b.outer_id and a.color=b.color and a.sku=b.sku and a.outer_id<>''"},
    {"SKU商家编码",
     {"outer_id_sku", nullptr, nullptr, nullptr},
     "on a.outer_id_sku=b.outer_id_sku and a.outer_id_sku<>''"},
    {"主商家编码+颜色+SKU(尺码)+SKU商家编码",
     {"outer_id", "color", "sku", "outer_id_sku"},
     "on a.outer_id=b.outer_id and a.color=b.color and a.sku=b.sku and a.outer_id_sku=b.outer_id_sku"},
    {"主商家编码+SKU商家编码",
     {"outer_id", "outer_id_sku", nullptr, nullptr},
     "on a.outer_id=b.outer_id and a.outer_id_sku=b.outer_id_sku"},
    {"主商家编码+颜色+SKU商家编码",
     {"outer_id", "outer_id_sku", "color", nullptr},
     "on a.outer_id=b.outer_id and a.outer_id_sku=b.outer_id_sku and a.color=b.color"},
    {"主商家编码+SKU(尺码)",
     {"outer_id", "sku", nullptr, nullptr},
     "on a.outer_id=b.outer_id and a.sku=b.sku and a.outer_id<>''"},
    {"货号+颜色+SKU(尺码)",
     {"oldcode", "color", "sku", nullptr},
     "on a.oldcode=b.oldcode and a.color=b.color and a.sku=b.sku and a.oldcode<>''"},
    {"货号+颜色",
     {"oldcode", "color", nullptr, nullptr},
     "on a.oldcode=b.oldcode and a.color=b.color and a.oldcode<>''"},
    {"货号+SKU(尺码)",
     {"oldcode", "sku", nullptr, nullptr},
     "on a.oldcode=b.oldcode and a.sku=b.sku and a.oldcode<>''"},
}};

const ModeRow& row(AssociationMode mode) {
    // A mode outside 0..8, such as -1 or 9, reads entry 0, so the index stays inside the table.
    return kModes[isValidAssociationMode(mode) ? size_t(mode) : 0];
}

QString joinedParts(AssociationMode mode, const QString& prefix) {
    QStringList parts;
    for (const char* part : row(mode).parts) {
        if (part)
            parts << prefix + QLatin1String(part);
    }
    // The parentheses are needed because COLLATE binds tighter than ||: without them only the last
    // column would be compared without case. Mode 5 with prefix "b." gives "(b.outer_id||b.sku)
    // collate nocase".
    return QStringLiteral("(%1) collate nocase").arg(parts.join(QStringLiteral("||")));
}
} // namespace

QStringList associationModeCaptions() {
    QStringList captions;
    for (const ModeRow& r : kModes)
        captions << QString::fromUtf8(r.caption);
    return captions;
}

bool isValidAssociationMode(int mode) {
    return mode >= 0 && mode < kAssociationModeCount;
}

QString keyExpression(AssociationMode mode) {
    return joinedParts(mode, QString());
}

QString qualifiedKeyExpression(AssociationMode mode) {
    return joinedParts(mode, QStringLiteral("b."));
}

// Mode 4 with prefix "a." gives "a.outer_id,a.outer_id_sku,a.color".
QString keyColumns(AssociationMode mode, const QString& prefix) {
    QStringList columns;
    for (const char* part : row(mode).parts) {
        if (part)
            columns << prefix + QLatin1String(part);
    }
    return columns.join(u',');
}

int keyPartCount(AssociationMode mode) {
    // The pointer itself is the test: null counts as false, so mode 1 gives 1 and mode 2 gives 4.
    return int(std::count_if(row(mode).parts.begin(), row(mode).parts.end(), [](const char* part) { return part; }));
}

QString pairCondition(AssociationMode mode) {
    return QString::fromLatin1(row(mode).pair);
}
