#pragma once
// Release files are signed with Ed25519: the release side keeps the private key, the updater
// carries the public key and installs nothing whose detached signature does not verify.
// Keys travel as base64 of their raw 32 bytes; a signature is its raw 64 bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct SigningKeyPair {
    QByteArray privateKey; // raw 32 bytes
    QByteArray publicKey;  // raw 32 bytes
};

namespace UpdateSignature {
// A new key pair from the system's random source; empty keys when that fails.
SigningKeyPair generateKeyPair();
// The detached signature of `data`; empty when the key is not a valid private key.
QByteArray sign(QByteArrayView data, QByteArrayView privateKey);
// The public key that belongs to `privateKey`; empty when it is not a valid one.
QByteArray publicKeyOf(QByteArrayView privateKey);
// Whether `signature` is the signature of `data` under `publicKey`.
bool verify(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey);
} // namespace UpdateSignature
