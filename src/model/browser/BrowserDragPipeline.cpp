/*
 * Turns dragged entries into an ordered list of file steps, where a step can name follow-up steps
 * through next once it is known whether its file was written. Entries are first binned by start
 * time if a group is asked for; with finalCutProX chosen they are then rearranged and gathered
 * into one project file, otherwise they get steps by kind. The choice and the facts travel by
 * value in a Plan, so follow-ups made later still plan as the drag began. Callers either pass
 * facts read ahead, or pass none and have captures and local paths read during planning.
 */
#include "model/browser/BrowserDragPipeline.h"
#include "LibraryLogging.h"
#include "interchange/nle/NLE.h"
#include "model/assets/Thumbnail.h"
#include "model/browser/DragFacts.h"
#include "model/browser/InternalDragData.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/entries/AssetEntry.h"
#include "model/mounts/MountUtils.h"
#include "model/sequences/SequenceEntry.h"

#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <map>
#include <optional>
#include <tuple>

using Qorm::ClipPtr;
using Qorm::SequencePtr;
using Qorm::Projects::FolderStructure;
using Qorm::Projects::FolderStructureItem;

namespace {

bool groupRequested()
{
    // Shift can add grouping for a single drag, but cannot switch it off while the setting is on.
    return DragExportAccess::instance().alwaysDragAsGroup() || DragKeys::modifiers().testFlag(Qt::ShiftModifier);
}

bool finalCutProXPreferred()
{
    return NLE::preferredNLE() == NLE::FinalCutNLE && NLE::FCP::preferredVersion() == NLE::FCP::FCPX;
}

bool isClipEntry(const AssetEntry &entry)
{
    // An entry with a filled clips list counts as a group even if clip is set as well.
    return entry.clip && entry.clips.isEmpty();
}

// Timecode's own order goes round the clock and is no strict weak order; bins are ordered by
// rate, then by frame count (ascending timecode within one rate).
struct TimecodeKey
{
    int numerator = 0;
    int denominator = 0;
    bool dropFrame = false;
    qint64 frames = 0;

    explicit TimecodeKey(const Media::Timecode &timecode)
        : numerator(timecode.frameRate().numerator())
        , denominator(timecode.frameRate().denominator())
        , dropFrame(timecode.frameRate().isDropFrame())
        , frames(timecode.totalFrames())
    {
    }

    bool operator<(const TimecodeKey &other) const
    {
        // The rate fields come before the frame count, so different rates never share a bin: 10
        // frames at 25/1 sort after 90000 frames at 24/1, because the numerators already decide.
        return std::tie(numerator, denominator, dropFrame, frames)
            < std::tie(other.numerator, other.denominator, other.dropFrame, other.frames);
    }
};

QString nameForFile(const AssetEntry &entry)
{
    // entry.clip must not be null when the name is empty.
    return entry.name.isEmpty() ? entry.clip->clipName(Qorm::Clip::UseFileName) : entry.name;
}

} // namespace

DragChoice DragChoice::current()
{
    DragChoice choice;
    // The modifier keys are sampled here once; planning that runs later reads this copy, so
    // letting go of Shift during the drag changes nothing.
    choice.group = groupRequested();
    choice.finalCutProX = finalCutProXPreferred();
    return choice;
}

namespace {

// What the steps made after a written file (or in place of one) are planned with: as the drag
// started.
struct Plan
{
    DragChoice choice;
    // The local files read ahead; any other is asked of the disk.
    DragFacts facts;

