#pragma once

#include "media/core/AncEncodingId.h"
#include "media/encodings/AncEncoding.h"
#include "media/streams/ContainerPos.h"

#include <QMetaType>

class QDataStream;
class QDebug;

namespace Media {

// What a reader knows of one stream of ancillary data before reading it.
class DataStreamInfo
{
public:
    DataStreamInfo() = default;
    // With the null encoding.
    explicit DataStreamInfo(const ContainerPos &pos);
    // The catalogue's encoding of that id; the null encoding for an id it does not know.
    DataStreamInfo(const ContainerPos &pos, AncEncodingId::AncEncodingId encodingId);

    ContainerPos containerPos() const { return m_containerPos; }
    AncEncoding encoding() const { return m_encoding; }

private:
    ContainerPos m_containerPos;
    AncEncoding m_encoding;
};

QDebug operator<<(QDebug debug, const DataStreamInfo &info);
// The position, then the encoding by its id.
QDataStream &operator<<(QDataStream &stream, const DataStreamInfo &info);
QDataStream &operator>>(QDataStream &stream, DataStreamInfo &info);

} // namespace Media

Q_DECLARE_METATYPE(Media::DataStreamInfo)
