#pragma once

// Playing a clip of fuzzed files as playback does: through the reader factory, frames in order,
// then seeks back and forth.
#include "FuzzSupport.h"
#include "media/clipfiles/ClipFiles.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"

#include <memory>

namespace ReaderPlayback {

// Opens the clip through the factory and reads it as playback would; a frame stream never
// answers a position outside the clip.
inline void play(const Media::ClipFiles &files)
{
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(files));
    if (!reader || !reader->initialize())
        return;
    Media::FrameStream *stream = reader->frameStream();
    if (!stream)
        return;
    const int count = stream->frameCount();
    for (int frame : {0, 1, 2, count - 1, 1, 0}) {
        if (frame < 0 || frame >= count || frame > 64)
            continue;
        if (frame != stream->pos() && !stream->seek(frame))
            continue;
        check(stream->pos() == frame);
        stream->getFrame();
    }
}

} // namespace ReaderPlayback