    QString localFileOf(const ClipPtr &clip) const { return facts.localFileOf(clip); }
};

QList<DragFileStep> clipSteps(const AssetEntry &entry, const Plan &plan);

QList<DragFileStep> subClipSteps(const AssetEntry &entry)
{
    return {DragFileStep::of(DragExportAccess::instance().pendingSubClipFile(
                                 entry.clip, entry.inTime, entry.outTime, nameForFile(entry), QString()),
        QStringLiteral("Created a subclip file:"),
        QStringLiteral("Failed to create a subclip file for: %1").arg(entry.clip->clipName()))};
}

QList<DragFileStep> logClipSteps(const AssetEntry &entry)
{
    return {DragFileStep::of(DragExportAccess::instance().pendingLogClipFile(entry.clip, entry.logEntryID, entry.inTime,
                                 entry.outTime, nameForFile(entry), entry.comment),
        QStringLiteral("Created a log entry file:"),
        QStringLiteral("Failed to create a log entry file for: %1").arg(entry.clip->clipName()))};
}

QList<DragFileStep> clipSteps(const AssetEntry &entry, const Plan &plan)
{
    const ClipPtr &clip = entry.clip;
    qCDebug(lcLibrary) << "  clip:" << entry.name << clip->clipID();
    // Tested before the range, since a log entry carries in and out times too and could otherwise
    // go out as a subclip, without its comment.
    if (entry.logEntryID != -1)
        return logClipSteps(entry);
    if (isSubclipRange(entry))
        return subClipSteps(entry);
    const QString local = plan.localFileOf(clip);
    // A local path alone is not enough: a clip with the StatusOnline bit set goes on to the master
    // clip file below.
    if (!local.isEmpty() && !(clip->status() & MediaMetaData::Thumbnail::StatusOnline)) {
        qCDebug(lcLibrary) << " - local file:" << local;
        return {pathStep([local] { return local; })};
    }
    DragExportAccess &access = DragExportAccess::instance();
    // A clip turned down here adds no step at all, not even the media file fallback.
    if (!access.canDragFile(clip))
        return {};
    DragFileStep master = DragFileStep::of(
        access.pendingMasterClipFile(clip), QStringLiteral("Created a master clip file:"), QString());
    // Without a file of its own the clip goes as its media file, where a share holds it.
    master.next = [clip](bool written) -> QList<DragFileStep> {
        if (written)
            return {};
        // The mounted path is looked up when the step runs, not while the drag is planned.
        return {pathStep([clip] { return MountUtils::mountedFilePath(clip, MountUtils::MountedOnly); })};
    };
    return {master};
}

QList<DragFileStep> multiClipSteps(const QList<ClipPtr> &clips, const Plan &plan)
{
    DragFileStep multicam = DragFileStep::of(DragExportAccess::instance().pendingMulticamFile(clips),
        QStringLiteral("Created a multicam clip file:"), QStringLiteral("Failed to create a multicam clip"));
    multicam.failedIsWarning = true;
    // Without one file of the group, each clip goes on its own.
    multicam.next = [clips, plan](bool written) {
        // Runs after multiClipSteps has returned, which is why clips and plan are captured by
        // value.
        QList<DragFileStep> steps;
        if (written)
            return steps;
        for (const ClipPtr &clip : clips) {
            if (clip)
                steps << clipSteps(AssetEntry(clip), plan);
        }
        return steps;
    };
    return {multicam};
}

QList<DragFileStep> sequenceSteps(const SequencePtr &sequence, const Plan &plan)
{
    DragExportAccess &access = DragExportAccess::instance();
    // Kept as a lambda so that the plain sequence file is only prepared when it is wanted: at once
    // without grouping, or after the group file has failed.
    const auto regular = [sequence] {
        return DragFileStep::of(DragExportAccess::instance().pendingSequenceFile(sequence),
            QStringLiteral("Created a sequence file:"),
            QStringLiteral("Failed to create a sequence file for: %1").arg(sequence->name()));
    };
    if (!plan.choice.group)
        return {regular()};
    DragFileStep group = DragFileStep::of(
        access.pendingSequenceGroupFile(sequence), QStringLiteral("Created a sequence group file:"), QString());
    group.next = [regular](bool written) { return written ? QList<DragFileStep>() : QList<DragFileStep> {regular()}; };
    return {group};
}

QList<DragFileStep> entrySteps(const QList<AssetEntry> &entries, const Plan &plan)
{
    QList<DragFileStep> steps;
    for (int i = 0; i < entries.size(); ++i) {
        const AssetEntry &entry = entries.at(i);
        qCDebug(lcLibrary) << "entry" << i;
        // The order of the tests decides for an entry that fits several kinds: several clips win
        // over a single clip, a clip over a sequence, and an image over a file.
        if (!entry.clips.isEmpty()) {
            steps << multiClipSteps(entry.clips, plan);
        } else if (entry.hasValidClip()) {
            steps << clipSteps(entry, plan);
        } else if (entry.hasValidSequence()) {
            steps << sequenceSteps(entry.sequence, plan);
        } else if (entry.hasValidImage() || entry.hasValidFile()) {
            const Qorm::FileLocationData location
                = entry.hasValidImage() ? entry.image->fileLocationData() : entry.file->fileLocationData();
            steps << pathStep([location] { return MountUtils::mountedFilePath(location, MountUtils::MountedOnly); });
        } else {
            // Such an entry gives no step and does not stop the others.
            qCDebug(lcLibrary) << "unhandled:" << entry.name;
        }
    }
    return steps;
}

// A project file of the structure and the entries it holds; without it, the entries on their
// own. Null when the project has no contents.
std::optional<DragFileStep> folderStep(const QList<AssetEntry> &entries, FolderStructure structure, const Plan &plan)
{
    QList<AssetEntry> left = entries;
    // The conversion takes out of left whatever the project can hold, so left ends up with the
    // remainder only.
    structure.items << convertAssetsToFolderItems(left);
    if (structure.subFolders.isEmpty() && structure.items.isEmpty()) {
        qCDebug(lcLibrary) << "dragFolder: no contents for project.  skipping";
        // The caller then falls back to steps for the separate entries.
        return std::nullopt;
    }
    DragFileStep project = DragFileStep::of(DragExportAccess::instance().pendingProjectFile(structure),
        QStringLiteral("Created a project file:"), QStringLiteral("Failed to create a project file"));
    // With two clips and an image, the project holds the clips and left holds the image. If the
    // project file is written, only the image still needs a step; if it fails, all three entries
    // get their own.
    project.next = [entries, left, plan](bool written) { return entrySteps(written ? left : entries, plan); };
    return project;
}

QList<DragFileStep> externalSteps(
    QList<AssetEntry> entries, const FolderStructure *structure, const CaptureLookup &capture, const Plan &plan)
{
    qCDebug(lcLibrary) << "assets:" << entries.size();
    // Done before the sequences are expanded, so that addMultiClipsForSequences sees the groups
    // made here and does not add the same clips again.
    if (plan.choice.group)
        entries = groupClipsByStartTime(entries, [&plan](const ClipPtr &clip) { return plan.localFileOf(clip); });
    if (plan.choice.finalCutProX) {
        entries = preProcessAssets(entries, capture);
        std::optional<DragFileStep> project;
        if (structure)
            project = folderStep(entries, *structure, plan);
        else if (entries.size() >= 2)
            project = folderStep(entries, FolderStructure(), plan);
        if (project)
            return {*project};
    }
    return entrySteps(entries, plan);
}

} // namespace

