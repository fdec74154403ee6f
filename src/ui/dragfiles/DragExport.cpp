/*
 * Passes the requests of the models' drag seam on to the DragFiles functions and the list
 * exporter. The create calls return a file at once; the pending calls return an object whose
 * read() gathers the data and whose write() hands over the file. Subclips and log clips are
 * checked here before their pending object is made, while the master clip, sequence, multicam and
 * project objects are built straight from their arguments. Rows of a list are read from the model
 * at the time of the call, and only the resulting page travels on.
 */
#include "ui/dragfiles/DragExport.h"

#include "interchange/nle/NLE.h"
#include "model/dragexport/DragUtil.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/SequenceDrags.h"
#include "ui/modelexport/ModelExporter.h"

namespace {

// A page of rows: what it shows is read when it is made, the page written with its pictures by
// read().
class RowsPageFile : public PendingDragFile
{
public:
    explicit RowsPageFile(ModelExporter::HTMLPage page)
        : m_page(std::move(page))
    {
    }
    // Uses the page up: once it is written, an empty one takes its place, so its texts and
    // pictures are not held until the drag ends. Only the path is left for write().
    void read() override
    {
        m_path = ModelExporter::writeHTMLFile(m_page);
        m_page = ModelExporter::HTMLPage();
    }
    // An empty path, as before read() has run, gives a QFileInfo that names no file.
    QFileInfo write() override { return m_path.isEmpty() ? QFileInfo() : QFileInfo(m_path); }

private:
    ModelExporter::HTMLPage m_page;
    QString m_path;
};

// The two enums are kept apart so that the seam need not know the exporter; whatever is not
// ExportThumbnails becomes text only.
ModelExporter::ExportOption exporterOption(DragExportAccess::ExportOption option)
{
    return option == DragExportAccess::ExportThumbnails ? ModelExporter::WithImages : ModelExporter::TextOnly;
}

} // namespace

bool DragExport::alwaysDragAsGroup() const
{
    return DragUtil::alwaysDragAsGroup();
}

bool DragExport::canDragFile(const Qorm::ClipPtr &clip) const
{
    // Both conditions are needed for a refusal: an OP1a clip may go to another editing
    // application, and Avid may be given other clips.
    return !(NLE::preferredNLE() == NLE::AvidNLE && Qorm::isClipOp1aMXF(clip));
}

QFileInfo DragExport::createMasterClipFile(const Qorm::ClipPtr &clip)
{
    return DragFiles::createMasterClipFile(clip);
}

QFileInfo DragExport::createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment)
{
    return DragFiles::createSubClipFile(clip, in, out, name, comment);
}

QFileInfo DragExport::createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment)
{
    return DragFiles::createLogClipFile(clip, logEntryID, in, out, name, comment);
}

std::shared_ptr<PendingDragFile> DragExport::pendingMasterClipFile(const Qorm::ClipPtr &clip)
{
    return std::make_shared<DragFiles::MasterClipFile>(clip);
}

std::shared_ptr<PendingDragFile> DragExport::pendingSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment)
{
    // A refused range still gives the caller an object, built from no source, so it never has to
    // handle a null pointer here.
    if (!DragFiles::mayCreateSubClipFile(clip, in, out))
        return std::make_shared<DragFiles::SubClipFile>(std::nullopt);
    // The -1 stands where pendingLogClipFile passes the id of a log entry, as a plain subclip
    // comes from none.
    return std::make_shared<DragFiles::SubClipFile>(DragFiles::subClipSource(clip, -1, in, out, name, comment));
}

std::shared_ptr<PendingDragFile> DragExport::pendingLogClipFile(const Qorm::ClipPtr &clip, int logEntryID,
    const Media::Timecode &in, const Media::Timecode &out, const QString &name, const QString &comment)
{
    // Unlike the subclip check, this one is also given the entry's id, name and comment.
    if (!DragFiles::mayCreateLogClipFile(clip, logEntryID, in, out, name, comment))
        return std::make_shared<DragFiles::SubClipFile>(std::nullopt);
    return std::make_shared<DragFiles::SubClipFile>(DragFiles::subClipSource(clip, logEntryID, in, out, name, comment));
}

std::shared_ptr<PendingDragFile> DragExport::pendingMulticamFile(const QList<Qorm::ClipPtr> &clips)
{
    return std::make_shared<DragFiles::MulticamFile>(clips);
}

std::shared_ptr<PendingDragFile> DragExport::pendingSequenceFile(
    const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence)
{
    // The flag chooses the plain sequence; pendingSequenceGroupFile passes true to get the
    // multicam form from the same class.
    return std::make_shared<DragFiles::SequenceFile>(sequence, false);
}

std::shared_ptr<PendingDragFile> DragExport::pendingSequenceGroupFile(
    const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence)
{
    return std::make_shared<DragFiles::SequenceFile>(sequence, true);
}

std::shared_ptr<PendingDragFile> DragExport::pendingProjectFile(const Qorm::Projects::FolderStructure &structure)
{
    return std::make_shared<DragFiles::ProjectFile>(structure);
}

QFileInfo DragExport::createMulticamFile(const QList<Qorm::ClipPtr> &clips)
{
    return DragFiles::createMulticamFile(clips);
}

QFileInfo DragExport::createSequenceFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence)
{
    return DragFiles::createSequenceFile(sequence);
}

QFileInfo DragExport::createSequenceGroupFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence)
{
    return DragFiles::createSequenceGroupFile(sequence);
}

QFileInfo DragExport::createProjectFile(const Qorm::Projects::FolderStructure &structure)
{
    return DragFiles::createProjectFile(structure);
}

QString DragExport::exportToHTMLFile(
    const QAbstractItemModel *model, const QList<QModelIndex> *indexes, const QString &fileName, ExportOption option)
{
    return ModelExporter::exportToHTMLFile(model, indexes, fileName, exporterOption(option));
}

std::shared_ptr<PendingDragFile> DragExport::pendingHTMLFile(
    const QAbstractItemModel *model, const QList<QModelIndex> &indexes, const QString &fileName, ExportOption option)
{
    // The page must be read before this returns: the address of indexes is good only during the
    // call, and the rows may change once the drag runs on.
    return std::make_shared<RowsPageFile>(
        ModelExporter::readHTMLPage(model, &indexes, fileName, exporterOption(option)));
}
