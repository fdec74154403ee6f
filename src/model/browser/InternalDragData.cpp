/*
 * Turns dragged entries into the payloads of InternalDragMime in two stages. First collect() sorts
 * each entry's ids, paths and records into one Collected, then doInternalDrag() writes the lists
 * into the mime data. The facts read ahead supply the log records by row and the local files by
 * clip, so entries and facts must come from the same list in the same order. Most formats are left
 * out when their list is empty, whereas the log-entry list is set even then.
 */
#include "model/browser/InternalDragData.h"
#include "LibraryLogging.h"
#include "model/assets/Thumbnail.h"
#include "model/browser/DragFacts.h"
#include "model/dragexport/DragPayload.h"
#include "model/dragexport/DragUtil.h"
#include "model/entries/AssetEntry.h"
#include "model/logging/LogDragPayloads.h"
#include "model/sequences/SequenceEntry.h"

#include <QByteArray>
#include <QDataStream>
#include <QMimeData>
#include <QSet>

namespace {

using Qorm::ClipPtr;
using Qorm::SequenceEntry;

struct Collected
{
    // A set, so several rows of one asset give its id once; the order of the ids is not defined.
    QSet<int> assetIds;
    QStringList localPaths;
    QList<int> wholeClipIds;
    // Holds the clip of each log entry, subclip and marker alike; setPreviewIds relies on this.
    QList<int> inOutClipIds;
    QList<int> markerIds;
    QList<int> logEntryIds;
    QList<SequenceEntry> records;
    QList<int> sequenceIds;
    QList<QList<int>> sequenceClipIdLists;
    QList<QStringList> sequencePathLists;
    QList<int> imageIds;
    QList<int> fileIds;
};

// The log entry's record is the one read ahead for the row at that place.
void collectClip(const AssetEntry &entry, const SequenceEntry &logRecord, Collected &out)
{
    // The caller has checked that the clip is valid and stored. The order of the tests decides the
    // kind: a log entry comes before a subclip range, and a range before a marker, so a marker row
    // with its own range goes out as a subclip record.
    const ClipPtr &clip = entry.clip;
    const int clipId = clip->clipID();
    if (entry.logEntryID != -1) {
        const SequenceEntry &record = logRecord;
        // Without a stored record the row adds no record and no ids here; its asset id and local
        // path were collected before this call.
        if (!record.clip())
            return;
        out.records << record;
        out.logEntryIds << entry.logEntryID;
        out.inOutClipIds << clipId;
    } else if (isSubclipRange(entry)) {
        SequenceEntry record(clip, entry.inTime, entry.outTime);
        // The picture at hand: a drag waits on no picture (the entry falls back to the clip's).
        record.setThumbnail(clip->thumbnailAtHand(), Database::Deferred);
        record.setName(entry.name, Database::Deferred);
        // Comes after the setters, so that the values just filled in do not leave the record
        // marked as changed.
        record.clearDirty();
        out.records << record;
        out.inOutClipIds << clipId;
    } else if (entry.markerID == -1) {
        out.wholeClipIds << clipId;
    } else {
        out.markerIds << entry.markerID;
        out.inOutClipIds << clipId;
    }
}

// A capture sequence goes by its clips' ids, or, while one of them is not stored yet, by their
// local files.
void collectCaptureSequence(const Qorm::SequencePtr &sequence, const DragFacts &facts, Collected &out)
{
    const QList<SequenceEntry> entries = sequence->entries();
    QList<int> ids;
    bool unstored = false;
    for (const SequenceEntry &entry : entries) {
        const int id = entry.clip() ? entry.clip()->clipID() : -1;
        // One unstored clip rules out the id form for the whole sequence: with ids 4, -1, 9 the
        // loop stops at the second clip, the collected 4 is dropped and the paths are tried
        // instead.
        if (id == -1) {
            unstored = true;
            break;
        }
        ids << id;
    }
    if (!unstored) {
        if (!ids.isEmpty())
            out.sequenceClipIdLists << ids;
        return;
    }
    QStringList paths;
    for (const SequenceEntry &entry : entries) {
        const QString path = facts.localFileOf(entry.clip());
        // All or nothing again: a list lacking one clip would describe a different sequence, so a
        // single missing path leaves the sequence out.
        if (path.isEmpty())
            return;
        paths << path;
    }
    if (!paths.isEmpty())
        out.sequencePathLists << paths;
}

void collect(const AssetEntry &entry, const SequenceEntry &logRecord, const DragFacts &facts, Collected &out)
{
    if (const QExplicitlySharedDataPointer<Qorm::Asset> asset = entry.asset())
        out.assetIds.insert(asset->assetData().assetID());

    if (entry.hasValidClip()) {
        const QString local = facts.localFileOf(entry.clip);
        // A clip whose status has the StatusOnline bit gives no local path, even if a file was
        // found for it.
        if (!local.isEmpty() && !(entry.clip->status() & MediaMetaData::Thumbnail::StatusOnline))
            out.localPaths << local;
        // Unstored clips stop here: their id of -1 would mean nothing to a drop target, so their
        // local path is what remains.
        if (entry.clip->clipID() != -1)
            collectClip(entry, logRecord, out);
    }

    if (entry.hasValidSequence()) {
        // The two sequence types go to different formats, by database id or by content; other
        // types add nothing.
        switch (entry.sequence->sequenceType()) {
        case Qorm::Sequence::SEQUENCE_DATABASE:
            out.sequenceIds << entry.sequence->db_id();
            break;
        case Qorm::Sequence::SEQUENCE_CAPTURE:
            collectCaptureSequence(entry.sequence, facts, out);
            break;
        default:
            break;
        }
    }

    if (entry.hasValidImage())
        out.imageIds << entry.image->imageID();
    if (entry.hasValidFile())
        out.fileIds << entry.file->fileID();
}

template<class List>
void setPayload(QMimeData *data, const char *type, const List &values, bool withCount)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // With a count, the ids 7 and 9 are written as 2, 7, 9, which is 12 bytes; without it, the
    // values stand alone.
    if (withCount)
        stream << qint32(values.size());
    for (const auto &value : values)
        stream << value;
    data->setData(QLatin1String(type), bytes);
}

