// Feeds fuzzed replies to block requests to the HTTP layer's judgement: any status, any
// "Content-Range" text and any body, for a block at any place. A block is taken only with
// exactly its length and the bytes the range names, so a reply can never shift what a reader
// sees; "Content-Range" texts that read as ranges name ordered ones inside their total.
#include "FuzzSupport.h"
#include "playback/cache/HttpLayer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int status = input.PickValueInArray({200, 206, 206, 206, 416, 500});
    const qint64 start = input.ConsumeIntegralInRange<qint64>(0, 1 << 20);
    const int length = input.ConsumeIntegralInRange<int>(1, 1 << 16);
    const QByteArray contentRange = QByteArray::fromStdString(input.ConsumeRandomLengthString(64));
    const QByteArray body = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const Cache::HttpLayer::BlockReply reply
        = Cache::HttpLayer::readBlockReply(status, contentRange, body, start, length);
    check(reply.bytes.isEmpty() != reply.problem.isEmpty());
    if (!reply.bytes.isEmpty()) {
        check(reply.bytes.size() == length);
        check(status == 200 || status == 206);
        check(reply.bytes == (status == 200 ? body.mid(int(start), length) : body));
    }
    if (status != 206)
        check(reply.totalSize == -1);

    qint64 first = -2;
    qint64 last = -2;
    qint64 total = -2;
    if (Cache::HttpLayer::parseContentRange(contentRange, first, last, total)) {
        check(first >= 0 && last >= first);
        check(total == -1 || last < total);
        if (status == 206 && !reply.bytes.isEmpty())
            check(first == start && last == start + length - 1 && reply.totalSize == total);
    }
    return 0;
}
