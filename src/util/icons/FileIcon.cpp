/*
 * Turns a file extension into a square image of its icon and remembers it. thumbnail looks in the
 * cache under a read lock; on a miss innerThumbnail asks the icon source and paints, and the
 * result is stored under the write lock. The source is called without the lock held, so one shared
 * between threads must bear concurrent calls.
 */
#include "util/icons/FileIcon.h"
#include "LibraryLogging.h"

#include <QApplication>
#include <QDebug>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QMimeDatabase>
#include <QPainter>
#include <QPair>
#include <QReadWriteLock>

class FileIcon::FileIconPrivate
{
public:
    QReadWriteLock lock;
    QMap<QPair<QString, int>, QImage> cache;
    FileIcon::IconSource source;
};

namespace {

// The largest power of two not above size; 1 for sizes below 2.
int roundedSize(int size)
{
    int rounded = 1;
    // Halving size rather than doubling rounded keeps the comparison from overflowing for large
    // sizes. For 48 the bound is 24: 16 still doubles to 32, and 32 ends the loop.
    while (rounded <= size / 2)
        rounded *= 2;
    return rounded;
}

} // namespace

FileIcon *FileIcon::instance()
{
    static FileIcon icons;
    return &icons;
}

FileIcon::FileIcon(IconSource source)
    : d(new FileIconPrivate)
{
    d->source = source ? std::move(source) : IconSource(&FileIcon::desktopIcon);
}

FileIcon::~FileIcon() = default;

QImage FileIcon::thumbnail(const QString &extension, int size) const
{
    // "PDF" at 48 and "pdf" at 63 share the key (pdf, 32), so both get a 32 pixel image, smaller
    // than asked.
    const QPair<QString, int> key(extension.toLower(), roundedSize(size));
    {
        QReadLocker locker(&d->lock);
        const auto it = d->cache.constFind(key);
        if (it != d->cache.constEnd())
            return it.value();
    }
    // Asked outside the lock: two callers may ask at once, and the later store wins.
    const QImage image = innerThumbnail(key.first, key.second);
    QWriteLocker locker(&d->lock);
    // Null images are stored too, so an extension that gave no icon is not asked for again at that
    // size.
    d->cache.insert(key, image);
    return image;
}

QImage FileIcon::innerThumbnail(const QString &extension, int size) const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcLibrary) << "FileIcon::innerThumbnail: icons need a GUI application";
        return QImage();
    }
    const QIcon icon = d->source(extension);
    if (icon.isNull()) {
        qCWarning(lcLibrary) << "FileIcon::innerThumbnail: no icon for extension" << extension;
        return QImage();
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        qCWarning(lcLibrary) << "FileIcon::innerThumbnail: cannot make an image of size" << size;
        return QImage();
    }
    // A new QImage has uninitialised pixels, which would show wherever the icon is transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, size, size));
    painter.end();
    return image;
}

QIcon FileIcon::desktopIcon(const QString &extension)
{
    // Only the name is matched, so no such file has to exist.
    const QString fileName = QStringLiteral("file.") + extension;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon;
    if (type.isValid()) {
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
    }
    // Unknown to the theme: the generic file icon, drawn by the widget style that only a
    // QApplication has.
    if (icon.isNull() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        icon = QFileIconProvider().icon(QFileIconProvider::File);
    return icon;
}
