/*
 * Reads the audio part of a sample description and answers questions about sample sets, a set
 * being one sample for each channel. readStsdTypeSpecificPart() picks a reader by version and
 * fourcc, then lets the extension atoms correct the rate, channel count and byte order. The
 * outcome is shared state: m_compressed tells whether a table sample is a whole compressed frame
 * or one sample set, and m_sampleSetsPerFrame and m_bytesPerSingleSample hold the matching sizes.
 * The lookup and duration methods rest on these fields and on the sample table, and treat tracks
 * with varying sample durations separately.
 */
#include "media/mov/AudioTrack.h"

#include "media/mov/Parser.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace Mov {

namespace {

const AtomType Wave("wave");
const AtomType Esds("esds");
const AtomType Enda("enda");
const AtomType Dac3("dac3");
const AtomType Dec3("dec3");

// "wave" atoms hold the atoms of the description again, "wave" included: a file could nest
// them until the stack runs out.
const int MaxWaveDepth = 8;
// The highest sample rate a version-2 description may give (16 MHz); a larger, negative or
// not-a-number rate makes the description unusable.
const double MaxSampleRate = 16777216.0;
// The fields before the channel count: revision level and vendor.
const int BeforeChannels = 2 + 4;
// Version 2: from the revision level to the sample rate.
const int BeforeRateV2 = 2 + 4 + 2 + 2 + 2 + 2 + 4 + 4;

// The full-bandwidth channels of each AC-3 audio coding mode (ETSI TS 102 366, 5.4.2.3).
const int Ac3ModeChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
// The channels of each bit of an E-AC-3 dependent substream's channel locations, low bit first:
// Lc/Rc, Lrs/Rrs, Cs, Ts, Lsd/Rsd, Lw/Rw, Lvh/Rvh, Cvh, LFE2 (Annex F.6).
const int Eac3LocationChannels[9] = {2, 2, 1, 1, 2, 2, 2, 1, 1};

// Limits a 64-bit result to the int range, so an oversized product ends at the nearest limit
// instead of wrapping.
int clampToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

} // namespace

// The reader is not used here; the fields are filled by readStsdTypeSpecificPart().
AudioTrack::AudioTrack(Binary::Reader) { }

AudioTrack::~AudioTrack() = default;

void AudioTrack::setChannels(int count)
{
    // Both counts change together. The value is stored unchecked, so callers that need a positive
    // count test it themselves.
    m_channelCount = count;
    m_channelCountInStream = count;
}

bool AudioTrack::readStsdTypeSpecificPart(Binary::Reader reader)
{
    const Maybe<qint16> version = reader.readInt16();
    if (!version)
        return false;
    const QByteArray code = fourcc();
    bool read = false;
    switch (version.value()) {
    case 0:
        // Version 0 is plain PCM except for these codes, which have readers of their own;
        // readVersion0() would treat "mp4a" by its compression id.
        if (code == "mp4a")
            read = readMp4a(reader);
        else if (code == "ac-3" || code == "ec-3")
            read = readAc3(reader);
        else
            read = readVersion0(reader);
        break;
    case 1:
        read = readVersion1(reader);
        break;
    case 2:
        read = readVersion2(reader);
        break;
    default:
        qCWarning(lcLibrary) << "Mov::AudioTrack: unknown sample desc version" << version.value();
        return false;
    }
    if (!read)
        return false;
    // The chosen reader has moved this reader past the fixed fields, so the remainder begins at
    // the extension atoms.
    readExtensionAtoms(reader.remainderReader());
    if (!m_compressed && sampleTable()) {
        // After the extension atoms: an "esds" may have changed the channel count.
        const qint64 setSize = qint64(m_channelCount) * m_bytesPerSingleSample.valueOr(0);
        if (setSize < 0 || setSize > std::numeric_limits<int>::max()) {
            qCWarning(lcLibrary) << "Mov::AudioTrack: bad sample set size" << m_channelCount
                                 << m_bytesPerSingleSample.valueOr(0);
            return false;
        }
        sampleTable()->setOverrideSampleSize(int(setSize));
    }
    return true;
}

