/*
 * Carries out a prepared import plan through the metadata service and reports what failed.
 * runImportPlan goes in a fixed order: folder, log entries, sequences, clip passes, then the
 * project's clip entries, each with its own pass. SequenceRun makes one sequence at a time with
 * its entries and markers. Failures come in two kinds: a line in outcome.failures lets the work go
 * on, while outcome.fatal ends the run at once, and what was written until then stays written.
 */
#include "ui/aafdialog/AafImportRun.h"

#include "LibraryLogging.h"
#include "database/capture/Capture.h"
#include "media/core/TimecodePeriod.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "services/metadata/JSONClient.h"
#include "ui/aafdialog/AafClipImport.h"
#include "ui/aafdialog/AafRelinking.h"

#include <QCoreApplication>
#include <QFile>

namespace AafImport {

namespace {

// Free functions have no tr of their own; this one looks in the dialog's context, so the messages
// here are translated together with the dialog's.
QString tr(const char *text)
{
    return QCoreApplication::translate("AafImportDialog::AafImportDialogPrivate", text);
}

QString colon(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatColon);
}

// Why the calling thread's last request failed, in the service's words.
QString failureWords(const Metadata::JSONClient &client)
{
    // Asked first, since a request that ran out of time has no status or text worth quoting.
    if (client.didTimeout())
        return tr("no answer");
    const QString text = client.getUserErrorMsg(false).trimmed();
    // Above zero only if the service answered: status 503 with the text "busy" gives "HTTP 503:
    // busy". Otherwise the text stands alone, or a stock phrase if it is blank.
    const int status = client.getHttpStatusCode();
    if (status > 0)
        return tr("HTTP %1: %2").arg(status).arg(text);
    return text.isEmpty() ? tr("no word why") : text;
}

// The clips one subclip's entries point at: for a RED subclip the capture's clips cut to the
// part of each that the subclip covers, else the master clip over the subclip's times.
QList<Qorm::ClipData> entryClips(
    const SequenceSubClip &subClip, const CaptureClips &captureClips, Metadata::JSONClient &client)
{
    const Media::TimecodePeriod period(subClip.start, subClip.end);
    qCDebug(lcLibrary).noquote() << "subclip period:" << period.toString();
    QList<Qorm::ClipData> clips;
    // An empty captureClips switches the splitting off, and a RED subclip is then handled like any
    // other.
    if (subClip.red && captureClips) {
        const QList<Qorm::ClipData> capture = captureClips(client, subClip.master);
        // With one clip or none there is nothing to split, and the master clip below serves.
        if (capture.size() > 1) {
            // Works on a copy of each clip. A subclip over frames 100 to 300, on clips covering 0
            // to 200 and 200 to 400, becomes 100 to 200 of the first and 200 to 300 of the second.
            for (Qorm::ClipData clip : capture) {
                qCDebug(lcLibrary).noquote() << "checking clip:" << clip.timecodePeriod().toString();
                if (!period.intersects(clip.timecodePeriod()))
                    continue;
                const Media::TimecodePeriod overlap = period.intersect(clip.timecodePeriod());
                qCDebug(lcLibrary).noquote() << "intersection: " + overlap.toString();
                clip.metaData().setTimecodeIn(overlap.start());
                clip.metaData().setTimecodeOut(overlap.end());
                if (!subClip.name.isEmpty())
                    clip.metaData().setClipName(subClip.name);
                clips << clip;
            }
        }
    }
    // Reached for a subclip that isn't RED, for a capture of fewer than two clips, and when no
    // clip of the capture meets the period. The result is therefore never empty, and a linked
    // subclip gets at least one entry.
    if (clips.isEmpty()) {
        Qorm::ClipData clip = subClip.master;
        clip.metaData().setTimecodeIn(subClip.start);
        clip.metaData().setTimecodeOut(subClip.end);
        // An unnamed subclip keeps the clip's own name.
        if (!subClip.name.isEmpty())
            clip.metaData().setClipName(subClip.name);
        clips << clip;
    }
    return clips;
}

// What the sequences of one run share. The reference members point at runImportPlan's arguments
// and locals, so an object must not outlive that call. It is filled by a braced list, so the order
// of the fields matters.
struct SequenceRun
{
    const ImportPlan &plan;
    Metadata::JSONClient &client;
    Search::JSONClient &search;
    const CaptureClips &captureClips;
    const std::function<void(int)> &progress;
    ImportOutcome &outcome;
    // Goes on from the 20 that runImportPlan reports just before the sequences.
    int value = 20;
    // Added four times per sequence by run; the caller sets it from the number of sequences.
    int step = 0;

