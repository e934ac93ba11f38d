#include "links/PastedLinks.h"

#include "links/ItemPrefixes.h"
#include "links/StoredText.h"
#include "store/SqlRun.h"

ItemPrefixPair CurrentItemPrefixes() {
    return {TaobaoItemPrefix(), TmallItemPrefix()};
}

namespace {
// The value of the query parameter named exactly "id" in `query` (the text after "?"), or an
// empty string. A parameter such as "user_id" or "sid" is a different parameter.
QString idParameterOf(const QString& query) {
    const QString parameters = query.section(u'#', 0, 0);
    for (const QString& pair : parameters.split(u'&')) {
        if (pair.startsWith(QLatin1String("id=")))
            return pair.mid(3);
    }
    return {};
}
} // namespace

QString AutoCorrectLinkLine(const QString& rawLine) {
    const QString line = rawLine.trimmed();
    const qsizetype question = line.indexOf(u'?');
    if (question <= 0)
        return line;
    // What follows the first "," is a note and stays as it is.
    const qsizetype comma = line.indexOf(u',');
    const qsizetype addressEnd = comma < 0 ? line.size() : comma;
    if (question > addressEnd)
        return line;
    const QString id = idParameterOf(line.mid(question + 1, addressEnd - question - 1));
    if (id.isEmpty())
        return line;
    return line.left(question) + QStringLiteral("?id=") + id + line.mid(addressEnd);
}

QStringList LinkLinesOf(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

int LinkLineCount(const QString& text) {
    return int(LinkLinesOf(text).size());
}

namespace {
// Length of the scheme part a link starts with: "http://", "https://" or "//" (any letter case),
// 0 when there is none.
qsizetype schemeLength(const QString& text) {
    for (const QLatin1String scheme :
         {QLatin1String("https://"), QLatin1String("http://"), QLatin1String("//")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    }
    return 0;
}

// Length of the part of `line` that matches `prefix`, ignoring letter case and which scheme each
// of them starts with (a browser copies "https://", the settings may hold "http://"); -1 when the
// line does not begin with the prefix.
qsizetype prefixMatchLength(const QString& line, const QString& prefix) {
    if (prefix.isEmpty())
        return -1;
    const qsizetype prefixScheme = schemeLength(prefix);
    const qsizetype lineScheme = schemeLength(line);
    if ((prefixScheme == 0) != (lineScheme == 0))
        return -1;
    const QStringView rest = QStringView(prefix).mid(prefixScheme);
    if (!QStringView(line).mid(lineScheme).startsWith(rest, Qt::CaseInsensitive))
        return -1;
    return lineScheme + rest.size();
}

} // namespace

bool IsItemId(const QString& text) {
    if (text.isEmpty() || text.size() > kItemIdMaxDigits)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // 19 digits may still pass the platform's 64-bit ids.
    bool fits = false;
    text.toLongLong(&fits);
    return fits;
}

QString ItemIdOfLine(const QString& line, const ItemPrefixPair& prefixes) {
    qsizetype matched = prefixMatchLength(line, prefixes.taobao);
    if (matched < 0)
        matched = prefixMatchLength(line, prefixes.tmall);
    if (matched < 0)
        matched = prefixes.tmall.size();
    return line.mid(matched);
}

QString CheckLinkLines(const QStringList& lines, const ItemPrefixPair& prefixes) {
    QString report;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const bool known =
            prefixMatchLength(line, prefixes.taobao) >= 0 || prefixMatchLength(line, prefixes.tmall) >= 0;
        if (known && IsItemId(ItemIdOfLine(line, prefixes)))
            continue;
        // A message box cannot show a line of a million characters; its beginning names it.
        const QString shown = line.size() > kReportedLineLength ? line.left(kReportedLineLength) + QStringLiteral("...") : line;
        report += QStringLiteral("第 %1 行:").arg(i + 1) + shown + QStringLiteral("\r\n\r\n");
    }
    return report;
}

QString EmptyPasteMessage(const ItemPrefixPair& prefixes) {
    return QStringLiteral("请输入淘宝的宝贝链接地址.格式如:") + prefixes.taobao + QStringLiteral("数字或 ") +
           prefixes.tmall + QStringLiteral("数字\r\n(提示:可添加多个宝贝链接地址,一行一个宝贝链接地址)");
}

QString BadLinesMessage(const ItemPrefixPair& prefixes, const QString& report) {
    return QStringLiteral("以下淘宝宝贝链接地址格式不正确,请重新输入.格式如: ") + prefixes.taobao +
           QStringLiteral("数字\r\n或 ") + prefixes.tmall + QStringLiteral("数字\"\r\n\r\n") + report;
}

LinkInsertResult InsertLinkLines(const QSqlDatabase& db, int mode, qint64 groupKey, const QStringList& lines,
                                 const std::function<QString(const QString& line)>& idOfLine,
                                 const std::function<void(int index, int count)>& progress) {
    LinkInsertResult result;
    Transaction tx(db);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (progress)
            progress(int(i), int(lines.size()));
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QString id = idOfLine(line);
        const bool present =
            scalarSql(db, QStringLiteral("select count(*) from TB_URL where num_iid=? and Tag=?"),
                      {storedText(id), mode})
                .toInt() > 0;
        if (present) {
            ++result.alreadyPresent;
            continue;
        }
        runSql(db, QStringLiteral("insert into TB_URL(Tag,uGroup,num_iid,detail_url) values(?,?,?,?)"),
               {mode, groupKey, storedText(id), storedText(line)});
        ++result.inserted;
    }
    tx.commit();
    return result;
}
