/*
 * Packs bytes into 6-bit indexes into a 64-character alphabet and unpacks them again, highest bits
 * first and without padding characters. Text decodes correctly only under the alphabet that
 * encoded it. The one-argument forms take theirs from the settings on each call, and an invalid
 * alphabet gives an empty result.
 */
#include "accounts/Text64.h"

#include "common/AppSettings.h"

#include <QDebug>
#include <array>

bool IsText64Alphabet(const QByteArray& alphabet) {
    if (alphabet.size() != 64)
        return false;
    std::array<bool, 256> seen{};
    for (char c : alphabet) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             c == '+' || c == '/';
        // A repeated character would stand for two indexes and could not be decoded.
        if (!allowed || seen[quint8(c)])
            return false;
        seen[quint8(c)] = true;
    }
    return true;
}

QByteArray Text64Alphabet() {
    const QByteArray configured = AppSettings::value(Setting::TextAlphabet).toLatin1();
    if (IsText64Alphabet(configured))
        return configured;
    qWarning() << "accounts: the text alphabet setting is not 64 distinct characters; using the default";
    return AppSettings::defaultValue(Setting::TextAlphabet).toLatin1();
}

QByteArray EncodeText64(const QByteArray& bytes, const QByteArray& alphabet) {
    if (!IsText64Alphabet(alphabet))
        return {};
    QByteArray out;
    // Rounded up to whole characters: 1 byte needs 2, 3 bytes need 4.
    out.reserve((bytes.size() * 8 + 5) / 6);
    quint32 bits = 0;
    int waiting = 0;
    for (char byte : bytes) {
        bits = (bits << 8) | quint8(byte);
        waiting += 8;
        // Up to 4 bits wait from the previous byte, so 12 can be ready and two characters go out.
        while (waiting >= 6) {
            waiting -= 6;
            out.append(alphabet[(bits >> waiting) & 0x3F]);
        }
        bits &= (1u << waiting) - 1;
    }
    // The last bits move to the top of a final character. The byte 0xFF gives index 63, then its
    // remaining bits 11 give 48.
    if (waiting > 0)
        out.append(alphabet[(bits << (6 - waiting)) & 0x3F]);
    return out;
}

QByteArray DecodeText64(const QByteArray& text, const QByteArray& alphabet) {
    if (!IsText64Alphabet(alphabet))
        return {};
    std::array<int, 256> indexOf;
    indexOf.fill(-1);
    for (int i = 0; i < 64; ++i)
        indexOf[quint8(alphabet[i])] = i;
    QByteArray out;
    out.reserve(text.size() * 6 / 8);
    quint32 bits = 0;
    int waiting = 0;
    for (char c : text) {
        const int index = indexOf[quint8(c)];
        // The first character outside the alphabet ends the decoding, and the bytes found so far
        // are returned.
        if (index < 0)
            break;
        bits = (bits << 6) | quint32(index);
        waiting += 6;
        if (waiting >= 8) {
            waiting -= 8;
            out.append(char(quint8(bits >> waiting)));
        }
        // Keeps only the bits not yet written out. Fewer than 8 at the end are dropped: two
        // characters give one byte and leave 4 bits.
        bits &= (1u << waiting) - 1;
    }
    return out;
}

QByteArray EncodeText64(const QByteArray& bytes) {
    return EncodeText64(bytes, Text64Alphabet());
}

QByteArray DecodeText64(const QByteArray& text) {
    return DecodeText64(text, Text64Alphabet());
}
