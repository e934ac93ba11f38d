#pragma once
// Which shop account is current, for the main window's account drop-down. The drop-down lists
// AccountStore::rows() in order; the last choice is remembered in Parameter::LastAccount.
#include "accounts/AccountStore.h"

#include <QList>
#include <QString>

struct AccountChoice {
    int index = -1;             // entry to select in the drop-down; -1 for none
    QString currentUserName;    // the drop-down text
    QString currentPassword;    // the entry's password, still protected
    QString accountQuerySuffix; // see AccountQuerySuffix
};

// "&codeid=" + the trimmed name URL-encoded as UTF-8 + "&vxversion=" + the program version.
QString AccountQuerySuffix(const QString& userName, const QString& programVersion);

// At start-up and after the account window closes: the entry whose name equals the remembered
// one exactly, or none.
AccountChoice ChooseRememberedAccount(const QList<AccountRow>& rows, const QString& rememberedName,
                                      const QString& programVersion);

// The user picked entry `index` (out of range: none). The caller stores currentUserName as the
// remembered name.
AccountChoice ChooseAccountAt(const QList<AccountRow>& rows, int index, const QString& programVersion);
