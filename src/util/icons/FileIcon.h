#pragma once

#include <QSharedPointer>
#include <QString>

#include <functional>

class QIcon;
class QImage;

// The desktop's icon for files with a given extension, drawn at a given size, cached per
// extension and power-of-two size for the life of the process.
class FileIcon
{
public:
    // Where the icon of an extension (lower case, no dot) comes from; a null icon means none.
    using IconSource = std::function<QIcon(const QString &extension)>;

    static FileIcon *instance();

    // An empty source means the desktop's icons (desktopIcon).
    explicit FileIcon(IconSource source = IconSource());
    ~FileIcon();

    QImage thumbnail(const QString &extension, int size) const;
    // The icon drawn into a size by size image, without the cache; a null image when there is none.
    QImage innerThumbnail(const QString &extension, int size) const;

    // The icon theme's icon for the extension's MIME type, else the file icon provider's.
    static QIcon desktopIcon(const QString &extension);

    class FileIconPrivate;

private:
    Q_DISABLE_COPY(FileIcon)
    QSharedPointer<FileIconPrivate> d;
};
