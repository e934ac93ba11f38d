/*
 * Cuts byte strings into 64-bit blocks and runs each through DesBlock on its own, so equal blocks
 * under one key give equal output. Encryption pads with NULs and decryption strips them;
 * DesDecryptHex first turns digit pairs into bytes and then takes the same path.
 */
#include "accounts/DesText.h"

#include "accounts/DesBlock.h"

namespace {
DesBlock blockCipherFor(const QByteArray& key) {
    QByteArray prepared = key.left(8);
    // left(8) returns at most 8 bytes, so the count is never negative.
    prepared.append(8 - prepared.size(), '\0');
    quint64 value = 0;
    for (char byte : prepared)
        value = (value << 8) | quint8(byte);
    return DesBlock(value);
}

quint64 readBlock(const char* at) {
    quint64 value = 0;
    // Without the quint8 cast, a byte from 0x80 up would be sign-extended where char is signed and
    // overwrite the higher bits.
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(at[i]);
    return value;
}

void appendBlock(QByteArray& out, quint64 value) {
    // Highest byte first, the reverse of readBlock.
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(char(quint8(value >> shift)));
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

CryptoResult DesEncryptText(const QByteArray& text, const QByteArray& key) {
    if (!text.isEmpty() && text.back() == '\0')
        return {{}, kDesTrailingNulError};
    QByteArray padded = text;
    // Ten bytes leave a rest of 2 and gain 6 NULs; eight bytes gain none.
    if (const qsizetype rest = padded.size() % 8; rest != 0)
        padded.append(8 - rest, '\0');
    const DesBlock cipher = blockCipherFor(key);
    QByteArray out;
    out.reserve(padded.size());
    for (qsizetype at = 0; at < padded.size(); at += 8)
        appendBlock(out, cipher.encrypt(readBlock(padded.constData() + at)));
    return {out, {}};
}

QByteArray DesDecryptText(const QByteArray& data, const QByteArray& key) {
    const DesBlock cipher = blockCipherFor(key);
    QByteArray out;
    const qsizetype whole = data.size() - data.size() % 8;
    out.reserve(whole);
    for (qsizetype at = 0; at < whole; at += 8)
        appendBlock(out, cipher.decrypt(readBlock(data.constData() + at)));
    while (!out.isEmpty() && out.back() == '\0')
        out.chop(1);
    return out;
}

CryptoResult DesDecryptHex(const QByteArray& hex, const QByteArray& key) {
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // Stopping at a full pair drops an odd last digit: "abc" gives the single byte 0xAB.
    for (qsizetype at = 0; at + 1 < hex.size(); at += 2) {
        const int high = hexDigitValue(hex[at]);
        const int low = hexDigitValue(hex[at + 1]);
        if (high < 0 || low < 0) {
            // If both digits are bad, the first is named. Bytes decoded so far are discarded.
            const char bad = high < 0 ? hex[at] : hex[at + 1];
            return {{}, QStringLiteral("'%1' is not a valid hexadecimal digit").arg(QLatin1Char(bad))};
        }
        bytes.append(char(high * 16 + low));
    }
    return {DesDecryptText(bytes, key), {}};
}
