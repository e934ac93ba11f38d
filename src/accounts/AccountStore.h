#pragma once
// The shop accounts of table _Account. Every value goes in bound; rows come back in the order
// the database returns them, member names trimmed, passwords still protected.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct AccountRow {
    qint64 uniqid = 0;
    QString userName; // trimmed
    QString password; // protected form
    QString remark;
};

class AccountStore {
public:
    explicit AccountStore(QSqlDatabase db);

    // Each returns nothing / false on a database error; lastError() then holds its text.
    std::optional<QList<AccountRow>> rows();
    // Whether a row other than `exceptUniqid` (0: none excepted) carries `name`, compared the way
    // the database compares the column (case-insensitive).
    std::optional<bool> nameTaken(const QString& name, qint64 exceptUniqid = 0);
    bool add(const QString& name, const QString& protectedPassword, const QString& remark);
    bool modify(qint64 uniqid, const QString& name, const QString& protectedPassword, const QString& remark);
    bool remove(const QList<qint64>& uniqids);
    // "允许无人值守运行" of the account called `name` (false for an unknown name).
    std::optional<bool> unattendedAllowed(const QString& name);
    bool setUnattendedAllowed(const QString& name, bool allowed);

    QString lastError() const { return error; }

private:
    QSqlDatabase db;
    QString error;
};
