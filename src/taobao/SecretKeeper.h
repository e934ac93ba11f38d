#pragma once
// Where the program keeps its secrets outside the store and the settings: the session keys kept for
// the unattended runner and the custom application secret. They go into the desktop's keyring
// (QtKeychain: Secret Service, KWallet) where one is running; otherwise into a file of their own
// below the program folder that only its owner may read. Never into a log.
#include <QString>
#include <optional>

// One secret's places: its entry in the keyring and the file used when the keyring cannot take it.
struct SecretPlace {
    QString service; // the keyring's service name: carries the program folder (programService)
    QString key;     // the secret's name under it
    QString file;    // owner-only; its folder holds secrets only
};

struct KeptSecret {
    enum class Place { Keyring, File, Nowhere };
    Place place = Place::Nowhere;
    // Why the keyring was not used (its own error text), or why nothing was kept.
    QString reason;
};

class SecretKeeper {
public:
    // Keeps `secret` at `place`, replacing what was kept before. An empty one is not kept.
    static KeptSecret keep(const SecretPlace& place, const QString& secret);
    // The kept secret: the keyring's, else the file's; nothing when none is kept. `reason`, when
    // given, receives the keyring's error when it could not be read (not touched when it answered,
    // holding none, or is not used).
    static std::optional<QString> read(const SecretPlace& place, QString* reason = nullptr);
    // Removes the secret from both places.
    static void forget(const SecretPlace& place);

    // "Orvello " and the program folder: two folders keep two sets of secrets.
    static QString programService();
    // Tests and servers without a desktop session (or ORVELLO_NO_KEYRING set): the keyring is not
    // tried at all.
    static void setKeyringEnabled(bool enabled);
};
