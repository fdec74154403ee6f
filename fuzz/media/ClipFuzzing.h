#pragma once

// What the fuzz targets that open whole clips share: the memory opener the containers open the
// fuzzed bytes through, and reading a stream's first packets as decoders take them.
#include "FuzzSupport.h"
#include "MemoryUrlOpener.h"
#include "media/readers/Container.h"
#include "media/readers/Stream.h"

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

} // namespace ClipFuzzing
