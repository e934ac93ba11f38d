#pragma once
// What the readers of a workbook's XML entries share. An entry with a DTD is refused outright: a
// workbook never needs one, and it is where entities (and their expansion) would be declared.
#include <QString>
#include <QXmlStreamReader>

// Reads the next token; false at the end, on malformed XML and on a DTD, with `error` set for the
// latter two.
bool NextXlsxToken(QXmlStreamReader& xml, const QString& entry, QString& error);

// At the start of a <si> or <is> element: the text of its runs, without the phonetic guide
// (<rPh>), which Excel does not show in the cell. Ends on the element's end.
QString ReadXlsxRichText(QXmlStreamReader& xml);

// The attribute `name` in any namespace: the relationship id is "r:id" with whatever prefix the
// writer chose.
QStringView XlsxAttribute(const QXmlStreamReader& xml, QStringView name);
