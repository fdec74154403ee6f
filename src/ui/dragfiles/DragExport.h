#pragma once

#include "model/dragexport/DragExportAccess.h"

// The drag export behind the models' seam, installed by the start-up. Clips, subclips and log
// entries go as AAF, interchange XML or their media file; sequences, multicam groups and project
// folders as AAF or interchange XML; lists of rows as an HTML page of the list exporter.
class DragExport : public DragExportAccess
{
public:
    bool alwaysDragAsGroup() const override;
    // Avid cannot take OP1a MXF files as they are.
    bool canDragFile(const Qorm::ClipPtr &clip) const override;
    QFileInfo createMasterClipFile(const Qorm::ClipPtr &clip) override;
    QFileInfo createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in, const Media::Timecode &out,
        const QString &name, const QString &comment) override;
    // The pending forms make the same files; what they ask of the servers, the database and the
    // file shares (markers, custom values, AAF requests, kept AAF data, clips of the capture
    // groups, mounted paths) is read on the worker.
    std::shared_ptr<PendingDragFile> pendingMasterClipFile(const Qorm::ClipPtr &clip) override;
    std::shared_ptr<PendingDragFile> pendingSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment) override;
    QFileInfo createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment) override;
    std::shared_ptr<PendingDragFile> pendingLogClipFile(const Qorm::ClipPtr &clip, int logEntryID,
        const Media::Timecode &in, const Media::Timecode &out, const QString &name, const QString &comment) override;
    QFileInfo createMulticamFile(const QList<Qorm::ClipPtr> &clips) override;
    QFileInfo createSequenceFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) override;
    QFileInfo createSequenceGroupFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) override;
    QFileInfo createProjectFile(const Qorm::Projects::FolderStructure &structure) override;
    std::shared_ptr<PendingDragFile> pendingMulticamFile(const QList<Qorm::ClipPtr> &clips) override;
    std::shared_ptr<PendingDragFile> pendingSequenceFile(
        const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) override;
    std::shared_ptr<PendingDragFile> pendingSequenceGroupFile(
        const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) override;
    std::shared_ptr<PendingDragFile> pendingProjectFile(const Qorm::Projects::FolderStructure &structure) override;
    QString exportToHTMLFile(const QAbstractItemModel *model, const QList<QModelIndex> *indexes,
        const QString &fileName, ExportOption option) override;
    // The page's texts and pictures taken from the model at once; the page and its pictures
    // written on the worker.
    std::shared_ptr<PendingDragFile> pendingHTMLFile(const QAbstractItemModel *model, const QList<QModelIndex> &indexes,
        const QString &fileName, ExportOption option) override;
};
