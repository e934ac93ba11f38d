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

QStringList LinkGroups::storedFilter() const {
    const QString stored = GetParameter(GroupFilterParameter(mode), db);
    QStringList pieces = stored.split(u',');
    pieces.removeAll(QString());
    return pieces;
}

void LinkGroups::storeFilter(const QStringList& checkedNames) {
    SetParameter(GroupFilterParameter(mode), storedText(checkedNames.join(u',')), db);
}
