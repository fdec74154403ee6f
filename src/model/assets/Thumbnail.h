#pragma once

#include "media/core/AspectRatio.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace Util {
class FileType;
}

// Asset thumbnails drawn the same way in every browser cell, list and dialog: the picture fitted
// to the display aspect ratio inside a thin frame, with a column of status icons beside it and the
// optional handles, marker handle, sequence badge and padlock. The painting runs in the GUI
// thread; the decoration pictures are loaded once, on first use.
namespace MediaMetaData {
namespace Thumbnail {

// Stands in for a thumbnail the server does not have: stored in its place, so that it is
// not asked for again. 177 by 100, 32-bit ARGB, black.
QImage blank();
// The picture stored under that id on the metadata service, decoded (an SVG drawn) to fit
// within fitWithin (UtilImage::readThumbnail; an invalid box is its whole box); the blank one
// when the service answers 404, a null image on any other failure. Blocks the caller on the
// request: views ask ThumbnailFetcher, which calls it in the background.
QImage fetch(const QString &thumbnailID, const QSize &fitWithin = QSize());
// The same, telling a picture refused from a request that failed: refused when the service
// gave bytes that hold no picture that can be shown (asked again, it would give the same), not
// when the request failed (a later one may not), when the bytes were an SVG refused only for
// the thread that read them (UtilImage::refusesSvgHere), nor when its drawing was stopped by
// what says nothing of it (UtilImage::NotDrawn: its program missing, its deadline passing on a
// loaded machine, a kill from outside).
struct Fetched
{
    QImage picture;
    bool refused = false;
};
Fetched fetchPicture(const QString &thumbnailID, const QSize &fitWithin = QSize());
// fetchPicture in its two steps, for a reader that decides the box once the bytes have come:
// the bytes (empty on a failure, and missing set when the service has none, 404), then the
// picture they hold within the box.
QByteArray fetchBytes(const QString &thumbnailID, bool *missing);
Fetched readFetched(const QByteArray &bytes, bool missing, const QSize &fitWithin);

// Clip status bits as the callers pass them; a negative flags value draws no frame and no icons.
enum StatusFlag {
    StatusOnline = 0x1,
    StatusArchived = 0x2,
    StatusLocal = 0x4,
    StatusRecording = 0x20,
    StatusSubClip = 0x40,
    StatusHasSubclips = 0x80,
    StatusHasOnlineSubclip = 0x100,
};

// The width of the status-icon column beside the picture.
constexpr int StatusColumnWidth = 16;

// The area paint() fits a picture into inside a rectangle of that size: less the status column
// (for flags of 0 or more), of the aspect ratio (the whole of it for an invalid one, where the
// picture keeps its own). What a picture is read to fit, for a cell of that size.
QSize pictureArea(QSize size, Media::AspectRatio aspectRatio, int flags);
// Paints a thumbnail into a cell. A null pixmap with a path shows the desktop's icon of its type.
void paint(QPainter *painter, QRect rect, Media::AspectRatio aspectRatio, QPixmap pixmap, QString path, int flags,
    QColor markerColour, bool handles, bool sequence, int lockKind);
// The frame and decorations around a picture area.
void paintStatusIcons(QPainter *painter, QPoint point, QSize size, int flags, QColor markerColour, bool handles,
    bool sequence, int lockKind);
// A copy 16 pixels wider, the picture at its left and its decorations around it.
QPixmap addStatusIcons(QPixmap pixmap, int flags, QColor markerColour, bool handles, bool sequence, int lockKind);
// Paints the in and out handles onto the pixmap itself.
void addSubClipHandles(QPixmap *pixmap, double scale);
// Paints the pixmap centred in the rectangle, fitted with scaleToDrawInSize.
void paintIntoRect(QPainter *painter, QRect rect, QPixmap pixmap, bool force);
// The pixmap fitted to the size. Without force a pixmap smaller both ways is left alone.
QPixmap scaleToDrawInSize(QPixmap pixmap, QSize size, bool force);
// The largest size of the aspect ratio that fits the size; unchanged for an invalid or 1.0 ratio.
QSize adjustForAspectRatio(QSize size, Media::AspectRatio aspectRatio);
// The size of the icons below: what a picture shown as one is read to fit.
QSize iconSize();
// A 33 by 21 transparent icon with the picture centred in it.
QPixmap scaleForIcon(QPixmap pixmap);
QPixmap scaleForIcon(QImage image);
// The 33 by 21 icon of a file type; an empty transparent icon for the null type.
QPixmap forFileType(Util::FileType fileType);

} // namespace Thumbnail
} // namespace MediaMetaData
