// Reads essence from fuzzed bytes over a memory device as the MXF containers do: the index over
// the file's partitions, then the packet readers without an index. The first byte chooses the
// wrapping, the next two the clip's duration and the third the extra essence offset; the rest
// is the file. Every answer must come without reading past a list, a packet never holds more
// than the file, and the index describes nothing at the frame count.
#include "FuzzSupport.h"
#include "media/mxf/DumbKlvPacketReader.h"
#include "media/mxf/DumbPacketReader.h"
#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"
#include "media/mxf/OpSonyCustomKlvPacketReader.h"

#include <QBuffer>

#include <cstdint>

namespace {

void packetsOf(Mxf::PacketReader &reader, long long fileSize)
{
    const int frames = reader.frameCount();
    const int components = qMin(reader.componentCount(), 8);
    for (int frame : {-1, 0, 1, 2, frames / 2, frames - 1, frames}) {
        for (int component = -1; component <= components; ++component)
            check(reader.getPacket(component, frame).size() <= fileSize);
    }
    if (reader.haveGopInfo()) {
        for (int frame : {-1, 0, 1, frames - 1, frames}) {
            reader.displayOffset(frame);
            reader.isKeyFrame(frame);
        }
    }
    reader.constantPacketSize();
    for (int component = -1; component <= components; ++component)
        reader.getComponentKey(component);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const auto wrapping = static_cast<Mxf::WrappingType>(data[0] % 3);
    const int duration = data[1] << 8 | data[2];
    const int extraOffset = data[3];
    QByteArray bytes = fuzzBytes(data, size, 4);
    const long long fileSize = bytes.size();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    {
        Mxf::File file(&buffer);
        Mxf::Index index(&file, wrapping);
        if (duration > 0)
            index.setExternalDuration(duration);
        if (extraOffset > 0)
            index.setExtraEssenceOffset(extraOffset);
        if (index.init()) {
            check(index.frameCount() > 0);
            check(index.componentCount() >= 0);
            index.editRateNumerator();
            index.editRateDenominator();
            for (int frame : {0, index.frameCount() - 1})
                index.frameType(frame);
            // Nothing lies at the frame count, whatever the segments list past it.
            check(index.entryForContentPackage(index.frameCount()).streamOffset() == Mxf::IndexEntry().streamOffset());
            if (!index.isCbr())
                check(index.offsetInGenericContainer(0, index.frameCount()).offset == -1);
            Mxf::IndexPacketReader reader(&index);
            packetsOf(reader, fileSize);
        }
    }

    Mxf::DumbKlvPacketReader walk(&buffer, duration);
    check(walk.componentCount() <= fileSize / 17);
    packetsOf(walk, fileSize);

    Mxf::OpSonyCustomKlvPacketReader groups(&buffer, duration, data[0] & 1 ? 60 : 50);
    packetsOf(groups, fileSize);

    Mxf::DumbPacketReader constant(&buffer, data[3] * 16, duration, 1 + data[0]);
    packetsOf(constant, fileSize);
    return 0;
}
