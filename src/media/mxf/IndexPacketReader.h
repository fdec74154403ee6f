#pragma once

#include "media/mxf/PacketReader.h"

namespace Mxf {

class Index;

// Packets through an index that initialised; the index is not owned and must outlive the reader.
class IndexPacketReader : public PacketReader
{
public:
    explicit IndexPacketReader(Index *index)
        : m_index(index)
    {
    }
    int componentCount() const override;
    int frameCount() const override;
    Maybe<int> constantPacketSize() const override;
    Key getComponentKey(int component) override;
    QByteArray getPacket(int component, int frame) override;
    bool haveGopInfo() const override { return true; }
    int displayOffset(int frame) const override;
    bool isKeyFrame(int frame) const override;

private:
    Index *m_index;
};

} // namespace Mxf
