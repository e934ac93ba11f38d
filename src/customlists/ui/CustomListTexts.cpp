/*
 * Keeps one constant set of texts per list kind, built on first use and handed out by reference,
 * so a caller may hold on to it while the program runs.
 */
#include "customlists/ui/CustomListTexts.h"

const CustomListTexts& customListTexts(CustomListKind kind) {
    // The strings fill the struct by position. All members are QString, so two swapped lines would
    // still compile and show the wrong text; a new member needs its string at the same place in
    // both sets.
    static const CustomListTexts price{
        QStringLiteral("导入商品价格列表..."),
        QStringLiteral("导入商品价格列表-csv格式: 主商家编码,价格"),
        QStringLiteral("请确认是否要从文件导入商品价格数据?"),
        QStringLiteral("正在从文件导入商品价格数据..."),
        QStringLiteral("导入商品价格数据,请确认. 共 "),
        QStringLiteral("仅显示目标列表没有的商品"),
        QStringLiteral("清空自定义商品价格表"),
        QStringLiteral("是否执行清空自定义商品价格表?"),
        QStringLiteral("完成清空自定义商品价格表."),
        QStringLiteral("导出自定义商品价格列表数据..."),
        QStringLiteral("dExport"),
    };
    static const CustomListTexts stock{
        QStringLiteral("导入商品库存列表..."),
        QStringLiteral("导入商品库存列表-csv格式: 主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量"),
        QStringLiteral("请确认是否要从文件导入商品库存数据?"),
        QStringLiteral("正在从文件导入商品库存数据..."),
        QStringLiteral("导入商品库存数据,请确认. 共 "),
        QStringLiteral("仅显示不在目标店铺的商品"),
        QStringLiteral("清空自定义商品库存列表"),
        QStringLiteral("是否执行清空自定义商品库存列表?"),
        QStringLiteral("完成清空自定义商品库存列表."),
        QStringLiteral("导出自定义商品库存列表数据..."),
        QStringLiteral("sExport"),
    };
    return kind == CustomListKind::Price ? price : stock;
}