QList<DragFileStep> externalDragSteps(
    QList<AssetEntry> entries, const FolderStructure *structure, const DragFacts &facts, const DragChoice &choice)
{
    // The plan copies the facts because follow-up steps outlive this call. The capture lookup
    // below may hold a reference, as it is used only while externalSteps runs.
    const Plan plan {choice, facts};
    return externalSteps(
        std::move(entries), structure, [&facts](const ClipPtr &clip) { return facts.captureOf(clip); }, plan);
}

void doExternalDrag(QMimeData *data, QList<AssetEntry> entries, const FolderStructure *structure)
{
    // With empty facts, local paths are asked of the disk and readCapture fetches synchronously,
    // so this form can block its caller.
    const Plan plan {DragChoice::current(), {}};
    setFileNames(data, makeDragFiles(externalSteps(std::move(entries), structure, readCapture, plan)));
}

void doExternalDrag(
    QMimeData *data, QList<AssetEntry> entries, const FolderStructure *structure, const DragFacts &facts)
{
    setFileNames(data, makeDragFiles(externalDragSteps(std::move(entries), structure, facts, DragChoice::current())));
}

bool externalDragReadsCaptures()
{
    // Must match the condition under which externalSteps calls its capture lookup; readers of
    // facts use it to decide whether captures are needed.
    return finalCutProXPreferred();
}

