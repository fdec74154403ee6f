#include "media/encodings/VideoDescriptor.h"

#include <QVariantMap>

namespace Media {

VideoDescriptor::~VideoDescriptor() = default;

void VideoDescriptor::setIndexStart(qint64 indexStart)
{
    if (!isValid())
        return;
    QVariantMap map = mxfData().toMap();
    if (map.contains(QStringLiteral("frameIndexOffset")))
        return;
    // A missing essence start counts as 0 (and the lookup leaves an empty "dataOffset" behind).
    const qint64 dataOffset = map[QStringLiteral("dataOffset")].toLongLong();
    map.insert(QStringLiteral("frameIndexOffset"), indexStart - dataOffset);
    setMxfData(map);
}

} // namespace Media
