#include "sourcelists/SourceRows.h"

#include "store/ReadProgress.h"
#include "store/SqlRun.h"

SourceRowsRead ReadSourceRows(const QSqlDatabase& db, const SourceListFilter& filter,
                              const SourceReadProgress& progress) {
    const SqlStatement statement = sourceListStatement(filter);
    SqliteCursor q(db, statement.text(), statement.values);
    JoinedTextReader<SourceRow::kTextCount> reader;
    SourceRowsRead result;
    // The count gives the caption its whole and the list its room: growing a big list step by step
    // costs more than the count.
    const qint64 rowCount =
        scalarSql(db, QStringLiteral("select count(*) from (") + statement.text() + u')', statement.values).toLongLong();
    result.rows.reserve(size_t(rowCount));
    ReadProgress cadence(progress ? ReadProgress::Report([&progress, rowCount](qint64 rowsRead) {
        return progress(rowsRead, rowCount);
    })
                                  : ReadProgress::Report());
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
    // A read cancelled early does not keep room for all of them.
    if (result.rows.size() < result.rows.capacity() / 2)
        result.rows.shrink_to_fit();
    return result;
}