bool AudioTrack::readCommon(Binary::Reader &reader)
{
    // A field after a skip that runs out cannot be read: the skip does not move.
    const Maybe<qint16> channels = reader.skipBytes(BeforeChannels) ? reader.readInt16() : Maybe<qint16>();
    // Each read depends on the one before, so testing the last value proves that all of them were
    // read.
    const Maybe<qint16> sampleSize = channels ? reader.readInt16() : Maybe<qint16>();
    const Maybe<qint16> compressionId = sampleSize ? reader.readInt16() : Maybe<qint16>();
    const Maybe<qint16> packetSize = compressionId ? reader.readInt16() : Maybe<qint16>();
    const Maybe<quint32> sampleRate = packetSize ? reader.readUint32() : Maybe<quint32>();
    if (!sampleRate)
        return false;
    // A compression id of -2 marks compressed data; readVersion0() refuses it and readVersion1()
    // branches on it.
    m_compressed = compressionId.value() == -2;
    setChannels(channels.value());
    m_sampleSize = sampleSize.value();
    // The rate is 16.16 fixed point and the fraction is dropped: 0xAC440000 gives 44100.
    m_sampleRate = int(sampleRate.value() >> 16);
    // Callers rely on a positive count afterwards; readVersion1() divides by it.
    if (channels.value() <= 0) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: bad channel count" << channels.value();
        return false;
    }
    return true;
}

bool AudioTrack::readMp4a(Binary::Reader &reader)
{
    const Maybe<qint16> channels = reader.skipBytes(BeforeChannels) ? reader.readInt16() : Maybe<qint16>();
    const Maybe<qint16> sampleSize = channels ? reader.readInt16() : Maybe<qint16>();
    // The compression id and packet size are passed over.
    const Maybe<quint32> sampleRate = sampleSize && reader.skipBytes(2 + 2) ? reader.readUint32() : Maybe<quint32>();
    if (!sampleRate)
        return false;
    m_sampleRate = int(sampleRate.value() >> 16);
    setChannels(channels.value());
    m_sampleSize = sampleSize.value();
    // Set whatever the compression id says, and before isVFR() is asked, because that method's
    // exception for a shorter last sample applies to compressed tracks only.
    m_compressed = true;
    const SampleTable *table = sampleTable();
    if (table && isVFR())
        qCWarning(lcLibrary) << "Mov::AudioTrack: samples have different durations";
    if (table && table->sampleCount() > 0) {
        // The first sample's duration stands for all frames: 1024 time units mean 1024 sets per
        // frame.
        m_sampleSetsPerFrame = table->sampleDurationByIndex(0);
        return true;
    }
    // The empty header of a movie in fragments: the first fragment brings the first sample. A
    // track that gets none fails its timing.
    m_setsPerFrameFromFirstSample = true;
    return true;
}

bool AudioTrack::readVersion0(Binary::Reader &reader)
{
    if (!readCommon(reader))
        return false;
    if (m_compressed) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: version 0 audio but compressed";
        return false;
    }
    // Bits to bytes, so 16 bits give 2.
    m_bytesPerSingleSample = m_sampleSize / 8;
    return true;
}

bool AudioTrack::readVersion1(Binary::Reader &reader)
{
    if (!readCommon(reader))
        return false;
    const Maybe<qint32> samplesPerPacket = reader.readInt32();
    const Maybe<qint32> bytesPerPacket = samplesPerPacket ? reader.readInt32() : Maybe<qint32>();
    const Maybe<qint32> bytesPerFrame = bytesPerPacket ? reader.readInt32() : Maybe<qint32>();
    const Maybe<qint32> bytesPerSample = bytesPerFrame ? reader.readInt32() : Maybe<qint32>();
    if (!bytesPerSample)
        return false;
    if (m_compressed) {
        // With no single-sample size, bytesPerSampleSet() has no answer for compressed data. The
        // frame length comes from the description's samples per packet.
        m_bytesPerSingleSample.clear();
        m_sampleSetsPerFrame = samplesPerPacket.value();
        return true;
    }
    // Big-endian is the starting assumption; an "enda" atom, read later, can change it.
    m_v1BigEndian = true;
    // Replaces the size readCommon() stored: 3 bytes per packet give 24 bits. It must come before
    // initUncompressedFromFourCC(), which derives the "lpcm" width from it.
    m_sampleSize = clampToInt(8 * qint64(bytesPerPacket.value()));
    if (!initUncompressedFromFourCC())
        return false;
    const QByteArray code = fourcc();
    if (samplesPerPacket.value() != 1)
        qCWarning(lcLibrary) << "Mov::AudioTrack: bad samples per packet for uncompressed" << samplesPerPacket.value();
    // From here on disagreements are only logged, and the width chosen from the fourcc stands. For
    // "in24" in stereo, 6 bytes per frame / 2 channels = 3 matches and nothing is logged.
    if (bytesPerFrame.value() % m_channelCount != 0) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: bytes per frame" << bytesPerFrame.value()
                             << "not divisible by channel count" << m_channelCount;
    } else if (bytesPerFrame.value() / m_channelCount != m_bytesPerSingleSample.value()) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: calculated bytes per sample" << bytesPerFrame.value() / m_channelCount
                             << "doesn't match expected value from fourcc" << code;
    }
    if (m_bytesPerSingleSample.value() != bytesPerPacket.value())
        qCWarning(lcLibrary) << "Mov::AudioTrack: bytes per packet" << bytesPerPacket.value()
                             << "doesn't match expected from fourcc" << code;
    return true;
}

