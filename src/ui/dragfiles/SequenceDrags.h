#pragma once

#include "interchange/nle/FCPData.h"
#include "model/assets/Clip.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/projects/FolderStructure.h"
#include "model/sequences/Sequence.h"
#include "records/interchange/InterchangeData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/projects/SequenceMarkerData.h"
#include "ui/dragfiles/DragContext.h"
#include "util/qorm/Wrapper.h"

#include <QFileInfo>
#include <QList>
#include <QSet>

// The files of sequence, multicam and project drags: an AAF file the metadata service builds
// (or keeps for the sequence), or interchange XML written here. Each gives an empty file info
// when there is nothing to drag, and logs why.
namespace DragFiles {

// The first clip of a file whose capture's log entries the metadata service did not give (or the
// sequence whose markers it did not give): no file is made without them, and the window is told
// of that clip or sequence.
struct UnreadLogEntries
{
    bool unread = false;
    QString name;
    QString why;
    bool refused = false;
    bool sequenceMarkers = false;
    // The AAF file kept for the stored sequence could not be read.
    bool storedAaf = false;
    // The service gave something all the same (no bytes, a sign-in page, an error object), so it
    // was reached.
    bool answered = false;
};

// The sequence with copies of its entries, trimmed, swapped and put online for the target; the
// copies are never written back. Empty (no sequence, no entries) when no file may be made.
struct PreparedSequence
{
    Qorm::SequencePtr sequence;
    QList<Qorm::SequenceEntry> entries;
};

struct SequenceMarkers
{
    // Counted in frames from the sequence start, sorted by frame.
    QList<Interchange::MarkerEntry> service;
    // On the timeline from zero, in the markers' order.
    QList<NLE::FCP::InterchangeFormat::FCPMarkerEntry> timeline;
    // The service did not give them (not "none"): no file may be made without them.
    bool unread = false;
    QString why;
    bool refused = false;
    // It answered with something other than them.
    bool answered = false;
};

bool doSequenceChecks(const Qorm::SequencePtr &sequence);
QFileInfo createSequenceFile(const Qorm::SequencePtr &sequence);
QFileInfo createSequenceGroupFile(const Qorm::SequencePtr &sequence);
QFileInfo createFCPSequenceGroupFile(const Qorm::SequencePtr &sequence);

// For the preferred editing application; the second form for the given one.
PreparedSequence prepareSequenceForDrag(const Qorm::SequencePtr &sequence);
PreparedSequence prepareSequenceForDrag(const Qorm::SequencePtr &sequence, NLE::NLEType editor);
// The entries' clip kinds; plain MXF counts as OP1a or OP-Atom.
QSet<Qorm::Wrapper> preparedWrappers(const PreparedSequence &prepared);
// The clips' records with the GUI thread's context; the second form with the given one, which a
// drag's worker calls.
NLE::FCP::InterchangeFormat::FCPSequenceData fcpSequenceDataFor(const PreparedSequence &prepared);
// Markers that could not be read are noted in unread, when given.
NLE::FCP::InterchangeFormat::FCPSequenceData fcpSequenceDataFor(
    const PreparedSequence &prepared, const DragContext &context, UnreadLogEntries *unread = nullptr);
// The stored markers of the sequence, read from the metadata service (none for a sequence that
// is not stored).
SequenceMarkers collectSequenceMarkers(const Qorm::SequencePtr &sequence);
// The given marker records of the sequence, each at its timeline time.
SequenceMarkers collectSequenceMarkers(
    const Qorm::SequencePtr &sequence, const QList<Qorm::SequenceMarkerData> &records);
NLE::FCP::InterchangeFormat::FCPMultiClipData multiClipDataForClips(const QList<Qorm::ClipPtr> &clips);
NLE::FCP::InterchangeFormat::FCPMultiClipData multiClipDataForClips(
    const QList<Qorm::ClipPtr> &clips, const DragContext &context);
// By the source of each clip's capture.
void sortClipsBySource(QList<Qorm::ClipPtr> &clips);

QFileInfo createMulticamFile(QList<Qorm::ClipPtr> clips);
QFileInfo createProjectFile(const Qorm::Projects::FolderStructure &structure);
// The clips take the current template's fields.
NLE::FCP::InterchangeFormat::FCPBinData binDataForFolder(const Qorm::Projects::FolderStructure &structure);
NLE::FCP::InterchangeFormat::FCPBinEntry createFCPFolderItemData(const Qorm::Projects::FolderStructureItem &item);
// The same with the context given (the clips take its asset fields, then its log fields), which
// block but read nothing the GUI thread owns, so a drag reads them on a worker.
// A clip's log entries that could not be read are noted in unread, when given.
NLE::FCP::InterchangeFormat::FCPBinData binDataForFolder(
    const Qorm::Projects::FolderStructure &structure, const DragContext &context, UnreadLogEntries *unread = nullptr);
NLE::FCP::InterchangeFormat::FCPBinEntry createFCPFolderItemData(
    const Qorm::Projects::FolderStructureItem &item, const DragContext &context, UnreadLogEntries *unread = nullptr);
// Writes the project file of the bin: GUI thread only.
QFileInfo writeProjectFile(const NLE::FCP::InterchangeFormat::FCPBinData &bin);

// What a sequence, multicam or project file is written from; empty when nothing may be.
struct DragFileContent
{
    enum Kind { Nothing, Aaf, SequenceXml, MultiClipXml, MultiClipSequenceXml, ProjectXml };
    Kind kind = Nothing;
    // The AAF file's name and bytes.
    QString name;
    QByteArray data;
    NLE::FCP::InterchangeFormat::FCPSequenceData sequence;
    NLE::FCP::InterchangeFormat::FCPMultiClipData multiClip;
    NLE::FCP::InterchangeFormat::FCPMultiClipSequenceData multiClipSequence;
    NLE::FCP::InterchangeFormat::FCPBinData bin;
    // What the log names the written file by.
    const char *what = "";
    // Nothing is written then.
    UnreadLogEntries unread;
};
// Writes the temporary file: GUI thread only.
QFileInfo writeDragFileContent(const DragFileContent &content);
// Tells the window of a file not made for what could not be read.
void tellUnread(const UnreadLogEntries &unread);

// A sequence's file in halves (PendingDragFile), as createSequenceFile or, for a group,
// createSequenceGroupFile writes it; with external drags off nothing is read or written.
class SequenceFile : public PendingDragFile
{
public:
    SequenceFile(const Qorm::SequencePtr &sequence, bool group, DragContext context = DragContext::current());
    void read() override;
    QFileInfo write() override;
    // A kept AAF file that could not be written: a new file is made as for a sequence without.
    bool readAgain() override { return m_again; }
    bool readFailed() const override { return m_content.unread.unread; }

private:
    Qorm::SequencePtr m_sequence;
    bool m_group;
    DragContext m_context;
    bool m_allowed = false;
    bool m_again = false;
    bool m_stored = false;
    DragFileContent m_content;
};

// createMulticamFile in halves.
class MulticamFile : public PendingDragFile
{
public:
    explicit MulticamFile(QList<Qorm::ClipPtr> clips, DragContext context = DragContext::current());
    void read() override;
    QFileInfo write() override;
    bool readFailed() const override { return m_content.unread.unread; }

private:
    QList<Qorm::ClipPtr> m_clips;
    DragContext m_context;
    bool m_allowed = false;
    DragFileContent m_content;
};

// createProjectFile in halves: the clips take the context's asset fields, then its log fields.
class ProjectFile : public PendingDragFile
{
public:
    explicit ProjectFile(Qorm::Projects::FolderStructure structure, DragContext context = DragContext::current());
    void read() override;
    QFileInfo write() override;
    bool readFailed() const override { return m_unread.unread; }

private:
    Qorm::Projects::FolderStructure m_structure;
    DragContext m_context;
    bool m_allowed = false;
    NLE::FCP::InterchangeFormat::FCPBinData m_bin;
    UnreadLogEntries m_unread;
};

} // namespace DragFiles
