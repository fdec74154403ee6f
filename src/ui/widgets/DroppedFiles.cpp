/*
 * Reads pictures and lines of text from files and drags, and words the notices for pictures that
 * cannot be shown. Paths must name a regular file before UtilImage or the line reader opens them.
 * A drag is read in two steps: encodedPictures collects the offered bytes and readEncodedPicture
 * returns the first that decodes; imageFromMimeData joins the two. The results passed back in
 * notDrawn and refused are what notShown and droppedNotShown choose their sentence from.
 */
#include "ui/widgets/DroppedFiles.h"

#include "util/images/UtilImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

namespace DroppedFiles {

namespace {

// A FIFO or a device would block the GUI thread or never end: only regular files (or links to
// them) are read.
bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QPixmap loadPicture(const QString &path)
{
    return QPixmap::fromImage(loadImage(path));
}

QImage loadImage(const QString &path, UtilImage::NotDrawn *notDrawn, QString *refused)
{
    if (path.isEmpty() || !isRegularFile(path))
        return QImage();
    return UtilImage::readImageFile(path, QByteArray(), QImage(), notDrawn, refused);
}

QStringList readValueLines(QIODevice *device, int maxLines)
{
    QStringList lines;
    if (!device || maxLines <= 0)
        return lines;
    // One budget covers the whole read, skipped lines included, so a file that is one endless line
    // costs no more than 1 MiB.
    qint64 budget = MaximumTextBytes;
    while (lines.size() < maxLines && budget > 0) {
        // Room for the longest line with its "\r\n" (readLine keeps one byte for a terminating zero).
        const QByteArray chunk = device->readLine(qMin<qint64>(budget, MaximumLineBytes + 2) + 1);
        // An empty chunk means the end of the data or a failed read, since even a blank line
        // brings its line end.
        if (chunk.isEmpty())
            break;
        budget -= chunk.size();
        // A chunk without a line end is a whole line only at the end of the data. Of a 3000-byte
        // line the first 1026 bytes arrive here; the loop reads on to its line end, so that the
        // tail is not taken for a line of its own.
        if (!chunk.endsWith('\n') && !device->atEnd()) {
            // Too long (or cut by the budget): the rest of the line goes unread into nothing.
            while (budget > 0) {
                const QByteArray rest = device->readLine(qMin<qint64>(budget, 64 * 1024) + 1);
                if (rest.isEmpty())
                    break;
                budget -= rest.size();
                if (rest.endsWith('\n'))
                    break;
            }
            continue;
        }
        int length = chunk.size();
        while (length > 0 && (chunk.at(length - 1) == '\n' || chunk.at(length - 1) == '\r'))
            --length;
        // A line of 1025 bytes and "\n" still fits the 1026-byte read and arrives whole, so the
        // limit is checked again without the line end.
        if (length > MaximumLineBytes)
            continue;
        // Blank and overlong lines do not count towards maxLines: with a limit of 2, the lines
        // "a", "" and "b" give both values.
        const QString text = QString::fromUtf8(chunk.constData(), length).trimmed();
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

QStringList readValueLines(const QString &path, int maxLines)
{
    if (!isRegularFile(path))
        return QStringList();
    QFile file(path);
    // Opened without QIODevice::Text, so the "\r" of a Windows line end reaches the reader, which
    // strips it itself.
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return readValueLines(&file, maxLines);
}

QList<QByteArray> encodedPictures(const QMimeData *mime)
{
    QList<QByteArray> encoded;
    if (!mime || !mime->hasImage())
        return encoded;
    for (const QString &format : mime->formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        const QByteArray bytes = mime->data(format);
        if (!bytes.isEmpty())
            encoded << bytes;
    }
    return encoded;
}

QImage readEncodedPicture(const QList<QByteArray> &encoded, UtilImage::NotDrawn *notDrawn, QString *refused)
{
    for (const QByteArray &bytes : encoded) {
        UtilImage::NotDrawn stopped = UtilImage::NotDrawn::No;
        QString why;
        const QImage image = UtilImage::readImage(bytes, QByteArray(), QSize(), QSize(), &stopped, &why);
        // The last stop is kept but the first refusal. Neither is reset when a later picture
        // reads, so they explain a failure only if the returned image is null. The caller sets
        // their starting values: notDrawn stays untouched when nothing stopped, and a refused that
        // is not empty is never overwritten.
        if (notDrawn && stopped != UtilImage::NotDrawn::No)
            *notDrawn = stopped;
        if (refused && !why.isEmpty() && refused->isEmpty())
            *refused = why;
        if (!image.isNull())
            return image;
    }
    return QImage();
}

QString notShown(const QString &fileName, UtilImage::NotDrawn notDrawn, const QString &refused)
{
    // A refusal outranks notDrawn. Both texts go into a single arg() call, so a file name that
    // contains "%2" is not itself filled in.
    if (!refused.isEmpty())
        return QCoreApplication::translate("DroppedFiles", "%1 was refused: %2").arg(fileName, refused);
    switch (notDrawn) {
    case UtilImage::NotDrawn::NoDrawingProgram:
        return QCoreApplication::translate("DroppedFiles",
            "%1 is an SVG picture, and the program that draws SVG pictures is missing or does not start.")
            .arg(fileName);
    case UtilImage::NotDrawn::DrawingLimit:
        return QCoreApplication::translate(
            "DroppedFiles", "%1 is an SVG picture that takes more to draw than a picture is allowed.")
            .arg(fileName);
    // Stopped by what says nothing of the document: read again, it may well be drawn.
    case UtilImage::NotDrawn::Stopped:
        return QCoreApplication::translate("DroppedFiles",
            "%1 is an SVG picture that could not be drawn this time: drop or choose it again to draw it.")
            .arg(fileName);
    case UtilImage::NotDrawn::No:
        break;
    }
    return QCoreApplication::translate("DroppedFiles", "%1 holds no picture that can be shown.").arg(fileName);
}

QString droppedNotShown(UtilImage::NotDrawn notDrawn, const QString &refused)
{
    if (!refused.isEmpty())
        return QCoreApplication::translate("DroppedFiles", "The picture dropped was refused: %1").arg(refused);
    // Without a default case, a compiler that warns of unhandled enumerators points here and to
    // notShown when NotDrawn grows.
    switch (notDrawn) {
    case UtilImage::NotDrawn::NoDrawingProgram:
        return QCoreApplication::translate("DroppedFiles",
            "The picture dropped is an SVG picture, and the program that draws SVG pictures is missing or does "
            "not start.");
    case UtilImage::NotDrawn::DrawingLimit:
        return QCoreApplication::translate(
            "DroppedFiles", "The picture dropped is an SVG picture that takes more to draw than a picture is allowed.");
    case UtilImage::NotDrawn::Stopped:
        return QCoreApplication::translate("DroppedFiles",
            "The picture dropped is an SVG picture that could not be drawn this time: drop it again to draw it.");
    case UtilImage::NotDrawn::No:
        break;
    }
    return QCoreApplication::translate("DroppedFiles", "The picture dropped cannot be shown.");
}

QImage imageFromMimeData(const QMimeData *mime)
{
    if (!mime || !mime->hasImage())
        return QImage();
    // The reasons for a failure are dropped here; a caller that wants to show a notice takes the
    // two steps itself.
    const QImage image = readEncodedPicture(encodedPictures(mime));
    if (!image.isNull())
        return image;
    // No encoded picture: a QImage handed over inside the program, already decoded. Another
    // program's drag offers its pictures encoded only, so Qt's own decoding is never reached here.
    if (mime->formats().filter(QStringLiteral("image/")).isEmpty())
        return qvariant_cast<QImage>(mime->imageData());
    return QImage();
}

} // namespace DroppedFiles
