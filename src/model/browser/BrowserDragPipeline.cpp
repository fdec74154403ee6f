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
#include <tuple>

using Qorm::ClipPtr;
using Qorm::SequencePtr;
using Qorm::Projects::FolderStructure;
using Qorm::Projects::FolderStructureItem;

namespace {

bool groupRequested()
{
    return DragExportAccess::instance().alwaysDragAsGroup() || DragKeys::modifiers().testFlag(Qt::ShiftModifier);
}

bool finalCutProXPreferred()
{
    return NLE::preferredNLE() == NLE::FinalCutNLE && NLE::FCP::preferredVersion() == NLE::FCP::FCPX;
}

bool isClipEntry(const AssetEntry &entry)
{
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
        return std::tie(numerator, denominator, dropFrame, frames)
            < std::tie(other.numerator, other.denominator, other.dropFrame, other.frames);
    }
};

QString pathOf(const QFileInfo &file)
{
    return file.exists() ? file.absoluteFilePath() : QString();
}

QString nameForFile(const AssetEntry &entry)
{
    return entry.name.isEmpty() ? entry.clip->clipName(Qorm::Clip::UseFileName) : entry.name;
}

} // namespace

namespace {

void externalDrag(
    QMimeData *data, QList<AssetEntry> entries, const FolderStructure *structure, const CaptureLookup &capture)
{
    qCDebug(lcLibrary) << "assets:" << entries.size();
    QStringList paths;

    if (groupRequested())
        entries = groupClipsByStartTime(entries);

    if (finalCutProXPreferred()) {
        entries = preProcessAssets(entries, capture);
        if (structure)
            dragFolder(entries, *structure, paths);
        else if (entries.size() >= 2)
            dragFolder(entries, FolderStructure(), paths);
    }

    for (int i = 0; i < entries.size(); ++i) {
        const AssetEntry &entry = entries.at(i);
        qCDebug(lcLibrary) << "entry" << i;
        if (!entry.clips.isEmpty())
            dragMultiClip(entry.clips, paths);
        else if (entry.hasValidClip())
            dragClip(entry, paths);
        else if (entry.hasValidSequence())
            dragSequence(entry.sequence, paths);
        else if (entry.hasValidImage())
            paths << MountUtils::mountedFilePath(entry.image->fileLocationData(), MountUtils::MountedOnly);
        else if (entry.hasValidFile())
            paths << MountUtils::mountedFilePath(entry.file->fileLocationData(), MountUtils::MountedOnly);
        else
            qCDebug(lcLibrary) << "unhandled:" << entry.name;
    }

    setFileNames(data, paths);
}

} // namespace

void doExternalDrag(QMimeData *data, QList<AssetEntry> entries, const FolderStructure *structure)
{
    externalDrag(data, std::move(entries), structure, readCapture);
}

void doExternalDrag(
    QMimeData *data, QList<AssetEntry> entries, const FolderStructure *structure, const DragFacts &facts)
{
    externalDrag(data, std::move(entries), structure, [&facts](const ClipPtr &clip) { return facts.captureOf(clip); });
}

bool externalDragReadsCaptures()
{
    return finalCutProXPreferred();
}

QList<ClipPtr> readCapture(const ClipPtr &clip)
{
    return clip ? clip->clipsInCapture(Qorm::Asset::Synchronous) : QList<ClipPtr>();
}

QList<AssetEntry> groupClipsByStartTime(const QList<AssetEntry> &entries)
{
    QList<AssetEntry> result;
    std::map<TimecodeKey, QList<ClipPtr>> bins;
    for (const AssetEntry &entry : entries) {
        if (!entry.clips.isEmpty()) {
            const ClipPtr &first = entry.clips.first();
            const Media::Timecode start = first ? first->timecodeStart() : Media::Timecode();
            bins[TimecodeKey(start)] << entry.clips;
        } else if (isClipEntry(entry) && entry.hasValidClip() && entry.logEntryID == -1) {
            if (!entry.clip->absoluteLocalFilePath().isEmpty())
                result << entry;
            else
                bins[TimecodeKey(entry.clip->timecodeStart())] << entry.clip;
        } else {
            result << entry;
        }
    }
    qCDebug(lcLibrary) << "groupClipsByStartTime: grouped into" << int(bins.size()) << "timecode bins";
    for (const auto &bin : bins) {
        if (bin.second.size() == 1)
            result << AssetEntry(bin.second.first());
        else
            result << AssetEntry(bin.second);
    }
    return result;
}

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
                if (!clip || seen.contains(clip->clipID()))
                    continue;
                const QList<ClipPtr> members = capture(clip);
                if (members.size() <= 1)
                    continue;
                result << AssetEntry(members);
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
                if (!clip || capture(clip).size() != 1)
                    continue;
                result << AssetEntry(clip, -1, item.name(), item.start(), item.end(), item.comment(), QString());
            }
        }
        result << entry;
    }
    return result;
}

