/*
 * Turns a project folder and its subfolders into one interchange XML project. ProjectFile settles
 * in its constructor whether drags are allowed, builds the tree of bins in read() and writes it in
 * write(), so the calls must come in that order. binDataForFolder recurses through the folders,
 * and createFCPFolderItemData makes one entry from each item's clip, sequence or clip group. One
 * UnreadLogEntries is passed down through the whole tree to carry a failed read of markers back to
 * write().
 */
#include "LibraryLogging.h"

#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/dragexport/DragUtil.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/ClipRecord.h"
#include "ui/dragfiles/SequenceDrags.h"

#include <QSet>

namespace DragFiles {

using namespace NLE::FCP::InterchangeFormat;

namespace {

bool dragsDisabled()
{
    if (DragUtil::allowExternalDrags())
        return false;
    qCDebug(lcLibrary) << "...NLE drag disabled";
    return true;
}

} // namespace

QFileInfo createProjectFile(const Qorm::Projects::FolderStructure &structure)
{
    return ProjectFile(structure).make();
}

ProjectFile::ProjectFile(Qorm::Projects::FolderStructure structure, DragContext context)
    : m_structure(std::move(structure))
    , m_context(std::move(context))
{
    // Settled once, so read() and write() agree even when the preference changes between them.
    m_allowed = !dragsDisabled();
}

void ProjectFile::read()
{
    if (m_allowed)
        m_bin = binDataForFolder(m_structure, m_context, &m_unread);
}

QFileInfo ProjectFile::write()
{
    if (!m_allowed)
        return QFileInfo();
    // One item whose markers could not be read stops the whole project, as the file would
    // otherwise lack them without a word.
    if (m_unread.unread) {
        tellUnread(m_unread);
        return QFileInfo();
    }
    return writeProjectFile(m_bin);
}

// Shared with the Premiere form of a sequence drag, which also goes out as a bin.
QFileInfo writeProjectFile(const FCPBinData &bin)
{
    const QString path = createXMLProjectFile(bin);
    if (path.isEmpty())
        return QFileInfo();
    qCDebug(lcLibrary) << "createProjectFile: created an fcp interchange format file:" << path;
    return QFileInfo(path);
}

FCPBinData binDataForFolder(const Qorm::Projects::FolderStructure &structure)
{
    return binDataForFolder(structure, DragContext::current());
}

// The pointer may be null, and then a failed read of markers goes unreported.
FCPBinData binDataForFolder(
    const Qorm::Projects::FolderStructure &structure, const DragContext &context, UnreadLogEntries *unread)
{
    qCDebug(lcLibrary) << "folder:" << structure.items.size() << structure.subFolders.size();
    FCPBinData bin;
    bin.name = structure.name;
    for (const Qorm::Projects::FolderStructureItem &item : structure.items)
        bin.entries.append(createFCPFolderItemData(item, context, unread));
    for (const Qorm::Projects::FolderStructure &folder : structure.subFolders)
        bin.bins.append(binDataForFolder(folder, context, unread));
    return bin;
}

FCPBinEntry createFCPFolderItemData(const Qorm::Projects::FolderStructureItem &item)
{
    return createFCPFolderItemData(item, DragContext::current());
}

FCPBinEntry createFCPFolderItemData(
    const Qorm::Projects::FolderStructureItem &item, const DragContext &context, UnreadLogEntries *unread)
{
    FCPBinEntry entry;
    if (item.clip) {
        // The clip that comes back may differ from the item's, so the names, times and markers
        // below are taken from it.
        const Qorm::ClipPtr clip = clipToDrag(item.clip, item.clip->timecodePeriod());
        // The template's asset fields, then its log fields.
        entry.clip = createFCPClipData(clip, context.assetFields + context.logFields, context);
        entry.clip.clipName = item.name.isEmpty() ? clip->clipName() : item.name;
        const Media::Timecode zero = Media::Timecode::fromFrameCount(0, clip->timecodeStart().frameRate());
        const Markers markers = markersFromLogEntries(clip->capture().captureID(), clip->timecodePeriod(), zero);
        // The first failure is kept and later ones are dropped, so the user gets one notice
        // however many items fail.
        if (markers.unread && unread && !unread->unread)
            *unread = {true, clip->clipName(), markers.why, markers.refused};
        entry.clip.markers += markers.clip;
        // An item without both ends, or with exactly the clip's range, goes as a master clip. For
        // a clip from 10:00:00:00 to 10:05:00:00, an item from 10:01:00:00 to 10:02:00:00 becomes
        // a subclip, and only then is its comment passed on as the log note.
        if (item.in.isNull() || item.out.isNull()
            || (item.in == clip->timecodeStart() && item.out == clip->timecodeEnd())) {
            entry.clip.isMaster = true;
        } else {
            entry.clip.subIn = item.in;
            entry.clip.subOut = item.out;
            entry.clip.isMaster = false;
            entry.clip.logNote = item.comment;
        }
        return entry;
    }
    if (item.sequence) {
        // A sequence that cannot go (mixed kinds) leaves the entry empty.
        const PreparedSequence prepared = prepareSequenceForDrag(item.sequence, context.editor);
        if (!prepared.sequence)
            return entry;
        entry.sequence = fcpSequenceDataFor(prepared, context, unread);
        if (!item.name.isEmpty())
            entry.sequence.name = item.name;
        return entry;
    }
    if (!item.clipGroup.isEmpty()) {
        entry.multiClip = multiClipDataForClips(item.clipGroup, context);
        // Replaces the default name, which is the first clip's name with " - multi" added.
        if (!item.name.isEmpty())
            entry.multiClip.name = item.name;
        return entry;
    }
    qCWarning(lcLibrary) << "createFCPFolderItemData - missing clip or sequence";
    return entry;
}

} // namespace DragFiles
