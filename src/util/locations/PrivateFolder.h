#pragma once

#include <QString>

// Creates the folder with its missing parents, each new one readable by its owner only, as
// the folders a user's programs keep their settings and logs in should be. Folders that exist
// keep their mode. True when the folder exists afterwards.
bool makePrivateFolder(const QString &path);
