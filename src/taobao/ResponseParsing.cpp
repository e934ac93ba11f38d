#include "taobao/ResponseParsing.h"

#include "common/TextHelpers.h"

#include <QList>
#include <QXmlStreamReader>

QString ItemSeparatorLine() {
    static const QString line = QStringLiteral("item") + QString(54, u'-');
    return line;
}

QString SkuSeparatorLine() {
    static const QString line = QStringLiteral("sku") + QString(54, u'-');
    return line;
}

bool IsErrorResponse(const QString& responseText) {
    return responseText.contains(QLatin1String("<error_response>"));
}

QString AnswerElementName(const QString& method) {
    QString name = method.startsWith(QLatin1String("taobao.")) ? method.mid(7) : method;
    name.replace(u'.', u'_');
    return name + QStringLiteral("_response");
}

bool IsWellFormedAnswer(const QString& responseText, const QString& element) {
    QXmlStreamReader xml(responseText);
    bool rootSeen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && !rootSeen) {
            if (xml.name() != element)
                return false;
            rootSeen = true;
        }
    }
    return rootSeen && !xml.hasError();
}

QString ApiErrorText(const QString& responseText) {
    return ExtractBetween(responseText, QStringLiteral("<msg>"), QStringLiteral("</msg>")) + u',' +
           ExtractBetween(responseText, QStringLiteral("<sub_code>"), QStringLiteral("</sub_code>")) + u',' +
           ExtractBetween(responseText, QStringLiteral("<sub_msg>"), QStringLiteral("</sub_msg>"));
}

namespace {
bool isWrapper(QStringView name) {
    return name == u"CharData" || name == u"items_list_get_response" || name == u"items" || name == u"list" ||
           name == u"skus";
}

// An element being read: where its line goes and the text found directly inside it.
struct OpenElement {
    qsizetype line = -1; // index in the output, -1 when the element writes no value
    QString allText;     // every character run directly inside the element
    QString contentText; // the same without whitespace-only runs (indentation between children)
    bool hasChildren = false;
    bool indented = false; // a whitespace-only run was seen: the two texts differ
};
} // namespace

QStringList FlattenXml(const QString& text) {
    QXmlStreamReader xml(text);
    QStringList lines;
    QList<OpenElement> open;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (!open.isEmpty())
                open.last().hasChildren = true;
            const QStringView name = xml.name();
            OpenElement element;
            if (name == u"item") {
                lines << ItemSeparatorLine();
            } else if (name == u"sku") {
                lines << SkuSeparatorLine();
            } else if (!isWrapper(name)) {
                // The value is known only at the end tag; keep the line's place in document order.
                element.line = lines.size();
                lines << QStringLiteral("<") + name.toString() + QStringLiteral(">=");
            }
            open.append(element);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.isEmpty()) {
                OpenElement& element = open.last();
                // Most elements hold one run and no indentation: one text serves as both.
                if (xml.isWhitespace() && !xml.isCDATA() && !element.indented) {
                    element.indented = true;
                    element.contentText = element.allText;
                }
                element.allText += xml.text();
                if (element.indented && (!xml.isWhitespace() || xml.isCDATA()))
                    element.contentText += xml.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                const OpenElement& element = open.last();
                // Indentation between child elements is not part of a parent's value.
                if (element.line >= 0)
                    lines[element.line] +=
                        element.hasChildren && element.indented ? element.contentText : element.allText;
                open.removeLast();
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return {};
    return lines;
}
