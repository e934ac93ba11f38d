#pragma once
// The named groups of one mode's links (`TB_Groups`) and the mode's stored group filter.
// Names are stored as typed and shown trimmed, so every lookup by name compares trimmed names.
// Every method throws SqlError.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct LinkGroup {
    qint64 uniqid = 0;
    QString name; // trimmed
};

class LinkGroups {
public:
    LinkGroups(QSqlDatabase db, int mode) : db(std::move(db)), mode(mode) {}

    // The mode's groups in store order.
    QList<LinkGroup> all() const;
    QStringList names() const;
    bool exists(const QString& name) const;
    // Key of the group of that name in this mode; 0 when there is none.
    qint64 keyOf(const QString& name) const;

    void create(const QString& name);
    // Renames this mode's group; a group of the other mode with the same name is untouched.
    void rename(const QString& oldName, const QString& newName);
    // Deletes the named groups of this mode and their links, together.
    void remove(const QStringList& names);

    // The checked names as stored (parameter 4 or 5), joined by ","; empty pieces left out. A
    // name with a "," in it is read whole, never as the groups its pieces name.
    QStringList storedFilter() const;
    void storeFilter(const QStringList& checkedNames);

private:
    QSqlDatabase db;
    int mode;
};
