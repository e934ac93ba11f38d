#pragma once
// A connection of the calling thread's own to the store file, for as long as it lives: what work
// on a worker thread reads and writes through, beside the window's connection (WAL lets them
// share the file).
#include <QSqlDatabase>
#include <QString>
#include <atomic>

class OwnConnection {
public:
    explicit OwnConnection(const QString& databaseFile);
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // The open connection. Throws SqlError when it could not be opened.
    QSqlDatabase db() const;

private:
    static inline std::atomic<int> connectionNumber = 0;
    QString name;
    QString failure;
};
