/*
 * Keeps text settings in _Parameter under the number parameterCode() gives, with SQL failures
 * reaching the caller as the SqlError thrown by the functions of SqlRun.
 */
#include "store/ParameterStore.h"

#include "store/Database.h"
#include "store/SqlRun.h"

namespace {
// A default-constructed QSqlDatabase is invalid, so a call that leaves out db runs on the
// program's own connection.
QSqlDatabase use(const QSqlDatabase& db) {
    return db.isValid() ? db : Database::connection();
}
} // namespace

QString GetParameter(Parameter code, const QSqlDatabase& db) {
    const QVariant value = scalarSql(use(db), QStringLiteral("select ParaValue from _Parameter where NM=?"),
                                     {parameterCode(code)});
    return value.isValid() ? value.toString() : QString();
}

bool HasParameter(Parameter code, const QSqlDatabase& db) {
    // Selects a constant instead of the value, so a row holding an empty text still counts as
    // present; GetParameter returns empty for both cases.
    return scalarSql(use(db), QStringLiteral("select 1 from _Parameter where NM=?"), {parameterCode(code)})
        .isValid();
}

bool SetParameter(Parameter code, const QString& value, const QSqlDatabase& db) {
    runSql(use(db), QStringLiteral("update _Parameter set ParaValue=? where NM=?"),
           {value, parameterCode(code)});
    return true;
}

bool EnsureParameter(Parameter code, const QString& value, const QString& description,
                     const QSqlDatabase& db) {
    if (HasParameter(code, db))
        return false;
    runSql(use(db), QStringLiteral("insert into _Parameter(NM,ParaValue,ParaDesc) values(?,?,?)"),
           {parameterCode(code), value, description});
    return true;
}
