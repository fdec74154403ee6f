#pragma once

#include <QByteArray>
#include <QString>

// The folder that holds every file this run writes for drags to other applications: made new
// on first use under the first temporary location, entered by this user only, so that no one
// can plant a file or link under a name a drag is about to write.
namespace DragFolder {

// The folder's absolute path; made again when it has gone or is no longer private. Empty when
// there is no temporary location or no folder can be made there; the callers say so.
QString path();
// Removes the folder when nothing is left in it; the next path() makes a new one. The writers
// each call this after deleting their own files, so the last of them takes the folder away.
void release();

// Removes the folder with whatever is left in it: at shut-down, after the writers' clean-ups.
void remove();

enum class WriteResult {
    Written,
    // A file or link of that name is there already; nothing was touched.
    NameTaken,
    // No folder, or the file could not be made or written whole (what was made is removed).
    Failed,
};

// The file writer of every drag file: makes the file new under that name in the folder (never
// opening what is there) and writes all of the bytes. On success path gets the file's path;
// on failure error gets the reason.
WriteResult writeNewFile(const QString &fileName, const QByteArray &data, QString *path, QString *error = nullptr);

} // namespace DragFolder
