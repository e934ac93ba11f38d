#include "sourcelists/SourceRows.h"

#include "store/SqlRun.h"

#include <QElapsedTimer>

namespace {
// Often enough for a caption that moves and a cancel that answers, rarely enough to cost nothing.
constexpr qint64 kProgressIntervalMs = 100;
} // namespace

SourceRowsRead ReadSourceRows(const QSqlDatabase& db, const SourceListFilter& filter,
                              const SourceReadProgress& progress) {
    const SqlStatement statement = sourceListStatement(filter);
    SqliteCursor q(db, statement.text(), statement.values);
    JoinedTextReader<SourceRow::kTextCount> reader;
    SourceRowsRead result;
    // Room for every row the table holds: growing a big list step by step costs more than the count.
    result.rows.reserve(size_t(scalarSql(db, QStringLiteral("select count(*) from TB_Source")).toLongLong()));
    QElapsedTimer clock;
    clock.start();
    qint64 lastReport = -kProgressIntervalMs; // the first check comes early: a cancel answers at once
    while (q.next()) {
        SourceRow row;
        row.uniqid = q.integer(SourceColUniqid);
        row.num = q.integer(SourceColNum);
        row.price = q.real(SourceColPrice);
        row.onSale = q.integer(SourceColOnSale) == 1;
        row.icon = q.integer(SourceColIcon) == 1 ? 1 : 0;
        reader.read(q, SourceColTexts, row.texts);
        result.rows.push_back(std::move(row));
        if (progress && (result.rows.size() & 255) == 0 && clock.elapsed() - lastReport >= kProgressIntervalMs) {
            lastReport = clock.elapsed();
            if (!progress(qint64(result.rows.size()))) {
                result.cancelled = true;
                break;
            }
        }
    }
    // A filter that lists a few of many rows does not keep room for all of them.
    if (result.rows.size() < result.rows.capacity() / 2)
        result.rows.shrink_to_fit();
    return result;
}
