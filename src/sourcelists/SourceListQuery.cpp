/*
 * Turns a list filter into the SQL text and the bound values that fetch the source items. The
 * statement grows line by line: a fixed select, an optional filter, an optional keyword condition
 * and the sort order. Its "where 1=1" lets each optional line simply begin with "and". The keyword
 * travels as bound values, so each question mark added needs its value appended in the same order.
 */
#include "sourcelists/SourceListQuery.h"

namespace {
QString searchColumn(SearchField field) {
    switch (field) {
    case SearchField::Title:
        return QStringLiteral("title");
    case SearchField::OuterId:
        return QStringLiteral("outer_id");
    case SearchField::Color:
        return QStringLiteral("color");
    case SearchField::Sku:
        return QStringLiteral("sku");
    case SearchField::OuterIdSku:
        return QStringLiteral("outer_id_sku");
    case SearchField::NumIid:
        return QStringLiteral("num_iid");
    case SearchField::OldCode:
        // Shares the return below the switch, which also gives a value outside the enumeration a
        // column to search.
        break;
    }
    return QStringLiteral("oldcode");
}

void addFilter(const SourceListFilter& f, SqlStatement& st) {
    switch (f.filter) {
    case SourceFilter::All:
        break;
    case SourceFilter::WithMerchantCode:
        st.lines << QStringLiteral("and outer_id<>''");
        break;
    case SourceFilter::WithoutMerchantCode:
        st.lines << QStringLiteral("and outer_id=''");
        break;
    case SourceFilter::NotInTarget: {
        const QString key = keyExpression(f.mode);
        // Both %1 marks are replaced by the same key expression, so the two tables are compared on
        // the same key for the mode.
        st.lines << QStringLiteral("and %1 not in (select %1 from TB_Object)").arg(key);
        break;
    }
    }
}

void addKeyword(const SourceListFilter& f, SqlStatement& st) {
    if (f.searchOnly) {
        // The keyword is the whole pattern: an empty one finds the rows whose field is empty.
        st.lines << QStringLiteral("and (%1 like ?)").arg(searchColumn(f.field));
        // No percent signs are added, so the user's own wildcards decide: abc has to match the
        // whole field, abc% its beginning.
        st.values << f.keyword;
        return;
    }
    if (f.keyword.isEmpty())
        return;
    const QStringList columns{QStringLiteral("title"),   QStringLiteral("outer_id"), QStringLiteral("color"),
                              QStringLiteral("sku"),     QStringLiteral("num_iid"),  QStringLiteral("oldcode"),
                              QStringLiteral("sku_id")};
    QStringList conditions;
    // Each of the seven columns adds one question mark and one value, which keeps the two in step.
    // The keyword abc is bound seven times as %abc%.
    for (const QString& column : columns) {
        conditions << QStringLiteral("(%1 like ?)").arg(column);
        st.values << QLatin1Char('%') + f.keyword + QLatin1Char('%');
    }
    // The outer brackets hold the "or" chain together. Without them a match in a later column
    // would bypass the filter added before.
    st.lines << QStringLiteral("and (%1)").arg(conditions.join(QStringLiteral(" or ")));
}
} // namespace

SqlStatement sourceListStatement(const SourceListFilter& f) {
    SqlStatement st;
    // The fourth column is a comparison that yields 1 or 0. Spaces, tabs and line breaks around
    // the status are trimmed first, so "onsale" followed by a line break still counts as on sale.
    st.lines << QStringLiteral(
        "select Uniqid,num,price,trim(approve_status,char(32,9,10,11,12,13))='onsale',is_fenxiao,"
        "title,outer_id,color,sku,outer_id_sku,num_iid,sku_id,nick,sku_properties,oldcode "
        "from TB_Source where 1=1");
    addFilter(f, st);
    addKeyword(f, st);
    st.lines << QStringLiteral("order by outer_id,color,sku");
    return st;
}
