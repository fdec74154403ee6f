#include "model/browser/DragFacts.h"

#include "model/entries/AssetEntry.h"
#include "model/sequences/Sequence.h"

namespace {

bool isLogRow(const AssetEntry &entry)
{
    return entry.hasValidClip() && entry.clip->clipID() != -1 && entry.logEntryID != -1;
}

bool hasSequenceClips(const AssetEntry &entry)
{
    return entry.sequence && entry.sequence->size() > 0;
}

} // namespace

QList<Qorm::ClipPtr> DragFacts::captureOf(const Qorm::ClipPtr &clip) const
{
    return clip ? captures.value(clip->clipID()) : QList<Qorm::ClipPtr>();
}

bool dragReadsDatabase(const QList<AssetEntry> &entries, bool withCaptures)
{
    for (const AssetEntry &entry : entries) {
        if (isLogRow(entry) || (withCaptures && hasSequenceClips(entry)))
            return true;
    }
    return false;
}

DragFacts readDragFacts(const QList<AssetEntry> &entries, bool withCaptures)
{
    DragFacts facts;
    for (int i = 0; i < entries.size(); ++i) {
        const AssetEntry &entry = entries.at(i);
        if (isLogRow(entry))
            facts.logRecords.insert(i, Qorm::SequenceEntry::fromLogEntry(entry.logEntryID, entry.clip));
        if (!withCaptures || !entry.sequence)
            continue;
        for (const Qorm::SequenceEntry &item : entry.sequence->entries()) {
            const Qorm::ClipPtr clip = item.clip();
            if (clip && !facts.captures.contains(clip->clipID()))
                facts.captures.insert(clip->clipID(), clip->clipsInCapture(Qorm::Asset::Synchronous));
        }
    }
    return facts;
}
