#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QUuid>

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

// The process-wide keeper of the media spaces that the lists and directory views show, with
// their icons. The spaces are the media-space provider's (MountUtils::MediaSpaceProvider); no
// drive is known to be mounted yet, and every space shows the same plain icon. GUI thread only.
class MediaSpaceStore : public QObject
{
    Q_OBJECT

public:
    MediaSpaceStore();
    ~MediaSpaceStore() override;

    // Made on first use and never destroyed.
    static MediaSpaceStore *instance();

    // A copy of the known space with that id; a default one (not valid, not mounted) when unknown.
    MediaSpaceWithState mediaSpace(const QUuid &uuid) const;
    // Every known space, by ascending id; a later space with the same id replaces an earlier one.
    QList<MediaSpaceWithState> mediaSpaces() const;
    QPixmap getStatusIcon(const MediaSpaceWithState &space) const;
    // The icon of the space with that id, also for an unknown id.
    QPixmap getStatusIcon(const QUuid &uuid) const;

signals:
    void mediaSpacesChanged();
};

} // namespace Storage
