// Drives a stream packet buffer with fuzzed pushes, consumes, flushes and frees under fuzzed
// limits, beside a plain model of what it must hold: the same arrival indexes, the same
// current packet and the same unconsumed bytes.
#include "FuzzSupport.h"
#include "media/readers/Packet.h"
#include "media/readers/StreamPacketBuffer.h"

#include <QByteArray>
#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

// The packet at position p of packets has arrival index firstIndex + p. consumedCount is the
// arrival index of the current packet and never falls below firstIndex, and consumedInCurrent is
// the read offset inside that packet. totalBytes counts retained packets whole, their consumed
// bytes included.
struct Model
{
    QList<QByteArray> packets;
    int firstIndex = 0;
    int consumedCount = 0;
    int consumedInCurrent = 0;
    qint64 totalBytes = 0;

    // Needs a non-empty list, which every caller checks first. Dropping a packet that was not
    // fully consumed moves reading to the start of the next one: with firstIndex 3, consumedCount
    // 3 and offset 10, the result is 4, 4 and 0. With consumedCount 5, the read position stays.
    void freeFirst()
    {
        totalBytes -= packets.takeFirst().size();
        ++firstIndex;
        if (consumedCount < firstIndex) {
            consumedCount = firstIndex;
            consumedInCurrent = 0;
        }
    }
    bool hasData() const { return consumedCount < firstIndex + packets.size(); }
    QByteArray unconsumed() const
    {
        return hasData() ? packets.at(consumedCount - firstIndex).mid(consumedInCurrent) : QByteArray();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quieted = (qInstallMessageHandler(quiet), true);
    (void)quieted;
    FuzzedDataProvider input(data, size);
    Media::StreamPacketBuffer buffer;
    Model model;
    const bool countLimit = input.ConsumeBool();
    const int countLimitValue = input.ConsumeIntegralInRange(0, 8);
    const bool byteLimit = input.ConsumeBool();
    const int byteLimitValue = input.ConsumeIntegralInRange(0, 256);
    if (countLimit)
        buffer.setPacketCountLimit(countLimitValue);
    if (byteLimit)
        buffer.setTotalBytesLimit(byteLimitValue);

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            const QByteArray bytes
                = QByteArray::fromStdString(input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 64)));
            buffer.pushPacket(new Media::ByteArrayPacket(bytes));
            model.packets << bytes;
            model.totalBytes += bytes.size();
            // The limits are strict and can evict the packet just pushed: a count limit of 0
            // empties the list each time. With a byte limit of 256, a fifth packet of 64 bytes
            // makes 320, so one packet goes.
            while (!model.packets.isEmpty()
                && ((countLimit && model.packets.size() > countLimitValue)
                    || (byteLimit && model.totalBytes > byteLimitValue)))
                model.freeFirst();
            break;
        }
        case 1: {
            const int n = input.ConsumeIntegralInRange(-4, 80);
            buffer.consume(n);
            if (model.hasData()) {
                const int packetSize = model.packets.at(model.consumedCount - model.firstIndex).size();
                // Surplus is not carried into the next packet: at offset 4 of 10 bytes, n = 80 is
                // clamped to 10, and the next packet starts at 0. A negative n steps back, at most
                // to the packet's start. An empty packet is passed by any n, even 0 or less.
                model.consumedInCurrent = qBound(0, model.consumedInCurrent + n, packetSize);
                if (model.consumedInCurrent == packetSize) {
                    ++model.consumedCount;
                    model.consumedInCurrent = 0;
                }
            }
            break;
        }
        case 2: {
            const int index = input.ConsumeIntegralInRange(0, 1000);
            buffer.flush(index);
            // After a flush nothing is held, and the next push takes arrival index index, which
            // may be lower than indexes used before.
            model = Model {{}, index, index, 0, 0};
            break;
        }
        case 3:
            buffer.safeFreeFirstPacket();
            if (!model.packets.isEmpty())
                model.freeFirst();
            break;
        case 4:
            buffer.freeAllPackets();
            while (!model.packets.isEmpty())
                model.freeFirst();
            break;
        default: {
            // Reaches from two before the oldest retained packet to ten after it, so freed and
            // future indexes are asked for too, and these must give empty data.
            const int index = model.firstIndex + input.ConsumeIntegralInRange(-2, 10);
            const int position = index - model.firstIndex;
            const QByteArray expected
                = position >= 0 && position < model.packets.size() ? model.packets.at(position) : QByteArray();
            check(buffer.getPacketByArrivalIndex(index).copyToByteArray() == expected);
            break;
        }
        }
        check(buffer.hasData() == model.hasData());
        check(buffer.packetsConsumed() == model.consumedCount);
        check(buffer.getUnconsumedData().copyToByteArray() == model.unconsumed());
        check(buffer.totalBytes() == model.totalBytes);
        check(buffer.packetCount() == model.packets.size());
    }
    return 0;
}
