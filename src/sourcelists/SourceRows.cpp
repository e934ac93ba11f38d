#include "sourcelists/SourceRows.h"

#include "store/ReadProgress.h"
#include "store/SqlRun.h"

SourceRowsRead ReadSourceRows(const QSqlDatabase& db, const SourceListFilter& filter,
                              const SourceReadProgress& progress) {
    const SqlStatement statement = sourceListStatement(filter);
    SqliteCursor q(db, statement.text(), statement.values);
    JoinedTextReader<SourceRow::kTextCount> reader;
    SourceRowsRead result;
    // Room for every row the table holds: growing a big list step by step costs more than the count.
    result.rows.reserve(size_t(scalarSql(db, QStringLiteral("select count(*) from TB_Source")).toLongLong()));
    ReadProgress cadence(progress);
    while (q.next()) {
        SourceRow row;
        row.uniqid = q.integer(SourceColUniqid);
        row.num = q.integer(SourceColNum);
        row.price = q.real(SourceColPrice);
        row.onSale = q.integer(SourceColOnSale) == 1;
        row.icon = q.integer(SourceColIcon) == 1 ? 1 : 0;
        reader.read(q, SourceColTexts, row.texts);
        result.rows.push_back(std::move(row));
        if (!cadence.goOn(qint64(result.rows.size()))) {
            result.cancelled = true;
            break;
        }
    }
    // A filter that lists a few of many rows does not keep room for all of them.
    if (result.rows.size() < result.rows.capacity() / 2)
        result.rows.shrink_to_fit();
    return result;
}
