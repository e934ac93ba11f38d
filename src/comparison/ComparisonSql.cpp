#include "comparison/ComparisonSql.h"

namespace {
const QString kTargetTextColumns =
    QStringLiteral("UserID,title,outer_id,color,sku,outer_id_sku,num_iid,sku_id,sku_properties,oldcode");
// A status word as the program reads it: blanks and line breaks around it do not count.
const QString kTrimmedStatus = QStringLiteral("trim(%1.approve_status,char(32,9,10,11,12,13))");

// The select line: the target's numbers, the source price and quantity, the two statuses as
// numbers (target on sale 1/0; source 1 on sale, 2 delisted, 0 neither), then the target's texts.
void addSelectLine(SqlStatement& st, const QString& sourcePrice, const QString& sourceQuantity,
                   bool sourceStatus) {
    QStringList texts;
    for (const QString& column : kTargetTextColumns.split(u','))
        texts << QStringLiteral("a.") + column;
    st.lines << QStringLiteral(
                    "select a.Uniqid,a.bCheck,a.num,a.price,a.is_fenxiao,COALESCE(%1,0),COALESCE(%2,0),"
                    "%3=?,%4,%5 from TB_Object a")
                    .arg(sourcePrice, sourceQuantity, kTrimmedStatus.arg(QStringLiteral("a")),
                         sourceStatus ? QStringLiteral("case %1 when ? then 1 when ? then 2 else 0 end")
                                            .arg(kTrimmedStatus.arg(QStringLiteral("b")))
                                      : QStringLiteral("0"),
                         texts.join(u','));
    st.values << QStringLiteral("onsale");
    if (sourceStatus)
        st.values << QStringLiteral("onsale") << QStringLiteral("instock");
}

// The join lines that pair the target rows `a` with the source rows `b` of the view's kind.
QStringList joinLines(const ComparisonSettings& s) {
    switch (s.kind()) {
    case SourceKind::Shop:
        return {QStringLiteral("inner join TB_Source b"), pairCondition(s.mode)};
    case SourceKind::PriceList:
        return {QStringLiteral("inner join TB_Source_Price b"), QStringLiteral("on a.outer_id=b.outer_id")};
    case SourceKind::StockList:
        return {QStringLiteral("inner join TB_Source_Stock b"), pairCondition(s.mode)};
    case SourceKind::AbsentFromStock:
        break;
    }
    return {};
}

// The source quantity and price each kind of source gives a pair (the target's own where the
// source has none).
std::pair<QString, QString> sourceColumns(SourceKind kind) {
    switch (kind) {
    case SourceKind::Shop:
        return {QStringLiteral("b.num"), QStringLiteral("b.price")};
    case SourceKind::PriceList:
        return {QStringLiteral("a.num"), QStringLiteral("b.price")};
    case SourceKind::StockList:
        return {QStringLiteral("b.num"), QStringLiteral("a.price")};
    case SourceKind::AbsentFromStock:
        break;
    }
    return {QStringLiteral("a.num"), QStringLiteral("a.price")};
}

// The select line and its join lines.
void addSelectLines(const ComparisonSettings& s, SqlStatement& st) {
    const auto [quantity, price] = sourceColumns(s.kind());
    addSelectLine(st, price, quantity, s.kind() == SourceKind::Shop);
    st.lines << joinLines(s);
}

// "and a.UserID in (?,...)": several accounts may be named, separated by ",".
void addAccounts(const ComparisonSettings& s, SqlStatement& st) {
    QStringList marks;
    for (const QString& account : s.accounts.split(u',')) {
        marks << QStringLiteral("?");
        st.values << account;
    }
    // "+" keeps the planner off the account index: read through it, the list would look its
    // sources up by a key the source table may not index, once for every row.
    st.lines << QStringLiteral("and +a.UserID in (%1)").arg(marks.join(u','));
}

QString searchColumn(SearchField field) {
    switch (field) {
    case SearchField::Title:
        return QStringLiteral("a.title");
    case SearchField::OuterId:
        return QStringLiteral("a.outer_id");
    case SearchField::Color:
        return QStringLiteral("a.color");
    case SearchField::Sku:
        return QStringLiteral("a.sku");
    case SearchField::OuterIdSku:
        return QStringLiteral("a.outer_id_sku");
    case SearchField::NumIid:
        return QStringLiteral("a.num_iid");
    case SearchField::OldCode:
        return QStringLiteral("a.oldcode");
    }
    return QStringLiteral("a.oldcode");
}

void addKeyword(const ComparisonSettings& s, SqlStatement& st) {
    if (s.searchOnly) {
        // The keyword is the pattern itself; an empty one keeps the rows whose field is empty.
        st.lines << QStringLiteral(" and (%1 like ?)").arg(searchColumn(s.searchField));
        st.values << s.keyword;
        return;
    }
    if (s.keyword.isEmpty())
        return;
    st.lines << QStringLiteral(
        " and ((a.title like ?) or (a.outer_id like ?) or (a.color like ?) or (a.sku like ?)"
        " or (a.num_iid like ?) or (a.sku_id like ?))");
    const QString pattern = QLatin1Char('%') + s.keyword + QLatin1Char('%');
    for (int i = 0; i < 6; ++i)
        st.values << pattern;
}

// "and a.num<op><what the push sends>".
void addQuantityComparison(const ComparisonSettings& s, const QString& op, SqlStatement& st) {
    const SqlStatement sent = quantityToSendSql(s, QStringLiteral("b.num"));
    st.lines << QStringLiteral("and a.num%1%2").arg(op, sent.text());
    st.values << sent.values;
}

void addStockConditions(const ComparisonSettings& s, SqlStatement& st) {
    if (s.incremental) {
        if (s.view == ViewMode::QuantityDiffers)
            st.lines << QStringLiteral("and a.bCheck=1");
        else if (s.view == ViewMode::QuantityEqual)
            st.lines << QStringLiteral("and a.bCheck=0");
        return;
    }
    switch (s.view) {
    case ViewMode::QuantityDiffers:
    case ViewMode::QuantityEqual: {
        const QString op = s.view == ViewMode::QuantityDiffers ? QStringLiteral("<>") : QStringLiteral("=");
        addQuantityComparison(s, op, st);
        break;
    }
    case ViewMode::SourcePriceHigher:
        st.lines << QStringLiteral("and a.price<b.price");
        break;
    case ViewMode::SourcePriceLower:
        st.lines << QStringLiteral("and a.price>b.price");
        break;
    default:
        break;
    }
}

void addStatusConditions(const ComparisonSettings& s, SqlStatement& st) {
    const QString inSourceWithStatus =
        QStringLiteral("and %1 in (select %2 from TB_Source where approve_status=?)")
            .arg(qualifiedKeyExpression(s.mode), keyExpression(s.mode));
    if (s.view == ViewMode::SourceDelisted) {
        st.lines << inSourceWithStatus;
        st.values << QStringLiteral("instock");
    } else if (s.view == ViewMode::TargetDelisted) {
        st.lines << QStringLiteral("and a.approve_status=?") << inSourceWithStatus;
        st.values << QStringLiteral("instock") << QStringLiteral("onsale");
    }
}

QString valueText(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    return v.toString();
}
} // namespace

