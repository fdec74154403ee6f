// Opens fuzzed bytes as the FFmpeg container opens a proxy streamed over HTTP: the kind of file
// from the first byte, libavformat over the readers' opener (a memory device here), the streams'
// first packets, seeks and GOP questions, and FFmpeg's video decoder over the stream's context
// for the first packets. No packet may hold more than the file, but for DV: its packets are whole
// frames (at most 576,000 bytes for DV100) also when the file ends inside one.
#include "ClipFuzzing.h"
#include "media/ffmpeg/AvCodecDecoder.h"
#include "media/ffmpeg/AvFormatContainer.h"
#include "media/ffmpeg/AvFormatProtocolHandler.h"

#include <QUrl>

#include <cstdint>
#include <memory>

namespace {

const QUrl primary(QStringLiteral("http://fuzz.invalid/clip"));

Fakes::MemoryUrlOpener &opener()
{
    static Fakes::MemoryUrlOpener *installed = [] {
        auto *memory = new Fakes::MemoryUrlOpener(true);
        Media::AvFormatProtocolHandler::init(memory);
        return memory;
    }();
    return *installed;
}

void decodeSome(Media::AvFormatContainer &container, long long fileSize)
{
    Media::VideoStream *stream = container.videoStream(0);
    if (!stream->avCodecContext())
        return;
    Media::AvCodecDecoder decoder(container.videoEncoding(), stream->avCodecContext(), Media::ColorTable());
    if (decoder.initialize() != 2)
        return;
    for (int packet = 0; packet < 4; ++packet) {
        const Mem::ConstSection data = stream->getData();
        check(data.size() <= fileSize);
        if (data.size() <= 0)
            break;
        int used = 0;
        int dropped = 0;
        decoder.decodeSomeData(data, used, dropped);
        check(used >= 0 && used <= data.size());
        stream->consumeData(data.size());
        if (decoder.haveFrame())
            decoder.frame();
    }
    decoder.flush();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const Util::FileType types[] = {Util::FileType::avi(), Util::FileType::dv(), Util::FileType::wmv(),
        Util::FileType::flv(), Util::FileType::mxfopsonycustom()};
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const long long fileSize = qMax(bytes.size(), 576000);
    opener().serve(primary, bytes);
    Media::ClipFiles files;
    files.setPrimary(primary);
    files.setContainerType(types[data[0] % 5]);

    Media::AvFormatContainer container(files);
    if (!container.initialize())
        return 0;
    const int frames = container.frameCount();
    container.frameRate();
    container.displayAspectRatio();
    container.audioEncoding();
    ClipFuzzing::askGopStarts(container, {0, 1, frames / 2, frames - 1});
    ClipFuzzing::readStreamsAfterSeeks(container, {0, frames / 2, frames - 1}, fileSize);
    container.seek(0);
    decodeSome(container, fileSize);
    return 0;
}
