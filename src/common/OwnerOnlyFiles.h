#pragma once
// Files and folders that hold the store or secrets (the store with its log, the settings, kept keys):
// only their owner may read them. The store holds the shop password and the session files their
// keys, so a 0644 file of a shared machine would hand them to every other user on it.
#include <QByteArray>
#include <QString>

class OwnerOnlyFiles {
public:
    // Creates `folder` with its missing parents; every folder made here gets 0700. Folders that
    // were there already keep their rights: the program folder may be a shared one.
    static bool makeFolder(const QString& folder);
    // Takes group's and others' rights off an existing file or folder (0644 becomes 0600, 0444
    // becomes 0400): never grants anything. A missing file is fine; false when the rights could
    // not be changed.
    static bool tighten(const QString& path);
    // Writes `bytes` to `file` as a whole, through a temporary file that is owner-only before the
    // first byte goes in. The file's folder is one of its own kind (kept keys): it is made
    // owner-only too.
    static bool write(const QString& file, const QByteArray& bytes);
};
