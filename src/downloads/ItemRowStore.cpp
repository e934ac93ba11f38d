#include "downloads/ItemRowStore.h"

#include "common/PlatformPrice.h"
#include "common/TextHelpers.h"
#include "downloads/BoundStatement.h"
#include "downloads/LinkRefresh.h"
#include "store/SqlRun.h"
#include "store/SqliteCursor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {
QString upperAscii(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

bool isDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isDecimalNumber(const QString& text) {
    return IsDecimalText(text.startsWith(u'-') ? text.mid(1) : text);
}

// The values of an item's rows as they are bound, checked: a value that cannot be stored throws
// StoreFailure.
class RowValues {
public:
    explicit RowValues(ItemTable table) : table(table) {}

    // The item's own row, for an item without SKUs.
    QVariantList itemRow(const ParsedItem& item) const {
        return {item.title, item.articleNumber, whole(item, "is_fenxiao", item.isFenxiao), item.nick,
                item.approveStatus, item.outerId, quantity({item}, "num", item.num),
                price({item}, item.price), item.numIid};
    }
    QVariantList skuRow(const ParsedItem& item, const QVariant& isFenxiao, const ParsedSku& sku) const {
        return {item.title, item.articleNumber, isFenxiao, sku.properties, item.nick, sku.outerId,
                item.approveStatus, item.outerId, sku.colour, sku.skuText,
                quantity({item, &sku}, "quantity", sku.quantity), price({item, &sku}, sku.price),
                item.numIid, sku.skuId};
    }
    QVariant isFenxiao(const ParsedItem& item) const { return whole(item, "is_fenxiao", item.isFenxiao); }

    QString tableName() const {
        return table == ItemTable::Target ? QStringLiteral("TB_Object") : QStringLiteral("TB_Source");
    }

private:
    // The row a value belongs to: the item, and the SKU for a SKU's own value.
    struct ValueOf {
        const ParsedItem& item;
        const ParsedSku* sku = nullptr;
    };

    // A whole number, signed; one that does not fit 64 bits is out of range, never 0.
    QVariant whole(const ParsedItem& item, const char* field, const QString& value) const {
        if (!isDigits(value.startsWith(u'-') ? QStringView(value).mid(1) : QStringView(value)))
            throw badValue({item}, field, value);
        bool fits = false;
        const qlonglong number = value.toLongLong(&fits);
        if (!fits)
            throw outOfRange({item}, field, value);
        return number;
    }
    // A stock quantity: what the upload pushes to the shop, so a value that cannot be one (below
    // 0, or beyond int where the comparison and the upload compute) stops the store.
    QVariant quantity(ValueOf of, const char* field, const QString& value) const {
        if (value.startsWith(u'-') && isDigits(QStringView(value).mid(1)))
            throw badValue(of, field, value, QStringLiteral("是负数"));
        if (!isDigits(value))
            throw badValue(of, field, value);
        bool fits = false;
        const int number = value.toInt(&fits);
        if (!fits)
            throw outOfRange(of, field, value);
        return number;
    }
    // A source price is what the price upload pushes, so one the platform cannot hold stops the
    // store as a bad quantity does. The shop's own prices are only read and kept as sent.
    QVariant price(ValueOf of, const QString& value) const {
        if (!isDecimalNumber(value))
            throw badValue(of, "price", value);
        if (table == ItemTable::Source && !IsPlatformPriceText(value))
            throw badValue(of, "price", value, kPriceOutOfRangeText);
        return value;
    }
    // "宝贝 600000000003 的 num 是负数: "-3"", with "(SKU 32)" after the item for a SKU's value.
    StoreFailure badValue(ValueOf of, const char* field, const QString& value,
                          const QString& what = QStringLiteral("不是数字")) const {
        QString row = of.item.numIid;
        if (of.sku)
            row += QStringLiteral(" (SKU %1)").arg(of.sku->skuId.isEmpty() ? of.sku->properties
                                                                           : of.sku->skuId);
        return {QStringLiteral("宝贝 %1 的 %2 %3: \"%4\"").arg(row, QLatin1String(field), what, value),
                QStringLiteral("insert into %1").arg(tableName())};
    }
    StoreFailure outOfRange(ValueOf of, const char* field, const QString& value) const {
        return badValue(of, field, value, QStringLiteral("超出范围"));
    }

    ItemTable table;
};

// Inserts the rows of items with two statements prepared once per transaction.
class RowWriter {
public:
    RowWriter(const QSqlDatabase& db, ItemTable table) : db(db), table(table), values(table) {}

    int rows = 0;

    void store(const ParsedItem& item) {
        if (item.skus.isEmpty()) {
            insertRow(itemInsert, insertSql(false), values.itemRow(item));
            return;
        }
        const QVariant isFenxiao = values.isFenxiao(item);
        for (const ParsedSku& sku : item.skus)
            insertRow(skuInsert, insertSql(true), values.skuRow(item, isFenxiao, sku));
    }

private:
    // TB_Object keeps the account a row belongs to where TB_Source keeps the seller.
    QString insertSql(bool withSkus) const {
        const QString seller = table == ItemTable::Target ? QStringLiteral("userid") : QStringLiteral("nick");
        if (!withSkus) {
            return QStringLiteral(
                       "insert into %1(title,oldcode,is_fenxiao,%2,approve_status,outer_id,num,price,"
                       "num_iid) values(?,?,?,?,?,?,?,?,?)")
                .arg(values.tableName(), seller);
        }
        return QStringLiteral(
                   "insert into %1(title,oldcode,is_fenxiao,sku_properties,%2,outer_id_sku,approve_status,"
                   "outer_id,color,sku,num,price,num_iid,sku_id) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
            .arg(values.tableName(), seller);
    }

    // Every row of a download passes here: straight through SQLite, the statement prepared once
    // per transaction. A null text goes in as empty text, as everywhere in the store.
    void insertRow(std::optional<SqliteCursor>& insert, const QString& sql, const QVariantList& row) {
        try {
            if (!insert)
                insert.emplace(db, sql, QVariantList());
            insert->execAgain(row);
        } catch (const SqlError&) {
            throw StoreFailure{SqliteCursor::lastEngineError(db), sql};
        }
        ++rows;
    }

    QSqlDatabase db;
    ItemTable table;
    RowValues values;
    std::optional<SqliteCursor> itemInsert;
    std::optional<SqliteCursor> skuInsert;
};

void fail(ItemStoreOutcome& outcome, const StoreFailure& failure) {
    if (outcome.kind == ItemStoreOutcome::Failed)
        return; // the first failure is the one to tell
    outcome.kind = ItemStoreOutcome::Failed;
    outcome.error = failure.error;
    outcome.statement = failure.statement;
}
} // namespace

bool SameSeller(const QString& nick, const QString& account) {
    return upperAscii(nick) == upperAscii(account);
}

ItemStoreOutcome StoreItemAnswers(QSqlDatabase db, const QList<QList<ParsedItem>>& answers,
                                  const ItemStoreOptions& options) {
    ItemStoreOutcome outcome;
    const bool inTransaction = db.transaction();
    if (options.beforeRows) {
        try {
            options.beforeRows();
        } catch (const SqlError& e) {
            // Nothing of the answers is kept, and nothing the hook did.
            if (inTransaction)
                db.rollback();
            outcome.kind = ItemStoreOutcome::Failed;
            outcome.error = e.text();
            outcome.statement = QStringLiteral("delete");
            return outcome;
        }
    }
    QList<const ParsedItem*> stored; // items whose rows are all stored
    {
        RowWriter writer(db, options.table);
        try {
            for (const QList<ParsedItem>& items : answers) {
                for (const ParsedItem& item : items) {
                    if (options.table == ItemTable::Target && !SameSeller(item.nick, options.account)) {
                        outcome.kind = ItemStoreOutcome::ForeignSeller;
                        break;
                    }
                    writer.store(item);
                    stored.append(&item);
                }
                if (outcome.kind != ItemStoreOutcome::Stored)
                    break;
                ++outcome.answers;
            }
        } catch (const StoreFailure& failure) {
            fail(outcome, failure);
        }
        outcome.rows = writer.rows;
    }
    // The links of the items stored before a stop are refreshed as well.
    try {
        RefreshItemLinks(db, stored, options);
    } catch (const StoreFailure& failure) {
        fail(outcome, failure);
    }
    // What was stored before a stop stays stored, as it would row by row.
    if (inTransaction && !db.commit()) {
        const StoreFailure failure{StoreErrorText(db.lastError()), QStringLiteral("commit")};
        db.rollback();
        fail(outcome, failure);
        outcome.rows = 0;
        outcome.answers = 0;
    }
    return outcome;
}

bool StoresWhole(const QList<ParsedItem>& items, const ItemStoreOptions& options) {
    const RowValues values(options.table);
    try {
        for (const ParsedItem& item : items) {
            if (options.table == ItemTable::Target && !SameSeller(item.nick, options.account))
                return false;
            if (item.skus.isEmpty()) {
                values.itemRow(item);
                continue;
            }
            const QVariant isFenxiao = values.isFenxiao(item);
            for (const ParsedSku& sku : item.skus)
                values.skuRow(item, isFenxiao, sku);
        }
    } catch (const StoreFailure&) {
        return false;
    }
    return true;
}

ItemStoreOutcome StoreItems(QSqlDatabase db, const QList<ParsedItem>& items, const ItemStoreOptions& options) {
    return StoreItemAnswers(std::move(db), {items}, options);
}
