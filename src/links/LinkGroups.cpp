#include "links/LinkGroups.h"

#include "links/LinkMode.h"
#include "links/StoredText.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

namespace {
QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}
} // namespace

QList<LinkGroup> LinkGroups::all() const {
    QList<LinkGroup> groups;
    QSqlQuery query = runSql(
        db, QStringLiteral("select Uniqid,GroupName from TB_Groups where Tag=? order by Uniqid"), {mode});
    while (query.next())
        groups.append({query.value(0).toLongLong(), query.value(1).toString().trimmed()});
    return groups;
}

QStringList LinkGroups::names() const {
    QStringList names;
    for (const LinkGroup& group : all())
        names << group.name;
    return names;
}

bool LinkGroups::exists(const QString& name) const {
    return keyOf(name) != 0;
}

qint64 LinkGroups::keyOf(const QString& name) const {
    const QVariant key = scalarSql(
        db, QStringLiteral("select Uniqid from TB_Groups where trim(GroupName)=? and Tag=? order by Uniqid"),
        {storedText(name.trimmed()), mode});
    return key.isValid() ? key.toLongLong() : 0;
}

void LinkGroups::create(const QString& name) {
    runSql(db, QStringLiteral("insert into TB_Groups(GroupName,Tag) values(?,?)"), {storedText(name), mode});
}

void LinkGroups::rename(const QString& oldName, const QString& newName) {
    runSql(db, QStringLiteral("update TB_Groups set GroupName=? where trim(GroupName)=? and Tag=?"),
           {storedText(newName), storedText(oldName.trimmed()), mode});
}

void LinkGroups::remove(const QStringList& names) {
    if (names.isEmpty())
        return;
    QVariantList values{mode};
    for (const QString& name : names)
        values << storedText(name.trimmed());
    const QString groupsOfNames =
        QStringLiteral("Tag=? and trim(GroupName) in (%1)").arg(placeholders(names.size()));
    Transaction tx(db);
    runSql(db,
           QStringLiteral("delete from TB_URL where uGroup in (select Uniqid from TB_Groups where %1)")
               .arg(groupsOfNames),
           values);
    runSql(db, QStringLiteral("delete from TB_Groups where %1").arg(groupsOfNames), values);
    tx.commit();
}

namespace {
// A name written in double quotes, inner quotes doubled.
QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Reads a quoted name starting at `pos` (on the opening quote); moves `pos` past the closing one.
QString readQuoted(const QString& text, qsizetype& pos) {
    QString name;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == u'"') {
            if (pos + 1 < text.size() && text[pos + 1] == u'"') {
                name += u'"';
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        name += text[pos++];
    }
    return name;
}

// The longest of `names` that `text` holds at `pos` as a whole piece (followed by "," or the end).
QString longestNameAt(const QString& text, qsizetype pos, const QStringList& names) {
    QString best;
    for (const QString& name : names) {
        if (name.size() <= best.size() || name.isEmpty())
            continue;
        if (QStringView(text).mid(pos).startsWith(name) &&
            (pos + name.size() == text.size() || text[pos + name.size()] == u','))
            best = name;
    }
    return best;
}
} // namespace

// The filter is the checked names joined by ",". A name with a "," in it (possible in stores
// written before such names were refused) would read back as other groups, so:
// - while any group of the mode has a "," in its name, every name is written in double quotes;
// - an unquoted piece is read as the longest group name found there, so a name with a "," is
//   taken whole and never as the groups its pieces happen to name.
QStringList LinkGroups::storedFilter() const {
    const QString stored = GetParameter(GroupFilterParameter(mode), db);
    const QStringList known = names();
    QStringList checked;
    qsizetype pos = 0;
    while (pos < stored.size()) {
        QString name;
        if (stored[pos] == u'"') {
            name = readQuoted(stored, pos);
        } else {
            name = longestNameAt(stored, pos, known);
            if (name.isEmpty()) {
                const qsizetype comma = stored.indexOf(u',', pos);
                name = stored.mid(pos, comma < 0 ? -1 : comma - pos);
            }
            pos += name.size();
        }
        if (!name.isEmpty())
            checked << name;
        const qsizetype comma = stored.indexOf(u',', pos);
        if (comma < 0)
            break;
        pos = comma + 1;
    }
    return checked;
}

void LinkGroups::storeFilter(const QStringList& checkedNames) {
    bool quote = false;
    for (const QString& name : names())
        quote = quote || name.contains(u',');
    QStringList pieces;
    for (const QString& name : checkedNames)
        pieces << (quote || name.startsWith(u'"') ? quoted(name) : name);
    SetParameter(GroupFilterParameter(mode), storedText(pieces.join(u',')), db);
}
