// Feeds fuzzed bytes to the live preview's message reader in pieces of a size the input chooses,
// as an ingest server's socket would deliver them. Whatever arrives, the reader keeps its unparsed
// bytes under its cap and every frame it stores holds a picture and sound within the limits.
#include "FuzzSupport.h"
#include "playback/inputs/LivePreviewParser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool sound = (data[0] & 1) != 0;
    const auto stream = (data[0] & 2) ? LivePreviewParser::Sound : LivePreviewParser::Pictures;
    const int piece = 1 + int(data[1]) * 16;
    LivePreviewParser parser(sound, [](const LivePreviewFrame &frame) {
        const Media::Picture &picture = frame.picture.picture();
        if (!picture.isNull())
            check(picture.fullSize().width() <= LivePreviewParser::maxPictureWidth
                && picture.fullSize().height() <= LivePreviewParser::maxPictureHeight);
        const Media::InterleavedAudio audio = frame.audio.audio();
        if (!audio.isNull())
            check(qint64(audio.sampleSetCount()) * audio.channelCount() * 2 <= LivePreviewParser::maxSoundBytes);
    });
    const QByteArray bytes = fuzzBytes(data, size, 2);
    for (int from = 0; from < bytes.size(); from += piece) {
        parser.feed(stream, bytes.mid(from, piece));
        check(parser.pendingBytes(stream) <= LivePreviewParser::maxBufferBytes + piece);
    }
    return 0;
}
