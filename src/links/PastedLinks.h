#pragma once
// Item links pasted into the link intake window: correction, checks and inserts into `TB_URL`.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

struct ItemPrefixPair {
    QString taobao; // up to and including "?id="
    QString tmall;
};
// The two prefixes from the settings.
ItemPrefixPair CurrentItemPrefixes();

// The line (trimmed) with its page address reduced to "page?id=ID", keeping whatever follows the
// first "," (a note). ID is the value of the query parameter named exactly "id" ("user_id" or
// "sid" are other parameters). Lines without a "?" after some text, or without an id, stay as they are.
QString AutoCorrectLinkLine(const QString& line);

// Lines as the text box holds them: "\n" separates, a final line break adds no empty line.
QStringList LinkLinesOf(const QString& text);
// Number of lines for "共 N 项".
int LinkLineCount(const QString& text);

// One report entry per non-empty line that is not an item page of either marketplace followed by an
// item id. A line matches a prefix ignoring letter case and whether each starts with "http://",
// "https://" or "//": "第 N 行:" + line + two line breaks (N counts empty lines too; a line longer than
// kReportedLineLength shows its beginning and "..."). Empty when all pass.
QString CheckLinkLines(const QStringList& lines, const ItemPrefixPair& prefixes);
inline constexpr qsizetype kReportedLineLength = 200;
// An item id is a whole number of digits only that the platform's ids can hold: at most 19 digits
// and at most 9223372036854775807. A longer one would be stored and sent in every download.
bool IsItemId(const QString& text);
inline constexpr qsizetype kItemIdMaxDigits = 19;
// The id of a checked line: the text after whichever prefix it begins with (as CheckLinkLines matches).
QString ItemIdOfLine(const QString& line, const ItemPrefixPair& prefixes);

QString EmptyPasteMessage(const ItemPrefixPair& prefixes);
QString BadLinesMessage(const ItemPrefixPair& prefixes, const QString& report);

struct LinkInsertResult {
    int inserted = 0;
    int alreadyPresent = 0; // ids the mode already had, in any group, or twice in the lines
};
// Inserts every non-empty line (trimmed) whose id the mode does not have yet, into group
// `groupKey`; `progress(i, count)` runs before line i. One transaction. Throws SqlError.
LinkInsertResult InsertLinkLines(const QSqlDatabase& db, int mode, qint64 groupKey, const QStringList& lines,
                                 const std::function<QString(const QString& line)>& idOfLine,
                                 const std::function<void(int index, int count)>& progress = {});
