// Searches two fuzzed channel starts for a Dolby E burst preamble, runs of unequal length
// included.
#include "FuzzSupport.h"
#include "media/readers/DolbyStreams.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // At most 1200 bytes go to the first run and all the rest to the second, so either may be
    // empty or the longer one.
    QByteArray first
        = QByteArray::fromStdString(input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(0, 1200)));
    QByteArray second = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    // The blocks only point into the two arrays, which must stay alive and unchanged until the
    // search returns.
    const Mem::BlockRef a = Mem::BlockRef::unowned(first.data(), first.size());
    const Mem::BlockRef b = Mem::BlockRef::unowned(second.data(), second.size());
    Media::DolbyStreams streams(nullptr);
    check(streams.initialize());
    const bool found = streams.le24PairIsDolby(a.constSection(), b.constSection());
    // Finding nothing passes at any length. Runs of 5 and 1200 bytes must give false.
    check(!found || (first.size() >= 6 && second.size() >= 6));
    return 0;
}
