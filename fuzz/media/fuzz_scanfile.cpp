// Scans fuzzed bytes as a clip, quick and full, the way live clips describe local files, and plays
// them through the reader factory as playback does (frames in order, then seeks back and forth).
// The first byte chooses the file type (WAV, AIFF, a still of every type the reader factory
// takes as an image sequence, or a MOV movie, whose pictures the program's decoders decode); the
// rest is the file.
#include "FuzzSupport.h"
#include "ReaderPlayback.h"
#include "media/readers/ScanFile.h"
#include "media/registration/MediaReading.h"
#include "util/core/QormError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;

struct Kind
{
    const char *name;
    Util::FileType (*type)();
};

const Kind kinds[] = {{"clip.wav", &Util::FileType::wav}, {"clip.aiff", &Util::FileType::aiff},
    {"frame_0001.dpx", &Util::FileType::dpx}, {"frame_0001.png", &Util::FileType::png},
    {"frame_0001.cin", &Util::FileType::cin}, {"frame_0001.dng", &Util::FileType::dng},
    {"frame_0001.ari", &Util::FileType::ari}, {"frame_0001.exr", &Util::FileType::exr},
    {"frame_0001.tif", &Util::FileType::tiff}, {"frame_0001.bmp", &Util::FileType::bmp},
    {"frame_0001.jpg", &Util::FileType::jpeg}, {"clip.mov", &Util::FileType::mov}};

// The result of a scan, or null when the clip cannot be described.
std::unique_ptr<Media::FileDataResult> scan(const Media::ClipFiles &files, Media::IMetadataProvider::ScanMode mode)
{
    Media::ScanFile scanner(false, 1, true);
    try {
        return std::make_unique<Media::FileDataResult>(scanner.scan(files, mode));
    } catch (const Exceptions::QormError &) {
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    folder = std::make_unique<QTemporaryDir>();
    Media::registerMediaReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Kind &kind = kinds[data[0] % (sizeof(kinds) / sizeof(kinds[0]))];
    const QString path = folder->filePath(QString::fromLatin1(kind.name));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(kind.type());

    const std::unique_ptr<Media::FileDataResult> quick = scan(files, Media::IMetadataProvider::QuickScan);
    const std::unique_ptr<Media::FileDataResult> full = scan(files, Media::IMetadataProvider::FullScan);
    // Both scans open the same file: they fail or succeed together.
    check(bool(quick) == bool(full));
    ReaderPlayback::play(files);
    if (!quick) {
        QFile::remove(path);
        return 0;
    }
    check(quick->videoTracks.size() <= 1 && full->videoTracks.size() == quick->videoTracks.size());
    // The full scan counts the frames that decode, never more than the clip claims.
    check(full->frameCount <= quick->frameCount);
    check(quick->videoTracks.isEmpty() || full->frameCount >= 0);
    QFile::remove(path);
    return 0;
}
