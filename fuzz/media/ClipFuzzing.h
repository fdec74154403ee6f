#pragma once

// What the fuzz targets that open whole clips share: the memory opener the containers open the
// fuzzed bytes through, and reading a stream's first packets as decoders take them.
#include "FuzzSupport.h"
#include "MemoryUrlOpener.h"
#include "media/readers/Container.h"
#include "media/readers/Stream.h"

#include <initializer_list>

namespace ClipFuzzing {

// Installed once, serving memory only.
inline Fakes::MemoryUrlOpener &memoryOpener()
{
    static Fakes::MemoryUrlOpener *installed = [] {
        auto *memory = new Fakes::MemoryUrlOpener(true);
        Media::Container::setUrlOpener(memory);
        return memory;
    }();
    return *installed;
}

// Up to three packets, each consumed in two steps; none may be larger than the limit.
inline void readPackets(Media::Stream *stream, long long limit)
{
    for (int packet = 0; packet < 3; ++packet) {
        const Mem::ConstSection data = stream->getData();
        check(data.size() <= limit);
        if (data.size() <= 0)
            return;
        stream->consumeData(data.size() / 2);
        stream->consumeData(data.size());
    }
}

// The GOP questions a reader asks before seeking, at each of the frames given.
inline void askGopStarts(const Media::Container &container, std::initializer_list<int> frames)
{
    for (int frame : frames) {
        container.gopStartToDecode(frame);
        container.gopStartAtOrAfter(frame);
    }
}

// At each frame sought: where the pictures decoded from there are shown, every stream's first
// packets, the video packet of that frame and the first data of each data stream.
inline void readStreamsAfterSeeks(Media::Container &container, std::initializer_list<int> seeks, long long limit)
{
    for (int seekTo : seeks) {
        if (container.seek(seekTo))
            container.firstShownFrame(seekTo);
        for (int i = 0; i < container.videoStreamCount(); ++i) {
            Media::VideoStream *stream = container.videoStream(i);
            readPackets(stream, limit);
            check(stream->getPacketByIndex(seekTo).size() <= limit);
            stream->displayDelta(seekTo);
        }
        for (int i = 0; i < container.audioStreamCount(); ++i) {
            Media::AudioStream *stream = container.audioStream(i);
            stream->info();
            readPackets(stream, limit);
            // The sets decoded ahead of a position never come to less than none.
            check(stream->takeLeadingSampleSets() >= 0);
        }
        for (int i = 0; i < container.dataStreamCount(); ++i) {
            Media::DataStream *stream = container.dataStream(i);
            for (int frame = 0; frame < 3; ++frame)
                stream->getData();
            stream->pos();
        }
    }
}

// The same at the first and the last frame.
inline void readStreamsAfterSeeks(Media::Container &container, int frames, long long limit)
{
    readStreamsAfterSeeks(container, {0, frames - 1}, limit);
}

} // namespace ClipFuzzing