SourceKind sourceKindOf(ViewMode view) {
    switch (view) {
    case ViewMode::PriceList:
        return SourceKind::PriceList;
    case ViewMode::StockList:
        return SourceKind::StockList;
    case ViewMode::AbsentFromStock:
        return SourceKind::AbsentFromStock;
    default:
        return SourceKind::Shop;
    }
}

bool usesCustomList(ViewMode view) {
    return view == ViewMode::PriceList || view == ViewMode::StockList;
}

QString SqlStatement::debugText() const {
    QStringList shown;
    for (const QVariant& v : values)
        shown << valueText(v);
    return shown.isEmpty() ? text()
                           : text() + QStringLiteral("\n-- values: ") + shown.join(QStringLiteral(", "));
}

bool runsUniquenessCheck(const ComparisonSettings& s) {
    return s.kind() != SourceKind::PriceList && !s.ignoreCheck && !s.uniqueOnly;
}

SqlStatement uniquenessScanStatement(const ComparisonSettings& s) {
    // Without "不下载主商家编码" duplicates count only within one merchant code: it leads the columns.
    SqlStatement st;
    st.lines << QStringLiteral("select %1%2 from TB_Object")
                    .arg(s.noMainOuterId ? QString() : QStringLiteral("outer_id,"), keyColumns(s.mode, QString()))
             << QStringLiteral("where +UserID=?");
    st.values << s.accounts;
    return st;
}

QList<SqlStatement> uniquenessFilterStatements(const ComparisonSettings& s) {
    const QString key = keyExpression(s.mode);
    QList<SqlStatement> list;
    list << SqlStatement{{QStringLiteral("delete from TB_Source_Tmp")}, {}};
    if (s.kind() == SourceKind::PriceList) {
        list << SqlStatement{
            {QStringLiteral("insert into TB_Source_Tmp(PKValue) select outer_id from TB_Source_Price "
                            "Group by outer_id having count(*)=1")},
            {}};
    } else {
        const QString table = s.kind() == SourceKind::StockList ? QStringLiteral("TB_Source_Stock")
                                                                : QStringLiteral("TB_Source");
        list << SqlStatement{
            {QStringLiteral("insert into TB_Source_Tmp(PKValue) select %1 from %2 Group by %1 "
                            "having count(*)=1")
                 .arg(key, table)},
            {}};
    }
    list << SqlStatement{{QStringLiteral("delete from TB_Object_Tmp")}, {}};
    list << SqlStatement{
        {QStringLiteral("insert into TB_Object_Tmp(PKValue) select %1 from TB_Object where +UserID=? "
                        "Group by %1 having count(*)=1")
             .arg(key)},
        {s.accounts}};
    return list;
}

