#include "customlists/CsvTextDecoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

std::optional<QString> utf8Text(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// GBK leaves no error for bytes it does not define: it maps them to private characters, which no
// spreadsheet writes. A character cut at the end is an error only to a stateless decoder.
std::optional<QString> gbkText(QByteArrayView bytes) {
    QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    QString text = gbk.decode(bytes);
    if (gbk.hasError())
        return std::nullopt;
    for (QChar c : text) {
        if (c.category() == QChar::Other_PrivateUse)
            return std::nullopt;
    }
    return text;
}

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The first line (CR LF, CR or LF end one, as the record reader counts them) that `decodes` refuses.
// Neither encoding uses CR or LF inside a character, so lines decode on their own.
template <typename Decode>
int firstRefusedLine(QByteArrayView bytes, Decode decodes) {
    int line = 1;
    qsizetype from = 0;
    while (from <= bytes.size()) {
        qsizetype end = from;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        if (!decodes(bytes.sliced(from, end - from)))
            return line;
        if (end >= bytes.size())
            break;
        end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
        from = end;
        ++line;
    }
    return 1; // not reached for bytes refused as a whole
}
} // namespace

DecodedCsv DecodeCsvBytes(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Mark)) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(kUtf8Mark.size());
        if (std::optional<QString> text = utf8Text(body))
            return {*text, 0};
        return {{}, firstRefusedLine(body, [](QByteArrayView line) { return utf8Text(line).has_value(); })};
    }
    if (!isAscii(bytes)) {
        if (std::optional<QString> text = utf8Text(bytes))
            return {*text, 0};
    }
    if (std::optional<QString> text = gbkText(bytes))
        return {*text, 0};
    // Where the file stops making sense in either: the lines before read in one of them.
    const int utf8Line = firstRefusedLine(bytes, [](QByteArrayView line) { return utf8Text(line).has_value(); });
    const int gbkLine = firstRefusedLine(bytes, [](QByteArrayView line) { return gbkText(line).has_value(); });
    return {{}, std::max(utf8Line, gbkLine)};
}
