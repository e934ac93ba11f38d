/*
 * Bytes pass from begin() through write() into a temporary file, can be read back with contents(),
 * and take the target's name in install(). Writing must be finished before contents(), which
 * reopens the file at position 0. The installed flag decides what becomes of the temporary file:
 * until the rename has succeeded, discard() and the destructor remove it.
 */
#include "ProgramReplacement.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

ProgramReplacement::ProgramReplacement(const QString& programFile)
    : target(programFile), temporary(programFile + QStringLiteral(".tmp~")) {}

ProgramReplacement::~ProgramReplacement() {
    if (!installed)
        discard();
}

bool ProgramReplacement::begin(QString* error) {
    discard();
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = temporary.errorString();
        return false;
    }
    writtenBytes = 0;
    return true;
}

bool ProgramReplacement::write(QByteArrayView bytes, QString* error) {
    if (temporary.write(bytes.data(), bytes.size()) != bytes.size()) {
        *error = temporary.errorString();
        return false;
    }
    writtenBytes += bytes.size();
    return true;
}

QByteArrayView ProgramReplacement::contents() {
    if (!temporary.isOpen() || !temporary.flush())
        return {};
    // An empty file cannot be mapped, so it yields a view of length 0 with a non-null pointer;
    // callers tell it from a failure with isNull().
    if (writtenBytes == 0)
        return QByteArrayView("", 0);
    if (!mapped) {
        // Mapping needs a readable handle: reopen the file for reading and writing.
        temporary.close();
        if (!temporary.open(QIODevice::ReadWrite))
            return {};
        mapped = temporary.map(0, writtenBytes, QFileDevice::MapPrivateOption);
    }
    return mapped ? QByteArrayView(mapped, writtenBytes) : QByteArrayView();
}

bool ProgramReplacement::install(QString* error) {
    if (mapped) {
        temporary.unmap(mapped);
        mapped = nullptr;
    }
    // Executable like the program it replaces (owner read, write, run at least).
    QFileDevice::Permissions rights = QFileInfo::exists(target)
                                          ? QFile::permissions(target)
                                          : QFileDevice::Permissions(0x7755); // rwxr-xr-x
    rights |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // flush() hands Qt's buffer to the system and fsync() puts it on disk, both before the rename:
    // otherwise a power cut could leave the target's name on a file with missing data.
    if (!temporary.flush() || !temporary.setPermissions(rights) || ::fsync(temporary.handle()) != 0) {
        *error = temporary.errorString();
        return false;
    }
    temporary.close();
    // rename() replaces the old name in one step, also while the old program still runs.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    installed = true;
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // The program is already replaced here, so a folder that cannot be opened or synced does not
    // turn the result into a failure.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void ProgramReplacement::discard() {
    if (mapped) {
        temporary.unmap(mapped);
        mapped = nullptr;
    }
    if (temporary.isOpen())
        temporary.close();
    if (!installed && temporary.exists())
        temporary.remove();
    writtenBytes = 0;
}
