#pragma once
// Numbered settings in table `_Parameter`: one row per code, the value always text.
#include "store/Parameter.h"

#include <QSqlDatabase>
#include <QString>

// The stored value exactly as stored (not trimmed); empty when the code has no row.
QString GetParameter(Parameter code, const QSqlDatabase& db = {});
bool HasParameter(Parameter code, const QSqlDatabase& db = {});
// Updates an existing row; a code without a row is left alone. Always returns true.
bool SetParameter(Parameter code, const QString& value, const QSqlDatabase& db = {});
// Creates the row with value and description when the code has none; returns whether it did.
bool EnsureParameter(Parameter code, const QString& value, const QString& description,
                     const QSqlDatabase& db = {});
