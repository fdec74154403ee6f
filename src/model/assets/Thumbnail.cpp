/*
 * Fetches thumbnail pictures from the metadata service and draws them with their frame, badges and
 * status icons. For reading, fetch() and fetchPicture() run fetchBytes() and then readFetched(),
 * which tells a missing picture, a failed request and refused bytes apart. For drawing, paint()
 * sizes the area with pictureArea(), fits the picture through paintIntoRect() and
 * scaleToDrawInSize(), and lays paintStatusIcons() over it; addStatusIcons() and scaleForIcon()
 * build pixmaps from the same steps. The state kept between calls is the decoration images and the
 * tinted marker handles.
 */
#include "model/assets/Thumbnail.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "util/filetypes/FileType.h"
#include "util/icons/FileIcon.h"
#include "util/images/UtilImage.h"
#include "util/images/UtilPixmap.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPen>

namespace MediaMetaData {
namespace Thumbnail {

namespace {

const int IconWidth = 33;
const int IconHeight = 21;
// Compared with the height of the picture area, not of the cell; it also sets the spacing of the
// status icons.
const int SmallIconsBelowHeight = 45;
// Compared with the width of the picture area; it chooses between the two sizes of the sequence
// badge and its padlock.
const int SmallBadgeBelowWidth = 41;

// Kept as images: pixmaps must not outlive the application, these live for the process.
struct Decorations
{
    QImage sequence = QImage(QStringLiteral(":/sequences/sequence"));
    QImage sequenceSmall = QImage(QStringLiteral(":/sequences/sequence_small"));
    QImage padlockRed = QImage(QStringLiteral(":/padlock/red"));
    QImage padlockGreen = QImage(QStringLiteral(":/padlock/green"));
    QImage padlockYellow = QImage(QStringLiteral(":/padlock/yellow"));
    QImage padlockRedSmall = QImage(QStringLiteral(":/padlock/red_small"));
    QImage padlockGreenSmall = QImage(QStringLiteral(":/padlock/green_small"));
    QImage padlockYellowSmall = QImage(QStringLiteral(":/padlock/yellow_small"));
    QImage inHandle = QImage(QStringLiteral(":/style/in-handle"));
    QImage outHandle = QImage(QStringLiteral(":/style/out-handle"));
    QImage markerHandle = QImage(QStringLiteral(":/style/marker-handle"));
    QImage subclip = QImage(QStringLiteral(":/icons/status/subclip"));
    QImage subclipOn = QImage(QStringLiteral(":/icons/status/subclip_on"));
    QImage offline = QImage(QStringLiteral(":/icons/status/offline"));
    QImage offlineOn = QImage(QStringLiteral(":/icons/status/offline_on"));
    QImage archived = QImage(QStringLiteral(":/icons/status/archived"));
    QImage archivedOn = QImage(QStringLiteral(":/icons/status/archived_on"));
    QImage subclip8 = QImage(QStringLiteral(":/icons/status/subclip_8"));
    QImage subclipOn8 = QImage(QStringLiteral(":/icons/status/subclip_on_8"));
    QImage offline8 = QImage(QStringLiteral(":/icons/status/offline_8"));
    QImage offlineOn8 = QImage(QStringLiteral(":/icons/status/offline_on_8"));
    QImage archived8 = QImage(QStringLiteral(":/icons/status/archived_8"));
    QImage archivedOn8 = QImage(QStringLiteral(":/icons/status/archived_on_8"));
};

const Decorations &decorations()
{
    // Loaded on the first call and never changed afterwards, so references and pointers into it
    // stay good between calls.
    static const Decorations loaded;
    return loaded;
}

const QImage &padlock(int lockKind, bool small)
{
    const Decorations &d = decorations();
    switch (lockKind) {
    case 1: // locked by another user
        return small ? d.padlockRedSmall : d.padlockRed;
    case 2: // locked by me
        return small ? d.padlockGreenSmall : d.padlockGreen;
    // Any other kind, 0 included, shows the yellow padlock.
    default:
        return small ? d.padlockYellowSmall : d.padlockYellow;
    }
}

// One tinted handle per colour, for the life of the process; GUI thread only.
QImage markerHandle(const QColor &colour)
{
    static QHash<QRgb, QImage> tinted;
    const QRgb key = colour.rgb();
    auto found = tinted.constFind(key);
    if (found != tinted.constEnd())
        return found.value();
    // The tinting works on a pixmap, but the result goes back to an image because this static
    // cache lives as long as the process.
    QImage image = UtilPixmap::colorize(QPixmap::fromImage(decorations().markerHandle), colour, 1.0).toImage();
    tinted.insert(key, image);
    return image;
}

} // namespace

QImage blank()
{
    QImage image(177, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

QImage fetch(const QString &thumbnailID, const QSize &fitWithin)
{
    return fetchPicture(thumbnailID, fitWithin).picture;
}

Fetched fetchPicture(const QString &thumbnailID, const QSize &fitWithin)
{
    // Carries the 404 answer from the request to readFetched(), which could not tell it from other
    // failures by the empty bytes alone.
    bool missing = false;
    const QByteArray bytes = fetchBytes(thumbnailID, &missing);
    return readFetched(bytes, missing, fitWithin);
}

QByteArray fetchBytes(const QString &thumbnailID, bool *missing)
{
    Metadata::JSONClient *client = QormAPI::client();
    // The missing pointer must not be null, as it is written on success and on failure alike.
    // Bytes that did arrive are never reported as missing.
    const QByteArray bytes = client->getThumbnailData(thumbnailID);
    *missing = bytes.isEmpty() && client->getHttpStatusCode() == 404;
    return bytes;
}

Fetched readFetched(const QByteArray &bytes, bool missing, const QSize &fitWithin)
{
    Fetched fetched;
    // Nothing to decode: a 404 gives the blank picture, while any other failure gives a null one
    // with refused left false, so the caller may ask again.
    if (bytes.isEmpty()) {
        if (missing)
            fetched.picture = blank();
        return fetched;
    }
    UtilImage::NotDrawn notDrawn = UtilImage::NotDrawn::No;
    fetched.picture = UtilImage::readThumbnail(bytes, fitWithin, &notDrawn);
    // True when the outcome depends on the document itself: either nothing stopped the drawing, or
    // it hit the drawing limit, which it would hit again.
    const bool ofTheDocument = notDrawn == UtilImage::NotDrawn::No || notDrawn == UtilImage::NotDrawn::DrawingLimit;
    // All three must hold. A decoded picture is never refused, and a null one is not refused if
    // this thread is one that turns SVGs away, since another thread might still read it.
    fetched.refused = fetched.picture.isNull() && ofTheDocument && !UtilImage::refusesSvgHere();
    return fetched;
}

QSize adjustForAspectRatio(QSize size, Media::AspectRatio aspectRatio)
{
    if (!aspectRatio.isValid())
        return size;
    // With a ratio of 1.5, a size of 200 by 90 gives a width of 135, which fits, so the result is
    // 135 by 90. A size of 120 by 100 would need 150, so the width stays 120 and the height
    // becomes 80.
    const double ratio = aspectRatio.ratio();
    if (ratio == 1.0)
        return size;
    // Compared before it is made an int: a ratio of a stored setting may be far wider than any
    // area.
    const double width = ratio * size.height();
    if (width <= size.width())
        return QSize(int(width), size.height());
    return QSize(size.width(), int(size.width() / ratio));
}

QPixmap scaleToDrawInSize(QPixmap pixmap, QSize size, bool force)
{
    // Both sides must be strictly smaller for the pixmap to be left alone; one that reaches the
    // size in either direction goes through the scaling below.
    if (!force && pixmap.width() < size.width() && pixmap.height() < size.height())
        return pixmap;
    // Reached by a null pixmap when force is set, or when the size is itself empty.
    if (pixmap.isNull())
        return pixmap;
    // Landscape pictures up to 2:1 take the cell's shape (it already has the display aspect
    // ratio); portraits and panoramas keep their own.
    const bool keepShape = pixmap.height() >= pixmap.width() || pixmap.width() > 2 * pixmap.height();
    // Smooth scaling is kept for heights of 33 and up; smaller results, such as the 21 pixel
    // icons, use the faster one.
    const Qt::TransformationMode mode = size.height() >= 33 ? Qt::SmoothTransformation : Qt::FastTransformation;
    return pixmap.scaled(size, keepShape ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, mode);
}

void paintIntoRect(QPainter *painter, QRect rect, QPixmap pixmap, bool force)
{
    if (pixmap.isNull())
        return;
    const QPixmap scaled = scaleToDrawInSize(pixmap, rect.size(), force);
    // QRect::right() is the last pixel inside, hence the width less one. A pixmap 21 wide in a
    // rectangle from 0 to 32 starts at 16 - 10 = 6 and leaves 6 free pixels on each side.
    const int x = (rect.left() + rect.right()) / 2 - (scaled.width() - 1) / 2;
    const int y = (rect.top() + rect.bottom()) / 2 - (scaled.height() - 1) / 2;
    painter->drawPixmap(x, y, scaled);
}

void paintStatusIcons(QPainter *painter, QPoint point, QSize size, int flags, QColor markerColour, bool handles,
    bool sequence, int lockKind)
{
    const Decorations &d = decorations();
    const double x = point.x();
    const double y = point.y();
    const int w = size.width();
    const int h = size.height();
    // A one pixel pen draws an outline one pixel larger than its rectangle. For a width of 100 the
    // rectangle is 99 wide and the line covers exactly the 100 pixels of the picture.
    const QRect frame(point, QPoint(point.x() + w - 2, point.y() + h - 2));

    // Pen and brush are changed below; the matching restore() at the end gives the caller its
    // painter back as it was.
    painter->save();
    QPen grey(QColor(135, 135, 135), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(grey);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);

    if (sequence) {
        if (w < SmallBadgeBelowWidth) {
            const QImage &lock = padlock(lockKind, true);
            painter->drawImage(QPointF(x + 1, y + 1), d.sequenceSmall);
            // The padlock is placed from its own size, so it keeps its margin to the lower right
            // corner whichever image is chosen.
            painter->drawImage(QPointF(x + w - lock.width() - 1, y + h - lock.height() - 1), lock);
        } else {
            const QImage &lock = padlock(lockKind, false);
            painter->drawImage(QPointF(x + 4, y + 4), d.sequence);
            painter->drawImage(QPointF(x + w - lock.width() - 4, y + h - lock.height() - 4), lock);
        }
    }

    // Skipped for a size of 0 by 0, which addStatusIcons() passes for a null pixmap.
    if (handles && (w != 0 || h != 0)) {
        const double handleY = y + h - d.inHandle.height() - 2;
        painter->drawImage(QPointF(x + 2, handleY), d.inHandle);
        painter->drawImage(QPointF(x + w - d.outHandle.width() - 2, handleY), d.outHandle);
    }

    // An invalid colour is how a caller asks for no marker handle.
    if (markerColour.isValid()) {
        const QImage handle = markerHandle(markerColour);
        painter->drawImage(QPointF(x + (w - handle.width()) * 0.5, y + h - handle.height() - 2), handle);
    }

    // Drawn over the grey frame on the same rectangle, so it replaces it.
    if (flags & StatusRecording) {
        painter->setPen(QPen(Qt::red));
        painter->drawRect(frame);
    }

    const bool small = h < SmallIconsBelowHeight;
    const int step = small ? 8 : 15;
    // The icons start right at the edge of the picture, outside the frame. They need the
    // StatusColumnWidth pixels that pictureArea() and addStatusIcons() set aside.
    const double column = x + w;
    double iconY = y;
    const QImage *subclip = nullptr;
    // An online subclip wins when both subclip bits are set; with neither bit there is no icon and
    // the ones below move up. At a height of 100 the offsets are 0, 15 and 30 with a subclip icon,
    // and 0 and 15 without.
    if (flags & StatusHasOnlineSubclip)
        subclip = small ? &d.subclipOn8 : &d.subclipOn;
    else if (flags & StatusHasSubclips)
        subclip = small ? &d.subclip8 : &d.subclip;
    if (subclip) {
        painter->drawImage(QPointF(column, iconY), *subclip);
        iconY += step;
    }
    // One of the two bits is enough. The offline icon is drawn either way, and its "on" form is
    // the one for a clip that is neither online nor local.
    const bool reachable = flags & (StatusOnline | StatusLocal);
    painter->drawImage(
        QPointF(column, iconY), reachable ? (small ? d.offline8 : d.offline) : (small ? d.offlineOn8 : d.offlineOn));
    iconY += step;
    const bool archived = flags & StatusArchived;
    painter->drawImage(
        QPointF(column, iconY), archived ? (small ? d.archivedOn8 : d.archivedOn) : (small ? d.archived8 : d.archived));
    painter->restore();
}

QSize pictureArea(QSize size, Media::AspectRatio aspectRatio, int flags)
{
    // Must agree with the width paint() computes for itself, or the picture would be sized for one
    // area and centred in another.
    const int availableWidth = flags < 0 ? size.width() : size.width() - StatusColumnWidth;
    return adjustForAspectRatio(QSize(availableWidth, size.height()), aspectRatio);
}

void paint(QPainter *painter, QRect rect, Media::AspectRatio aspectRatio, QPixmap pixmap, QString path, int flags,
    QColor markerColour, bool handles, bool sequence, int lockKind)
{
    // Without a usable ratio the picture's own proportions decide the area.
    if (!aspectRatio.isValid())
        aspectRatio = Media::AspectRatio(pixmap.width(), pixmap.height(), Media::AspectRatio::Display);
    const int availableWidth = flags < 0 ? rect.width() : rect.width() - StatusColumnWidth;
    const QSize area = pictureArea(rect.size(), aspectRatio, flags);

    // A real thumbnail always fills the area; a file icon is only ever made smaller.
    bool force = true;
    if (pixmap.isNull() && !path.isEmpty()) {
        // The smaller side is asked for, so that a square icon fits in the area both ways.
        const QImage icon
            = FileIcon::instance()->thumbnail(QFileInfo(path).suffix().toLower(), qMin(area.width(), area.height()));
        if (!icon.isNull()) {
            pixmap = QPixmap::fromImage(icon);
            force = false;
        }
    }

    // Centred in the width left of the status column. A 116 by 100 cell with flags 0 and ratio 1.5
    // has 100 available and an area of 100 by 66, so the picture starts 0 across and 17 down.
    const QPoint topLeft(
        rect.left() + availableWidth / 2 - area.width() / 2, rect.top() + rect.height() / 2 - area.height() / 2);
    if (!pixmap.isNull())
        paintIntoRect(painter, QRect(topLeft, area), pixmap, force);
    if (flags >= 0)
        paintStatusIcons(painter, topLeft, area, flags, markerColour, handles, sequence, lockKind);
}

QPixmap addStatusIcons(QPixmap pixmap, int flags, QColor markerColour, bool handles, bool sequence, int lockKind)
{
    // A null pixmap still gives a result 16 wide and 1 high: with a height of 0 the result would
    // be null and could not be painted on.
    QPixmap result(pixmap.width() + StatusColumnWidth, qMax(pixmap.height(), 1));
    result.fill(Qt::transparent);
    QPainter painter(&result);
    if (!pixmap.isNull())
        painter.drawPixmap(0, 0, pixmap);
    paintStatusIcons(&painter, QPoint(0, 0), pixmap.size(), flags, markerColour, handles, sequence, lockKind);
    // The painter has to let go of the pixmap before it is handed to the caller.
    painter.end();
    return result;
}

void addSubClipHandles(QPixmap *pixmap, double scale)
{
    // A painter cannot be opened on a null pixmap.
    if (!pixmap || pixmap->isNull())
        return;
    QImage in = decorations().inHandle;
    QImage out = decorations().outHandle;
    if (scale != 1.0) {
        in = in.scaled(in.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        out = out.scaled(out.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QPainter painter(pixmap);
    // The same 2 pixel margin as in paintStatusIcons(); both handles take their height from the in
    // handle.
    const int y = pixmap->height() - in.height() - 2;
    painter.drawImage(QPoint(2, y), in);
    painter.drawImage(QPoint(pixmap->width() - out.width() - 2, y), out);
}

QSize iconSize()
{
    return QSize(IconWidth, IconHeight);
}

QPixmap scaleForIcon(QPixmap pixmap)
{
    QPixmap icon(IconWidth, IconHeight);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    // Not forced, so small pictures keep their size: 16 by 16 is drawn unscaled at 9, 3. A 177 by
    // 100 thumbnail is scaled to the full 33 by 21.
    paintIntoRect(&painter, QRect(0, 0, IconWidth, IconHeight), pixmap, false);
    painter.end();
    return icon;
}

QPixmap scaleForIcon(QImage image)
{
    return scaleForIcon(QPixmap::fromImage(image));
}

QPixmap forFileType(Util::FileType fileType)
{
    if (fileType.isNull()) {
        QPixmap icon(IconWidth, IconHeight);
        icon.fill(Qt::transparent);
        return icon;
    }
    // Should no icon be found and the image be null, paintIntoRect() draws nothing and the result
    // is the same empty icon as for the null type.
    return scaleForIcon(FileIcon::instance()->thumbnail(fileType.standardSuffix(), IconHeight));
}

} // namespace Thumbnail
} // namespace MediaMetaData
