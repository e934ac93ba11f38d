#include "store/ParameterStore.h"

#include "store/Database.h"
#include "store/SqlRun.h"

namespace {
QSqlDatabase use(const QSqlDatabase& db) {
    return db.isValid() ? db : Database::connection();
}
} // namespace

QString GetParameter(int code, const QSqlDatabase& db) {
    const QVariant value = scalarSql(use(db), QStringLiteral("select ParaValue from _Parameter where NM=?"), {code});
    return value.isValid() ? value.toString() : QString();
}

bool HasParameter(int code, const QSqlDatabase& db) {
    return scalarSql(use(db), QStringLiteral("select 1 from _Parameter where NM=?"), {code}).isValid();
}

bool SetParameter(int code, const QString& value, const QSqlDatabase& db) {
    runSql(use(db), QStringLiteral("update _Parameter set ParaValue=? where NM=?"), {value, code});
    return true;
}

bool EnsureParameter(int code, const QString& value, const QString& description, const QSqlDatabase& db) {
    if (HasParameter(code, db))
        return false;
    runSql(use(db), QStringLiteral("insert into _Parameter(NM,ParaValue,ParaDesc) values(?,?,?)"),
           {code, value, description});
    return true;
}
