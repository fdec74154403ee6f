// Drops fuzzed bytes onto the markers table as each format a drag may carry (other programs drop
// there too): the first byte chooses the formats. Log entries are refused unread, files are
// handed on as the data names them, and a drop never adds or removes a row.
#include "CaptureSequence.h"
#include "FuzzSupport.h"
#include "model/markers/MarkerListEntry.h"
#include "model/markers/MarkersModel.h"

#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>

using FuzzCapture::capture;
using FuzzCapture::tc;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    static Markers::MarkersModel model;
    static bool shown = false;
    if (!shown) {
        model.setSequence(capture());
        model.addEntry(Markers::MarkerListEntry(tc(10, 1), QStringLiteral("m"), Qt::red), -1);
        shown = true;
    }
    const int rows = model.rowCount();

    QMimeData mime;
    const int choice = data[0] % 4;
    if (choice == 0 || choice == 3)
        mime.setData(QStringLiteral("text/uri-list"), bytes);
    if (choice == 1 || choice == 3)
        mime.setData(QStringLiteral("application/log.entry.list"), bytes);
    if (choice == 2)
        mime.setData(QStringLiteral("application/clip.mark.in.out"), bytes);

    QList<QUrl> handed;
    bool signalled = false;
    const QMetaObject::Connection connection
        = QObject::connect(&model, &Markers::MarkersModel::filesDropped, [&](const QList<QUrl> &files) {
              handed = files;
              signalled = true;
          });
    const bool taken = model.dropMimeData(&mime, Qt::CopyAction, -1, -1, QModelIndex());
    QObject::disconnect(connection);

    check(model.rowCount() == rows);
    check(taken == signalled);
    if (choice != 0)
        check(!taken);
    else
        check(taken == mime.hasUrls() && (!taken || handed == mime.urls()));
    return 0;
}
