// Opens fuzzed bytes as the MPEG-2 container opens a transport, program or raw video stream
// over the readers' opener (a memory device here): the kit's demultiplexer, the streams' first
// units, GOP questions and seeks. No unit may hold more than the file.
#include "FuzzSupport.h"
#include "MemoryUrlOpener.h"
#include "media/mainconcept/MainConceptMpeg2Container.h"
#include "media/readers/Stream.h"

#include <QUrl>

#include <cstdint>

namespace {

const QUrl primary(QStringLiteral("http://fuzz.invalid/clip"));

Fakes::MemoryUrlOpener &opener()
{
    static Fakes::MemoryUrlOpener *installed = [] {
        auto *memory = new Fakes::MemoryUrlOpener(true);
        Media::Container::setUrlOpener(memory);
        return memory;
    }();
    return *installed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const Util::FileType types[] = {Util::FileType::mp2ts(), Util::FileType::mp2ps(), Util::FileType::mp2raw()};
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const long long fileSize = bytes.size();
    opener().serve(primary, bytes);
    Media::ClipFiles files;
    files.setPrimary(primary);
    files.setContainerType(types[data[0] % 3]);

    Media::MainConceptMpeg2Container container(files);
    if (!container.initialize())
        return 0;
    const int frames = container.frameCount();
    container.frameRate();
    container.videoEncoding();
    container.audioEncoding();
    for (int frame : {0, frames / 2, frames - 1}) {
        container.gopStartToDecode(frame);
        container.gopStartAtOrAfter(frame);
    }
    for (int seekTo : {0, frames / 2, frames - 1}) {
        container.seek(seekTo);
        for (int i = 0; i < container.videoStreamCount(); ++i) {
            Media::VideoStream *stream = container.videoStream(i);
            for (int unit = 0; unit < 3; ++unit) {
                const Mem::ConstSection section = stream->getData();
                check(section.size() <= fileSize);
                if (section.size() <= 0)
                    break;
                stream->consumeData(section.size());
            }
        }
        for (int i = 0; i < container.audioStreamCount(); ++i) {
            Media::AudioStream *stream = container.audioStream(i);
            const Mem::ConstSection section = stream->getData();
            check(section.size() <= fileSize);
            stream->consumeData(section.size());
        }
    }
    return 0;
}
