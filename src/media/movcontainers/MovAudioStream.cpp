#include "media/movcontainers/MovAudioStream.h"

#include "media/core/FourCC.h"
#include "media/mov/AudioTrack.h"
#include "media/readers/Packet.h"

#include "LibraryLogging.h"

namespace Media {

namespace {

bool flagged(const Maybe<bool> &flag)
{
    return flag.isPresent() && flag.value();
}

} // namespace

MovAudioStream::MovAudioStream(QIODevice *device, Mov::AudioTrack *track)
    : MovStream(device)
    , m_track(track)
{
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

void MovAudioStream::setChannelCountInStream(int count)
{
    m_track->setChannelCountInStream(count);
}

AudioEncoding MovAudioStream::encodingForFourCC(const FourCC &code) const
{
    // A version-1 description is big-endian unless an "enda" atom says otherwise; a version-0
    // one leaves the flag absent.
    const bool bigEndian = flagged(m_track->v1BigEndian());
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
    const bool bigEndian = flagged(m_track->v1BigEndian()) || flagged(m_track->lpcmBigEndian());
    const bool isFloat = flagged(m_track->lpcmFloat());
    const Maybe<int> bytes = m_track->bytesPerSingleSample();
    if (bytes.isPresent()) {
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
    const Maybe<quint8> profile = m_track->mpeg4ObjectProfileIndication();
    if (!profile.isPresent()) {
        qCWarning(lcLibrary) << "MovAudioStream: mp4a without profile indication";
        return AudioEncoding::unknown();
    }
    // 0x40: MPEG-4 audio.
    return profile.value() == 0x40 ? AudioEncoding::aac() : AudioEncoding::unknown();
}

Binary::Section MovAudioStream::movFindMoreData(int &count)
{
    const qint64 position = movPos();
    if (!m_track->isCompressed()) {
        // Not past the stream's end, which an edit may put before the last sample.
        const int wanted = int(qMin<qint64>(MaxUncompressedSampleSets, movSampleCount() - position));
        return m_track->findUncompressedFrames(int(position), wanted, count);
    }
    const Binary::Section frame = m_track->findCompressedFrame(position);
    if (frame.isNull()) {
        count = 0;
        return frame;
    }
    // The position moves by whole frames and keeps the offset into a frame a seek gave it.
    count = m_track->isVFR() ? m_track->audioSampleSetsForSample(position) : m_track->audioSampleSetsPerFrame();
    return frame;
}

qint64 MovAudioStream::movSampleCount() const
{
    return m_track->audioSampleSetCount();
}

AbstractPacket *MovAudioStream::movTransformPacket(OwnedPacket *packet) const
{
    return packet;
}

} // namespace Media
