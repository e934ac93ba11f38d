#pragma once
// Items and SKUs of a taobao.items.list.get answer, read from its flattened lines (FlattenXml):
// one ParsedItem per item, one ParsedSku per SKU, with the colour, SKU text and article number
// the stores keep. Values stay text as the platform sent them; the store checks the numbers.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct ParsedSku {
    QString outerId; // the SKU's own merchant code
    QString price;
    QString properties;
    QString propertiesName;
    QString quantity;
    QString skuId;
    QString colour;  // SkuColour of propertiesName
    QString skuText; // SkuText of propertiesName
};

struct ParsedItem {
    QString nick;
    QString approveStatus;
    QString num;
    QString numIid;
    QString outerId; // the item's merchant code; its article number when the platform sent none
    QString propertyAlias;
    QString price;
    QString title;
    QString propsName;
    QString isFenxiao; // "0" when the platform sent none
    QString articleNumber;
    QList<ParsedSku> skus;
};

// The items in document order. Item fields may come before or after the SKU list (the platform
// writes "title" after it). `simpleSku`: the option "简易SKU(尺码)".
QList<ParsedItem> ParseItemLines(const QStringList& flattenedLines, bool simpleSku);
// FlattenXml, then ParseItemLines. A text that is not XML gives no items.
QList<ParsedItem> ParseItemResponse(const QString& responseText, bool simpleSku);

// The value of "货号:" in props_name, else that of "款号:"; empty when neither has one.
QString ArticleNumber(const QString& propsName);
// property_alias ("pid:vid:alias;...") as key "pid:vid" (trimmed) → alias; the first entry of a key
// counts, entries without two ":" are no entries.
QHash<QString, QString> PropertyAliasTable(const QString& propertyAlias);
// The alias of the first property (line feeds removed) when it has one without ":"; otherwise the
// value of "颜色分类:", else of "颜色:"; empty when neither occurs.
QString SkuColour(const QString& propertiesName, const QHash<QString, QString>& aliases);
// properties_name; with `simpleSku` only the last property's name and value ("尺码:M").
QString SkuText(const QString& propertiesName, bool simpleSku);
