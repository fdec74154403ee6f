#pragma once

#include "media/mxf/Key.h"
#include "util/core/Maybe.h"

#include <QByteArray>

namespace Mxf {

// What the streams of an MXF container read essence through: packets by component and frame.
// An empty packet means there is none.
class PacketReader
{
public:
    virtual ~PacketReader() = default;
    virtual int componentCount() const = 0;
    virtual int frameCount() const = 0;
    // Present when every packet has the same size.
    virtual Maybe<int> constantPacketSize() const = 0;
    virtual Key getComponentKey(int component) = 0;
    virtual QByteArray getPacket(int component, int frame) = 0;
    // Whether displayOffset() and isKeyFrame() may be asked.
    virtual bool haveGopInfo() const { return false; }
    // Asking a reader without GOP information is a programming error: both end the program.
    virtual int displayOffset(int frame) const;
    virtual bool isKeyFrame(int frame) const;
};

} // namespace Mxf
