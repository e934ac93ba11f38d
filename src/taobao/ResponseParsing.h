#pragma once
// Reading marketplace responses: error detection, the error text, and the flattened line form
// the flows read their values from.
#include <QString>
#include <QStringList>

// "item" / "sku" followed by 54 "-": the lines that separate items and SKUs in FlattenXml's output.
QString ItemSeparatorLine();
QString SkuSeparatorLine();

// The response is the platform's error answer.
bool IsErrorResponse(const QString& responseText);

// The document element of `method`'s answer: "taobao.items.list.get" → "items_list_get_response".
QString AnswerElementName(const QString& method);
// The text is well-formed XML from its first to its last character and its document element is
// `element`: the method's own answer, as opposed to a proxy's HTML page or a body cut short.
bool IsWellFormedAnswer(const QString& responseText, const QString& element);

// msg, sub_code and sub_msg of an error response joined by "," (missing parts empty, so the
// two commas are always there).
QString ApiErrorText(const QString& responseText);

// One line per element in document order: "<name>=" + the element's own text (entities
// decoded), a separator line for "item" and "sku", nothing for the list wrappers
// ("items_list_get_response", "items", "list", "skus"); their children are still visited.
// A text that is not well-formed XML gives an empty list.
QStringList FlattenXml(const QString& text);
