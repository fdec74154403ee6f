#include "LibraryLogging.h"
#include "model/browser/BrowserDragPipeline.h"
#include "model/browser/InternalDragData.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/entries/AssetEntry.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QStringList MediaMetaDataModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("application/asset.id.list"),
        QStringLiteral("application/clip.id.list"), QStringLiteral("application/file.path.list")};
}

QMimeData *MediaMetaDataModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    if (DragKeys::modifiers().testFlag(Qt::AltModifier)) {
        // Only the rows as an HTML table: a drop target then takes the table, not the media.
        const QString path = DragExportAccess::instance().exportToHTMLFile(
            this, &indexes, QString(), DragExportAccess::ExportThumbnails);
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            qCDebug(lcLibrary) << "Created a html file:" << path;
            QList<QUrl> urls = data->urls();
            urls << QUrl::fromLocalFile(path);
            data->setUrls(urls);
        }
        return data;
    }

    QList<AssetEntry> entries;
    for (const QModelIndex &index : indexes) {
        // One entry per row, whichever columns are selected.
        if (index.isValid() && index.column() == 0)
            entries << entry(index);
    }
    handleDrag(data, entries, nullptr);
    return data;
}

void MediaMetaDataModel::handleDrag(
    QMimeData *data, const QList<AssetEntry> &entries, const Qorm::Projects::FolderStructure *structure)
{
    qCDebug(lcLibrary) << "handleDrag:" << entries.size() << "entries";
    doExternalDrag(data, entries, structure);
    doInternalDrag(data, entries);
}
