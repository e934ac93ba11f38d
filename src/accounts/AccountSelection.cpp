/*
 * Turns a remembered name or a picked index into the current account. Both routes end in
 * ChooseAccountAt, so the query suffix is built in one place.
 */
#include "accounts/AccountSelection.h"

#include "taobao/RequestSigning.h"

QString AccountQuerySuffix(const QString& userName, const QString& programVersion) {
    return QStringLiteral("&codeid=") + UrlEncodeParam(userName.trimmed()) + QStringLiteral("&vxversion=") +
           programVersion;
}

AccountChoice ChooseRememberedAccount(const QList<AccountRow>& rows, const QString& rememberedName,
                                      const QString& programVersion) {
    for (int i = 0; i < rows.size(); ++i) {
        // The first row with this name wins.
        if (rows[i].userName == rememberedName)
            return ChooseAccountAt(rows, i, programVersion);
    }
    return ChooseAccountAt(rows, -1, programVersion);
}

AccountChoice ChooseAccountAt(const QList<AccountRow>& rows, int index, const QString& programVersion) {
    AccountChoice choice;
    // Without a valid index the name and password stay empty, yet the suffix is still built, from
    // an empty name.
    if (index >= 0 && index < rows.size()) {
        choice.index = index;
        choice.currentUserName = rows[index].userName;
        choice.currentPassword = rows[index].password;
    }
    choice.accountQuerySuffix = AccountQuerySuffix(choice.currentUserName, programVersion);
    return choice;
}
