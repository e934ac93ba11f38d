/*
 * Maps each account name to one SecretPlace, the account as keyring key plus a hashed file path,
 * and passes it to SecretKeeper, so keep, read and forget address the same place.
 */
#include "accounts/UnattendedSessions.h"

#include "common/ProgramFolder.h"

#include <QCryptographicHash>

namespace {
// The account's name is the key in the keyring; its file is named by a hash of it.
SecretPlace placeOf(const QString& account) {
    return {SecretKeeper::programService(), account, UnattendedSessions::fileOf(account)};
}
} // namespace

QString UnattendedSessions::fileOf(const QString& account) {
    // Half of the 64 hex digits of SHA-256, so any name gives a fixed 32-character file name
    // without separators or non-ASCII letters.
    const QByteArray name = QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return ProgramFolder::path() + QStringLiteral("unattended/") + QString::fromLatin1(name) + QStringLiteral(".session");
}

KeptSecret UnattendedSessions::keep(const QString& account, const QString& sessionKey) {
    // Refused before anything is written, so a key kept earlier stays.
    if (account.isEmpty() || sessionKey.isEmpty())
        return {KeptSecret::Place::Nowhere, QStringLiteral("没有已登录的会话")};
    return SecretKeeper::keep(placeOf(account), sessionKey);
}

std::optional<QString> UnattendedSessions::read(const QString& account) {
    return SecretKeeper::read(placeOf(account));
}

void UnattendedSessions::forget(const QString& account) {
    SecretKeeper::forget(placeOf(account));
}
