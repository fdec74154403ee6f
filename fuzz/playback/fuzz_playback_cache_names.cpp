// Feeds fuzzed file names, as a cache folder may hold them, to the block files' name reader. A
// name it takes is of the block-file form and names its block once more when written again;
// nothing else is taken.
#include "FuzzSupport.h"
#include "playback/cache/FileLayer.h"

#include <QString>

#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(fuzzBytes(data, size));
    qint64 time = -1;
    QUuid fileId;
    qint64 offset = -1;
    int size32 = -1;
    Cache::FileVersion version = 0;
    const bool unversioned = Cache::FileLayer::isUnversionedFilename(name);
    if (!Cache::FileLayer::parseFilename(name, time, fileId, offset, size32, version))
        return 0;
    // An older name without a version is only ever recognised to be dropped, never read.
    check(!unversioned);
    check(name.startsWith(QLatin1String("dududerir-")) && name.size() == 10 + 8 + 1 + 38 + 1 + 16 + 1 + 8 + 1 + 16);
    check(time >= 0 && offset >= 0 && size32 >= 0);
    // Written again, the name is the same but for the letter case of its digits.
    const QString again = Cache::FileLayer::filenameFor(time, fileId, offset, size32, version);
    if (offset < std::numeric_limits<qint64>::max() && size32 < std::numeric_limits<int>::max())
        check(again == name.toLower());
    qint64 time2 = -1;
    QUuid id2;
    qint64 offset2 = -1;
    int size2 = -1;
    Cache::FileVersion version2 = 0;
    check(Cache::FileLayer::parseFilename(again, time2, id2, offset2, size2, version2));
    check(time2 == time && id2 == fileId && offset2 == offset && size2 == size32 && version2 == version);
    return 0;
}
