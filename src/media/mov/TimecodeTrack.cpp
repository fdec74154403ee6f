#include "media/mov/TimecodeTrack.h"

namespace Mov {

TimecodeTrack::TimecodeTrack() = default;

TimecodeTrack::~TimecodeTrack() = default;

bool TimecodeTrack::readStsdTypeSpecificPart(Binary::Reader reader)
{
    reader.skipBytes(4);
    const Maybe<qint32> flags = reader.readInt32();
    const Maybe<qint32> timescale = flags ? reader.readInt32() : Maybe<qint32>();
    const Maybe<qint32> frameDuration = timescale ? reader.readInt32() : Maybe<qint32>();
    const Maybe<quint8> frames = frameDuration ? reader.readUint8() : Maybe<quint8>();
    if (!frames)
        return false;
    // The three bytes after the number of frames may be missing: a 17-byte part is accepted.
    reader.skipBytes(3);
    m_flags = flags.value();
    return true;
}

int TimecodeTrack::readTimecode(QIODevice *device, int index) const
{
    const Binary::Section sample = findEditedSample(index);
    if (sample.isNull())
        return 0;
    // The sample's range is cut to the device: nothing past the file is read.
    Binary::Reader reader = Binary::Reader::bigEndian(device).subReader(sample.start(), sample.size());
    return reader.readInt32().valueOr(0);
}

} // namespace Mov
