#include "links/PastedLinks.h"

#include "common/TextHelpers.h"
#include "links/ItemPrefixes.h"
#include "links/StoredText.h"
#include "store/SqlRun.h"

ItemPrefixPair CurrentItemPrefixes() {
    return {TaobaoItemPrefix(), TmallItemPrefix()};
}

QString AutoCorrectLinkLine(const QString& rawLine) {
    QString line = rawLine.trimmed();
    const qsizetype question = line.indexOf(u'?');
    if (question <= 0)
        return line;
    const QString page = line.left(question);
    QString id = ExtractBetween(line, QStringLiteral("id="), QStringLiteral("&"));
    if (id.isEmpty())
        id = ExtractBetween(line, QStringLiteral("id="), QStringLiteral(","));
    if (id.isEmpty())
        id = ExtractBetween(line, QStringLiteral("id="), QString());
    if (id.isEmpty())
        return line;
    QString address = ExtractBetween(line, QString(), QStringLiteral(","));
    if (address.isEmpty())
        address = line;
    return line.replace(address, page + QStringLiteral("?id=") + id);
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
bool startsWithPrefix(const QString& line, const QString& prefix) {
    return !prefix.isEmpty() && line.startsWith(prefix, Qt::CaseInsensitive);
}
} // namespace

QString ItemIdOfLine(const QString& line, const ItemPrefixPair& prefixes) {
    if (startsWithPrefix(line, prefixes.taobao))
        return line.mid(prefixes.taobao.size());
    return line.mid(prefixes.tmall.size());
}

QString CheckLinkLines(const QStringList& lines, const ItemPrefixPair& prefixes) {
    QString report;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const bool known = startsWithPrefix(line, prefixes.taobao) || startsWithPrefix(line, prefixes.tmall);
        if (known && IsDecimalText(ItemIdOfLine(line, prefixes)))
            continue;
        report += QStringLiteral("第 %1 行:").arg(i + 1) + line + QStringLiteral("\r\n\r\n");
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