    void advance(int by)
    {
        value += by;
        progress(value);
    }

    // False when the import ends here.
    bool run(const SequencePlan &sequencePlan)
    {
        // The name is settled before anything is written, so a failure here leaves no sequence
        // behind.
        bool nameOk = false;
        const QString name
            = createUniqueSequenceName(plan.projectId, plan.projectName, sequencePlan.wantedName, search, &nameOk);
        if (!nameOk) {
            qCWarning(lcLibrary).noquote() << "Failed to add Sequence: " + sequencePlan.wantedName;
            outcome.fatal = tr("Failed to add sequence '%1'").arg(sequencePlan.wantedName);
            return false;
        }
        Qorm::SequenceData sequence;
        sequence.setName(name);
        sequence.setProjectID(plan.projectId);
        sequence.assetData().setComments(QStringLiteral("aaf import"));
        // The call fills in the new sequence's id. Success without a positive id counts as failure
        // too, because the markers, the stored file and the entries below all refer to that id.
        if (!client.createSequence(sequence, outcome.folderId) || sequence.sequenceID() <= 0) {
            qCWarning(lcLibrary).noquote() << "Failed to add Sequence: " + name;
            outcome.fatal = tr("Failed to add sequence '%1'").arg(name);
            return false;
        }
        advance(step);

        // A copy, since the plan is const and each marker needs the id that has only just been
        // given. The keys are positions in the sequence, in units of the plan's edit rate.
        QMap<qint64, Qorm::SequenceMarkerData> markers = sequencePlan.markers;
        for (Qorm::SequenceMarkerData &marker : markers)
            marker.setSequenceID(sequence.sequenceID());

        if (sequencePlan.storeAaf)
            storeAaf(sequence.sequenceID(), name);
        // Two steps at once, reported whether or not the file was stored, so that each finished
        // sequence moves the bar by the same four steps.
        advance(step);
        advance(step);

        int index = 0;
        // Advances by the planned lengths. With subclips of 50, 30 and 40, the middle one
        // unlinked, the third starts at 80 with index 2.
        qint64 sequencePosition = 0;
        for (const SequenceSubClip &subClip : sequencePlan.subClips) {
            if (subClip.linked
                && !runEntries(
                    subClip, sequence.sequenceID(), index, sequencePosition, sequencePlan.addMarkers, markers))
                return false;
            // An unlinked subclip still takes its place in the sequence.
            sequencePosition += subClip.length;
            ++index;
        }
        advance(step);
        return true;
    }

    // Reads the whole file into memory and sends it in one request. The sequence is usable without
    // it, so a failure here is noted and the run goes on.
    void storeAaf(int sequenceId, const QString &name)
    {
        QFile file(plan.aafFile);
        if (!file.open(QIODevice::ReadOnly)) {
            qCDebug(lcLibrary) << "Error opening the aaf file";
            outcome.failures << tr("AAF file not stored with sequence '%1'").arg(name);
            return;
        }
        if (!client.updateSequenceAaf(sequenceId, file.readAll())) {
            qCWarning(lcLibrary) << "Failed to send aaf data to database. Sequence id:" << sequenceId;
            outcome.failures << tr("AAF file not stored with sequence '%1'").arg(name);
        }
    }

