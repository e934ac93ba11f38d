/*
 * Reads the link list of one mode and turns each stored row into the texts shown. ReadLinks grows
 * the statement and its list of bound values side by side, so the values must be appended in the
 * order their "?" marks appear. Each result row then passes through MainMerchantCode and
 * ApproveStatusText, while captions and row texts keep the order of LinkColumn.
 */
#include "links/LinkRows.h"

#include "links/StoredText.h"
#include "store/SqlRun.h"

const QStringList& LinkColumnCaptions() {
    static const QStringList captions = {QStringLiteral("主商家编码"), QStringLiteral("宝贝数字ID"),
                                         QStringLiteral("宝贝名称"),   QStringLiteral("宝贝链接地址(URL)"),
                                         QStringLiteral("宝贝状态"),   QStringLiteral("卖家昵称")};
    return captions;
}

QStringList LinkRowTexts(const LinkRow& row) {
    return {row.mainCode, row.numIid, row.title, row.detailUrl, row.status, row.nick};
}

// With outerId "A1", a custom code of "B2" gives "B2", a blank one gives "A1", and "null" gives an
// empty code without falling back to "A1".
QString MainMerchantCode(const QString& outerId, const QString& outerId2) {
    const QString custom = outerId2.trimmed();
    if (custom == QLatin1String("null"))
        return {};
    return custom.isEmpty() ? outerId.trimmed() : custom;
}

QString ApproveStatusText(const QString& status) {
    if (status == QLatin1String("onsale"))
        return QStringLiteral("销售中");
    if (status == QLatin1String("instock"))
        return QStringLiteral("已下架");
    return status;
}

namespace {
QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}
} // namespace

QList<LinkRow> ReadLinks(const QSqlDatabase& db, const LinkFilter& filter) {
    QString sql = QStringLiteral(
        "select Uniqid,bCheck,outer_id,outer_id2,num_iid,title,detail_url,approve_status,nick from TB_URL "
        "where uGroup in (select Uniqid from TB_Groups where Tag=?");
    QVariantList values{filter.mode};
    // Without names the clause is left out altogether, which lets every group of the mode through.
    if (!filter.groups.isEmpty()) {
        sql += QStringLiteral(" and trim(GroupName) in (%1)").arg(placeholders(filter.groups.size()));
        for (const QString& name : filter.groups)
            values << storedText(name.trimmed());
    }
    sql += QStringLiteral(") and (outer_id like ? or outer_id2 like ? or num_iid like ? or title like ? "
                          "or detail_url like ?)");
    // An empty keyword becomes "%%", which matches text of any length.
    const QString pattern = u'%' + filter.keyword + u'%';
    for (int i = 0; i < 5; ++i)
        values << pattern;
    // Both codes of a link must be absent from the other mode; an empty code counts as absent. The
    // other mode's links are represented by their custom code, or by the downloaded one where that
    // is empty.
    if (filter.missingInOtherMode) {
        const QString otherCodes = QStringLiteral(
            "(select case when outer_id2<>'' then outer_id2 else outer_id end from TB_URL where tag=?)");
        sql += QStringLiteral(
                   " and (outer_id='' or outer_id not in %1) and (outer_id2='' or outer_id2 not in %1)")
                   .arg(otherCodes);
        const int other = filter.mode == 0 ? 1 : 0;
        // arg fills both "%1" places with the same subquery, so its mode is bound twice.
        values << other << other;
    }
    sql += QStringLiteral(" order by outer_id");

    QList<LinkRow> rows;
    QSqlQuery query = runSql(db, sql, values);
    while (query.next()) {
        LinkRow row;
        row.uniqid = query.value(0).toLongLong();
        row.checked = query.value(1).toInt() != 0;
        row.mainCode = MainMerchantCode(query.value(2).toString(), query.value(3).toString());
        row.numIid = query.value(4).toString().trimmed();
        row.title = query.value(5).toString().trimmed();
        row.detailUrl = query.value(6).toString().trimmed();
        row.status = ApproveStatusText(query.value(7).toString().trimmed());
        row.nick = query.value(8).toString().trimmed();
        rows.append(row);
    }
    return rows;
}

// Counts by the link's own Tag, whereas ReadLinks goes by the Tag of the link's group.
int CountLinks(const QSqlDatabase& db, int mode) {
    return scalarSql(db, QStringLiteral("select count(*) from TB_URL where Tag=?"), {mode}).toInt();
}
