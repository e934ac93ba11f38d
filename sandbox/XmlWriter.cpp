/*
 * Builds an XML document as one string while a stack of open element names supplies the closing
 * tags. start pushes a name and end pops it; element writes a complete leaf and leaves the stack
 * alone. Either finish method comes last, closing what is open and encoding the text as UTF-8.
 */
#include "XmlWriter.h"

XmlWriter::XmlWriter() : out(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) {}

void XmlWriter::start(const QString& name, const QString& attributes) {
    out += u'<' + name;
    if (!attributes.isEmpty())
        out += u' ' + attributes;
    out += u'>';
    open.append(name);
}

// With nothing open this does nothing, so a surplus call cannot write a stray closing tag.
void XmlWriter::end() {
    if (!open.isEmpty())
        out += QStringLiteral("</") + open.takeLast() + u'>';
}

void XmlWriter::element(const QString& name, const QString& text) {
    out += u'<' + name + u'>' + escape(text) + QStringLiteral("</") + name + u'>';
}

QByteArray XmlWriter::finish() {
    while (!open.isEmpty())
        end();
    return out.toUtf8();
}

QByteArray XmlWriter::finishResponse(const QString& requestId) {
    // Stops with the root still open so that request_id lands inside it: with root, item and skus
    // open, skus and then item are closed here.
    while (open.size() > 1)
        end();
    element(QStringLiteral("request_id"), requestId);
    end();
    out += QStringLiteral("<!--top127000000001.sandbox-->");
    return out.toUtf8();
}

QString XmlWriter::escape(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QStringLiteral("&amp;");
            break;
        case '<':
            result += QStringLiteral("&lt;");
            break;
        case '>':
            result += QStringLiteral("&gt;");
            break;
        case '"':
            result += QStringLiteral("&quot;");
            break;
        case '\'':
            result += QStringLiteral("&apos;");
            break;
        case '\r':
            result += QStringLiteral("&#13;");
            break; // a raw CR would be read back as LF
        default:
            // Tab and line feed pass through unchanged; other control characters are dropped
            // without a replacement.
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                break; // not allowed in XML 1.0
            if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break;
            result += c;
        }
    }
    return result;
}
