#pragma once
// The custom pair's App Secret is kept with the program's other secrets (SecretKeeper), not in the
// store: the `_AppKey.AppSecret` column stays empty. A store of an earlier release holds it there in
// the clear; the first read moves it out and empties the column.
#include "taobao/SecretKeeper.h"

#include <QSqlDatabase>
#include <QString>

class CustomAppSecret {
public:
    // Moves `clearInRow`, the AppSecret column's text, to the keeper and empties the column. What
    // went wrong, for the seller: empty when it was moved or there was nothing to move. A secret
    // the keeper could not take stays in the column, so that it is not lost.
    static QString moveOutOfRow(const QSqlDatabase& db, const QString& clearInRow);
    // The kept secret, empty when none could be read; `problem`, when given, receives why.
    static QString kept(QString* problem = nullptr);
    // Keeps `secret`, replacing the one kept before. Nowhere: the keeper could not take it.
    static KeptSecret keep(const QString& secret);
    static SecretPlace place();
};