bool AudioTrack::readVersion2(Binary::Reader &reader)
{
    // Skips 22 bytes to reach the rate, which is a 64-bit double in this version and not 16.16
    // fixed point.
    const Maybe<double> sampleRate = reader.skipBytes(BeforeRateV2) ? reader.readDouble64() : Maybe<double>();
    const Maybe<quint32> channels = sampleRate ? reader.readUint32() : Maybe<quint32>();
    const Maybe<quint32> bitsPerChannel = channels && reader.skipBytes(4) ? reader.readUint32() : Maybe<quint32>();
    const Maybe<quint32> flags = bitsPerChannel ? reader.readUint32() : Maybe<quint32>();
    const Maybe<quint32> bytesPerPacket = flags ? reader.readUint32() : Maybe<quint32>();
    const Maybe<quint32> framesPerPacket = bytesPerPacket ? reader.readUint32() : Maybe<quint32>();
    if (!framesPerPacket)
        return false;
    // A double from the file converts to an int only within the int's range.
    const double rate = sampleRate.value();
    if (!(rate >= 0 && rate <= MaxSampleRate)) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: bad sample rate" << rate;
        return false;
    }
    // Rounds to the nearest whole rate: 44099.6 becomes 44100.
    m_sampleRate = int(std::floor(rate + 0.5));
    setChannels(int(channels.value()));
    // This also catches an unsigned count too large for an int, which turns negative in the
    // conversion.
    if (m_channelCount <= 0) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: bad channel count" << m_channelCount;
        return false;
    }
    // The fourcc alone decides here: any code but "lpcm" counts as compressed. The flags are
    // stored in both cases; a value of 3 means big-endian floating point.
    m_compressed = fourcc() != "lpcm";
    m_lpcmBigEndian = (flags.value() & 2) != 0;
    m_lpcmFloat = (flags.value() & 1) != 0;
    m_sampleSize = int(bitsPerChannel.value());
    if (m_compressed) {
        m_sampleSetsPerFrame = int(framesPerPacket.value());
        m_bytesPerSingleSample.clear();
    } else {
        // Uncompressed data has a byte width and no frame length, compressed data the reverse; the
        // other field is cleared so that no older value survives.
        m_bytesPerSingleSample = int(bitsPerChannel.value() / 8);
        m_sampleSetsPerFrame.clear();
    }
    return true;
}

bool AudioTrack::initUncompressedFromFourCC()
{
    // Uncompressed data has no frame length. Apart from "lpcm", the width comes from the code and
    // the description's sample size is not consulted.
    m_sampleSetsPerFrame.clear();
    const QByteArray code = fourcc();
    if (code == "lpcm")
        m_bytesPerSingleSample = m_sampleSize / 8;
    else if (code == "sowt" || code == "twos")
        m_bytesPerSingleSample = 2;
    else if (code == "in24" || code == "s24b")
        m_bytesPerSingleSample = 3;
    else if (code == "fl32" || code == "f32l" || code == "f32b" || code == "in32")
        m_bytesPerSingleSample = 4;
    else {
        qCWarning(lcLibrary) << "Mov::AudioTrack: don't know uncompressed format" << code;
        return false;
    }
    return true;
}

