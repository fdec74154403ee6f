// Wraps fuzzed bytes as caption data (CDP) and ancillary packets, and checks each form
// against the bytes: the sample header counts what follows it, and a packet gives back its
// identifiers, count and payload unchanged.
#include "FuzzSupport.h"
#include "media/core/AncPacket.h"
#include "media/core/CDP.h"
#include "media/core/Data.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Four bytes of big-endian size and the four characters "ccdp", so the caption data starts at
// offset 8.
const int headerSize = 8;

// The length is drawn before the bytes. Drawing it uses up some input itself, so even with every
// remaining byte as the limit, the provider hands back what is left and never reads past the end.
QByteArray consumeBytes(FuzzedDataProvider &input, size_t most)
{
    return QByteArray::fromStdString(input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(0, most)));
}

// Empty caption data is a valid case here: the sample is then the 8-byte header alone.
void checkWrapped(const QByteArray &cdp)
{
    const Media::CDP wrapped = Media::CDP::fromData(cdp);
    check(wrapped.isValid());
    const QByteArray sample = wrapped.dataIncludingSizeAndFourCC();
    check(sample.size() == cdp.size() + headerSize);
    // The size field counts the header as well: 10 bytes of caption data give 18.
    check(qFromBigEndian<quint32>(sample.constData()) == quint32(sample.size()));
    check(sample.mid(4, 4) == "ccdp");
    check(wrapped.data() == cdp);
    // The sample as a file holds it reads back to the same caption data.
    check(Media::CDP(sample).data() == cdp);
    check(Media::CDP::fromDataIncludingSizeAndFourCC(sample).dataIncludingSizeAndFourCC() == sample);
}

// Takes the bytes as a finished sample without looking at the header, so only an empty one is
// invalid. A 5-byte sample is valid but holds no data; a 12-byte one gives its last 4 bytes.
void checkSample(const QByteArray &sample)
{
    const Media::CDP cdp(sample);
    check(cdp.isValid() == !sample.isEmpty());
    check(cdp.dataIncludingSizeAndFourCC() == (sample.isEmpty() ? QByteArray() : sample));
    check(cdp.data() == (sample.size() > headerSize ? sample.mid(headerSize) : QByteArray()));
    const Media::AncPacket packet = Media::AncPacket::fromCDP(cdp);
    check(packet.dataExcludingDidSdidAndCount() == cdp.data());
}

// Each field is drawn in its own statement, because the order in which constructor arguments are
// evaluated is not fixed. Changing the order of the draws changes what a saved input means.
Media::AncPacket checkPacket(FuzzedDataProvider &input)
{
    const quint16 line = input.ConsumeIntegral<quint16>();
    const bool vanc = input.ConsumeBool();
    const auto fieldType = Media::AncPacket::FieldType(input.ConsumeIntegralInRange(0, 15));
    const auto coding = Media::AncPacket::Coding(input.ConsumeIntegralInRange(0, 3));
    const auto depth = Media::AncPacket::BitDepth(input.ConsumeIntegralInRange(0, 2));
    const bool parity = input.ConsumeBool();
    const quint8 did = input.ConsumeIntegral<quint8>();
    const quint8 sdid = input.ConsumeIntegral<quint8>();
    // The limit lies above 255 so that the one-byte counts below also wrap.
    const QByteArray payload = consumeBytes(input, 600);
    const Media::AncPacket packet(line, vanc, fieldType, coding, depth, parity, did, sdid, payload);

    check(packet.lineNumber() == line && packet.isVanc() == vanc && packet.fieldType() == fieldType);
    check(packet.sampleCoding() == coding && packet.bitDepth() == depth && packet.hasParityError() == parity);
    check(packet.did() == did && packet.sdidOrDbn() == sdid);
    check(packet.dataExcludingDidSdidAndCount() == payload);
    check(packet.sizeIncludingDidSdidAndCount() == payload.size() + 3);
    // Only the low 8 bits are kept: a payload of 600 bytes has the full size 603 and the sample
    // count 91.
    check(packet.sampleCount() == quint8(payload.size() + 3));

    const QByteArray whole = packet.dataIncludingDidSdidAndCount();
    check(whole.size() == payload.size() + 3);
    check(quint8(whole.at(0)) == did && quint8(whole.at(1)) == sdid);
    // The count byte leaves out the three bytes before the payload and wraps too: 600 becomes 88.
    check(quint8(whole.at(2)) == quint8(payload.size()));
    check(whole.mid(3) == payload);

    // The first two payload bytes alone decide this; the identifiers play no part.
    check(packet.containsCDP() == payload.startsWith("\x96\x69"));
    const Media::CDP cdp = packet.toCDP();
    check(cdp.isValid() == !payload.isEmpty());
    if (!payload.isEmpty())
        check(cdp.data() == payload);
    return packet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        checkWrapped(consumeBytes(input, input.remaining_bytes()));
        break;
    case 1:
        checkSample(consumeBytes(input, input.remaining_bytes()));
        break;
    default: {
        QList<Media::AncPacket> packets;
        // Every packet takes input while some is left, so the loop ends even without the limit of
        // 16.
        while (input.remaining_bytes() > 0 && packets.size() < 16)
            packets.append(checkPacket(input));
        // When the packets have used up the input, the provider gives the lowest int as the
        // encoding id; it varies only if bytes are left.
        const Media::Data frame(packets, Media::AncEncodingId::AncEncodingId(input.ConsumeIntegral<int>()));
        check(frame.isNull() == packets.isEmpty() && frame.packets().size() == packets.size());
        break;
    }
    }
    return 0;
}
