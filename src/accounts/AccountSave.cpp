/*
 * Checks an edited account, protects its password and writes the row, reporting the outcome as a
 * status. The checks run in a fixed order and the first failure returns, so nothing is written
 * unless all of them pass.
 */
#include "accounts/AccountSave.h"

#include "accounts/AccountPassword.h"

AccountSaveResult SaveAccount(AccountStore& store, const AccountEdit& edit) {
    using Status = AccountSaveResult::Status;
    const QString name = edit.name.trimmed();
    if (name.isEmpty())
        return {Status::NameMissing, name, {}};
    if (edit.passwordText.isEmpty())
        return {Status::PasswordMissing, name, {}};

    // No value means the lookup itself failed, which is reported apart from a name already in use.
    const std::optional<bool> taken = store.nameTaken(name, edit.uniqid);
    if (!taken)
        return {Status::DatabaseError, name, store.lastError()};
    if (*taken)
        return {Status::NameTaken, name, {}};

    QString stored;
    // The placeholder counts only for an existing row; for a new account the same characters are
    // protected as a real password.
    if (edit.uniqid != 0 && edit.passwordText == kPasswordPlaceholder) {
        stored = edit.storedPassword;
    } else {
        const ProtectResult protectedPassword = ProtectPassword(edit.passwordText);
        switch (protectedPassword.failure) {
        case ProtectResult::Failure::None:
            break;
        case ProtectResult::Failure::NotInCodePage:
            return {Status::PasswordNotInCodePage, name, {}};
        case ProtectResult::Failure::EndsWithNul:
            return {Status::PasswordEndsWithNul, name, protectedPassword.errorText};
        }
        stored = protectedPassword.stored;
    }

    const bool written = edit.uniqid == 0 ? store.add(name, stored, edit.remark)
                                          : store.modify(edit.uniqid, name, stored, edit.remark);
    if (!written)
        return {Status::DatabaseError, name, store.lastError()};
    return {Status::Saved, name, {}};
}
