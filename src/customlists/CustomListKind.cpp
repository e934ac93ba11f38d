/*
 * Holds the fixed descriptions of the two lists, from which import, editing and view take their
 * columns, limits and number handling.
 */
#include "customlists/CustomListKind.h"

QStringList CustomListShape::captions() const {
    QStringList out;
    for (const CustomListColumn& c : columns)
        out << c.caption;
    return out;
}

// The shapes are built on first use and last until the program ends, so callers may keep the
// reference, as CustomListModel does.
const CustomListShape& customListShape(CustomListKind kind) {
    static const CustomListShape price{CustomListKind::Price,
                                       "TB_Source_Price",
                                       {{"outer_id", QStringLiteral("主商家编码"), 128},
                                        {"Price", QStringLiteral("价格"), 0}},
                                       1,
                                       false,
                                       QStringLiteral("导入商品价格模版.csv")};
    // Six columns is the most a row can hold: a seventh needs a larger CustomListRow::kMaxFields.
    // The number column is a 0-based index, so 5 is "num", and it must move when columns are
    // inserted before it.
    static const CustomListShape stock{CustomListKind::Stock,
                                       "TB_Source_Stock",
                                       {{"outer_id", QStringLiteral("主商家编码"), 128},
                                        {"color", QStringLiteral("颜色"), 256},
                                        {"sku", QStringLiteral("SKU(尺码)"), 256},
                                        {"outer_id_sku", QStringLiteral("SKU商家编码"), 128},
                                        {"oldcode", QStringLiteral("货号"), 64},
                                        {"num", QStringLiteral("数量"), 0}},
                                       5,
                                       true,
                                       QStringLiteral("导入商品库存模版.csv")};
    return kind == CustomListKind::Price ? price : stock;
}
