#pragma once
// Saving the account edit dialog: validation, the duplicate-name check and the write.
#include "accounts/AccountStore.h"

#include <QString>

// Shown in the password box of an existing account instead of its password.
inline const QString kPasswordPlaceholder = QStringLiteral("****81679588****");

struct AccountEdit {
    qint64 uniqid = 0;      // 0 adds a row, else the row modified
    QString name;           // as typed; stored trimmed
    QString passwordText;   // as typed (not trimmed), or kPasswordPlaceholder
    QString storedPassword; // modifying: the row's protected password
    QString remark;
};

struct AccountSaveResult {
    enum class Status {
        Saved,
        NameMissing,
        PasswordMissing,
        NameTaken,
        PasswordNotInCodePage,
        PasswordEndsWithNul,
        DatabaseError,
    };
    Status status = Status::Saved;
    QString name;   // the trimmed name
    QString detail; // error text for PasswordEndsWithNul and DatabaseError
};

// An untouched placeholder keeps the stored value as it is: it is what protecting the
// unprotected value would give, and a value stored under another key survives unharmed.
AccountSaveResult SaveAccount(AccountStore& store, const AccountEdit& edit);
