#include "ui/dragfiles/DragExport.h"

#include "interchange/nle/NLE.h"
#include "model/dragexport/DragUtil.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/SequenceDrags.h"
#include "ui/modelexport/ModelExporter.h"

bool DragExport::alwaysDragAsGroup() const
{
    return DragUtil::alwaysDragAsGroup();
}

bool DragExport::canDragFile(const Qorm::ClipPtr &clip) const
{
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
    return ModelExporter::exportToHTMLFile(
        model, indexes, fileName, option == ExportThumbnails ? ModelExporter::WithImages : ModelExporter::TextOnly);
}
