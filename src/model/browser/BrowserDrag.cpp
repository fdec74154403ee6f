#include "model/browser/MediaMetaDataModel.h"
#include "model/entries/AssetEntry.h"

#include <QMimeData>

// The drag of browser rows; filled in by the drag pipeline.
QStringList MediaMetaDataModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("application/asset.id.list"),
        QStringLiteral("application/clip.id.list"), QStringLiteral("application/file.path.list")};
}

QMimeData *MediaMetaDataModel::mimeData(const QModelIndexList &) const
{
    return new QMimeData;
}

void MediaMetaDataModel::handleDrag(QMimeData *, const QList<AssetEntry> &, const Qorm::Projects::FolderStructure *) { }
