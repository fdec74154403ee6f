/*
 * Lets a stream's position be printed, held in a QVariant and stored as its URL followed by a
 * 32-bit index.
 */
#include "media/streams/ContainerPos.h"

#include <QDataStream>
#include <QDebug>

namespace Media {

namespace {

// Done during static initialisation, because QVariant looks up the stream operators by meta-type
// at run time.
const int containerPosMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<ContainerPos>("Media::ContainerPos");
    return qRegisterMetaType<ContainerPos>("Media::ContainerPos");
}();

} // namespace

ContainerPos::ContainerPos(const QUrl &file, int streamIndex)
    : m_file(file)
    , m_streamIndex(streamIndex)
{
}

QDebug operator<<(QDebug debug, const ContainerPos &pos)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ContainerPos(" << pos.file().toString() << ", " << pos.streamIndex() << ')';
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const ContainerPos &pos)
{
    return stream << pos.file() << qint32(pos.streamIndex());
}

// A short or corrupt stream leaves the position as it was.
QDataStream &operator>>(QDataStream &stream, ContainerPos &pos)
{
    QUrl file;
    qint32 index = -1;
    stream >> file >> index;
    // Just the stream's status counts: an intact record with index -1 is assigned too, and
    // isValid() then answers false.
    if (stream.status() == QDataStream::Ok)
        pos = ContainerPos(file, index);
    return stream;
}

} // namespace Media