SqlStatement comparisonStatement(const ComparisonSettings& s) {
    SqlStatement st;
    addSelectLines(s, st);
    st.lines << QStringLiteral("where 1=1");

    const bool filtered = s.uniqueOnly && (s.kind() == SourceKind::Shop || s.kind() == SourceKind::StockList);
    if (filtered) {
        const QString key = qualifiedKeyExpression(s.mode);
        st.lines << QStringLiteral(
                        "and %1 in (select PKValue from TB_Object_Tmp) and %1 in (select PKValue from "
                        "TB_Source_Tmp) ")
                        .arg(key);
    } else {
        st.lines << QString();
    }

    addAccounts(s, st);

    if (s.kind() == SourceKind::AbsentFromStock)
        st.lines
            << QStringLiteral("and %1 not in (select %1 from TB_Source_Stock)").arg(keyExpression(s.mode));
    if (s.kind() == SourceKind::StockList && s.showDigit == 1)
        addQuantityComparison(s, QStringLiteral("<>"), st);
    if (s.kind() == SourceKind::StockList && s.showDigit == 2)
        addQuantityComparison(s, QStringLiteral("="), st);
    if (s.kind() == SourceKind::PriceList && s.showPrice == 1)
        st.lines << QStringLiteral("and a.price<>b.price");
    if (s.kind() == SourceKind::PriceList && s.showPrice == 2)
        st.lines << QStringLiteral("and a.price=b.price");

    addKeyword(s, st);
    addStockConditions(s, st);
    addStatusConditions(s, st);
    return st;
}

SqlStatement severalSourcesStatement(const ComparisonSettings& s) {
    SqlStatement st;
    if (s.kind() == SourceKind::AbsentFromStock)
        return st;
    const auto [quantity, price] = sourceColumns(s.kind());
    st.lines << QStringLiteral("select a.Uniqid,group_concat(COALESCE(%1,0)||' '||COALESCE(%2,0),',') "
                               "from TB_Object a")
                    .arg(quantity, price)
             << joinLines(s) << QStringLiteral("where 1=1");
    addAccounts(s, st);
    if (s.kind() == SourceKind::Shop || s.kind() == SourceKind::StockList) {
        // Only key columns the source holds more than once can pair a target with several rows
        // (the pair compares the columns one by one): one pass over the source's key index spares
        // the join for every other target row.
        const QString source = s.kind() == SourceKind::Shop ? QStringLiteral("TB_Source") : QStringLiteral("TB_Source_Stock");
        const QString columns = keyColumns(s.mode, QString());
        st.lines << QStringLiteral("and (%1) in (select %2 from %3 group by %2 having count(*)>1)")
                        .arg(keyColumns(s.mode, QStringLiteral("a.")), columns, source);
    }
    st.lines << QStringLiteral("group by a.Uniqid having count(*)>1");
    return st;
}

bool listsEveryPair(const ComparisonSettings& s) {
    if (s.kind() == SourceKind::StockList && s.showDigit != 0)
        return false;
    if (s.kind() == SourceKind::PriceList && s.showPrice != 0)
        return false;
    switch (s.view) {
    case ViewMode::QuantityDiffers: // also leaves out rows whose quantities both end at 0
    case ViewMode::QuantityEqual:
    case ViewMode::SourcePriceHigher:
    case ViewMode::SourcePriceLower:
        return false;
    default:
        return true;
    }
}

SqlStatement quantityFormulaSql(const QuantityFormula& f, const QString& column) {
    // In hundredths, as the formula computes: whole quantity × multiplier in hundredths + addend × 100.
    // Integer arithmetic only, so 100 × 0.29 is 29 here as it is in the list.
    const QString hundredths = QStringLiteral("(CAST(COALESCE(%1,0) AS INTEGER)*?+?)").arg(column);
    const QVariantList values{f.multiplierHundredths(), qint64(f.addend) * 100};
    SqlStatement st;
    if (f.rounding == QuantityRounding::Truncate) {
        // Integer division truncates toward zero.
        st.lines << QStringLiteral("max(0,") + hundredths + QStringLiteral("/100)");
        st.values << values;
    } else {
        // An exact half goes to the even neighbour. A negative sum ends at 0 either way.
        const QString& v = hundredths;
        st.lines << QStringLiteral("max(0,") + v + QStringLiteral("/100+(") + v + QStringLiteral("%100>50 or (") + v +
                        QStringLiteral("%100=50 and (") + v + QStringLiteral("/100)%2=1)))");
        for (int i = 0; i < 4; ++i)
            st.values << values;
    }
    return st;
}

SqlStatement quantityToSendSql(const ComparisonSettings& s, const QString& column) {
    SqlStatement st;
    if (s.quantity.enabled)
        st = quantityFormulaSql(s.quantity, column);
    else
        st.lines << column;
    if (s.reserve > 0) {
        st.lines = QStringList{QStringLiteral("max(0,") + st.text() + QStringLiteral("-?)")};
        st.values << s.reserve;
    }
    return st;
}