    // Writes the entries of one linked subclip, one after another from sequencePosition. False
    // means outcome.fatal is set and the whole import has to stop.
    bool runEntries(const SequenceSubClip &subClip, int sequenceId, int index, qint64 sequencePosition, bool addMarkers,
        QMap<qint64, Qorm::SequenceMarkerData> &markers)
    {
        qint64 entryStart = sequencePosition;
        for (const Qorm::ClipData &clip : entryClips(subClip, captureClips, client)) {
            const Media::Timecode in = clip.metaData().timecodeIn();
            const Media::Timecode out = clip.metaData().timecodeOut();
            // Two units of length meet here: 48 frames of a 24 fps clip last two seconds, which is
            // 50 positions in a 25 fps sequence.
            const Media::FrameRate clipRate = in.frameRate();
            // The entry's frames are at the clip's rate, the sequence's positions at the reading's.
            const qint64 entryLength
                = unitsAtRate(Media::TimecodePeriod(in, out).totalFrames(), clipRate, plan.editRate);
            Qorm::SequenceEntryData entry;
            entry.setClipID(clip.clipID());
            entry.setStart(in);
            entry.setEnd(out);
            entry.setName(clip.metaData().clipName());
            entry.setComment(QStringLiteral("aaf import"));
            entry.setIndexInSequence(sequenceId, index);
            // The call also fills in the entry's id, which the markers below are tied to, so an
            // entry without a positive id ends the run.
            if (!client.createSequenceEntry(entry) || entry.databaseEntryID() <= 0) {
                qCWarning(lcLibrary).noquote()
                    << "Failed to add Sequence Entry for clip: " + clip.metaData().clipName();
                outcome.fatal = tr("Failed to add sequence entry");
                return false;
            }
            const qint64 entryEnd = entryStart + entryLength;
            if (addMarkers) {
                // The range includes its start and excludes its end: between entries at 0 to 50
                // and 50 to 90, a marker at 50 goes to the second one only. A marker that falls
                // within no entry is not created.
                for (auto marker = markers.lowerBound(entryStart); marker != markers.end() && marker.key() < entryEnd;
                     ++marker) {
                    Qorm::SequenceMarkerData &data = marker.value();
                    data.setSequenceEntryID(entry.databaseEntryID());
                    // The marker's distance from the entry's start is converted to the clip's rate
                    // and added to the entry's first frame. With an entry at 100 in a 25 fps
                    // sequence, and a 24 fps clip that starts at frame 1000, a marker at 150 lies
                    // 48 frames in, at frame 1048.
                    data.setTimeInSequenceEntry(Media::Timecode::fromFrameCount(
                        in.totalFrames() + unitsAtRate(marker.key() - entryStart, plan.editRate, clipRate), clipRate));
                    if (!client.createSequenceMarker(data)) {
                        qCWarning(lcLibrary).noquote() << "Failed to add SequenceMarker at " + colon(data.inTime());
                        outcome.failures << tr("sequence marker at %1 not created").arg(colon(data.inTime()));
                    }
                }
            }
            // The subclip's next clip follows without a gap. The next subclip doesn't depend on
            // this sum: run places it by the planned length.
            entryStart = entryEnd;
        }
        return true;
    }
};

} // namespace

// The ids come from the database, the clips from the service with one request each. A clip that
// comes back invalid is left out, so the list can be shorter than the capture; entryClips then
// falls back to the master if fewer than two remain.
QList<Qorm::ClipData> clipsOfCapture(Metadata::JSONClient &client, const Qorm::ClipData &master)
{
    QList<Qorm::ClipData> clips;
    for (const int id : SQL::Capture::clipIDsInCapture(master.capture().captureID())) {
        const Qorm::ClipData clip = client.getClip(id);
        if (clip.isValid())
            clips << clip;
    }
    return clips;
}

