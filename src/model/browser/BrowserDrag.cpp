#include "LibraryLogging.h"
#include "model/browser/BrowserDragData.h"
#include "model/browser/BrowserDragPipeline.h"
#include "model/browser/DragFacts.h"
#include "model/browser/InternalDragData.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragFileSteps.h"
#include "model/entries/AssetEntry.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <optional>

QStringList MediaMetaDataModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("application/asset.id.list"),
        QStringLiteral("application/clip.id.list"), QStringLiteral("application/file.path.list")};
}

QMimeData *MediaMetaDataModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new BrowserDragData;
    if (DragKeys::modifiers().testFlag(Qt::AltModifier)) {
        // Only the rows as an HTML table: a drop target then takes the table, not the media. The
        // page and its pictures are written on a worker while the drag goes on.
        startDragFiles(data,
            {DragFileStep::of(DragExportAccess::instance().pendingHTMLFile(
                                  this, indexes, QString(), DragExportAccess::ExportThumbnails),
                QStringLiteral("Created a html file:"), QString())});
        return data;
    }

    QList<AssetEntry> entries;
    for (const QModelIndex &index : indexes) {
        // One entry per row, whichever columns are selected.
        if (index.isValid() && index.column() == 0)
            entries << entry(index);
    }
    startDrag(data, entries, nullptr);
    return data;
}

void MediaMetaDataModel::startDrag(
    PendingDragData *data, const QList<AssetEntry> &entries, const Qorm::Projects::FolderStructure *structure)
{
    qCDebug(lcLibrary) << "handleDrag:" << entries.size() << "entries";
    // The drag starts meanwhile: what the rows' files need is read on workers, the data written
    // once it has come, unless the drag has ended by then. The file list is offered from the
    // start, empty until then: other applications learn a drag's formats when it starts.
    const DragChoice choice = DragChoice::current();
    const bool captures = choice.finalCutProX;
    std::optional<Qorm::Projects::FolderStructure> folder;
    if (structure)
        folder = *structure;
    data->offerPending(QStringLiteral("text/uri-list"));
    data->readInBackground([entries, captures] { return readDragFacts(entries, captures); },
        [data, entries, folder, choice](const DragFacts &facts) {
            doInternalDrag(data, entries, facts);
            writeDragFiles(data, externalDragSteps(entries, folder ? &*folder : nullptr, facts, choice),
                [data](const QStringList &paths) { data->setCompleteWithFiles(paths); });
        });
}

void MediaMetaDataModel::handleDrag(
    QMimeData *data, const QList<AssetEntry> &entries, const Qorm::Projects::FolderStructure *structure)
{
    handleDrag(data, entries, structure, readDragFacts(entries, externalDragReadsCaptures()));
}

void MediaMetaDataModel::handleDrag(QMimeData *data, const QList<AssetEntry> &entries,
    const Qorm::Projects::FolderStructure *structure, const DragFacts &facts)
{
    qCDebug(lcLibrary) << "handleDrag:" << entries.size() << "entries";
    doExternalDrag(data, entries, structure, facts);
    doInternalDrag(data, entries, facts);
}
