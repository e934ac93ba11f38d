#pragma once
// The bytes of a seller's CSV file as text. Spreadsheets save GBK or UTF-8, the latter with or
// without a byte-order mark; reading one as the other stores garbled names ("黑色" as "榛戣壊"), so
// bytes that are valid UTF-8 (and not plain ASCII, which reads the same either way) are UTF-8, the
// rest GBK, and bytes that are neither are refused rather than guessed at.
#include <QByteArray>
#include <QString>

struct DecodedCsv {
    QString text;
    int undecodableLine = 0; // 1-based line of the first bytes that are neither; 0 when read
};
DecodedCsv DecodeCsvBytes(const QByteArray& bytes);

inline const QString kUndecodableText =
    QStringLiteral("文字编码无法识别(既不是 UTF-8 也不是 GBK),请另存为 UTF-8 或 GBK 编码后再导入");
