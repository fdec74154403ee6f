#pragma once

#include <QString>

// Creates the folder with its missing parents, each new one readable by its owner only, as
// the folders a user's programs keep their settings and logs in should be. Folders that exist
// keep their mode. True when the folder exists afterwards.
bool makePrivateFolder(const QString &path);

// What tightenOwnFolder did.
enum class FolderTightening {
    Unchanged, // already the owner's only, not a folder, a link, or someone else's
    Tightened,
    Failed,
};

// A folder of the user's own that others may read or enter is made readable by its owner
// only, as a new one would be. Folders of other users and links are left as they are. On
// failure, error gets the reason.
FolderTightening tightenOwnFolder(const QString &path, QString *error = nullptr);

// Why the folder cannot hold files of the user's that no one else may read, or an empty text
// when it can: it must be a folder (not a link) of the effective user, open to its owner and
// closed to everyone else.
QString privateFolderProblem(const QString &path);
