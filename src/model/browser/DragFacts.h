#pragma once

#include "model/assets/Clip.h"
#include "model/sequences/SequenceEntry.h"

#include <QHash>
#include <QList>

class AssetEntry;

// What a drag of browser rows reads from the asset database: the stored record of each log-entry
// row and the clips of the captures of the sequences' clips. Read ahead, on a worker, so that
// writing the drag's data waits on nothing.
struct DragFacts
{
    // By the row's place in the dragged entries; a row without a stored record has an empty one.
    QHash<int, Qorm::SequenceEntry> logRecords;
    // Clip::clipsInCapture of each clip in a dragged sequence, by clip id.
    QHash<int, QList<Qorm::ClipPtr>> captures;

    QList<Qorm::ClipPtr> captureOf(const Qorm::ClipPtr &clip) const;
};

// Whether writing the entries' drag reads the database: log-entry rows, or sequences when their
// captures are asked for.
bool dragReadsDatabase(const QList<AssetEntry> &entries, bool withCaptures);
// Reads them; blocks on the database (and the log entries' thumbnails), so it runs on a worker.
DragFacts readDragFacts(const QList<AssetEntry> &entries, bool withCaptures);
