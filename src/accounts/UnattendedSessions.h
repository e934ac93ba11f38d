#pragma once
// The session keys kept for the unattended runner, one per account whose "允许无人值守运行" is
// ticked, with the program's other secrets (SecretKeeper): the keyring, else an owner-only file.
// Never the settings file or a log. A short authorization's key is never kept here: the runner
// needs the account's own session.
#include "taobao/SecretKeeper.h"

#include <QString>
#include <optional>

class UnattendedSessions {
public:
    // Keeps `sessionKey` for `account`, replacing what was kept before.
    static KeptSecret keep(const QString& account, const QString& sessionKey);
    // The kept key of `account`: the keyring's, else the file's; nothing when none is kept.
    static std::optional<QString> read(const QString& account);
    // Removes the kept key from both places.
    static void forget(const QString& account);

    // The file an account's key goes to when the keyring cannot take it.
    static QString fileOf(const QString& account);
};
