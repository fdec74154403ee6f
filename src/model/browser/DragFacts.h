#pragma once

#include "model/assets/Clip.h"
#include "model/sequences/SequenceEntry.h"

#include <QHash>
#include <QList>

class AssetEntry;

// What a drag of browser rows reads from the asset database and the disks before it knows which
// files it makes: the stored record of each log-entry row, the clips of the captures of the
// sequences' clips and the clips' local files. Read ahead, on a worker, so that planning the
// drag's data waits on nothing.
struct DragFacts
{
    // By the row's place in the dragged entries; a row without a stored record has an empty one.
    QHash<int, Qorm::SequenceEntry> logRecords;
    // Clip::clipsInCapture of each clip in a dragged sequence, by clip id.
    QHash<int, QList<Qorm::ClipPtr>> captures;
    // Clip::absoluteLocalFilePath of the dragged clips (those of groups, sequences and the
    // captures read too), by the live clip: unstored clips have no id.
    QHash<const Qorm::Clip *, QString> localFiles;

    QList<Qorm::ClipPtr> captureOf(const Qorm::ClipPtr &clip) const;
    // Asks the disk for a clip that was not read ahead.
    QString localFileOf(const Qorm::ClipPtr &clip) const;
};

// Reads them; blocks on the database (and the log entries' thumbnails) and the disks, so it runs
// on a worker.
DragFacts readDragFacts(const QList<AssetEntry> &entries, bool withCaptures);
