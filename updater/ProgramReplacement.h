#pragma once
// The new program file is written beside the installed one and then renamed over it: the installed
// program is never deleted or half-written, and a failure at any point leaves it as it was.
#include <QFile>
#include <QString>

class ProgramReplacement {
public:
    // `programFile` is the installed program; the new one is written to `programFile` + ".tmp~".
    explicit ProgramReplacement(const QString& programFile);
    // Removes the written file unless it was installed.
    ~ProgramReplacement();

    // Starts the new file empty. False with `error` set when it cannot be created.
    bool begin(QString* error);
    bool write(QByteArrayView bytes, QString* error);
    qint64 written() const { return writtenBytes; }
    // The written bytes, mapped for checking (valid until install or discard); empty on failure.
    QByteArrayView contents();
    // Flushes the new file to disk, makes it executable like the old one and renames it over the
    // installed program. False with `error` set when the installed program stays.
    bool install(QString* error);
    void discard();
    QString temporaryFile() const { return temporary.fileName(); }

private:
    QString target;
    QFile temporary;
    qint64 writtenBytes = 0;
    uchar* mapped = nullptr;
    bool installed = false;
};
