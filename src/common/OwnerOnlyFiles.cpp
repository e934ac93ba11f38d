/*
 * Creates and tightens files and folders through POSIX stat and chmod beside Qt's file classes.
 * write() builds on the other two, then replaces the file in one step.
 */
#include "common/OwnerOnlyFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>

bool OwnerOnlyFiles::makeFolder(const QString& folder) {
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    // Collected before mkpath(), since afterwards new folders look like old ones. With only /a
    // present, /a/b/c gives /a/b and /a/b/c.
    for (QString at = target; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    if (!QDir().mkpath(target))
        return false;
    bool ok = true;
    // chmod stands before `&& ok` so that one failure does not skip the remaining folders.
    for (const QString& made : missing)
        ok = ::chmod(QFile::encodeName(made).constData(), S_IRWXU) == 0 && ok;
    return ok;
}

bool OwnerOnlyFiles::tighten(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return errno == ENOENT;
    const mode_t ownerOnly = status.st_mode & S_IRWXU;
    if ((status.st_mode & 07777) == ownerOnly)
        return true;
    return ::chmod(name.constData(), ownerOnly) == 0;
}

bool OwnerOnlyFiles::write(const QString& file, const QByteArray& bytes) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!makeFolder(folder))
        return false;
    tighten(folder);
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly))
        return false;
    if (!saved.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    saved.write(bytes);
    // commit() also fails if the write before it failed, leaving the old file in place.
    return saved.commit();
}
