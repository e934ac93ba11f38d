#pragma once
// The texts of one list row kept in one string, each followed by a character that belongs to
// none of them, with where each one ends: one allocation per row instead of one per text, for
// lists of a hundred thousand rows.
#include "store/SqliteCursor.h"

#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <array>
#include <cstring>

template <int Count>
struct JoinedTexts {
    QString joined;
    std::array<quint32, Count> ends{};

    QStringView text(int field) const {
        const quint32 start = field == 0 ? 0 : ends[size_t(field - 1)] + 1;
        return QStringView(joined).mid(start, ends[size_t(field)] - start);
    }
};

// Reads `Count` text columns from `firstColumn` on, straight from the store's UTF-8. Where each
// text ends is known as it is written, so a text may hold any character, the separator too.
template <int Count>
class JoinedTextReader {
public:
    void read(const SqliteCursor& q, int firstColumn, QString& joined, std::array<quint32, Count>& ends) {
        std::array<QByteArrayView, Count> texts;
        qsizetype bytes = 0;
        for (int field = 0; field < Count; ++field) {
            texts[size_t(field)] = q.utf8(firstColumn + field);
            bytes += texts[size_t(field)].size();
        }
        // UTF-8 never takes fewer bytes than UTF-16 takes units.
        if (scratch.size() < bytes + Count)
            scratch.resize(bytes + Count);
        QChar* const start = scratch.data();
        QChar* out = start;
        for (int field = 0; field < Count; ++field) {
            out = decoder.appendToBuffer(out, texts[size_t(field)]);
            ends[size_t(field)] = quint32(out - start);
            *out++ = kGap;
        }
        joined = QString(start, out - start);
    }
    void read(const SqliteCursor& q, int firstColumn, JoinedTexts<Count>& row) {
        read(q, firstColumn, row.joined, row.ends);
    }

private:
    static constexpr QChar kGap = QChar(0x1f);
    QString scratch;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

// The same texts kept as the store holds them, in UTF-8, each followed by the byte 0x1f; `ends`
// in bytes. For lists whose rows are mostly never shown: no conversion at all while reading.
template <int Count>
void ReadJoinedUtf8(const SqliteCursor& q, int firstColumn, QByteArray& joined, std::array<quint32, Count>& ends) {
    std::array<QByteArrayView, Count> texts;
    qsizetype bytes = Count;
    for (int field = 0; field < Count; ++field) {
        texts[size_t(field)] = q.utf8(firstColumn + field);
        bytes += texts[size_t(field)].size();
    }
    joined = QByteArray(bytes, Qt::Uninitialized);
    char* const start = joined.data();
    char* out = start;
    for (int field = 0; field < Count; ++field) {
        const QByteArrayView text = texts[size_t(field)];
        if (!text.isEmpty())
            memcpy(out, text.data(), size_t(text.size()));
        out += text.size();
        ends[size_t(field)] = quint32(out - start);
        *out++ = '\x1f';
    }
}