void AudioTrack::readExtensionAtoms(Binary::Reader reader, int depth)
{
    // Atoms are applied in file order, so a later one overrides what an earlier one set. The walk
    // ends at the first atom that is not valid.
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        const AtomType type = atom.type();
        if (type == Wave) {
            // With the outermost call at depth 0, a "wave" met at depth 8 is skipped with a
            // warning and its siblings are still read.
            if (depth >= MaxWaveDepth)
                qCWarning(lcLibrary) << "Mov::AudioTrack: wave atoms nested too deep";
            else
                readExtensionAtoms(parser.contentsReader(atom), depth + 1);
        } else if (type == Esds) {
            readEsDescriptor(parser.contentsReader(atom));
            if (const EsDescriptor *descriptor = esDescriptor()) {
                // Rate and channel count are replaced separately, each only when the descriptor
                // gives it; otherwise the description's value stays.
                if (descriptor->audioSamplingFrequency())
                    m_sampleRate = descriptor->audioSamplingFrequency().value();
                if (descriptor->audioChannelCount())
                    setChannels(descriptor->audioChannelCount().value());
            }
        } else if (type == Enda) {
            readEndaDescriptor(parser.contentsReader(atom));
        } else if (type == Dac3) {
            readDac3(parser.contentsReader(atom));
        } else if (type == Dec3) {
            readDec3(parser.contentsReader(atom));
        }
    }
}

void AudioTrack::readEndaDescriptor(Binary::Reader reader)
{
    const Maybe<quint16> value = reader.readUint16();
    // Only the low byte counts: 0 means big-endian, anything else little-endian, so 0x0001 selects
    // little-endian. An atom too short to read leaves the byte order alone.
    if (value)
        m_v1BigEndian = (value.value() & 0xff) == 0;
}

// The description's own channel count is 2 whatever the stream holds (ISO/IEC 14496-12 leaves
// it so for AC-3); the stream's count is in its specific box.
void AudioTrack::readDac3(Binary::Reader reader)
{
    // fscod 2, bsid 5, bsmod 3, acmod 3, lfeon 1, bit_rate_code 5, reserved 5.
    const QByteArray bits = reader.readBytes(qMin<qint64>(reader.size(), 3));
    if (bits.size() != 3) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: dac3 atom too short, channel count" << m_channelCount << "kept";
        return;
    }
    // The mode starts at bit 10 of the box, which is bit 5 of the second byte. A second byte of
    // 0x3C gives mode 7 and an LFE bit of 1, so 5 + 1 = 6 channels.
    const int mode = (uchar(bits[1]) >> 3) & 0x7;
    const int lfe = (uchar(bits[1]) >> 2) & 0x1;
    setChannels(Ac3ModeChannels[mode] + lfe);
}

void AudioTrack::readDec3(Binary::Reader reader)
{
    // data_rate 13, num_ind_sub 3, then for the first independent substream: fscod 2, bsid 5,
    // reserved 1, asvc 1, bsmod 3, acmod 3, lfeon 1, reserved 3, num_dep_sub 4, and chan_loc 9
    // when it has dependent substreams.
    const QByteArray bits = reader.readBytes(qMin<qint64>(reader.size(), 7));
    // Five bytes reach the dependent substream count, which is enough when that count is 0; the
    // sixth is needed only for channel locations.
    if (bits.size() < 5) {
        qCWarning(lcLibrary) << "Mov::AudioTrack: dec3 atom too short, channel count" << m_channelCount << "kept";
        return;
    }
    const auto byte = [&bits](int i) { return uint(uchar(bits[i])); };
    const int mode = (byte(3) >> 1) & 0x7;
    const int lfe = byte(3) & 0x1;
    const int dependents = (byte(4) >> 1) & 0xf;
    int channels = Ac3ModeChannels[mode] + lfe;
    if (dependents > 0) {
        if (bits.size() < 6) {
            qCWarning(lcLibrary) << "Mov::AudioTrack: dec3 atom too short for its channel locations";
        } else {
            // The nine location bits straddle two bytes. With fourth to sixth bytes 0x0F, 0x02,
            // 0x02, the first substream has 5 + 1 channels, there is one dependent, and location
            // bit 1 adds 2, which makes 8.
            const uint locations = ((byte(4) & 0x1) << 8) | byte(5);
            for (int bit = 0; bit < 9; ++bit)
                channels += (locations >> bit) & 1 ? Eac3LocationChannels[bit] : 0;
        }
    }
    setChannels(channels);
}

