/*
 * Decodes the packets of a container's audio streams into one buffer per stream and merges these
 * buffers into a single interleaved le16 block. The settings come first, then initialize(), which
 * fills lists sharing one index per stream and sizes the buffers that reads rely on. A read passes
 * through read(), readStream() and combine(), and the block it hands out is a view of a buffer
 * that the next read overwrites. A seek moves only the container, so clear() must follow it to
 * drop samples decoded at the old place.
 */
#include "media/readers/GeneralUncompressedAudioStream.h"
#include "LibraryLogging.h"

#include "media/readers/AudioDecoder.h"
#include "media/readers/Container.h"
#include "media/readers/DolbyStreams.h"
#include "media/readers/Stream.h"

#include <QDebug>

namespace Media {

UncompressedAudioStream::~UncompressedAudioStream() = default;

GeneralUncompressedAudioStream::GeneralUncompressedAudioStream(Container *container)
    : m_container(container)
{
}

GeneralUncompressedAudioStream::~GeneralUncompressedAudioStream() = default;

bool GeneralUncompressedAudioStream::initialize()
{
    DolbyStreams dolby(m_container);
    dolby.initialize();
    bool result = true;
    for (int i = 0; i < m_container->audioStreamCount(); ++i) {
        AudioStream *stream = m_container->audioStream(i);
        if (!stream || (m_produceOnlyPlayableAudio && dolby.isDolby(stream)))
            continue;
        // addStream() stands first in the expression so that an earlier failure does not keep
        // later streams from being added.
        result = addStream(stream) && result;
    }
    // Allocated only now, because spec() sums the channels of all decoders added above.
    if (!m_streams.isEmpty())
        m_outBuffer = OwnedInterleavedAudio(spec(), maxSampleSets);
    if (!m_streams.isEmpty() && m_settings.produceRawDecodedAudio)
        m_rawOutBuffer = OwnedInterleavedAudio(rawDecodedSpec(), maxSampleSets);
    return result;
}

AudioDecoder *GeneralUncompressedAudioStream::createDecoder(AudioStream *stream)
{
    return DecoderSelection::createAudioDecoder(stream, m_settings);
}

bool GeneralUncompressedAudioStream::addStream(AudioStream *stream)
{
    if (!m_streams.isEmpty() && stream->channelCount() != m_streams.first()->channelCount()) {
        qCWarning(lcLibrary) << "GeneralUncompressedAudioStream: streams differ - ignoring later";
        qCWarning(lcLibrary) << " this stream has" << stream->channelCount() << "channels in the stream";
        qCWarning(lcLibrary) << " first stream has" << m_streams.first()->channelCount() << "channels in the stream";
    }
    std::unique_ptr<AudioDecoder> decoder(createDecoder(stream));
    const bool found = bool(decoder);
    if (!found) {
        qCWarning(lcLibrary) << "GeneralUncompressedAudioStream: no decoder";
        // The null decoder supplies a rate and channel count, so the stream keeps its channels in
        // the block and the lists stay parallel.
        decoder = std::make_unique<NullAudioDecoder>(stream->sampleRate(), stream->channelCount());
    }
    int result = decoder->initialize();
    if (result == 0)
        return false;
    // 0 is failure and 1 means the decoder must see packets before its output format is known;
    // other results count as ready.
    if (result == 1) {
        int count = 0;
        do {
            const Mem::ConstSection data = stream->getData();
            if (data.size() == 0) {
                // Running out of packets is a failure only if fewer were read than the container
                // has frames. With 5 frames, stopping after 3 packets drops the stream, while
                // stopping after all 5 gives 2 and keeps it.
                if (count < m_container->frameCount()) {
                    qCWarning(lcLibrary)
                        << "GeneralUncompressedAudioStream: couldn't read initialization data for the decoder";
                    result = 0;
                } else {
                    qCWarning(lcLibrary) << "GeneralUncompressedAudioStream: reached end of file when reading "
                                            "initialization data for the decoder; encoding might be incomplete";
                    result = 2;
                }
                break;
            }
            int used = data.size();
            result = decoder->initializeWithData(data, used);
            stream->consumeData(used);
            ++count;
        } while (result == 1);
        if (result == 0)
            return false;
        if (count >= 10)
            qCWarning(lcLibrary)
                << "GeneralUncompressedAudioStream: initialization data for the decoder required reading" << count
                << "samples";
        if (decoder->outSpec().channelCount() != stream->channelCount())
            stream->setChannelCountInStream(decoder->outSpec().channelCount());
    }
    // Nothing is appended before this point, so a stream that failed above takes up no channels.
    // The raw buffers exist only if raw output was already on here; read() indexes them by the
    // same setting, so it must not be switched on afterwards.
    m_streams.append(stream);
    m_decoded.append(found);
    m_leading.append(0);
    m_streamBuffers.append(OwnedInterleavedAudio(decoder->outSpec(), maxSampleSets));
    if (m_settings.produceRawDecodedAudio)
        m_rawStreamBuffers.append(OwnedInterleavedAudio(decoder->outRawSpec(), maxSampleSets));
    m_decoders.push_back(std::move(decoder));
    return found;
}

// The first decoder sets the rate for the whole block; nothing is resampled. Streams of 2, 2 and 6
// channels give 10 channels.
AudioSpec GeneralUncompressedAudioStream::spec() const
{
    if (m_decoders.empty())
        return AudioSpec();
    int channels = 0;
    for (const auto &decoder : m_decoders)
        channels += decoder->outSpec().channelCount();
    return AudioSpec(AudioPacking::le16(), m_decoders.front()->outSpec().frequency(), channels);
}

// The first packing that is not null and the first rate that is not 0 win, possibly from different
// decoders; later differences are only logged. Rates of 0, 48000 and 44100 give 48000 and one
// warning.
AudioSpec GeneralUncompressedAudioStream::rawDecodedSpec() const
{
    if (m_decoders.empty())
        return AudioSpec();
    AudioPacking packing;
    int frequency = 0;
    int channels = 0;
    for (const auto &decoder : m_decoders) {
        const AudioSpec raw = decoder->outRawSpec();
        if (!raw.packing().isNull()) {
            if (packing.isNull())
                packing = raw.packing();
            else if (raw.packing() != packing)
                qCWarning(lcLibrary) << "GeneralUncompressedAudioStream::rawDecodedSpec() combining different audio "
                                        "packings in the same stream is not supported";
        }
        if (raw.frequency() != 0) {
            if (frequency == 0)
                frequency = raw.frequency();
            else if (raw.frequency() != frequency)
                qCWarning(lcLibrary) << "GeneralUncompressedAudioStream::rawDecodedSpec() combining different "
                                        "frequencies in the same stream is not supported";
        }
        channels += raw.channelCount();
    }
    return AudioSpec(packing, frequency, channels);
}

// The longest stream counts, as shorter ones are filled up with silence: 96000 and 95000 give
// 96000. One stream of unknown length makes the result unknown.
Maybe<long long> GeneralUncompressedAudioStream::sampleSetCount() const
{
    if (m_streams.isEmpty())
        return {};
    long long largest = 0;
    for (AudioStream *stream : m_streams) {
        const Maybe<long long> count = stream->sampleSetCount();
        if (!count)
            return {};
        largest = qMax(largest, count.value());
    }
    return largest;
}

void GeneralUncompressedAudioStream::seek(long long sampleSet)
{
    m_container->seekAudio(sampleSet);
    // What the streams lead with from now on comes with their next read.
    for (long long &leading : m_leading)
        leading = 0;
}

void GeneralUncompressedAudioStream::clear()
{
    for (const auto &decoder : m_decoders)
        decoder->clear();
    for (long long &leading : m_leading)
        leading = 0;
}

InterleavedAudio GeneralUncompressedAudioStream::getAudio(int sampleSets)
{
    InterleavedAudio audio;
    if (!read(sampleSets, audio, nullptr))
        return InterleavedAudio();
    return audio;
}

// With raw output switched off this still succeeds and fills audio, but raw stays null.
bool GeneralUncompressedAudioStream::getRawDecodedAudio(int sampleSets, InterleavedAudio &audio, InterleavedAudio &raw)
{
    return read(sampleSets, audio, &raw);
}

bool GeneralUncompressedAudioStream::read(int sampleSets, InterleavedAudio &audio, InterleavedAudio *raw)
{
    audio = InterleavedAudio();
    if (raw)
        *raw = InterleavedAudio();
    if (m_streams.isEmpty())
        return false;
    // The buffers hold maxSampleSets and no more. At 48000 Hz, 6000 sets cover a frame at rates
    // down to 8 per second. A request for 0 is allowed.
    if (sampleSets > maxSampleSets || sampleSets < 0) {
        qCWarning(lcLibrary) << "Media::GeneralUncompressedAudioStream: too many samples requested";
        return false;
    }
    const bool withRaw = m_settings.produceRawDecodedAudio;
    // The lists of parts are kept between reads: a read is made for every frame played.
    while (m_parts.size() < m_streams.size())
        m_parts.append(InterleavedAudio());
    while (withRaw && m_rawParts.size() < m_streams.size())
        m_rawParts.append(InterleavedAudio());
    for (int i = 0; i < m_streams.size(); ++i) {
        // The views are cut afresh for each read, since the number of sets may change from frame
        // to frame.
        m_parts[i] = m_streamBuffers[i].audio().left(sampleSets);
        if (withRaw)
            m_rawParts[i] = m_rawStreamBuffers[i].audio().left(sampleSets);
        readStream(i, m_parts[i], withRaw ? m_rawParts[i] : InterleavedAudio());
    }
    audio = m_outBuffer.audio().left(sampleSets);
    combine(audio, m_parts, "audio");
    if (withRaw && raw) {
        *raw = m_rawOutBuffer.audio().left(sampleSets);
        combine(*raw, m_rawParts, "raw decoded audio");
    }
    return true;
}

// Both views are passed by value and shrink from the front as they fill, while the caller's views
// keep the full length. Whatever remains of them at the end is silenced.
void GeneralUncompressedAudioStream::readStream(int index, InterleavedAudio part, InterleavedAudio rawPart)
{
    // A stream without a decoder is silent; its data are left unread.
    if (!m_decoded[index]) {
        part.setSilent();
        rawPart.setSilent();
        return;
    }
    AudioStream *stream = m_streams[index];
    AudioDecoder *decoder = m_decoders[size_t(index)].get();
    const bool withRaw = !rawPart.isNull();
    // Advances both views by the same count, which keeps raw and converted samples in step.
    auto take = [&](int count) {
        if (count <= 0)
            return;
        decoder->takeSamples(part.left(count), withRaw ? rawPart.left(count) : InterleavedAudio());
        part = part.toEndFrom(count);
        if (withRaw)
            rawPart = rawPart.toEndFrom(count);
    };
    // The sets the stream leads with are taken into the part's start, which the sound that
    // follows overwrites.
    long long &leading = m_leading[index];
    // Added rather than assigned, because the sets to throw away may outlast one read and carry
    // over into the next.
    leading += qMax(0LL, stream->takeLeadingSampleSets());
    // Nothing is kept until leading reaches 0. With leading 2500, a part of 1920 and packets of
    // 1024 sets, 1024, 1024 and 452 sets are thrown away, and the remaining 572 of the third
    // packet become the first sound. The part does not advance meanwhile; its length only limits
    // each discard.
    auto takeAvailable = [&]() {
        while (leading > 0 && decoder->samplesAvailableCount() > 0 && part.sampleSetCount() > 0) {
            const int count
                = int(qMin<long long>(leading, qMin(decoder->samplesAvailableCount(), part.sampleSetCount())));
            decoder->takeSamples(part.left(count), withRaw ? rawPart.left(count) : InterleavedAudio());
            leading -= count;
        }
        if (leading == 0)
            take(qMin(part.sampleSetCount(), decoder->samplesAvailableCount()));
    };
    // Samples left over from the previous read go first, or sound would be lost between frames.
    // Two packets of 1024 serve a read of 1920 and leave 128 for the next one.
    takeAvailable();
    while (part.sampleSetCount() > 0) {
        const Mem::ConstSection data = stream->getData();
        if (data.size() == 0)
            break;
        const int used = decoder->decodeData(data);
        stream->consumeData(used);
        // Without progress in either input or output the loop would never end. A decoder that used
        // nothing but has samples ready may go on.
        if (used == 0 && decoder->samplesAvailableCount() == 0)
            break;
        takeAvailable();
    }
    // Also covers thrown-away samples still lying at the start of the part when the data ended
    // before any sound.
    part.setSilent();
    if (withRaw)
        rawPart.setSilent();
}

void GeneralUncompressedAudioStream::combine(
    InterleavedAudio &block, const QList<InterleavedAudio> &parts, const char *what)
{
    bool allFit = true;
    for (const InterleavedAudio &part : parts)
        allFit = allFit && InterleavedAudio::mixCompatible(part, block);
    if (allFit) {
        InterleavedAudio::interleave(block, parts);
        return;
    }
    // Channel by channel, so that one stream that does not fit does not leave the whole block
    // holding the previous read.
    int channel = 0;
    // The channel index also moves on over silenced channels, so later streams keep their places:
    // if the second of three stereo streams does not fit, channels 2 and 3 are silent and the
    // third still lands in 4 and 5.
    for (int i = 0; i < parts.size(); ++i) {
        const InterleavedAudio &part = parts[i];
        const bool fits = InterleavedAudio::mixCompatible(part, block);
        if (!fits)
            qCWarning(lcLibrary) << "GeneralUncompressedAudioStream: stream" << i << "delivers" << what << "as"
                                 << part.spec() << "instead of" << block.spec() << "- its channels are silent";
        for (int c = 0; c < part.channelCount() && channel < block.channelCount(); ++c, ++channel) {
            if (fits)
                InterleavedAudio::copySingleChannel(block, channel, part, c);
            else
                block.setChannelSilent(channel);
        }
    }
}

} // namespace Media
