// Drops fuzzed bytes onto the logging table as each format it takes (other programs drop there
// too): the first byte chooses the format and reorder mode, the second the drop row. A drop adds
// at most one row, a refused one changes nothing, and a reorder never adds or removes rows.
#include "CaptureSequence.h"
#include "FuzzSupport.h"
#include "model/logging/LogDragPayloads.h"
#include "model/logging/LogListEntry.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"

#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>

using FuzzCapture::capture;
using FuzzCapture::tc;

// Pictures of dropped ranges are scaled and kept as images the views paint.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 2);
    Logging::LoggingModel model;
    model.setSequences({capture()});
    // One stored entry and one not stored, in the clip.
    model.addEntry(Logging::LogListEntry(QList<int> {7}, QImage(), "Stored", tc(10, 1), tc(10, 2), "c", 2), -1);
    model.entry(model.index(0, 0))->setDatabaseID(5);
    model.addEntry(Logging::LogListEntry(QList<int> {7}, QImage(), "New", tc(10, 3), tc(10, 4), "c", 2), -1);
    const int rows = model.rowCount();

    QMimeData mime;
    const bool reorder = data[0] & 0x10;
    model.setDragReorder(reorder);
    switch (data[0] % 3) {
    case 0:
        mime.setData(QString::fromLatin1(Logging::DragMime::ClipMarkInOut), bytes);
        break;
    case 1:
        mime.setData(QString::fromLatin1(Logging::DragMime::LogEntryList), bytes);
        break;
    default:
        mime.setData(QStringLiteral("text/uri-list"), bytes);
        break;
    }
    const int row = int(data[1] % 5) - 1;
    const bool taken = model.dropMimeData(&mime, Qt::CopyAction, row, 0, QModelIndex());
    if (!taken || data[0] % 3 != 0) {
        check(model.rowCount() == rows);
    } else {
        check(model.rowCount() == rows || model.rowCount() == rows + 1);
        // A new row always has both points: it can be dragged out again.
        check(model.impl()->rowIsDragable(model.rowCount() - 1));
    }
    return 0;
}
