// Opens a fuzzed MOV or MP4 file as the program opens a clip: the MOV container over a memory
// device, optionally handed a movie reader of the same bytes before or after initialize() (as
// a growing proxy's index refresher does), then the clip's answers, the first packets of every
// stream, a seek to the last frame and the GOP questions. No packet may hold more than the file
// with its byte-stream start codes.
#include "ClipFuzzing.h"
#include "media/mov/Reader.h"
#include "media/movcontainers/MovContainer.h"
#include "media/readers/Stream.h"

#include <QBuffer>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace {

const QUrl primary(QStringLiteral("file:///fuzz/clip.mov"));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray bytes = fuzzBytes(data, size, 1);
    // Length fields of one byte become start codes of four.
    const long long limit = 4LL * bytes.size() + 64;
    ClipFuzzing::memoryOpener().serve(primary, bytes);
    Media::ClipFiles files;
    files.setPrimary(primary);

    // The handed-over reader reads from a device of its own, which outlives the container.
    QBuffer handedDevice;
    handedDevice.setData(bytes);
    handedDevice.open(QIODevice::ReadOnly);
    std::unique_ptr<Media::MovContainer> container(new Media::MovContainer(files));
    if (flags & 1)
        check(container->setExternalReader(new Mov::Reader(&handedDevice)));
    container->setProduceOnlyPlayableVideo(!(flags & 4));
    container->setAllowUnsafe(flags & 8);
    if (!container->initialize())
        return 0;
    if (flags & 2) {
        auto *reader = new Mov::Reader(&handedDevice);
        if (!container->setExternalReader(reader))
            delete reader;
    }

    const int frames = container->frameCount();
    check(frames >= 0);
    container->frameRate();
    container->startTimecode();
    container->displayAspectRatio();
    container->videoEncoding();
    container->audioEncoding();
    container->vfr();
    for (int frame : {-1, 0, 1, frames / 2, frames - 1, frames}) {
        container->gopStartToDecode(frame);
        container->gopStartAtOrAfter(frame);
        container->frameRate(frame);
    }
    ClipFuzzing::readStreamsAfterSeeks(*container, frames, limit);
    container.reset();
    return 0;
}
