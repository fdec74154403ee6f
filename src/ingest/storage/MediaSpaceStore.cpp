/*
 * Answers every query from a map built afresh out of the provider's list. Nothing is cached here,
 * so a returned space is a snapshot that does not follow later changes, and setMounted() on it
 * does not reach the store.
 */
#include "ingest/storage/MediaSpaceStore.h"
#include "model/mounts/MediaSpaceProvider.h"

#include <QMap>

namespace Storage {

namespace {

const char *const mediaSpaceIcon = ":/icons/mediaspace";

QMap<QUuid, MediaSpaceWithState> spacesById()
{
    QMap<QUuid, MediaSpaceWithState> spaces;
    // The mounted flag is left at its default, false.
    for (const Qorm::MediaSpaceData &space : MountUtils::MediaSpaceProvider::mediaSpaces())
        spaces.insert(space.mediaSpaceUUID(), MediaSpaceWithState(space));
    return spaces;
}

} // namespace

MediaSpaceWithState::MediaSpaceWithState(const Qorm::MediaSpaceData &space, bool mounted)
    : Qorm::MediaSpaceData(space)
    , m_mounted(mounted)
{
}

MediaSpaceStore::MediaSpaceStore() = default;

MediaSpaceStore::~MediaSpaceStore() = default;

MediaSpaceStore *MediaSpaceStore::instance()
{
    static MediaSpaceStore *store = new MediaSpaceStore;
    return store;
}

MediaSpaceWithState MediaSpaceStore::mediaSpace(const QUuid &uuid) const
{
    // Even a single id costs a walk over the provider's whole list; for many ids, take
    // mediaSpaces() once.
    return spacesById().value(uuid);
}

QList<MediaSpaceWithState> MediaSpaceStore::mediaSpaces() const
{
    return spacesById().values();
}

QPixmap MediaSpaceStore::getStatusIcon(const MediaSpaceWithState &) const
{
    // QPixmap's own cache keeps the loaded picture.
    return QPixmap(QString::fromLatin1(mediaSpaceIcon));
}

QPixmap MediaSpaceStore::getStatusIcon(const QUuid &) const
{
    // Every space shows the same icon so far, so the space need not be looked up.
    return getStatusIcon(MediaSpaceWithState());
}

} // namespace Storage
