// Opens a fuzzed MXF file as the program opens a clip: the MXF containers' create() over a
// memory device, the reader's options from the first byte (extra audio and data files that are
// the same bytes, files without an index, the start offset), initialize(), and the first frames
// of every stream, a seek to the last frame and the GOP questions. No packet may hold more than
// the file.
#include "ClipFuzzing.h"
#include "media/mxfcontainers/MxfContainer.h"
#include "media/readers/Stream.h"

#include <QUrl>

#include <cstdint>
#include <memory>

namespace {

const QUrl primary(QStringLiteral("file:///fuzz/clip.mxf"));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const long long fileSize = bytes.size();
    ClipFuzzing::memoryOpener().serve(primary, bytes);
    Media::ClipFiles files;
    files.setPrimary(primary);
    if (flags & 1)
        files.setExtraAudio({primary});
    if (flags & 2)
        files.setExtraData({primary});
    files.setAudioOffset(flags >> 6);

    std::unique_ptr<Media::Container> container(Media::MxfContainer::create(files));
    check(container != nullptr);
    container->setAllowUnindexed(flags & 4);
    container->setProduceOnlyPlayableVideo(!(flags & 8));
    if (!container->initialize())
        return 0;

    const int frames = container->frameCount();
    container->frameRate();
    container->startTimecode();
    container->displayAspectRatio();
    container->videoEncoding();
    container->audioEncoding();
    container->importSettings();
    container->videoDescriptor(0);
    container->audioDescriptor(0);
    ClipFuzzing::askGopStarts(*container, {0, 1, frames / 2, frames - 1});
    ClipFuzzing::readStreamsAfterSeeks(*container, frames, fileSize);
    return 0;
}
