// Drops on the media browser's models and their list view, which any program may make: the first
// byte picks the formats the drag carries (the browser's own four, plain text, and a made-up one),
// the second the action and the place, and the rest, cut at zero bytes, is each format's data in
// turn. Files are refused unless the drag holds clip ids; nothing else is; a drop never adds or
// removes a row.
#include "FuzzSupport.h"
#include "model/browser/MediaMetaDataAssetModel.h"
#include "model/browser/MediaMetaDataDirectoryModel.h"
#include "model/browser/MediaMetaDataSortModel.h"

#include <QApplication>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>

#include <cstdint>

namespace {

const char *const formats[] = {"text/uri-list", "application/asset.id.list", "application/clip.id.list",
    "application/file.path.list", "text/plain", "application/x-other"};

// What the models answer: only files without clip ids are refused.
bool expected(const QMimeData &mime)
{
    return !(!mime.hasFormat(QStringLiteral("application/clip.id.list")) && mime.hasUrls());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static MediaMetaDataAssetModel assets;
    static MediaMetaDataDirectoryModel directories;
    static MediaMetaDataSortModel sorted;
    static QListView *view = nullptr;
    if (!view) {
        sorted.setSourceModel(&assets);
        view = new QListView;
        view->setModel(&sorted);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->resize(200, 200);
        view->show();
    }
    const QList<QByteArray> parts = fuzzBytes(data, size, 2).split('\0');
    QMimeData mime;
    int part = 0;
    for (int i = 0; i < 6; ++i) {
        if (data[0] & (1 << i))
            mime.setData(QLatin1String(formats[i]), parts.value(part++));
    }
    const Qt::DropAction action = (data[1] & 1) ? Qt::MoveAction : Qt::CopyAction;
    const int row = (data[1] & 2) ? int(data[1] >> 4) - 1 : -1;
    const bool want = expected(mime);

    const int assetRows = assets.rowCount();
    const int directoryRows = directories.rowCount();
    check(assets.dropMimeData(&mime, action, row, 0, QModelIndex()) == want);
    check(directories.dropMimeData(&mime, action, row, 0, QModelIndex()) == want);
    assets.canDropMimeData(&mime, action, row, 0, QModelIndex());
    directories.canDropMimeData(&mime, action, row, 0, QModelIndex());
    sorted.canDropMimeData(&mime, action, row, 0, QModelIndex());
    sorted.dropMimeData(&mime, action, row, 0, QModelIndex());

    // The list view's drop, as a drag from another program ends on it.
    const QPointF at((data[1] >> 2) & 3 ? 10 : 150, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);

    check(assets.rowCount() == assetRows && directories.rowCount() == directoryRows);
    return 0;
}
