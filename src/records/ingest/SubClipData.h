#pragma once

#include "media/core/Timecode.h"

#include <QString>
#include <QUuid>
#include <QVariant>

namespace Qorm {

// A virtual sub-clip to be made on a clip, as the body of the metadata service's sub-clip
// request. The creator fills the fields directly.
class SubClipData
{
public:
    QString clipName;
    Media::Timecode timecodeIn;
    Media::Timecode timecodeOut;
    QUuid assetUuid;
    int projectId = -1;
    // Written and read only together with a project.
    int projectFolderId = -1;
    QString thumbnail;

    void clear() { *this = SubClipData(); }

    // Only what is set; an empty record gives an empty map.
    QVariant toJSON() const;
    // Clears first; never fails.
    bool fromJSON(const QVariant &value);
};

} // namespace Qorm