QList<AssetEntry> removeDuplicateClips(const QList<AssetEntry> &entries)
{
    QList<AssetEntry> result;
    for (const AssetEntry &entry : entries) {
        bool duplicate = false;
        if (isClipEntry(entry)) {
            const int id = entry.clip->clipID();
            for (const AssetEntry &kept : qAsConst(result)) {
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
    for (const AssetEntry &entry : entries)
        (entry.sequence ? sequences : result) << entry;
    return result + sequences;
}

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

void dragClip(const AssetEntry &entry, QStringList &paths)
{
    const ClipPtr &clip = entry.clip;
    qCDebug(lcLibrary) << "  clip:" << entry.name << clip->clipID();
    if (entry.logEntryID != -1) {
        dragLogClip(entry, paths);
        return;
    }
    if (isSubclipRange(entry)) {
        dragSubClip(entry, paths);
        return;
    }
    const QString local = clip->absoluteLocalFilePath();
    if (!local.isEmpty() && !(clip->status() & MediaMetaData::Thumbnail::StatusOnline)) {
        qCDebug(lcLibrary) << " - local file:" << local;
        paths << local;
        return;
    }
    DragExportAccess &access = DragExportAccess::instance();
    if (!access.canDragFile(clip))
        return;
    const QString file = pathOf(access.createMasterClipFile(clip));
    if (!file.isEmpty()) {
        qCDebug(lcLibrary) << "Created a master clip file:" << file;
        paths << file;
    } else {
        paths << MountUtils::mountedFilePath(clip, MountUtils::MountedOnly);
    }
}

void dragSubClip(const AssetEntry &entry, QStringList &paths)
{
    const QString file = pathOf(DragExportAccess::instance().createSubClipFile(
        entry.clip, entry.inTime, entry.outTime, nameForFile(entry), QString()));
    if (file.isEmpty()) {
        qCDebug(lcLibrary) << "Failed to create a subclip file for:" << entry.clip->clipName();
        return;
    }
    qCDebug(lcLibrary) << "Created a subclip file:" << file;
    paths << file;
}

void dragLogClip(const AssetEntry &entry, QStringList &paths)
{
    const QString file = pathOf(DragExportAccess::instance().createLogClipFile(
        entry.clip, entry.logEntryID, entry.inTime, entry.outTime, nameForFile(entry), entry.comment));
    if (file.isEmpty()) {
        qCDebug(lcLibrary) << "Failed to create a log entry file for:" << entry.clip->clipName();
        return;
    }
    qCDebug(lcLibrary) << "Created a log entry file:" << file;
    paths << file;
}

void dragMultiClip(const QList<ClipPtr> &clips, QStringList &paths)
{
    const QString file = pathOf(DragExportAccess::instance().createMulticamFile(clips));
    if (!file.isEmpty()) {
        qCDebug(lcLibrary) << "Created a multicam clip file:" << file;
        paths << file;
        return;
    }
    qCWarning(lcLibrary) << "Failed to create a multicam clip";
    for (const ClipPtr &clip : clips) {
        if (clip)
            dragClip(AssetEntry(clip), paths);
    }
}

void dragSequence(const SequencePtr &sequence, QStringList &paths)
{
    DragExportAccess &access = DragExportAccess::instance();
    QString file;
    if (groupRequested()) {
        file = pathOf(access.createSequenceGroupFile(sequence));
        if (!file.isEmpty())
            qCDebug(lcLibrary) << "Created a sequence group file:" << file;
    }
    if (file.isEmpty()) {
        file = pathOf(access.createSequenceFile(sequence));
        if (!file.isEmpty())
            qCDebug(lcLibrary) << "Created a regular sequence  file:" << file;
    }
    if (file.isEmpty()) {
        qCDebug(lcLibrary) << "Failed to create a sequence file for:" << sequence->name();
        return;
    }
    qCDebug(lcLibrary) << "Created a sequence file:" << file;
    paths << file;
}

void dragFolder(QList<AssetEntry> &entries, FolderStructure structure, QStringList &paths)
{
    QList<AssetEntry> left = entries;
    structure.items << convertAssetsToFolderItems(left);
    if (structure.subFolders.isEmpty() && structure.items.isEmpty()) {
        qCDebug(lcLibrary) << "dragFolder: no contents for project.  skipping";
        return;
    }
    const QString file = pathOf(DragExportAccess::instance().createProjectFile(structure));
    if (file.isEmpty()) {
        qCDebug(lcLibrary) << "Failed to create a project file";
        return;
    }
    paths << file;
    entries = left;
    qCDebug(lcLibrary) << "Created a project file:" << file;
}

void setFileNames(QMimeData *data, const QStringList &paths)
{
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        QList<QUrl> urls = data->urls();
        urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
    }
}
