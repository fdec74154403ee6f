#include "media/streams/AudioDescriptor.h"

#include "util/json/VariantBody.h"

#include <QDataStream>
#include <QDebug>

namespace Media {

AudioDescriptor::~AudioDescriptor() = default;

QDebug operator<<(QDebug debug, const AudioDescriptor &descriptor)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Descriptor(" << descriptor.mxfData();
    if (!descriptor.masterMobId().isNull())
        debug << ", master " << descriptor.masterMobId();
    if (!descriptor.fileMobId().isNull())
        debug << ", file " << descriptor.fileMobId();
    if (!descriptor.sourceMobId().isNull())
        debug << ", source " << descriptor.sourceMobId();
    debug << ')';
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const AudioDescriptor &descriptor)
{
    return stream << descriptor.mxfData() << descriptor.masterMobId() << descriptor.fileMobId()
                  << descriptor.sourceMobId();
}

// A short or corrupt stream leaves the descriptor as it was.
QDataStream &operator>>(QDataStream &stream, AudioDescriptor &descriptor)
{
    QVariant data;
    QString master;
    QString file;
    QString source;
    // The MXF data is any value: it is read with the checks of a body from a server.
    Util::readCheckedVariant(stream, data);
    stream >> master >> file >> source;
    if (stream.status() != QDataStream::Ok)
        return stream;
    descriptor.setMxfData(data);
    descriptor.setMasterMobId(master);
    descriptor.setFileMobId(file);
    descriptor.setSourceMobId(source);
    return stream;
}

} // namespace Media
