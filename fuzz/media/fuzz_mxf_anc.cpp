// Reads fuzzed bytes as the ANC data element of one frame, as the ANC data stream does: the
// packets it parses, then the frame's data the stream hands out. Every packet that reads has
// values the media framework's packets take, and nothing holds more bytes than the element.
#include "FuzzSupport.h"
#include "media/mxf/AncFrame.h"
#include "media/mxf/PacketReader.h"
#include "media/mxfcontainers/MxfDataStream.h"

#include <cstdint>

namespace {

// One frame: the fuzzed element.
class OneElement : public Mxf::PacketReader
{
public:
    explicit OneElement(const QByteArray &element)
        : m_element(element)
    {
    }
    int componentCount() const override { return 1; }
    int frameCount() const override { return 1; }
    Maybe<int> constantPacketSize() const override { return Maybe<int>(); }
    Mxf::Key getComponentKey(int) override { return Mxf::Key(); }
    QByteArray getPacket(int, int) override { return m_element; }

private:
    QByteArray m_element;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray element = fuzzBytes(data, size);
    const Mxf::AncFrame frame(element);
    check(frame.packetCount() <= 0xFFFF);
    for (int i = 0; i < frame.packetCount(); ++i) {
        const Mxf::AncPacket packet = frame.packet(i);
        check(!packet.isNull());
        check(packet.fieldType() >= 1 && packet.fieldType() <= 4);
        check(packet.sampleCoding() >= 1 && packet.sampleCoding() <= 3);
        check(packet.bitDepth() == 1 || packet.bitDepth() == 2);
        check(packet.payload().size() <= element.size());
        check(packet.dataExcludingDidSdidAndCount().size() <= qMax(0, packet.payload().size() - 3));
    }

    OneElement reader(element);
    Media::MxfDataStream stream(&reader, 0);
    const Media::Data first = stream.getData();
    check(first.packets().size() <= frame.packetCount());
    check(stream.getData().isNull());
    // An empty element is a frame that cannot be read: the stream stays on it.
    check(stream.pos() == (element.isEmpty() ? 0 : stream.frameCount()));
    return 0;
}
