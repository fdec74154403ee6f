/*
 * Merges clips into one new capture inside a single database transaction. The clips first leave
 * their former captures, then a new capture and chunk group are created from the first clip's
 * capture record and the clips are added in list order. Log entries and markers follow, and former
 * captures without clips are deleted last, because their entries and markers have to be moved out
 * before that. Any failed step returns an empty record before the commit is reached.
 */
#include "database/logging/MergeClips.h"
#include "LibraryLogging.h"

#include "database/capture/Capture.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/Transaction.h"
#include "database/logging/Logging.h"
#include "database/markers/OldMarkers.h"

#include <QSet>

#include <algorithm>

namespace SQL::Capture {

namespace {

const QString gConnection = QStringLiteral("velmorant");

// Deletes every chunk group of a capture that has no clip left, then the capture.
bool deleteEmptiedCapture(int captureId)
{
    // The groups go one at a time, each through a record that carries only the group id; the final
    // record carries only the capture id. The first failure stops the loop, and the caller then
    // gives up the whole merge.
    for (const int group : captureGroups(captureId)) {
        Qorm::CaptureData record;
        record.setChunkGroupID(group);
        if (!deleteCapture(record))
            return false;
    }
    Qorm::CaptureData record;
    record.setCaptureID(captureId);
    return deleteCapture(record);
}

} // namespace

Qorm::CaptureData mergeClipsIntoCapture(QList<Qorm::ClipData> clips)
{
    if (clips.isEmpty())
        return {};
    // Several clips can come from one capture. The set keeps each capture once, so its entries and
    // markers are counted and moved once: clips from captures 7, 4 and 7 give the list 4, 7. Ids
    // of zero or less are left out, and sorting fixes the order, which a QSet does not.
    QSet<int> formerSet;
    for (const Qorm::ClipData &clip : clips) {
        if (clip.capture().captureID() > 0)
            formerSet.insert(clip.capture().captureID());
    }
    QList<int> former = formerSet.values();
    std::sort(former.begin(), former.end());

    Database::Connection::instance(gConnection)->openIfNecessary();
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::Capture::mergeClipsIntoCapture: can't begin a transaction";
        return {};
    }
    const auto fail = [](const char *step) {
        qCWarning(lcLibrary) << "SQL::Capture::mergeClipsIntoCapture: failed to" << step;
        return Qorm::CaptureData();
    };

    for (const Qorm::ClipData &clip : clips) {
        const Qorm::CaptureData &capture = clip.capture();
        // A clip without a chunk group has no link to remove.
        if (capture.captureID() > 0 && Database::Util::isValidDatabaseID(capture.chunkGroupID())
            && !removeClipFromCapture(capture, clip.clipID()))
            return fail("remove a clip from its capture");
    }

    const Qorm::CaptureData &first = clips.first().capture();
    Qorm::CaptureData merged;
    merged.setProject(first.project());
    merged.setTape(first.tape());
    merged.setSource(first.source());
    if (!createCapture(merged))
        return fail("create the capture");
    // The returned record replaces the old one, since the clips below are added through it and
    // must land in the new chunk group.
    merged = createCaptureGroup(merged, merged.source());
    if (!merged.isValid())
        return fail("create the chunk group");
    for (const Qorm::ClipData &clip : clips) {
        if (!addClipToCapture(merged, clip.clipID(), true))
            return fail("add a clip");
    }

    int entries = 0;
    for (const int capture : former) {
        // The count has to come before the move. An empty source set counts entries of every
        // source, so captures with 3 and 2 entries should leave 5 on the new capture. A different
        // total is only logged and does not stop the merge.
        entries += SQL::Logging::getCountOfEntriesForCapture(capture, {});
        if (!SQL::Logging::moveLogEntriesBetweenCaptures(capture, merged.captureID()))
            return fail("move the log entries");
    }
    const int entriesAfter = SQL::Logging::getCountOfEntriesForCapture(merged.captureID(), {});
    if (entriesAfter != entries)
        qCWarning(lcLibrary) << "SQL::Capture::mergeClipsIntoCapture: count of log entries was not preserved. old:"
                             << entries << "new:" << entriesAfter;

    int markers = 0;
    for (const int capture : former) {
        markers += SQL::OldMarkers::getCountOfMarkersForCapture(capture);
        if (!SQL::OldMarkers::moveMarkersBetweenCaptures(capture, merged.captureID()))
            return fail("move the markers");
    }
    const int markersAfter = SQL::OldMarkers::getCountOfMarkersForCapture(merged.captureID());
    if (markersAfter != markers)
        qCWarning(lcLibrary) << "SQL::Capture::mergeClipsIntoCapture: count of markers was not preserved. old:"
                             << markers << "new:" << markersAfter;

    // A capture left without clips goes with every chunk group it has, not just the groups
    // the clips named: one group left behind would keep the capture and fail the merge.
    for (const int capture : former) {
        // A capture that still holds other clips stays, as does one whose record can no longer be
        // read, because there is nothing left to delete.
        if (!clipIDsInCapture(capture).isEmpty() || !getCapture(capture).isValid())
            continue;
        if (!deleteEmptiedCapture(capture))
            return fail("delete an emptied capture");
    }

    if (!transaction.commit())
        return fail("commit");
    return merged;
}

} // namespace SQL::Capture
