#pragma once
// DES over byte strings in electronic-codebook mode, with the stored format's rules for keys,
// padding and trailing NUL bytes. Failures come back as a result with an error text; nothing
// here throws.
#include <QByteArray>
#include <QString>

struct CryptoResult {
    QByteArray bytes;
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

// Pads the text with NUL bytes to a multiple of 8 (empty stays empty) and encrypts each block.
// The key is NUL-padded to 8 bytes; only its first 8 bytes are used. A text whose last byte
// is NUL is refused, because decryption strips trailing NULs and could not give it back.
CryptoResult DesEncryptText(const QByteArray& text, const QByteArray& key);

// Decrypts the whole 8-byte blocks (a trailing partial block is ignored) and removes every
// trailing NUL byte. Cannot fail; data not made under this key gives arbitrary bytes.
QByteArray DesDecryptText(const QByteArray& data, const QByteArray& key);

// Two hexadecimal digits (either case) per byte, then DesDecryptText. An odd last digit is
// ignored; any other character is an error.
CryptoResult DesDecryptHex(const QByteArray& hex, const QByteArray& key);

// The error text of DesEncryptText for a text ending in NUL.
inline const QString kDesTrailingNulError = QStringLiteral("Error: the last char is NULL char.");
