#pragma once
// The session keys kept for the unattended runner, one per account whose "允许无人值守运行" is
// ticked. They go into the desktop's keyring (QtKeychain: Secret Service, KWallet) where one is
// running; otherwise into a file below the program folder that only its owner may read. Never into
// the settings file or a log. The service name carries the program folder, so two folders with an
// account of the same name keep two keys.
#include <QString>
#include <optional>

struct KeptSession {
    enum class Place { Keyring, File, Nowhere };
    Place place = Place::Nowhere;
    // Why the keyring was not used (its own error text), or why nothing was kept.
    QString reason;
};

class UnattendedSessions {
public:
    // Keeps `sessionKey` for `account`, replacing what was kept before.
    static KeptSession keep(const QString& account, const QString& sessionKey);
    // The kept key of `account`: the keyring's, else the file's; nothing when none is kept.
    static std::optional<QString> read(const QString& account);
    // Removes the kept key from both places.
    static void forget(const QString& account);

    // Tests and servers without a desktop session: the keyring is not tried at all.
    static void setKeyringEnabled(bool enabled);
    // The file an account's key goes to when the keyring cannot take it.
    static QString fileOf(const QString& account);
};