template<class List>
void setNestedPayload(QMimeData *data, const char *type, const QList<List> &lists)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Each level has its own count, so the inner lists can differ in length: {{4, 5}, {6}} is
    // written as 2, 2, 4, 5, 1, 6.
    stream << qint32(lists.size());
    for (const List &list : lists) {
        stream << qint32(list.size());
        for (const auto &value : list)
            stream << value;
    }
    data->setData(QLatin1String(type), bytes);
}

void setIds(QMimeData *data, const char *type, std::initializer_list<qint32> ids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 id : ids)
        stream << id;
    data->setData(QLatin1String(type), bytes);
}

void setPreviewIds(QMimeData *data, const Collected &in)
{
    // A preview needs a single candidate. One marker writes clip id and marker id, one log entry
    // clip id and log entry id; a lone plain subclip writes no preview id. The whole-clip branch
    // is reached just when the number of in/out clips is not one, so a subclip dragged with one
    // whole clip gives no preview either.
    if (in.inOutClipIds.size() == 1) {
        if (in.markerIds.size() == 1)
            setIds(data, InternalDragMime::PreviewMarkerId, {in.inOutClipIds.first(), in.markerIds.first()});
        else if (in.logEntryIds.size() == 1)
            setIds(data, InternalDragMime::PreviewLogId, {in.inOutClipIds.first(), in.logEntryIds.first()});
    } else if (in.wholeClipIds.size() == 1) {
        setIds(data, InternalDragMime::PreviewClipId, {in.wholeClipIds.first()});
    }
}

} // namespace

void doInternalDrag(QMimeData *data, const QList<AssetEntry> &entries)
{
    // The captures are not read, as nothing in this payload uses them.
    doInternalDrag(data, entries, readDragFacts(entries, false));
}

void doInternalDrag(QMimeData *data, const QList<AssetEntry> &entries, const DragFacts &facts)
{
    Collected in;
    // The index pairs each entry with its log record; value() gives an empty record for rows that
    // have none.
    for (int i = 0; i < entries.size(); ++i)
        collect(entries.at(i), facts.logRecords.value(i), facts, in);

    setPreviewIds(data, in);
    if (!in.assetIds.isEmpty())
        setPayload(data, InternalDragMime::AssetIdList, in.assetIds, true);
    if (!in.wholeClipIds.isEmpty())
        DragUtil::addIntListToMimeData(data, QLatin1String(InternalDragMime::ClipIdList), in.wholeClipIds);
    if (!in.sequenceIds.isEmpty())
        DragUtil::addIntListToMimeData(data, QLatin1String(InternalDragMime::SequenceIdList), in.sequenceIds);
    if (!in.sequenceClipIdLists.isEmpty())
        setNestedPayload(data, InternalDragMime::SequenceClipIdLists, in.sequenceClipIdLists);
    if (!in.sequencePathLists.isEmpty())
        setNestedPayload(data, InternalDragMime::SequenceLocalPathLists, in.sequencePathLists);
    if (!in.imageIds.isEmpty())
        DragUtil::addIntListToMimeData(data, QLatin1String(InternalDragMime::ImageIdList), in.imageIds);
    if (!in.fileIds.isEmpty())
        DragUtil::addIntListToMimeData(data, QLatin1String(InternalDragMime::FileIdList), in.fileIds);
    // A drag's pictures are encoded on workers while it goes on, or when a drop asks first.
    if (auto *deferred = qobject_cast<DeferredMimeData *>(data))
        deferred->setPayload(QLatin1String(InternalDragMime::LogEntryList), Logging::logEntryListPayload(in.records));
    else
        data->setData(QLatin1String(InternalDragMime::LogEntryList), Logging::writeLogEntryList(in.records));
    createLocalPathList(data, in.localPaths);
}

void createLocalPathList(QMimeData *data, const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    setPayload(data, InternalDragMime::FilePathList, paths, false);
}

bool isSubclipRange(const AssetEntry &entry)
{
    // The clip is dereferenced once both times are set, so such an entry must have one. For a clip
    // from 01:00:00:00 to 01:00:10:00, an in point of 01:00:02:00 makes a subclip, while in and
    // out equal to the clip's own ends do not.
    return !entry.inTime.isNull() && !entry.outTime.isNull()
        && (entry.inTime != entry.clip->timecodeStart() || entry.outTime != entry.clip->timecodeEnd());
}
