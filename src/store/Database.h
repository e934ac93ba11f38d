#pragma once
// The program's single database connection, opened once at start and used by every part
// of the program from the user-interface thread.
#include <QSqlDatabase>
#include <QString>

class Database {
public:
    // Opens `file` (creating it and its folder when missing). Checks that the file really is
    // a readable and writable database before anything could write to it, so a damaged, foreign,
    // empty or read-only file, or one of a newer release's layout, is left byte for byte as it was.
    // Returns false with the engine's text (or the program's reason) in `error`.
    static bool open(const QString& file, QString* error);
    static void close();
    static bool isOpen();
    // How long a statement waits for another program's write to the store (the desktop and the
    // unattended runner share it) before it fails; takes effect at the next open. 3 s by default.
    static void setBusyTimeoutMs(int ms);
    static QSqlDatabase connection();

    // Parameter::HideNonUnique as read at open ("不显示不是唯一关联值的宝贝").
    static int hideNonUniqueAtOpen();
    static void setHideNonUniqueAtOpen(int value);
};

// Settings every connection to the store takes: a page cache that holds the hot parts of a
// shop-sized store's tables and indexes (SQLite's default of 2 MB is re-read from the file many
// times over by a list of 200,000 rows) and sorting done in memory. False with the engine's text.
bool tuneConnection(QSqlDatabase& db, QString* error);

// Shorthand for the program's connection.
inline QSqlDatabase appDb() {
    return Database::connection();
}
