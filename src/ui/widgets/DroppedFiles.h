#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "util/images/UtilImage.h"

class QIODevice;
class QMimeData;

// What the kit takes from files and pictures that users drop or choose: bounded reads, so that a
// dropped file of any size or a picture whose header declares gigabytes costs no more than a
// real one.
namespace DroppedFiles {

// Bytes read from one dropped text file; the rest is not looked at.
const qint64 MaximumTextBytes = 1024 * 1024;
// A line longer than this (in bytes) is no value: it is skipped.
const int MaximumLineBytes = 1024;

// The picture in a regular file, read header first (UtilImage::readImage): null when the file is
// missing, not a regular file, unreadable, no picture or declares a size beyond the program's caps.
QPixmap loadPicture(const QString &path);
// The same as an image: usable on any thread. notDrawn, when given, is told whether an SVG was
// left undrawn by its drawing program (UtilImage::NotDrawn), refused why an SVG was refused.
QImage loadImage(const QString &path, UtilImage::NotDrawn *notDrawn = nullptr, QString *refused = nullptr);

// The first maxLines lines of the text, each trimmed, blank ones skipped, within the caps above.
QStringList readValueLines(QIODevice *device, int maxLines);
// The same from a regular file; empty when it cannot be opened.
QStringList readValueLines(const QString &path, int maxLines);

// The picture a drag carries, null when none: encoded pictures (another program's drag) are
// read header first within the caps; a picture handed over whole inside the program is taken
// as it is.
QImage imageFromMimeData(const QMimeData *mime);
// What imageFromMimeData reads, in two steps: the encoded pictures the drag offers, taken on the
// GUI thread (the drag's data is reached through it), in the drag's order, and the first of
// them that reads, on any thread.
QList<QByteArray> encodedPictures(const QMimeData *mime);
QImage readEncodedPicture(
    const QList<QByteArray> &encoded, UtilImage::NotDrawn *notDrawn = nullptr, QString *refused = nullptr);

// What a notice says of a file the user gave (by its name) or a picture dropped that shows
// nothing: that it was refused and why (refused, as the read gave it), that it is an SVG whose
// drawing program is missing or reached its limits, or was stopped by what says nothing of the
// document (to be given again), or that it holds no picture.
QString notShown(const QString &fileName, UtilImage::NotDrawn notDrawn, const QString &refused = QString());
QString droppedNotShown(UtilImage::NotDrawn notDrawn, const QString &refused = QString());

} // namespace DroppedFiles