// Writes one clip's markers and then, if the pass asks for it, its changed metadata. Nothing here
// is fatal: each failure adds a line to outcome.failures and the next step is still tried.
void runClipPass(const ClipPass &pass, Metadata::JSONClient &client, ImportOutcome &outcome)
{
    const int captureId = pass.master.capture().captureID();
    QList<Qorm::LogEntryData> existing;
    bool unread = false;
    if (pass.replaceMarkers && !pass.markers.isEmpty()) {
        // Read once, before any marker is created, so the list holds only entries from before this
        // pass. didError speaks of the last request and has to be asked before another one is
        // made.
        existing = client.getLogEntriesForCapture(captureId, {});
        // Entries not read are not "none": replacing would add every marker beside the old ones.
        unread = client.didError();
        if (unread) {
            qCWarning(lcLibrary) << "The markers of" << pass.master.metaData().clipName()
                                 << "are not imported: the capture's log entries could not be read";
            outcome.failures << tr("markers of clip '%1' not created: its log entries could not be read (%2)")
                                    .arg(pass.master.metaData().clipName(), failureWords(client));
        }
    }
    // If the old entries could not be read, the loop runs over an empty list: the markers are
    // skipped, yet the metadata below is still written.
    for (Qorm::LogEntryData marker : unread ? QList<Qorm::LogEntryData>() : pass.markers) {
        if (pass.replaceMarkers) {
            // Same rate and frames, as the log entries compare; each old entry goes once.
            for (auto old = existing.begin(); old != existing.end();) {
                if (old->inTime() != marker.inTime()) {
                    ++old;
                    continue;
                }
                if (!client.deleteLogEntry(*old)) {
                    qCWarning(lcLibrary).noquote() << "Failed to delete capture marker at " + colon(marker.inTime());
                    outcome.failures << tr("marker at %1 not deleted").arg(colon(marker.inTime()));
                }
                // Dropped from the list even if the deletion failed, so it is not tried or
                // reported again. Of two new markers at the same time, the first removes the old
                // entry, the second finds none, and both are created.
                old = existing.erase(old);
            }
        }
        if (!client.createLogEntry(marker)) {
            qCWarning(lcLibrary).noquote() << "Failed to add marker at " + colon(marker.inTime());
            outcome.failures << tr("marker at %1 not created").arg(colon(marker.inTime()));
        }
    }
    if (!pass.writeMetadata)
        return;
    // A copy, because the pass is const while the accessors used below hand out parts that can be
    // changed.
    Qorm::ClipData master = pass.master;
    const QString name = master.metaData().clipName();
    Qorm::AssetData &asset = master.assetData();
    // Written only if the record exists in the database, shown by a positive id, and has changes.
    // The clip metadata and the capture below follow the same rule.
    if (asset.assetID() > 0 && asset.isDirty() && !client.updateAssetData(asset))
        outcome.failures << tr("metadata of clip '%1' not written").arg(name);
    // Other kinds of asset have no clip metadata or capture to write, so they end here.
    if (asset.assetType() != Qorm::ClipAssetType)
        return;
    if (master.metaData().metaDataID() > 0 && master.metaData().isDirty()
        && !client.updateClipMetaData(master.metaData()))
        outcome.failures << tr("clip metadata of clip '%1' not written").arg(name);
    if (master.capture().captureID() > 0 && master.capture().isDirty() && !client.updateCaptureData(master.capture()))
        outcome.failures << tr("capture of clip '%1' not written").arg(name);
}

