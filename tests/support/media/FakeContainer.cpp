/*
 * Plays back scripted packets and answers seeks and GOP queries from values the test sets. A
 * container seek moves the streams' nextToRead and flushes their buffers, and the next getData()
 * refills from that packet. Video and audio are positioned separately: seek() moves video streams
 * and the reported position, seekAudio() moves audio streams alone.
 */
#include "FakeContainer.h"

#include "media/readers/Packet.h"

#include <algorithm>

namespace Fakes {

template<typename Base>
Mem::ConstSection ScriptedStream<Base>::getData()
{
    while (!buffer.hasData()) {
        // nextToRead does not advance past a failing index, so further reads keep failing there
        // until a seek moves the stream elsewhere.
        if (nextToRead >= packets.size() || failAt.contains(nextToRead))
            return Mem::ConstSection();
        buffer.pushPacket(new Media::ByteArrayPacket(packets.at(nextToRead++)));
    }
    return buffer.getUnconsumedData();
}

// The body of getData() is visible only here, so these instantiations provide it to other sources;
// a further base needs its own line.
template class ScriptedStream<Media::VideoStream>;
template class ScriptedStream<Media::AudioStream>;

FakeContainer::FakeContainer()
    : Media::Container(Media::ClipFiles())
{
}

FakeContainer::~FakeContainer() = default;

FakeVideoStream *FakeContainer::addVideoStream()
{
    m_videoStreams.emplace_back(new FakeVideoStream);
    return m_videoStreams.back().get();
}

FakeAudioStream *FakeContainer::addAudioStream(const Media::AudioEncoding &encoding, int channels, int sampleRate)
{
    m_audioStreams.emplace_back(new FakeAudioStream(encoding, channels, sampleRate));
    return m_audioStreams.back().get();
}

Media::VideoStream *FakeContainer::videoStream(int index)
{
    return index >= 0 && index < videoStreamCount() ? m_videoStreams[size_t(index)].get() : nullptr;
}

Media::AudioStream *FakeContainer::audioStream(int index)
{
    return index >= 0 && index < audioStreamCount() ? m_audioStreams[size_t(index)].get() : nullptr;
}

bool FakeContainer::seek(int frame)
{
    // frame == frames is accepted and places the container just past its last frame. A refused
    // seek moves neither position nor streams.
    if (failSeeks || frame < 0 || frame > frames)
        return false;
    position = frame;
    for (auto &stream : m_videoStreams)
        stream->seekToPacket(frame);
    return true;
}

bool FakeContainer::seekAudio(long long sampleSet)
{
    // Audio packets are numbered as blocks; the tests seek them by block.
    if (failSeeks || sampleSet < 0)
        return false;
    for (auto &stream : m_audioStreams)
        stream->seekToPacket(int(sampleSet));
    return true;
}

Maybe<int> FakeContainer::gopStartToDecode(int frame) const
{
    if (gopStarts.isEmpty())
        return frame;
    int start = gopStarts.first();
    // Takes the last start not after the frame, which needs gopStarts in ascending order: with {0,
    // 12, 24}, frame 15 gives 12. A frame before the first start gives that first start.
    for (int candidate : gopStarts) {
        if (candidate <= frame)
            start = candidate;
    }
    return start;
}

int FakeContainer::gopStartAtOrAfter(int frame) const
{
    if (gopStarts.isEmpty())
        return frame;
    for (int candidate : gopStarts) {
        if (candidate >= frame)
            return candidate;
    }
    return frames;
}

} // namespace Fakes
