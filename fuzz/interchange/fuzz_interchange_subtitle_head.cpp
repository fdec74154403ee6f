// Feeds fuzzed first bytes of a dropped or chosen ".txt" file to the test that tells an Avid
// subtitle file from a transcript. Only the bytes before the bound and any zero byte count.
#include "FuzzSupport.h"

#include "interchange/assetio/LogReaders.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const bool subtitle = AssetIO::looksLikeAvidSubtitle(bytes);
    // What lies past the bound or a zero byte never changes the answer.
    QByteArray counted = bytes.left(AssetIO::AvidSubtitleHeadSize);
    const int zero = counted.indexOf('\0');
    if (zero >= 0)
        counted.truncate(zero);
    check(AssetIO::looksLikeAvidSubtitle(counted + QByteArray(1, '\0') + "begin subtitles") == subtitle);
    check(!subtitle || counted.size() >= 15);
    return 0;
}
