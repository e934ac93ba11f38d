#include "common/ProgramVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

// The version record placed in every program file of ours. The marker is searched for at
// run time; the searching code builds it from pieces so that the search pattern itself is
// never mistaken for a record.
extern "C" {
[[gnu::used]] const char orvello_file_version_record[] = "\x01ORVELLO-FILE-VERSION=" ORVELLO_FILE_VERSION "\x02";
}

namespace {
QByteArray recordMarker() {
    return QByteArray(1, '\x01') + QByteArray("ORVELLO-FILE") + "-VERSION=";
}
} // namespace

QByteArray VersionRecordBytes(const QString& version) {
    return recordMarker() + version.toLatin1() + '\x02';
}

QString ReadVersionRecord(QByteArrayView bytes) {
    const QByteArray marker = recordMarker();
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        const qsizetype start = at + marker.size();
        const qsizetype end = bytes.indexOf('\x02', start);
        if (end < 0 || end - start > 32)
            continue;
        const QString version = QString::fromLatin1(bytes.sliced(start, end - start));
        static const QRegularExpression fourParts(QStringLiteral("^\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}$"));
        if (fourParts.match(version).hasMatch())
            return version;
    }
    return QStringLiteral("0");
}

QString ReadProgramVersion(const QString& programFile) {
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("0");
    // Mapped, not read: a program file with its debug information runs to tens of megabytes, and
    // the record sits near its start.
    if (const uchar* mapped = file.map(0, file.size()))
        return ReadVersionRecord(QByteArrayView(mapped, file.size()));
    return ReadVersionRecord(file.readAll());
}

QString ReadProgramVersion() {
    return ReadProgramVersion(QCoreApplication::applicationFilePath());
}
