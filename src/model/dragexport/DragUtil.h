#pragma once

#include <QString>
#include <QStringList>

// The drag preferences that start-up reads from the settings, and the temporary interchange
// files written for drags, deleted when the program ends. GUI thread only.
namespace DragUtil {

// Drags of assets always go as anamorphic; true until set.
void setAlwaysDragAsAnamorphic(bool anamorphic);
bool alwaysDragAsAnamorphic();
// Multi-asset drags always go as one group; false until set.
void setAlwaysDragAsGroup(bool group);
bool alwaysDragAsGroup();

// A temporary file written for a drag, to be deleted by cleanup(); an empty path or one already
// registered is ignored.
void registerTemporaryFile(const QString &path);
QStringList temporaryFiles();
// Deletes the registered files and the AAF files written for drags; the lists are emptied.
void cleanup();

} // namespace DragUtil
