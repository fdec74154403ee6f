/*
 * Prints, registers and stores the description of an ancillary data stream, with the encoding
 * reduced to its integer id and looked up again on reading.
 */
#include "media/streams/DataStreamInfo.h"

#include <QDataStream>
#include <QDebug>

namespace Media {

namespace {

// The initialiser's side effect is what matters: it makes the type storable through QVariant.
const int dataStreamInfoMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<DataStreamInfo>("Media::DataStreamInfo");
    return qRegisterMetaType<DataStreamInfo>("Media::DataStreamInfo");
}();

} // namespace

DataStreamInfo::DataStreamInfo(const ContainerPos &pos)
    : m_containerPos(pos)
{
}

DataStreamInfo::DataStreamInfo(const ContainerPos &pos, AncEncodingId::AncEncodingId encodingId)
    : m_containerPos(pos)
    , m_encoding(AncEncoding::fromIntId(encodingId))
{
}

QDebug operator<<(QDebug debug, const DataStreamInfo &info)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "DataStreamInfo(" << info.containerPos() << ", ";
    // space() writes a blank and turns automatic spacing on for the encoding; nospace() ends that
    // before the bracket.
    debug.space() << info.encoding();
    debug.nospace() << ')';
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const DataStreamInfo &info)
{
    return stream << info.containerPos() << qint32(info.encoding().intId());
}

// A short or corrupt stream leaves the information as it was.
QDataStream &operator>>(QDataStream &stream, DataStreamInfo &info)
{
    ContainerPos pos;
    qint32 id = 0;
    stream >> pos >> id;
    // The constructor looks the id up, so one the catalogue does not know still replaces info,
    // with the null encoding.
    if (stream.status() == QDataStream::Ok)
        info = DataStreamInfo(pos, AncEncodingId::AncEncodingId(id));
    return stream;
}

} // namespace Media
