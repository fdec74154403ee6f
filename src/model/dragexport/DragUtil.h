#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// The drag preferences that start-up reads from the settings, and the temporary interchange
// files written for drags, deleted when the program ends. GUI thread only.
namespace DragUtil {

// Drags of assets always go as anamorphic; true until set.
void setAlwaysDragAsAnamorphic(bool anamorphic);
bool alwaysDragAsAnamorphic();
// Multi-asset drags always go as one group; false until set.
void setAlwaysDragAsGroup(bool group);
bool alwaysDragAsGroup();
// Drags to other applications make files; true until set.
void setAllowExternalDrags(bool allow);
bool allowExternalDrags();
// The rows' plain text never goes into drag data: always false.
bool allowPlainTextDrags();

// Id lists of the id-list MIME types: big-endian 32-bit integers without a count. Bytes whose
// length is no multiple of four (from other applications) give their whole values only.
QList<int> getIntListFromMimeData(const QMimeData *data, const QString &mimeType);
// Nothing is set for an empty list.
void addIntListToMimeData(QMimeData *data, const QString &mimeType, const QList<int> &ids);

// A temporary file written for a drag, to be deleted by cleanup(); an empty path or one already
// registered is ignored.
void registerTemporaryFile(const QString &path);
QStringList temporaryFiles();
// Deletes the registered files and every file the AAF, ALE and interchange XML writers wrote
// for drags; the lists are emptied and the drag folder goes.
void cleanup();

} // namespace DragUtil
