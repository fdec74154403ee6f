#pragma once

#include <QList>
#include <QStringList>

class AssetEntry;
class QMimeData;
struct DragFacts;

// The forms of dragged assets that the program's own drop targets read without a file. Every
// payload is written by a QDataStream of the default version (big-endian); lists without a
// count are read back until the end of the data.
namespace InternalDragMime {
constexpr const char PreviewMarkerId[] = "application/preview/marker.id";
constexpr const char PreviewLogId[] = "application/preview/log.id";
constexpr const char PreviewClipId[] = "application/preview/clip.id";
constexpr const char AssetIdList[] = "application/asset.id.list";
constexpr const char ClipIdList[] = "application/clip.id.list";
constexpr const char SequenceIdList[] = "application/sequence.id.list";
constexpr const char SequenceClipIdLists[] = "application/sequence.clip.id.lists";
constexpr const char SequenceLocalPathLists[] = "application/sequence.local.path.lists";
constexpr const char ImageIdList[] = "application/image.id.list";
constexpr const char FileIdList[] = "application/file.id.list";
constexpr const char LogEntryList[] = "application/log.entry.list";
constexpr const char FilePathList[] = "application/file.path.list";
} // namespace InternalDragMime

// Writes the id lists, preview ids, log-entry records and local paths of the entries; the
// log-entry records are those read ahead (DragFacts.h).
void doInternalDrag(QMimeData *data, const QList<AssetEntry> &entries, const DragFacts &facts);
// The same reading the records first, waiting on the database.
void doInternalDrag(QMimeData *data, const QList<AssetEntry> &entries);
// A clip entry whose in and out are both set and not the clip's whole range (a subclip).
bool isSubclipRange(const AssetEntry &entry);
// "application/file.path.list" with each path; nothing for no paths.
void createLocalPathList(QMimeData *data, const QStringList &paths);
