/*
 * Gathers in one pass over the dragged entries what later drag code looks up: log records by row,
 * captures by clip id, local files by clip pointer. The lookups are const and add nothing, so a
 * path missing from the hash is asked of the clip each time.
 */
#include "model/browser/DragFacts.h"

#include "model/entries/AssetEntry.h"
#include "model/sequences/Sequence.h"

namespace {

bool isLogRow(const AssetEntry &entry)
{
    return entry.hasValidClip() && entry.clip->clipID() != -1 && entry.logEntryID != -1;
}

void readLocalFile(const Qorm::ClipPtr &clip, DragFacts &facts)
{
    // Asked once per clip object, even when groups, sequences and captures share it.
    if (clip && !facts.localFiles.contains(clip.data()))
        facts.localFiles.insert(clip.data(), clip->absoluteLocalFilePath());
}

} // namespace

QList<Qorm::ClipPtr> DragFacts::captureOf(const Qorm::ClipPtr &clip) const
{
    return clip ? captures.value(clip->clipID()) : QList<Qorm::ClipPtr>();
}

QString DragFacts::localFileOf(const Qorm::ClipPtr &clip) const
{
    if (!clip)
        return QString();
    const auto found = localFiles.constFind(clip.data());
    // An empty path read ahead counts as found, so the disk is not asked again.
    return found != localFiles.cend() ? *found : clip->absoluteLocalFilePath();
}

DragFacts readDragFacts(const QList<AssetEntry> &entries, bool withCaptures)
{
    DragFacts facts;
    for (int i = 0; i < entries.size(); ++i) {
        const AssetEntry &entry = entries.at(i);
        // Keyed by position, so users must pass the same entries in the same order.
        if (isLogRow(entry))
            facts.logRecords.insert(i, Qorm::SequenceEntry::fromLogEntry(entry.logEntryID, entry.clip));
        readLocalFile(entry.clip, facts);
        for (const Qorm::ClipPtr &clip : entry.clips)
            readLocalFile(clip, facts);
        if (!entry.sequence)
            continue;
        for (const Qorm::SequenceEntry &item : entry.sequence->entries()) {
            const Qorm::ClipPtr clip = item.clip();
            readLocalFile(clip, facts);
            if (!withCaptures || !clip || facts.captures.contains(clip->clipID()))
                continue;
            const QList<Qorm::ClipPtr> members = clip->clipsInCapture(Qorm::Asset::Synchronous);
            facts.captures.insert(clip->clipID(), members);
            for (const Qorm::ClipPtr &member : members)
                readLocalFile(member, facts);
        }
    }
    return facts;
}
