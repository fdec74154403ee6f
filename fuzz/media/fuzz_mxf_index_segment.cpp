// Reads fuzzed bytes as an index table segment's local set (after two bytes that give the
// clip's frame count) and asks the entry of frames in and around it: a frame the segment does
// not list gets the default entry.
#include "FuzzSupport.h"
#include "media/mxf/File.h"
#include "media/mxf/IndexTableSegment.h"
#include "media/mxf/Parser.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int frameCount = data[0] << 8 | data[1];
    QByteArray bytes = fuzzBytes(data, size, 2);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Mxf::File file(&buffer);
    const Mxf::IndexTableSegment segment(file.parser()->parseLocalSet(Mxf::DeviceSection(0, bytes.size())));
    check(segment.sliceCount() >= 1 && segment.sliceCount() <= 256);
    check(segment.entries().size() <= bytes.size() / 11);
    const int listed = segment.entries().size();
    const bool doubled = segment.hasDoubledEntries(frameCount);
    for (int frame : {-1, 0, 1, frameCount - 1, frameCount, listed / 2, listed - 1, listed, listed + 1}) {
        const Mxf::IndexEntry entry = segment.entryForFrame(frame, frameCount);
        const long long position = doubled ? 2LL * frame : frame;
        if (frame < 0 || position >= listed) {
            check(entry.streamOffset() == 0 && entry.flags() == 0 && entry.sliceOffsets().isEmpty());
        } else {
            check(entry.streamOffset() == segment.entries().at(int(position)).streamOffset());
        }
    }
    return 0;
}