QList<ClipPtr> readCapture(const ClipPtr &clip)
{
    // The empty list for a null clip makes both sequence passes add nothing for it.
    return clip ? clip->clipsInCapture(Qorm::Asset::Synchronous) : QList<ClipPtr>();
}

QString readLocalFile(const ClipPtr &clip)
{
    return clip ? clip->absoluteLocalFilePath() : QString();
}

// Entries that are not binned come first in their old order, then the bins in key order. Clips A
// and B starting at 01:00:00:00 and C at 02:00:00:00, all at one rate and without local files,
// come out as a group of A and B followed by C alone.
QList<AssetEntry> groupClipsByStartTime(const QList<AssetEntry> &entries, const LocalFileLookup &local)
{
    QList<AssetEntry> result;
    std::map<TimecodeKey, QList<ClipPtr>> bins;
    for (const AssetEntry &entry : entries) {
        if (!entry.clips.isEmpty()) {
            // An existing group is placed whole by its first clip's start, and merges with
            // whatever else starts there. A null first clip counts as a default timecode.
            const ClipPtr &first = entry.clips.first();
            const Media::Timecode start = first ? first->timecodeStart() : Media::Timecode();
            bins[TimecodeKey(start)] << entry.clips;
        } else if (isClipEntry(entry) && entry.hasValidClip() && entry.logEntryID == -1) {
            // A clip with a local file stays on its own, so that this file can still be dragged
            // instead of a group file.
            if (!local(entry.clip).isEmpty())
                result << entry;
            else
                bins[TimecodeKey(entry.clip->timecodeStart())] << entry.clip;
        } else {
            result << entry;
        }
    }
    qCDebug(lcLibrary) << "groupClipsByStartTime: grouped into" << int(bins.size()) << "timecode bins";
    for (const auto &bin : bins) {
        // A bin of one becomes a plain clip entry, which also unwraps a group that held a single
        // clip.
        if (bin.second.size() == 1)
            result << AssetEntry(bin.second.first());
        else
            result << AssetEntry(bin.second);
    }
    return result;
}

// The order of the passes matters. Duplicates are removed after the sequences' clips have been
// added, since an added clip may equal a selected row, and sequences move last because the adding
// passes insert clips just before each sequence.
QList<AssetEntry> preProcessAssets(const QList<AssetEntry> &entries, const CaptureLookup &capture)
{
    QList<AssetEntry> result = addMultiClipsForSequences(entries, capture);
    qCDebug(lcLibrary) << " including multi:     " << result.size();
    result = addClipsForSequences(result, capture);
    qCDebug(lcLibrary) << " added sequence clips:" << result.size();
    result = removeDuplicateClips(result);
    qCDebug(lcLibrary) << " duplicates removed:  " << result.size();
    result = moveSequencesToEnd(result);
    qCDebug(lcLibrary) << " sequences moved:     " << result.size();
    return result;
}

QList<AssetEntry> addMultiClipsForSequences(const QList<AssetEntry> &entries, const CaptureLookup &capture)
{
    // Holds the ids of clips already in some group, whether dragged or added below.
    QSet<int> seen;
    for (const AssetEntry &entry : entries) {
        for (const ClipPtr &clip : entry.clips) {
            if (clip)
                seen.insert(clip->clipID());
        }
    }

    QList<AssetEntry> result;
    for (const AssetEntry &entry : entries) {
        if (entry.sequence) {
            for (const Qorm::SequenceEntry &item : entry.sequence->entries()) {
                const ClipPtr clip = item.clip();
                // Checking seen first also spares a capture lookup, which may be a blocking read.
                if (!clip || seen.contains(clip->clipID()))
                    continue;
                const QList<ClipPtr> members = capture(clip);
                if (members.size() <= 1)
                    continue;
                result << AssetEntry(members);
                // Marking all members keeps one group per capture: if a sequence uses clips 11 and
                // 12 of the capture {11, 12}, the first item adds the group and the second is
                // skipped.
                for (const ClipPtr &member : members) {
                    if (member)
                        seen.insert(member->clipID());
                }
            }
        }
        result << entry;
    }
    return result;
}

