/*
 * Joins the known media spaces with the drives mounted on this machine and draws a status icon for
 * each combination of states. Either setter replaces its input and rebuilds the map by uuid that
 * the look-ups read, so the two may be called in any order. Icons are made on first request and
 * kept under a key of state bits. They are QPixmaps, which Qt ties to the GUI thread.
 */
#include "model/storage/MediaSpaceStore.h"

#include <QPainter>

namespace Storage {

class MediaSpaceStore::MediaSpaceStoreImpl : public QObject
{
public:
    explicit MediaSpaceStoreImpl(QObject *parent)
        : QObject(parent)
    {
    }

    void rebuild()
    {
        QMap<QUuid, MediaSpaceWithState> byId;
        // A space counts as mounted when its share name is exactly a key of the drive map. Of two
        // spaces with the same uuid the later one in the list stays.
        for (const Qorm::MediaSpaceData &space : mediaSpaces)
            byId.insert(space.mediaSpaceUUID(), MediaSpaceWithState(space, mountedDrives.contains(shareName(space))));
        spacesById = byId;
    }

    QMap<QString, QDir> mountedDrives;
    QList<Qorm::MediaSpaceData> mediaSpaces;
    QMap<QUuid, MediaSpaceWithState> spacesById;
    // Every input of a picture is a bit of its key, so an icon never goes stale.
    mutable QMap<int, QPixmap> icons;
};

namespace {

struct StatusMarks
{
    QPixmap offline;
    QPixmap archived;
};

const StatusMarks &statusMarks()
{
    // Loaded on the first call rather than at program start, because a QPixmap needs the GUI
    // application to exist.
    static const StatusMarks marks {QPixmap(QStringLiteral(":/icons/status/offline_on_8")),
        QPixmap(QStringLiteral(":/icons/status/archived_on_8"))};
    return marks;
}

} // namespace

MediaSpaceWithState::MediaSpaceWithState(const Qorm::MediaSpaceData &space, bool mounted)
    : Qorm::MediaSpaceData(space)
    , m_mounted(mounted)
{
}

QString shareName(const Qorm::MediaSpaceData &space)
{
    switch (space.type()) {
    case Qorm::SpaceTypeVelmorant:
        return space.velmorantCredentials().smbShare;
    case Qorm::SpaceTypeSmb:
    case Qorm::SpaceTypeZrt:
        return space.smbCredentials().share;
    case Qorm::SpaceTypeIsis:
        return space.isisCredentials().workspace;
    case Qorm::SpaceTypeAzureSmb:
        return space.azureSMBCredentials().share;
    default:
        return QString();
    }
}

// A valid, mountable, mounted space with status 0 gives 2 + 4 + 16 + 64 = 86. Six bits allow at
// most 64 keys, which bounds the icon cache. A new state that alters the picture needs its own bit
// here, or spaces that differ in it would share one icon.
int generateKey(const MediaSpaceWithState &space)
{
    int key = 0;
    if (space.isValid())
        key |= 2;
    if (space.userMountable())
        key |= 4;
    if (space.userAccessLevel() == Qorm::AccessBrowse)
        key |= 8;
    if (space.status() == 0)
        key |= 16;
    if (space.isArchive())
        key |= 32;
    if (space.mounted())
        key |= 64;
    return key;
}

QPixmap addStatusIcons(const QPixmap &pixmap, bool online, bool archived)
{
    // The strip is added even when no mark is drawn, so icons from equal bases stay equally wide:
    // 16x16 becomes 24x16, with the mark starting at x = 16.
    QPixmap widened(pixmap.width() + 8, pixmap.height());
    // A picture that did not load has no height to widen.
    if (widened.isNull())
        return widened;
    // A new pixmap has undefined content, which would show in the strip.
    widened.fill(Qt::transparent);
    QPainter painter(&widened);
    painter.drawPixmap(0, 0, pixmap);
    paintStatusIcons(&painter, QPoint(0, 0), pixmap.size(), online, archived);
    return widened;
}

void paintStatusIcons(QPainter *painter, const QPoint &position, const QSize &size, bool online, bool archived)
{
    if (!painter)
        return;
    const QPoint at(position.x() + size.width(), position.y());
    // One mark at most: an archived space that is also offline shows only the archive mark.
    if (archived)
        painter->drawPixmap(at, statusMarks().archived);
    else if (!online)
        painter->drawPixmap(at, statusMarks().offline);
}

MediaSpaceStore::MediaSpaceStore()
    : d(new MediaSpaceStoreImpl(this))
{
}

MediaSpaceStore::~MediaSpaceStore() = default;

MediaSpaceStore *MediaSpaceStore::instance()
{
    // Never deleted, so its pixmaps are not torn down after the application object at exit.
    static MediaSpaceStore *store = new MediaSpaceStore;
    return store;
}

void MediaSpaceStore::setMountedDrives(const QMap<QString, QDir> &drives)
{
    d->mountedDrives = drives;
    d->rebuild();
}

void MediaSpaceStore::setMediaSpaces(const QList<Qorm::MediaSpaceData> &spaces)
{
    d->mediaSpaces = spaces;
    d->rebuild();
}

MediaSpaceWithState MediaSpaceStore::mediaSpace(const QUuid &uuid) const
{
    // An unknown uuid gives a default-constructed space, not an error.
    return d->spacesById.value(uuid);
}

QList<MediaSpaceWithState> MediaSpaceStore::mediaSpaces() const
{
    // In the order of the uuids, not of the list given to setMediaSpaces().
    return d->spacesById.values();
}

QPixmap MediaSpaceStore::getStatusIcon(const MediaSpaceWithState &space) const
{
    const int key = generateKey(space);
    const auto cached = d->icons.constFind(key);
    if (cached != d->icons.constEnd())
        return cached.value();
    // Mountability is asked first: a space the user cannot mount gets the asset group picture
    // whether or not it is mounted.
    const char *base = !space.userMountable() ? ":/icons/assetgroup-on"
        : space.mounted()                     ? ":/icons/mediaspace-on"
                                              : ":/icons/mediaspace";
    const QPixmap icon = addStatusIcons(QPixmap(QString::fromLatin1(base)), space.status() == 0, space.isArchive());
    d->icons.insert(key, icon);
    return icon;
}

QPixmap MediaSpaceStore::getStatusIcon(const QUuid &uuid) const
{
    return getStatusIcon(mediaSpace(uuid));
}

} // namespace Storage
