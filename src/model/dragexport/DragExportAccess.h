#pragma once

#include "media/core/Timecode.h"
#include "model/assets/Clip.h"
#include "model/projects/FolderStructure.h"
#include "model/sequences/Sequence.h"

#include <QFileInfo>
#include <QList>
#include <QModelIndex>
#include <QString>

#include <memory>

class QAbstractItemModel;

// What the browser, logging and markers models ask of the drag export and the model exporter,
// which live in libraries above them and install an implementation when they come into being.
// Until then no file comes back (a QFileInfo of no existing file), so the callers' fallbacks
// apply: media files are dragged as themselves.
class DragExportAccess
{
public:
    enum ExportOption { NoExportOption = 0, ExportThumbnails = 1 };

    virtual ~DragExportAccess();

    // Multi-asset drags always go as one group.
    virtual bool alwaysDragAsGroup() const = 0;
    // False when the preferred editing application cannot take the clip's media file.
    virtual bool canDragFile(const Qorm::ClipPtr &clip) const = 0;
    virtual QFileInfo createMasterClipFile(const Qorm::ClipPtr &clip) = 0;
    virtual QFileInfo createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment)
        = 0;
    // Refuses a log entry that is not stored (a log entry id below 0).
    virtual QFileInfo createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment)
        = 0;
    // Clips that share one timecode period.
    virtual QFileInfo createMulticamFile(const QList<Qorm::ClipPtr> &clips) = 0;
    virtual QFileInfo createSequenceFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) = 0;
    virtual QFileInfo createSequenceGroupFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) = 0;
    virtual QFileInfo createProjectFile(const Qorm::Projects::FolderStructure &structure) = 0;
    // The rows of the indexes as an HTML table, in the named file or, for an empty name, a new
    // temporary one; its path, or an empty text when nothing was written.
    virtual QString exportToHTMLFile(const QAbstractItemModel *model, const QList<QModelIndex> *indexes,
        const QString &fileName, ExportOption option)
        = 0;

    // Replaces the installed implementation; null removes it. GUI thread only.
    static void install(std::shared_ptr<DragExportAccess> access);
    // The installed implementation, or one that writes no file and groups drags as
    // DragUtil::alwaysDragAsGroup says.
    static DragExportAccess &instance();
};
