/*
 * Reads and writes the rows of _Account over one database connection, with a fresh query for each
 * call. Values are bound in the order of the placeholders, so the bind lines must follow the
 * statement text. A failed call leaves the database's text in the shared `error` field and returns
 * nothing or false. A later success does not clear that field, so it is meaningful only straight
 * after a failure.
 */
#include "accounts/AccountStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {
// A null QString binds as SQL NULL, which the not-null columns refuse; an empty box means ''.
QString textValue(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

AccountStore::AccountStore(QSqlDatabase db) : db(std::move(db)) {}

std::optional<QList<AccountRow>> AccountStore::rows() {
    QSqlQuery query(db);
    // The column order here fixes the indexes 0 to 3 read below.
    if (!query.exec(QStringLiteral("select Uniqid, UserName, Password, remark from _Account"))) {
        error = query.lastError().text();
        return std::nullopt;
    }
    QList<AccountRow> result;
    while (query.next()) {
        // Only the returned copy of the name is trimmed; the table keeps what it holds.
        result.append({query.value(0).toLongLong(), query.value(1).toString().trimmed(),
                       query.value(2).toString(), query.value(3).toString()});
    }
    return result;
}

std::optional<bool> AccountStore::nameTaken(const QString& name, qint64 exceptUniqid) {
    QSqlQuery query(db);
    // Zero selects the statement with one placeholder, and the bind below repeats the same test so
    // that values and placeholders match. With 7, row 7 is left out of the count, so saving it
    // under its own name finds no clash.
    query.prepare(exceptUniqid == 0
                      ? QStringLiteral("select count(*) from _Account where UserName=?")
                      : QStringLiteral("select count(*) from _Account where UserName=? and Uniqid<>?"));
    query.addBindValue(textValue(name));
    if (exceptUniqid != 0)
        query.addBindValue(exceptUniqid);
    if (!query.exec() || !query.next()) {
        error = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toLongLong() != 0;
}

std::optional<bool> AccountStore::unattendedAllowed(const QString& name) {
    QSqlQuery query(db);
    // For an unknown name max() gives NULL, which coalesce turns into 0. If several rows share the
    // name, a single 1 among them is enough.
    query.prepare(QStringLiteral("select coalesce(max(Unattended),0) from _Account where UserName=?"));
    query.addBindValue(textValue(name));
    if (!query.exec() || !query.next()) {
        error = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toInt() != 0;
}

bool AccountStore::setUnattendedAllowed(const QString& name, bool allowed) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update _Account set Unattended=? where UserName=?"));
    query.addBindValue(allowed ? 1 : 0);
    query.addBindValue(textValue(name));
    // True means the statement ran, even if no row carries the name.
    if (!query.exec()) {
        error = query.lastError().text();
        return false;
    }
    return true;
}

bool AccountStore::add(const QString& name, const QString& protectedPassword, const QString& remark) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into _Account(UserName, Password, remark) values(?, ?, ?)"));
    query.addBindValue(textValue(name));
    query.addBindValue(textValue(protectedPassword));
    query.addBindValue(textValue(remark));
    if (!query.exec()) {
        error = query.lastError().text();
        return false;
    }
    return true;
}

bool AccountStore::modify(qint64 uniqid, const QString& name, const QString& protectedPassword,
                          const QString& remark) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update _Account set UserName=?, Password=?, remark=? where Uniqid=?"));
    query.addBindValue(textValue(name));
    query.addBindValue(textValue(protectedPassword));
    query.addBindValue(textValue(remark));
    query.addBindValue(uniqid);
    if (!query.exec()) {
        error = query.lastError().text();
        return false;
    }
    return true;
}

bool AccountStore::remove(const QList<qint64>& uniqids) {
    // Without ids the list would read "in ()", which many databases reject.
    if (uniqids.isEmpty())
        return true;
    QStringList marks;
    // One mark per id: three ids give "?,?,?".
    marks.fill(QStringLiteral("?"), uniqids.size());
    QSqlQuery query(db);
    query.prepare(QStringLiteral("delete from _Account where Uniqid in (%1)").arg(marks.join(u',')));
    for (qint64 id : uniqids)
        query.addBindValue(id);
    if (!query.exec()) {
        error = query.lastError().text();
        return false;
    }
    return true;
}