QList<AssetEntry> addClipsForSequences(const QList<AssetEntry> &entries, const CaptureLookup &capture)
{
    QList<AssetEntry> result;
    for (const AssetEntry &entry : entries) {
        if (entry.sequence) {
            for (const Qorm::SequenceEntry &item : entry.sequence->entries()) {
                const ClipPtr clip = item.clip();
                // Larger captures are left to addMultiClipsForSequences, and an empty answer adds
                // nothing.
                if (!clip || capture(clip).size() != 1)
                    continue;
                // The -1 means no log entry. The entry takes the item's own range, so a clip used
                // twice with different ranges gives two entries that removeDuplicateClips both
                // keeps.
                result << AssetEntry(clip, -1, item.name(), item.start(), item.end(), item.comment(), QString());
            }
        }
        result << entry;
    }
    return result;
}

// The first of several equal clip entries stays in its place; groups and sequences without a clip
// pass through unchecked.
QList<AssetEntry> removeDuplicateClips(const QList<AssetEntry> &entries)
{
    QList<AssetEntry> result;
    for (const AssetEntry &entry : entries) {
        bool duplicate = false;
        if (isClipEntry(entry)) {
            const int id = entry.clip->clipID();
            for (const AssetEntry &kept : qAsConst(result)) {
                // Ids of zero or below never match, so clips without a positive id are all kept.
                // The same clip with another name, range, comment or log entry is no duplicate
                // either.
                if (isClipEntry(kept) && id > 0 && kept.clip->clipID() == id && kept.logEntryID == entry.logEntryID
                    && kept.name == entry.name && kept.inTime == entry.inTime && kept.outTime == entry.outTime
                    && kept.comment == entry.comment) {
                    duplicate = true;
                    break;
                }
            }
        }
        if (!duplicate)
            result << entry;
    }
    return result;
}

QList<AssetEntry> moveSequencesToEnd(const QList<AssetEntry> &entries)
{
    QList<AssetEntry> result;
    QList<AssetEntry> sequences;
    // Both lists keep the order in which the entries came.
    for (const AssetEntry &entry : entries)
        (entry.sequence ? sequences : result) << entry;
    return result + sequences;
}

// Changes its argument: entries that fit a folder item are returned as items, and entries keeps
// only the others, in order.
QList<FolderStructureItem> convertAssetsToFolderItems(QList<AssetEntry> &entries)
{
    QList<FolderStructureItem> items;
    QList<AssetEntry> left;
    for (const AssetEntry &entry : qAsConst(entries)) {
        FolderStructureItem item;
        if (isClipEntry(entry)) {
            item.clip = entry.clip;
            item.in = entry.inTime;
            item.out = entry.outTime;
            item.comment = entry.comment;
            item.name = entry.name;
        } else if (entry.sequence && entry.sequence->size() > 0) {
            // A sequence of size zero does not get here; unless it has clips, it stays with the
            // entries left over.
            item.sequence = entry.sequence;
        } else if (!entry.clips.isEmpty()) {
            item.clipGroup = entry.clips;
        } else {
            left << entry;
            continue;
        }
        items << item;
    }
    entries = left;
    return items;
}

void setFileNames(QMimeData *data, const QStringList &paths)
{
    for (const QString &path : paths) {
        // An empty path stands for no file; if all are empty, data is left untouched.
        if (path.isEmpty())
            continue;
        // setUrls replaces the whole list, so the URLs already in data are read back and extended.
        QList<QUrl> urls = data->urls();
        urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
    }
}
