/*
 * Turns one audio track into packets and derives its encoding from the track's format code. The
 * base stream keeps the position in sample sets; for compressed sound m_nextFrame runs beside it
 * as an index into the track's coded frames. placeCompressed() works out that index and the
 * leading count from a position, in the constructor and after a successful seek. From there
 * movFindMoreData() picks the bytes and the number of sets they advance, and movTransformPacket()
 * steps the index on.
 */
#include "media/movcontainers/MovAudioStream.h"

#include "media/core/FourCC.h"
#include "media/mov/AudioTrack.h"
#include "media/readers/Packet.h"

#include "LibraryLogging.h"

namespace Media {

namespace {

// An absent flag counts as false, which the callers below take as little-endian or as integer
// samples.
bool flagged(const Maybe<bool> &flag)
{
    return flag.isPresent() && flag.value();
}

} // namespace

MovAudioStream::MovAudioStream(QIODevice *device, Mov::AudioTrack *track)
    : MovStream(device)
    , m_track(track)
{
    // Position 0 need not lie in coded frame 0, as the edit may start later in the media, so the
    // first frame is looked up even if no seek follows.
    placeCompressed(0);
}

MovAudioStream::~MovAudioStream() = default;

AudioEncoding MovAudioStream::encoding() const
{
    return encodingForFourCC(FourCC(m_track->fourcc().constData()));
}

int MovAudioStream::channelCount() const
{
    return m_track->channelCount();
}

int MovAudioStream::channelCountInStream() const
{
    return m_track->channelCountInStream();
}

int MovAudioStream::sampleRate() const
{
    return m_track->sampleRate();
}

// The count lives in the track, so a track given later through setAudioTrack() brings its own.
void MovAudioStream::setChannelCountInStream(int count)
{
    m_track->setChannelCountInStream(count);
}

AudioEncoding MovAudioStream::encodingForFourCC(const FourCC &code) const
{
    // A version-1 description is big-endian unless an "enda" atom says otherwise; a version-0
    // one leaves the flag absent.
    const bool bigEndian = flagged(m_track->v1BigEndian());
    // This code and the next fix the byte order themselves, so the flag plays no part in them.
    if (code.equalsOrEquivalentTo("sowt"))
        return AudioEncoding::pcm16LittleEndian();
    if (code.equalsOrEquivalentTo("twos"))
        return AudioEncoding::pcm16BigEndian();
    if (code.equalsOrEquivalentTo("in24"))
        return bigEndian ? AudioEncoding::pcm24BigEndian() : AudioEncoding::pcm24LittleEndian();
    if (code.equalsOrEquivalentTo("in32"))
        return bigEndian ? AudioEncoding::pcm32BigEndian() : AudioEncoding::pcm32LittleEndian();
    if (code.equalsOrEquivalentTo("fl32") || code.equalsOrEquivalentTo("f32l"))
        return bigEndian ? AudioEncoding::pcm32FloatBigEndian() : AudioEncoding::pcm32FloatLittleEndian();
    if (code.equalsOrEquivalentTo("lpcm"))
        return lpcmEncoding();
    if (code.equalsOrEquivalentTo(".mp3"))
        return AudioEncoding::mpegLayer3();
    if (code.equalsOrEquivalentTo("mp4a"))
        return mp4aEncoding();
    if (code.equalsOrEquivalentTo("ac-3"))
        return AudioEncoding::ac3();
    if (code.equalsOrEquivalentTo("ec-3"))
        return AudioEncoding::eac3();
    qCWarning(lcLibrary) << "Media::MovAudioStream: unhandled audio" << m_track->fourcc();
    return AudioEncoding::unknown();
}

AudioEncoding MovAudioStream::lpcmEncoding() const
{
    // Either flag is enough for big-endian; with both absent the samples are taken as
    // little-endian.
    const bool bigEndian = flagged(m_track->v1BigEndian()) || flagged(m_track->lpcmBigEndian());
    const bool isFloat = flagged(m_track->lpcmFloat());
    const Maybe<int> bytes = m_track->bytesPerSingleSample();
    if (bytes.isPresent()) {
        // The float flag is consulted for four bytes alone: 4 bytes, float set and no endian flag
        // give pcm32FloatLittleEndian. A width of 8, like an absent one, ends at the warning and
        // unknown.
        switch (bytes.value()) {
        case 2:
            return bigEndian ? AudioEncoding::pcm16BigEndian() : AudioEncoding::pcm16LittleEndian();
        case 3:
            return bigEndian ? AudioEncoding::pcm24BigEndian() : AudioEncoding::pcm24LittleEndian();
        case 4:
            if (isFloat)
                return bigEndian ? AudioEncoding::pcm32FloatBigEndian() : AudioEncoding::pcm32FloatLittleEndian();
            return bigEndian ? AudioEncoding::pcm32BigEndian() : AudioEncoding::pcm32LittleEndian();
        default:
            break;
        }
    }
    qCWarning(lcLibrary) << "Media::MovAudioStream:"
                         << "lpcm with unhandled bytes per sample" << bytes;
    return AudioEncoding::unknown();
}

AudioEncoding MovAudioStream::mp4aEncoding() const
{
    // An absent indication is warned about; a value other than 0x40 gives unknown silently.
    const Maybe<quint8> profile = m_track->mpeg4ObjectProfileIndication();
    if (!profile.isPresent()) {
        qCWarning(lcLibrary) << "MovAudioStream: mp4a without profile indication";
        return AudioEncoding::unknown();
    }
    // 0x40: MPEG-4 audio.
    return profile.value() == 0x40 ? AudioEncoding::aac() : AudioEncoding::unknown();
}

bool MovAudioStream::seekToSample(qint64 sampleSet)
{
    // A refused seek returns before the placement, so m_nextFrame and m_leading stay as they were.
    if (!movSeek(sampleSet))
        return false;
    placeCompressed(sampleSet);
    return true;
}

// The count is handed out once: a second call gives 0 until the next placement.
long long MovAudioStream::takeLeadingSampleSets()
{
    const long long leading = m_leading;
    m_leading = 0;
    return leading;
}

// With an edit start of 2112 and frames of 1024 sets, position 0 is time 2112, held by frame 2;
// reading starts at frame 0 and 2112 sets lead. Position 4096 is time 6208, held by frame 6;
// reading starts at frame 4, at time 4096, and again 2112 sets lead.
void MovAudioStream::placeCompressed(qint64 sampleSet)
{
    m_nextFrame = 0;
    m_leading = 0;
    const Mov::SampleTable *table = m_track ? m_track->sampleTable() : nullptr;
    if (!table || !m_track->isCompressed())
        return;
    // The edit's start is a time in the media: its sets before it are decoded and dropped.
    qint64 time = 0;
    // Signed overflow is undefined in C++, so the sum is checked; on overflow the zeros set above
    // stay.
    if (__builtin_add_overflow(m_track->decodeStartTime(), sampleSet, &time))
        return;
    const Maybe<int> holding = table->sampleIndexForTimeQuietly(time);
    if (!holding)
        return;
    m_nextFrame = qMax(0, holding.value() - PreRollFrames);
    m_leading = time - table->sampleStartTimeByIndex(m_nextFrame);
}

Binary::Section MovAudioStream::movFindMoreData(int &count)
{
    count = 0;
    const qint64 position = movPos();
    if (!m_track->isCompressed()) {
        // Not past the stream's end, which an edit may put before the last sample.
        const int wanted = int(qMin<qint64>(MaxUncompressedSampleSets, movSampleCount() - position));
        const Binary::Section frames = m_track->findUncompressedFrames(int(position), wanted, count);
        return count > 0 ? frames : Binary::Section();
    }
    const Mov::SampleTable *table = m_track->sampleTable();
    if (!table || m_nextFrame < 0 || m_nextFrame >= m_track->rawSampleCount())
        return Binary::Section();
    const Binary::Section frame = table->findSampleByIndex(m_nextFrame);
    if (frame.isNull())
        return frame;
    // The position moves to where the frame's sets end, from the edit's start; a frame decoded
    // ahead of the position moves it not at all.
    const qint64 end = table->sampleStartTimeByIndex(m_nextFrame) + table->sampleDurationByIndex(m_nextFrame)
        - m_track->decodeStartTime();
    // With the edit starting at 2112 and frames of 1024 sets, frames 0 and 1 end at -1088 and -64
    // and count 0; frame 2 ends at 960 and counts 960. The inner qMax keeps the upper bound from
    // falling below the lower one.
    count = int(qBound<qint64>(0, end - position, qMax<qint64>(0, movSampleCount() - position)));
    return frame;
}

qint64 MovAudioStream::movSampleCount() const
{
    return m_track->audioSampleSetCount();
}

// The packet itself passes through unchanged. Uncompressed reads need no index, since they are
// found from the position alone.
AbstractPacket *MovAudioStream::movTransformPacket(OwnedPacket *packet) const
{
    // Read: the next frame follows. A frame that could not be read is tried again.
    if (m_track->isCompressed())
        ++m_nextFrame;
    return packet;
}

} // namespace Media
