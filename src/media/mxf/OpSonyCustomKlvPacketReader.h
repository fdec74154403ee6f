#pragma once

#include "media/mxf/DumbKlvPacketReader.h"

namespace Mxf {

// The Sony custom files, whose essence lies in groups of 50 or 60 frames, an item per component
// per group: packets are whole groups. Only the first two groups are parsed; the others lie a
// stride further each.
class OpSonyCustomKlvPacketReader : public DumbKlvPacketReader
{
public:
    OpSonyCustomKlvPacketReader(QIODevice *device, int duration, int framesPerGroup);
    // The frame is a group.
    QByteArray getPacket(int component, int group) override;
    bool indexUpTo(int component, int group) override;
};

} // namespace Mxf