bool AudioTrack::isVFR() const
{
    // A short final frame does not make a compressed track variable, so the position arithmetic
    // with a fixed frame length stays in use.
    if (m_compressed && sampleTable() && sampleTable()->onlyLastSampleShorter())
        return false;
    return Track::isVFR();
}

Maybe<int> AudioTrack::bytesPerSampleSet() const
{
    if (!m_bytesPerSingleSample)
        return {};
    return clampToInt(qint64(m_channelCount) * m_bytesPerSingleSample.value());
}

int AudioTrack::audioSampleSetsPerFrame() const
{
    // The stored length wins. Otherwise it is looked up at each call, so the answer turns from 0
    // to a real length once a first sample has been added to the table.
    if (m_sampleSetsPerFrame)
        return m_sampleSetsPerFrame.value();
    if (m_setsPerFrameFromFirstSample && sampleTable() && sampleTable()->sampleCount() > 0)
        return sampleTable()->sampleDurationByIndex(0);
    return 0;
}

int AudioTrack::audioSampleSetCount() const
{
    // For uncompressed data one table sample is already one set.
    if (!m_compressed)
        return editedSampleCount();
    if (isVFR())
        return clampToInt(qint64(lastSampleEnd()));
    const qint64 frames = qint64(editedSampleCount()) * audioSampleSetsPerFrame();
    const double edited = std::floor(editedDuration());
    const qint64 available = sampleTable() ? sampleTable()->totalTime() - decodeStartTime() : 0;
    // The smallest of three limits counts, and never less than 0. Ten frames of 1024 sets give
    // 10240, but an edited duration of 10000.7 cuts that to 10000, and the table's time after the
    // decode start may cut it further.
    return clampToInt(qMax<qint64>(0, qMin(qint64(qMin(edited, double(frames))), available)));
}

int AudioTrack::audioSampleSetsForSample(qint64 time) const
{
    // A time without a sample gives 0.
    const Maybe<int> index = sampleTable() ? sampleTable()->sampleIndexForTimeQuietly(time) : Maybe<int>();
    return index ? sampleTable()->sampleDurationByIndex(index.value()) : 0;
}

Binary::Section AudioTrack::findCompressedFrame(qint64 sampleSet) const
{
    const int perFrame = audioSampleSetsPerFrame();
    // Also keeps an unknown frame length of 0 out of the division below.
    if (!sampleTable() || perFrame <= 0)
        return Binary::Section();
    qint64 index = -1;
    // With fixed frames the index is a plain division: set 2500 at 1024 per frame lies in frame 2.
    // Negative positions become -1 explicitly, since integer division would round -5 / 1024 to
    // frame 0. Variable frames need the table's search by time.
    if (!isVFR())
        index = sampleSet >= 0 ? sampleSet / perFrame : -1;
    else
        index = sampleTable()->sampleIndexForTime(sampleSet).valueOr(-1);
    return findEditedSample(clampToInt(index));
}

Binary::Section AudioTrack::findUncompressedFrames(int first, int count, int &found) const
{
    // No conversion is needed, because sets and table samples coincide in uncompressed data.
    return findEditedSamples(first, count, found);
}

double AudioTrack::sampleDuration()
{
    if (!isVFR())
        return Track::sampleDuration();
    // Variable durations are reported as their mean: samples of 1024, 1024 and 512 units give 2560
    // / 3, about 853.3.
    const int count = rawSampleCount();
    if (count <= 0)
        return 0;
    // The media header of a movie in fragments does not count the fragments' samples.
    if (inFragmentedMovie())
        return double(sampleTable()->totalTime()) / count;
    return mediaHeader() ? double(mediaHeader()->duration()) / count : 0;
}

double AudioTrack::editDuration()
{
    // For variable durations the end of the last sample is the length, the same value
    // audioSampleSetCount() reports as a whole number.
    return isVFR() ? lastSampleEnd() : Track::editDuration();
}

double AudioTrack::lastSampleEnd() const
{
    const int last = rawSampleCount() - 1;
    if (last < 0)
        return 0;
    // The last sample's own duration is added to its start: a start of 2048 and a duration of 512
    // give 2560.
    return double(sampleTable()->sampleStartTimeByIndex(last)) + sampleTable()->sampleDurationByIndex(last);
}

} // namespace Mov
