// Files and pictures dropped on the fields panels and the image label come from anywhere: a
// text file's lines become button values, a picture file becomes an icon value, a dragged
// picture becomes a user's or a project's picture. The readers must take any bytes within
// their caps: at most 25 lines per file, each trimmed, none blank; pictures read header first.
//
// Input: a byte choosing the road (low two bits), then the file's or the drag's bytes.
#include "FuzzSupport.h"
#include "ui/widgets/ButtonPanel.h"
#include "ui/widgets/DroppedFiles.h"
#include "ui/widgets/IconPanel.h"
#include "ui/widgets/ImageLabel.h"

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>

namespace {

QTemporaryDir *folder()
{
    static QTemporaryDir dir;
    return &dir;
}

QString fileWith(const QByteArray &bytes, const QString &name)
{
    const QString path = folder()->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    file.write(bytes);
    return path;
}

void drop(QWidget *widget, const QMimeData *mime)
{
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent event(QPoint(1, 1), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void readLines(const QByteArray &bytes)
{
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QStringList lines = DroppedFiles::readValueLines(&buffer, 25);
    check(lines.size() <= 25);
    for (const QString &line : lines)
        check(!line.isEmpty() && line == line.trimmed() && !line.contains(QLatin1Char('\n')));
}

void dropTextFile(const QByteArray &bytes)
{
    ButtonPanel panel;
    panel.setEditable(true);
    panel.setValues({QStringLiteral("a")}, {});
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(fileWith(bytes, QStringLiteral("values.txt")))});
    drop(&panel, &mime);
    check(panel.itemCount() >= 1 && panel.itemCount() <= 26);
}

void dropPictureFile(const QByteArray &bytes)
{
    IconPanel panel;
    panel.setEditable(true);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(fileWith(bytes, QStringLiteral("value.png")))});
    drop(&panel, &mime);
    // The picture is read in the background and taken when it comes.
    while (panel.isReading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    QApplication::processEvents();
}

void dragPicture(const QByteArray &bytes)
{
    ImageLabel label;
    label.resize(64, 64);
    QMimeData mime;
    mime.setData(QStringLiteral("image/png"), bytes);
    mime.setData(QStringLiteral("application/x-qt-image"), bytes);
    drop(&label, &mime);
    // The picture is read in the background and taken when it comes.
    while (label.isReading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    const QPixmap taken = label.newImage();
    check(taken.isNull() || (taken.width() <= 64 && taken.height() <= 64));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    switch (data[0] & 3) {
    case 0:
        readLines(bytes);
        break;
    case 1:
        dropTextFile(bytes);
        break;
    case 2:
        dropPictureFile(bytes);
        break;
    default:
        dragPicture(bytes);
        break;
    }
    return 0;
}
