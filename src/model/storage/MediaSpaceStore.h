#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUuid>

#include <memory>

class QPainter;

namespace Storage {

// A media space with whether its share is mounted on this computer.
class MediaSpaceWithState : public Qorm::MediaSpaceData
{
public:
    MediaSpaceWithState() = default;
    explicit MediaSpaceWithState(const Qorm::MediaSpaceData &space, bool mounted = false);

    bool mounted() const { return m_mounted; }
    void setMounted(bool mounted) { m_mounted = mounted; }

private:
    bool m_mounted = false;
};

// The name a space's share is mounted under: by type, the own storage's SMB share, the SMB or
// ZRT share, the ISIS workspace or the Azure share; empty for every other type.
QString shareName(const Qorm::MediaSpaceData &space);

// The bits that decide a space's status icon: 2 valid, 4 user-mountable, 8 browse access,
// 16 not removed, 32 archive, 64 mounted.
int generateKey(const MediaSpaceWithState &space);
// The pixmap 8 pixels wider, transparent, with the status marks at its right edge.
QPixmap addStatusIcons(const QPixmap &pixmap, bool online, bool archived);
// The archived mark for an archive, the offline mark for a space that is neither online nor an
// archive, nothing otherwise; at x = position.x + size.width.
void paintStatusIcons(QPainter *painter, const QPoint &position, const QSize &size, bool online, bool archived);

// The process-wide keeper of the media spaces that the lists and directory views show, with
// whether each is mounted here and their status icons. It holds what it was last given: the
// owner hands it the spaces (Storage::Server's list) and the mounted drives. GUI thread only.
class MediaSpaceStore : public QObject
{
    Q_OBJECT

public:
    MediaSpaceStore();
    ~MediaSpaceStore() override;

    // Made on first use and never destroyed.
    static MediaSpaceStore *instance();

    // Each replaces its part and works out every space's mount state again.
    void setMountedDrives(const QMap<QString, QDir> &drives);
    void setMediaSpaces(const QList<Qorm::MediaSpaceData> &spaces);

    // A copy of the known space with that id; a default one (not valid, not mounted) when unknown.
    MediaSpaceWithState mediaSpace(const QUuid &uuid) const;
    // Every known space, by ascending id; a later space with the same id replaces an earlier one.
    QList<MediaSpaceWithState> mediaSpaces() const;
    // Painted once per distinct generateKey and kept.
    QPixmap getStatusIcon(const MediaSpaceWithState &space) const;
    // The icon of the space with that id, also for an unknown id.
    QPixmap getStatusIcon(const QUuid &uuid) const;

signals:
    void mediaSpacesChanged();

private:
    class MediaSpaceStoreImpl;
    MediaSpaceStoreImpl *d;
};

} // namespace Storage
