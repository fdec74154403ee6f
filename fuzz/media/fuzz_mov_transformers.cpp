// Feeds a fuzzed decoder configuration record and samples to the AVC or HEVC transformer, as
// the MOV video stream does for "avc1" and "hvc1" tracks. The input: a byte of choices (bit 0:
// HEVC; bit 1: the samples start at a later index), the record's size in two bytes and the
// record, then samples, each behind a two-byte size. No byte stream may be larger than its
// sample's units with four-byte start codes plus the record's units.
#include "FuzzSupport.h"
#include "media/movcontainers/MovAvcToH264ByteStream.h"
#include "media/movcontainers/MovHevcToH265ByteStream.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

int bigEndian16(const QByteArray &bytes, int at)
{
    return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const int configSize = qMin(bigEndian16(bytes, 0), int(bytes.size()) - 2);
    const QByteArray config = bytes.mid(2, configSize);
    std::unique_ptr<Media::MovAtomToByteStream> transformer;
    if (flags & 1)
        transformer.reset(new Media::MovHevcToH265ByteStream);
    else
        transformer.reset(new Media::MovAvcToH264ByteStream);
    if (!transformer->init(config))
        return 0;
    const int lengthSize = transformer->nalLengthSize();
    check(lengthSize >= 1 && lengthSize <= 4);

    int at = 2 + configSize;
    int index = (flags & 2) ? 7 : 0;
    while (at + 2 <= bytes.size()) {
        const int sampleSize = qMin(bigEndian16(bytes, at), int(bytes.size()) - at - 2);
        const QByteArray sample = bytes.mid(at + 2, sampleSize);
        at += 2 + sampleSize;
        auto *packet = new Media::OwnedPacket(sample.size());
        if (!sample.isEmpty())
            memcpy(packet->writableSection().charPtr(), sample.constData(), size_t(sample.size()));
        std::unique_ptr<Media::OwnedPacket> out(transformer->transform(index++, packet));
        check(out != nullptr);
        // Each unit loses a length field of at least one byte and gains a start code of at most
        // four; the record's units come at most once a sample.
        const qint64 bound = 4LL * sample.size() + 4LL * config.size() + 8;
        check(out->data().size() >= 0 && out->data().size() <= bound);
    }
    return 0;
}
