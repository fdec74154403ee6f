// Drops on the preview's picture area (MediaPlayerWidget) come from any application: fuzzed
// payloads in the clip, log entry and marker formats and a fuzzed URI list. The first byte picks
// the formats the drag carries (bit 0 clip, 1 log entry, 2 marker, 3 URI list), the second how
// many of the rest are the payload; the others are the URI list. A drop names at most one thing:
// a record only from a payload that holds its ids, a file only by a local path that is neither
// an XML nor an AAF file.
#include "FuzzSupport.h"
#include "playback/players/MediaPlayerWidget.h"

#include <QApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>

#include <cstdint>

namespace {

QApplication *application = nullptr;
MediaPlayerWidget *widget = nullptr;

struct Dropped
{
    int emitted = 0;
    QList<int> ids;
    QString path;
};
Dropped dropped;

// The ids a payload of that many bytes holds, as the data stream writes them.
QList<int> idsOf(const QByteArray &payload, int count)
{
    if (payload.size() < 4 * count)
        return {};
    QDataStream stream(payload);
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        int id = 0;
        stream >> id;
        ids << id;
    }
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    application = new QApplication(*argc, *argv);
    // The simple display: drops do not depend on the display.
    MediaPlayerWidget::setOpenGLProbe([] { return false; });
    widget = new MediaPlayerWidget;
    QObject::connect(widget, &MediaPlayerWidget::clipDropped, [](int id) {
        ++dropped.emitted;
        dropped.ids = {id};
    });
    QObject::connect(widget, &MediaPlayerWidget::logEntryDropped, [](int clip, int entry) {
        ++dropped.emitted;
        dropped.ids = {clip, entry};
    });
    QObject::connect(widget, &MediaPlayerWidget::markerDropped, [](int clip, int marker) {
        ++dropped.emitted;
        dropped.ids = {clip, marker};
    });
    QObject::connect(widget, &MediaPlayerWidget::fileDropped, [](const QString &path) {
        ++dropped.emitted;
        dropped.path = path;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t formats = data[0];
    const QByteArray rest = fuzzBytes(data, size, 2);
    const QByteArray payload = rest.left(data[1]);
    const QByteArray uris = rest.mid(data[1]);
    QMimeData mime;
    if (formats & 1)
        mime.setData(QStringLiteral("application/preview/clip.id"), payload);
    if (formats & 2)
        mime.setData(QStringLiteral("application/preview/log.id"), payload);
    if (formats & 4)
        mime.setData(QStringLiteral("application/preview/marker.id"), payload);
    if (formats & 8)
        mime.setData(QStringLiteral("text/uri-list"), uris);

    dropped = Dropped();
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);

    check(dropped.emitted <= 1);
    if (formats & 1)
        check(dropped.ids == idsOf(payload, 1) && dropped.path.isEmpty());
    else if (formats & 6)
        check(dropped.ids == idsOf(payload, 2) && dropped.path.isEmpty());
    if (!dropped.path.isEmpty())
        check(!dropped.path.endsWith(QLatin1String(".xml")) && !dropped.path.endsWith(QLatin1String(".aaf")));
    return 0;
}
