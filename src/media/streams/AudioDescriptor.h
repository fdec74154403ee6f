#pragma once

#include "media/encodings/DescriptorBase.h"

class QDataStream;
class QDebug;

namespace Media {

// The container descriptor of an audio stream; nothing beyond the base.
class AudioDescriptor : public DescriptorBase
{
public:
    AudioDescriptor() = default;
    AudioDescriptor(const AudioDescriptor &) = default;
    AudioDescriptor &operator=(const AudioDescriptor &) = default;
    ~AudioDescriptor() override;
};

QDebug operator<<(QDebug debug, const AudioDescriptor &descriptor);
// The MXF data, then the master, file and source mob ids.
QDataStream &operator<<(QDataStream &stream, const AudioDescriptor &descriptor);
QDataStream &operator>>(QDataStream &stream, AudioDescriptor &descriptor);

} // namespace Media
