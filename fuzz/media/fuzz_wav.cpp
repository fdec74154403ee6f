// Reads fuzzed bytes as a WAV file and checks that the sample block it finds lies in the file.
#include "FuzzSupport.h"
#include "media/containers/Wav.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Wav::File file(&buffer);
    if (!file.read())
        return 0;
    check(file.sampleDataStart() >= 0 && file.sampleDataByteCount() > 0);
    check(file.sampleDataStart() + file.sampleDataByteCount() <= bytes.size());
    check(file.sampleSetCount() >= 0 && file.sampleSetCount() <= file.sampleDataByteCount());
    return 0;
}
