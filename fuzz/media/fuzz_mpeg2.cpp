// Reads the picture header of fuzzed access units; the frame type is always one of the four.
#include "FuzzSupport.h"
#include "media/decoders/Mpeg2.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quieted = (qInstallMessageHandler(quiet), true);
    (void)quieted;
    QByteArray bytes = fuzzBytes(data, size);
    const Mem::BlockRef block = Mem::BlockRef::unowned(bytes.data(), bytes.size());
    const Media::Mpeg2 header(block.constSection());
    check(header.frameType() >= Media::FrameTypeUnknown && header.frameType() <= Media::FrameTypeP);
    check(!header.isProgressive() || header.isValid());
    return 0;
}
