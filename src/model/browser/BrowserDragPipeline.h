#pragma once

#include "model/assets/Clip.h"
#include "model/dragexport/DragFileSteps.h"
#include "model/dragexport/DragKeys.h"
#include "model/projects/FolderStructure.h"
#include "model/sequences/Sequence.h"

#include <QList>
#include <QStringList>
#include <Qt>

#include <functional>

class AssetEntry;
class QMimeData;
struct DragFacts;

// The drag of browser rows to editing applications: which interchange file is asked of the drag
// export for which entries, in which order, and what falls back to what. Files that come back
// go into the mime data as "text/uri-list".

// How a drag is made, as it stands when the drag starts: grouped (Shift, or the drag export's
// preference), and for Final Cut Pro X (the clips of the sequences first, one project file).
struct DragChoice
{
    bool group = false;
    bool finalCutProX = false;

    static DragChoice current();
};

// The files as steps whose reads run on workers (DragFileSteps.h), with the captures and local
// files read ahead (DragFacts.h); the paths they give go into the mime data with setFileNames.
QList<DragFileStep> externalDragSteps(QList<AssetEntry> entries, const Qorm::Projects::FolderStructure *structure,
    const DragFacts &facts, const DragChoice &choice);
// The same, written here: with the captures read ahead, or reading them when they are needed,
// waiting on the database, the servers and the disks.
void doExternalDrag(QMimeData *data, QList<AssetEntry> entries, const Qorm::Projects::FolderStructure *structure,
    const DragFacts &facts);
void doExternalDrag(QMimeData *data, QList<AssetEntry> entries, const Qorm::Projects::FolderStructure *structure);
// Whether the external drag uses the captures of the sequences' clips (the Final Cut Pro X
// preparation).
bool externalDragReadsCaptures();

// The clips of a clip's capture: Clip::clipsInCapture waiting on the database, or those read
// ahead.
using CaptureLookup = std::function<QList<Qorm::ClipPtr>(const Qorm::ClipPtr &clip)>;
QList<Qorm::ClipPtr> readCapture(const Qorm::ClipPtr &clip);
// A clip's local file: Clip::absoluteLocalFilePath asking the disk, or the one read ahead.
using LocalFileLookup = std::function<QString(const Qorm::ClipPtr &clip)>;
QString readLocalFile(const Qorm::ClipPtr &clip);

// Clips without a local file that start at the same timecode become one group, after the entries
// that are not grouped.
QList<AssetEntry> groupClipsByStartTime(const QList<AssetEntry> &entries, const LocalFileLookup &local = readLocalFile);
// The preparation for Final Cut Pro X: the clips of the sequences first, each once, sequences
// last.
QList<AssetEntry> preProcessAssets(const QList<AssetEntry> &entries, const CaptureLookup &capture = readCapture);
QList<AssetEntry> addMultiClipsForSequences(
    const QList<AssetEntry> &entries, const CaptureLookup &capture = readCapture);
QList<AssetEntry> addClipsForSequences(const QList<AssetEntry> &entries, const CaptureLookup &capture = readCapture);
QList<AssetEntry> removeDuplicateClips(const QList<AssetEntry> &entries);
QList<AssetEntry> moveSequencesToEnd(const QList<AssetEntry> &entries);
// The folder items of the clips, non-empty sequences and clip groups; the entries left in the
// list are those it did not convert.
QList<Qorm::Projects::FolderStructureItem> convertAssetsToFolderItems(QList<AssetEntry> &entries);

// Appends each non-empty path's URL.
void setFileNames(QMimeData *data, const QStringList &paths);
