#pragma once
// The reads of the two check tools: "源与目标宝贝检查统计工具" counts the SKU rows per main merchant
// code (or article number) on both sides, and "关联值自动检查工具" lists the association values that
// occur more than once. Every value is bound; the column names come from the program's own table.
#include "comparison/AssociationKey.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The column the tools group by: the main merchant code for modes 0..5, the article number for 6..8.
struct CheckKey {
    QString column;  // "outer_id" or "oldcode"
    QString caption; // "主商家编码" or "货号"
};
CheckKey CheckKeyOf(AssociationMode mode);

// Where the source rows come from.
enum class CheckSource { Shop, StockList }; // TB_Source, TB_Source_Stock

// One line of the statistics: a key and its row counts (nothing where that side lacks the key).
struct KeyCounts {
    QString key;
    std::optional<qint64> source;
    std::optional<qint64> target;
    bool differs() const { return source != target; }
};
// Fills the work tables Tmp_Source and Tmp_Object with the counts per key (the target side for
// `account` only), then lists them from the source's keys (`fromSource`) or the target's.
// Throws SqlError.
QList<KeyCounts> CountRowsPerKey(const QSqlDatabase& db, const CheckKey& key, CheckSource source,
                                 const QString& account, bool fromSource);

// One SKU of a key: "颜色", "SKU尺码", and whether the other side has the same key, colour and size.
struct KeySku {
    QString key;
    QString color;
    QString size;
    bool unmatched = false; // source rows only: no target row with the same three
};
// The SKU rows of `keyValue` on both sides. Throws SqlError.
struct KeyDetails {
    QList<KeySku> source;
    QList<KeySku> target;
};
KeyDetails RowsOfKey(const QSqlDatabase& db, const CheckKey& key, CheckSource source, const QString& account,
                     const QString& keyValue);

// The item ids of the source links (TB_URL, mode 0) behind the key values `keys`: by the link's main
// merchant code, or by the article number of the downloaded source rows of its item (the links
// hold none). Throws SqlError.
QStringList SourceItemIdsOfKeys(const QSqlDatabase& db, const CheckKey& key, const QStringList& keys);

// An association value found more than once: the key column's value, the value, how often.
struct DuplicateValue {
    QString key;
    QString value;
    qint64 count = 0;
};
// Among all source rows (no account) or the rows of `account`. Throws SqlError.
QList<DuplicateValue> DuplicateAssociationValues(const QSqlDatabase& db, AssociationMode mode,
                                                 const std::optional<QString>& account);
