#pragma once

// The one media space that the player tests' clip files are found in: a Velmorant space over an
// SMB share, which the mount root's folder of that name stands for.

#include "model/mounts/MediaSpaceProvider.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace SequenceTest {

// Until the provider is installed again (with {} at the end of the test case).
inline void installShareSpace(const QUuid &id, const QString &share)
{
    MountUtils::MediaSpaceProvider::install([id, share] {
        Qorm::MediaSpaceData space;
        space.setName(QStringLiteral("space"));
        space.setMediaSpaceUUID(id);
        space.setType(Qorm::SpaceTypeVelmorant);
        Qorm::VelmorantCredentials credentials;
        credentials.smbShare = share;
        space.setVelmorantCredentials(credentials);
        return QList<Qorm::MediaSpaceData> {space};
    });
}

} // namespace SequenceTest
