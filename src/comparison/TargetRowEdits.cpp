#include "comparison/TargetRowEdits.h"

#include "store/SqlRun.h"

#include <QStringList>

namespace {
// Rows deleted per statement, well below the store's limit of bound values.
constexpr int kDeleteChunk = 500;
} // namespace

void DeleteTargetRows(const QSqlDatabase& db, const QList<qint64>& ids) {
    Transaction tx(db);
    for (qsizetype from = 0; from < ids.size(); from += kDeleteChunk) {
        const QList<qint64> chunk = ids.mid(from, kDeleteChunk);
        QVariantList values;
        for (qint64 id : chunk)
            values << id;
        runSql(db,
               QStringLiteral("Delete From TB_Object where Uniqid in (%1)")
                   .arg(QStringList(chunk.size(), QStringLiteral("?")).join(u',')),
               values);
    }
    tx.commit();
}
