// Reads fuzzed bytes as an AIFF file and checks that the sample sets it promises lie in the file.
#include "FuzzSupport.h"
#include "media/containers/Aiff.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Aiff::File file(&buffer);
    if (!file.read())
        return 0;
    const long long bytesPerSet
        = (long long)Aiff::bytesPerSample(file.compressionType(), file.bitDepth()) * file.channelCount();
    check(file.sampleDataStart() >= 0 && file.sampleSetCount() >= 0);
    check(file.sampleDataStart() + file.sampleSetCount() * bytesPerSet <= bytes.size());
    return 0;
}
