// Probes fuzzed bytes as a file on shared storage with FFmpeg, as the media probe does when an
// encoding lacks its colour range: any bytes give one of the known ranges or none.
#include "FuzzSupport.h"
#include "media/encodings/VideoEncoding.h"
#include "media/ffmpeg/AvFormatMediaInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    const QString path = folder->filePath(QStringLiteral("clip.media"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(fuzzBytes(data, size)) == qint64(size));
    }
    const int range = Media::AvFormatMediaInfo(path).colorRange();
    check(range == Media::VideoEncoding::ColorRangeUnspecified || range == Media::VideoEncoding::ColorRangeLegal
        || range == Media::VideoEncoding::ColorRangeFull);
    return 0;
}
