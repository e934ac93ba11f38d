/*
 * Reads a workbook's XML entries token by token through the caller's QXmlStreamReader, whose
 * position is the only state its functions share. The token step turns malformed XML and DTDs into
 * a message naming the entry. The rich text reader has no error to return, so it just stops and
 * leaves the error in the reader, where the next token step reports it.
 */
#include "customlists/XlsxXml.h"

namespace {
bool malformed(const QXmlStreamReader& xml, const QString& entry, QString& error) {
    error = QStringLiteral("工作簿中的 %1 格式错误 (第 %2 行: %3)")
                .arg(entry)
                .arg(xml.lineNumber())
                .arg(xml.errorString());
    return false;
}
} // namespace

bool NextXlsxToken(QXmlStreamReader& xml, const QString& entry, QString& error) {
    // A nested read (rich text, an element's text) may have met the error already.
    if (xml.hasError())
        return malformed(xml, entry, error);
    if (xml.atEnd())
        return false;
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD) {
        error = QStringLiteral("工作簿中的 %1 含有 DTD 声明,不予读取").arg(entry);
        return false;
    }
    if (xml.hasError())
        return malformed(xml, entry, error);
    // At the document's end error is left untouched, which is how a caller tells a normal end from
    // a failure.
    return token != QXmlStreamReader::EndDocument;
}

QString ReadXlsxRichText(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    int phoneticDepth = 0; // > 0 inside <rPh>
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == u"rPh" && phoneticDepth == 0)
                phoneticDepth = depth;
            else if (xml.name() == u"t" && phoneticDepth == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the </t> that would have lowered the depth.
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == phoneticDepth)
                phoneticDepth = 0;
            --depth;
            break;
        default:
            break;
        }
    }
    return text;
}

QStringView XlsxAttribute(const QXmlStreamReader& xml, QStringView name) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name)
            return a.value();
    return {};
}