ImportOutcome runImportPlan(const ImportPlan &plan, Metadata::JSONClient &client, Search::JSONClient &search,
    const CaptureClips &captureClips, const std::function<void(int)> &progress)
{
    ImportOutcome outcome;
    progress(10);
    if (plan.makeFolder) {
        Qorm::FolderData folder;
        folder.setName(plan.folderName);
        folder.setProjectID(plan.projectId);
        // Without the folder the import goes on: folderCreated stays unset, and the project
        // entries below get no parent folder.
        if (client.createProjectFolder(folder) && folder.databaseFolderID() > 0) {
            outcome.folderCreated = true;
            outcome.folderId = folder.databaseFolderID();
        } else {
            qCWarning(lcLibrary).noquote() << "Failed to add Project Folder: " + plan.folderName;
            outcome.failures << tr("folder '%1' not created").arg(plan.folderName);
        }
    }
    progress(20);

    for (Qorm::LogEntryData entry : plan.logEntries) {
        if (plan.replaceLogEntries) {
            // Read again for each new entry, since entries may belong to different captures; the
            // list therefore also holds what earlier rounds created.
            const QList<Qorm::LogEntryData> existing = client.getLogEntriesForCapture(entry.captureID(), {});
            // Entries not read are not "none": the new one would go in beside the one it replaces.
            if (client.didError()) {
                qCWarning(lcLibrary) << "Log entry" << entry.name()
                                     << "not created: the capture's log entries could not be read";
                outcome.failures << tr("log entry '%1' not created: the log entries of its clip could not be read (%2)")
                                        .arg(entry.name(), failureWords(client));
                // Gives up this entry only; the next one makes its own request.
                continue;
            }
            for (const Qorm::LogEntryData &old : existing) {
                // Both times have to match, unlike the markers in runClipPass, which go by the in
                // time alone. An old entry with the same start but another end stays.
                if (old.inTime() == entry.inTime() && old.outTime() == entry.outTime()
                    && !client.deleteLogEntry(old.databaseEntryID())) {
                    qCWarning(lcLibrary) << "Failed to delete log entry" << old.databaseEntryID();
                    outcome.failures << tr("log entry %1 not deleted").arg(old.databaseEntryID());
                }
            }
        }
        if (!client.createLogEntry(entry)) {
            qCWarning(lcLibrary).noquote() << "Failed to add log entry" << entry.name();
            outcome.failures << tr("log entry '%1' not created").arg(entry.name());
        }
    }

    // The check also keeps the division below from dividing by zero.
    if (!plan.sequences.isEmpty()) {
        SequenceRun sequences {plan, client, search, captureClips, progress, outcome};
        // Whole-number division, so the bar may end short but never passes 100. One sequence gives
        // steps of 20 and 20 + 4 * 20 = 100; three give steps of 6 and 20 + 3 * 4 * 6 = 92; more
        // than twenty give 0, and the bar stays at 20.
        sequences.step = 20 / plan.sequences.size();
        for (const SequencePlan &sequence : plan.sequences) {
            // A fatal failure in a sequence also skips the clip passes and the project entries
            // below.
            if (!sequences.run(sequence))
                return outcome;
        }
    }
    for (const ClipPass &pass : plan.clipPassesAfterSequences)
        runClipPass(pass, client, outcome);

    // Goes by index because entryClipPasses is matched to clipEntries by position.
    for (int i = 0; i < plan.clipEntries.size(); ++i) {
        const Qorm::ClipData &clip = plan.clipEntries.at(i);
        Qorm::ProjectClipEntryData clipEntry(
            clip.clipID(), clip.timecodeStart(), clip.timecodeEnd(), clip.metaData().clipName(), QString(), QString());
        // Has to come before the project entry, which refers to the clip entry by the id given
        // here.
        if (!client.createProjectClipEntry(clipEntry) || clipEntry.databaseEntryID() <= 0) {
            qCWarning(lcLibrary) << "Failed to add Project Clip Entry";
            outcome.fatal = tr("Failed to add project entry");
            return outcome;
        }
        Qorm::ProjectEntryData entry;
        entry.setProjectID(plan.projectId);
        if (outcome.folderCreated)
            entry.setParentFolderID(outcome.folderId);
        entry.setClipEntryID(clipEntry.databaseEntryID());
        if (!client.createProjectEntry(entry)) {
            qCWarning(lcLibrary) << "Failed to add Project Entry";
            outcome.fatal = tr("Failed to add project entry");
            return outcome;
        }
        // The list of passes may be shorter than the list of clips; clips beyond its end get an
        // entry but no pass.
        if (i < plan.entryClipPasses.size())
            runClipPass(plan.entryClipPasses.at(i), client, outcome);
    }
    // No progress is reported for the clip passes and entries: without sequences the last value is
    // 20. The return, not a value of 100, tells the caller that the work has ended.
    return outcome;
}

} // namespace AafImport
