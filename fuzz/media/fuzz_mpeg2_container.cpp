// Opens fuzzed bytes as the MPEG-2 container opens a transport, program or raw video stream
// over the readers' opener (a memory device here): the kit's demultiplexer, the streams' first
// units, GOP questions and seeks. No unit may hold more than the file.
#include "ClipFuzzing.h"
#include "media/mainconcept/MainConceptMpeg2Container.h"

#include <QUrl>

#include <cstdint>

namespace {

const QUrl primary(QStringLiteral("http://fuzz.invalid/clip"));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const Util::FileType types[] = {Util::FileType::mp2ts(), Util::FileType::mp2ps(), Util::FileType::mp2raw()};
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const long long fileSize = bytes.size();
    ClipFuzzing::memoryOpener().serve(primary, bytes);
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
    ClipFuzzing::askGopStarts(container, {0, frames / 2, frames - 1});
    ClipFuzzing::readStreamsAfterSeeks(container, {0, frames / 2, frames - 1}, fileSize);
    return 0;
}
