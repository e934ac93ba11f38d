#include "customlists/XlsxSharedStrings.h"

#include "customlists/XlsxXml.h"

#include <algorithm>

bool ReadXlsxSharedStrings(const QByteArray& bytes, const QString& entry, QStringList& strings,
                           QString& error) {
    QXmlStreamReader xml(bytes);
    while (NextXlsxToken(xml, entry, error)) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"sst") {
            // The count is the writer's word: no more room than the entry's bytes could fill.
            const qsizetype count = XlsxAttribute(xml, u"uniqueCount").toLongLong();
            strings.reserve(std::clamp<qsizetype>(count, 0, bytes.size() / 16));
        } else if (xml.name() == u"si") {
            strings.append(ReadXlsxRichText(xml));
        }
    }
    return error.isEmpty();
}
