/*
 * Checks conversion, copying, level metering, gain, slicing and sample access on interleaved
 * audio, both for the resulting bytes and for the exact warnings. Most tests wrap literal or
 * generated bytes in a Buffer, call the audio view in it, and read the bytes back from the block
 * underneath. For conversions the expected bytes come from small reference encoders and a table of
 * supported pairs, so the converter is never measured against itself. A MessageCapture is set up
 * before the calls whose messages matter, and its list is compared afterwards, so a changed
 * message text fails a test just as a changed result does.
 */
#include "media/audio/InterleavedAudio.h"
#include "util/mem/BlockRef.h"
#include "util/mem/ConstSection.h"

#include "MessageCapture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using Media::AudioLevels;
using Media::AudioPacking;
using Media::AudioSpec;
using Media::InterleavedAudio;

// QTest keeps the columns of a data table in QVariants, which need this for a packing to be added
// and fetched.
Q_DECLARE_METATYPE(Media::AudioPacking)

namespace {

// A view over a block of exactly the given bytes, so that the sanitizer sees any overrun.
struct Buffer
{
    // Owns the bytes. Tests reset it to see how the view behaves once its memory is gone.
    Mem::BlockRef block;
    InterleavedAudio audio;

    // Neither the spec nor the set count is checked against the number of bytes. Tests use that to
    // build views that claim more sets than the block holds.
    Buffer(const AudioSpec &spec, int sets, const QByteArray &bytes)
        : block(Mem::BlockRef::allocate(bytes.size()))
    {
        // memcpy needs valid pointers even when the length is zero.
        if (!bytes.isEmpty())
            memcpy(block->startPtr(), bytes.constData(), size_t(bytes.size()));
        audio = InterleavedAudio(spec, sets, block.section());
    }
    // Reads the block and not the view, so bytes beyond the sample sets are returned too and a
    // stray write there is seen.
    QByteArray bytes() const { return block.constSection().copyToByteArray(); }
};

// The casts to unsigned keep the shift free of sign bits: -2 becomes 0xFFFE and is stored as FE
// FF.
QByteArray le16Bytes(const QList<qint16> &samples)
{
    QByteArray bytes;
    for (qint16 sample : samples) {
        bytes.append(char(quint16(sample) & 0xFF));
        bytes.append(char(quint16(sample) >> 8));
    }
    return bytes;
}

// The reverse of le16Bytes; an odd byte at the end is ignored. Each byte goes through quint8
// first, as a negative char would otherwise spread its sign over the other half of the sample.
QList<qint16> le16Samples(const QByteArray &bytes)
{
    QList<qint16> samples;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        samples << qint16(quint16(quint8(bytes.at(i))) | quint16(quint8(bytes.at(i + 1)) << 8));
    return samples;
}

// The reference layout of every integer packing: a sample is the top bits of a 64-bit value,
// placed at the most significant end of its container, the container's bytes in the packing's order.
QByteArray encode(const AudioPacking &packing, quint64 value)
{
    const int bits = packing.bitsPerSample();
    const int stored = packing.bitsPerStoredSample();
    // For 24 bits in 32, 0x0102030405060708 is shifted right by 40 to 0x010203 and left by 8 to
    // 0x01020300. Big endian stores that as 01 02 03 00 and little endian as 00 03 02 01, so the
    // padding is zero in both.
    const quint64 container = (value >> (64 - bits)) << (stored - bits);
    QByteArray bytes(stored / 8, 0);
    for (int i = 0; i < stored / 8; ++i) {
        // The loop runs from the least significant byte, which goes first in little endian and
        // last in big endian.
        const int at = packing.byteOrder() == AudioPacking::LittleEndian ? i : stored / 8 - 1 - i;
        bytes[at] = char(quint8(container >> (8 * i)));
    }
    return bytes;
}

// The value with only its top bits kept.
quint64 keep(quint64 value, int bits)
{
    // For 24 bits the mask clears the low 40, so 0x0102030405060708 becomes 0x0102030000000000.
    // This is what a source of that width can carry; a wider destination must show zeros below it.
    return bits >= 64 ? value : value & ~((quint64(1) << (64 - bits)) - 1);
}

// Stores the bit pattern of a value in the packing's width and byte order. A 32-bit packing rounds
// the double to float first, so callers pass values within the float range. 1.5 is 0x3FC00000 as a
// float, or 00 00 C0 3F in little endian.
QByteArray encodeFloat(const AudioPacking &packing, double value)
{
    quint64 container = 0;
    if (packing.bitsPerSample() == 32) {
        const float single = float(value);
        quint32 bits32;
        memcpy(&bits32, &single, 4);
        container = bits32;
    } else {
        memcpy(&container, &value, 8);
    }
    const int size = packing.bitsPerStoredSample() / 8;
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i) {
        const int at = packing.byteOrder() == AudioPacking::LittleEndian ? i : size - 1 - i;
        bytes[at] = char(quint8(container >> (8 * i)));
    }
    return bytes;
}

// The direction matters: the way back is a pair of its own and need not exist.
struct Pair
{
    AudioPacking source;
    AudioPacking dest;
};

// Every pair that converts, as the format's users rely on them.
QList<Pair> supportedPairs()
{
    using P = AudioPacking;
    // A conversion added or dropped in InterleavedAudio needs the same change here, as
    // onlyTheTablesPairsConvert checks both presence and absence. Pairs of equal packings are left
    // out because they are copied. Every float source leads to le16, and conversionPairs_data
    // depends on that when it builds the expected bytes for floats.
    return {
        {P::le24(), P::be24()},
        {P::be24(), P::le24()},
        {P::le16(), P::be16()},
        {P::be16(), P::le16()},
        {P::le24in32(), P::be24in32()},
        {P::be24in32(), P::le24in32()},
        {P::le32(), P::be32()},
        {P::be32(), P::le32()},
        {P::le24(), P::le24in32()},
        {P::le24(), P::be24in32()},
        {P::le24(), P::le16()},
        {P::le24in32(), P::le16()},
        {P::le24in32(), P::le24()},
        {P::le24in32(), P::be24()},
        {P::be24(), P::le16()},
        {P::be24(), P::be24in32()},
        {P::be24(), P::le24in32()},
        {P::le16(), P::le24()},
        {P::le16(), P::le24in32()},
        {P::le16(), P::le32()},
        {P::be24in32(), P::le16()},
        {P::be24in32(), P::le24()},
        {P::be24in32(), P::be24()},
        {P::le32(), P::le16()},
        {P::be32(), P::le16()},
        {P::be32(), P::le24()},
        {P::be64(), P::le16()},
        {P::le64(), P::le16()},
        {P::be32float(), P::le16()},
        {P::le32float(), P::le16()},
        {P::be64float(), P::le16()},
        {P::le64float(), P::le16()},
    };
}

// False for two equal packings, so callers deal with that case themselves.
bool isSupported(const AudioPacking &source, const AudioPacking &dest)
{
    for (const Pair &pair : supportedPairs()) {
        if (pair.source == source && pair.dest == dest)
            return true;
    }
    return false;
}

// onlyTheTablesPairsConvert crosses this list with itself. A packing missing here would have its
// unsupported pairs go untested.
QList<AudioPacking> namedPackings()
{
    using P = AudioPacking;
    return {P::le16(), P::be16(), P::le24(), P::be24(), P::le24in32(), P::be24in32(), P::le32(), P::be32(), P::le64(),
        P::be64(), P::le32float(), P::be32float(), P::le64float(), P::be64float()};
}

// The fixed values cover zero, all ones and both signed extremes. The counting bytes differ from
// one another, so a swapped or dropped byte shows, and those from 0x81 up have the top bit set in
// every byte, which brings out unwanted sign extension. Random values from a fixed seed fill the
// list up to 32.
QList<quint64> testValues()
{
    QList<quint64> values
        = {0, ~quint64(0), quint64(std::numeric_limits<qint64>::min()), quint64(std::numeric_limits<qint64>::max()),
            0x0102030405060708ull, 0x8182838485868788ull, 0x00FF00FF00FF00FFull, 0xFF00FF00FF00FF00ull};
    QRandomGenerator random(20230306);
    while (values.size() < 32)
        values << random.generate64();
    return values;
}

// The number of values fed to conversionPairs must be a multiple of this: 32 integers make 16 sets
// and 12 floats make 6.
const int Channels = 2;

} // namespace

// QTest runs each private slot as a test; a slot whose name ends in _data fills the table for its
// namesake, which then runs once for each row.
class TestInterleavedAudio : public QObject
{
    Q_OBJECT

private slots:
    void conversionPairs_data();
    void conversionPairs();
    void onlyTheTablesPairsConvert();
    void conversionExamples();
    void unsupportedPair();
    void destinationSize();
    void sourceSizeAndValidity();
    void samePacking();
    void floatRule();
    void floatRuleOverRandomBits();

    void levels_data();
    void levels();
    void gain_data();
    void gain();
    void gainChannelsAndRange();

    void nullBuffer();
    void slicing();
    void sampleAccess();
    void copying();
    void silence();
    void durations();
    void dump();
};

// Builds one row per supported pair, with the expected bytes worked out by the reference encoders.
void TestInterleavedAudio::conversionPairs_data()
{
    QTest::addColumn<AudioPacking>("source");
    QTest::addColumn<AudioPacking>("dest");
    QTest::addColumn<QByteArray>("sourceBytes");
    QTest::addColumn<QByteArray>("expected");
    // True for le16 to le32, where the way back exists and 32 bits hold all 16. False for le24 to
    // le16: the way back exists, but 8 bits are gone.
    QTest::addColumn<bool>("roundTrip");

    // The two lists match by position. Values are clamped to -1..1, multiplied by 32767 and cut
    // towards zero: 0.5 gives 16383.5 and so 16383, -0.25 gives -8191.75 and so -8191, and -7.0
    // ends at -32767.
    const QList<double> floats = {1.5, -1.0, 0.5, 1.0, -0.5, 0.25, -0.25, 0.0, -1e-9, 2.0 / 32767, -7.0, 1.0 / 3};
    const QList<qint16> floatSamples = {32767, -32767, 16383, 32767, -16383, 8191, -8191, 0, 0, 2, -32767, 10922};

    for (const Pair &pair : supportedPairs()) {
        QByteArray sourceBytes;
        QByteArray expected;
        if (pair.source.dataType() == AudioPacking::Float) {
            for (double value : floats)
                sourceBytes += encodeFloat(pair.source, value);
            expected = le16Bytes(floatSamples);
        } else {
            // Cutting to the source's width first and encoding in the destination's covers both
            // narrowing and widening. From le16 to le24, 0x0102... keeps 0x0102, becomes 0x010200
            // and is stored as 00 02 01.
            for (quint64 value : testValues()) {
                sourceBytes += encode(pair.source, value);
                expected += encode(pair.dest, keep(value, pair.source.bitsPerSample()));
            }
        }
        // Back again without loss where the reverse pair exists and nothing was dropped.
        const bool roundTrip
            = isSupported(pair.dest, pair.source) && pair.dest.bitsPerSample() >= pair.source.bitsPerSample();
        QTest::addRow("%s to %s", qPrintable(pair.source.longName()), qPrintable(pair.dest.longName()))
            << pair.source << pair.dest << sourceBytes << expected << roundTrip;
    }
}

// Converts one row's bytes, compares the result with the expected bytes, and where possible
// converts back to the original. The destination block has exactly the expected size, so a single
// byte too many would leave it.
void TestInterleavedAudio::conversionPairs()
{
    QFETCH(AudioPacking, source);
    QFETCH(AudioPacking, dest);
    QFETCH(QByteArray, sourceBytes);
    QFETCH(QByteArray, expected);
    QFETCH(bool, roundTrip);

    // The stored width counts here, padding included: 32 samples of le24 are 96 bytes, which is 96
    // / 3 / 2 = 16 sets.
    const int sets = sourceBytes.size() / source.bytesPerStoredSample() / Channels;
    Buffer from(AudioSpec(source, 48000, Channels), sets, sourceBytes);
    // The destination's own channel count and frequency give way to the source's.
    Buffer to(AudioSpec(dest, 44100, 1), 3, QByteArray(expected.size(), char(0x55)));

    MessageCapture capture;
    QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
    QCOMPARE(to.bytes().toHex(' '), expected.toHex(' '));
    QCOMPARE(to.audio.spec(), AudioSpec(dest, 48000, Channels));
    QCOMPARE(to.audio.sampleSetCount(), sets);

    if (roundTrip) {
        // The view starts with no sets at all; convert sets the count from its source, as long as
        // the block has room.
        Buffer back(AudioSpec(source, 48000, Channels), 0, QByteArray(sourceBytes.size(), char(0x55)));
        QVERIFY(InterleavedAudio::convert(back.audio, to.audio));
        QCOMPARE(back.bytes().toHex(' '), sourceBytes.toHex(' '));
    }
    // Covers both directions, so a supported conversion must succeed without any warning.
    QCOMPARE(capture.warnings(), QStringList());
}

// Tries every ordered pair of different packings against the table. The source is all zeros
// because only acceptance matters here; the converted values are checked in conversionPairs.
void TestInterleavedAudio::onlyTheTablesPairsConvert()
{
    for (const AudioPacking &source : namedPackings()) {
        for (const AudioPacking &dest : namedPackings()) {
            // Equal packings take the copying route, which has stricter rules; samePacking covers
            // it.
            if (source == dest)
                continue;
            Buffer from(AudioSpec(source, 48000, 1), 4, QByteArray(4 * source.bytesPerStoredSample(), 0));
            // Zeros from the source would stand out against this filler, so the comparison below
            // proves that a refused conversion wrote nothing.
            const QByteArray before(4 * dest.bytesPerStoredSample(), char(0x55));
            Buffer to(AudioSpec(dest, 48000, 1), 4, before);
            MessageCapture capture;
            const bool converted = InterleavedAudio::convert(to.audio, from.audio);
            const QString pair = source.longName() + " to " + dest.longName();
            QVERIFY2(converted == isSupported(source, dest), qPrintable(pair));
            if (!converted) {
                QCOMPARE(capture.warnings(),
                    QStringList() << QStringLiteral("Media::InterleavedAudio: can't convert \"%1\" to \"%2\"")
                                         .arg(source.longName(), dest.longName()));
                QCOMPARE(to.bytes(), before);
            }
        }
    }
}

// Literal bytes worked out by hand, as a check that doesn't depend on encode being right.
void TestInterleavedAudio::conversionExamples()
{
    // Read as le24 this is 0x030201. Its top 16 bits are the last two bytes, so le16 keeps 02 03
    // and drops 01.
    const QByteArray sample = QByteArray::fromHex("010203");
    const struct
    {
        AudioPacking dest;
        const char *bytes;
    } cases[] = {
        {AudioPacking::le16(), "0203"},
        {AudioPacking::le24in32(), "00010203"},
        // The sample at the most significant end, padding last: as be24in32 is read.
        {AudioPacking::be24in32(), "03020100"},
        {AudioPacking::be24(), "030201"},
    };
    for (const auto &c : cases) {
        Buffer from(AudioSpec(AudioPacking::le24(), 48000, 1), 1, sample);
        Buffer to(AudioSpec(c.dest, 48000, 1), 1, QByteArray(c.dest.bytesPerStoredSample(), 0));
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(to.bytes().toHex(), QByteArray(c.bytes));
    }

    // Every reader of be24in32 takes its first three bytes as the sample and ignores the fourth.
    const QByteArray be24in32 = QByteArray::fromHex("123456ab");
    const struct
    {
        AudioPacking dest;
        const char *bytes;
    } reads[] = {
        {AudioPacking::le16(), "3412"},
        {AudioPacking::le24(), "563412"},
        {AudioPacking::be24(), "123456"},
        {AudioPacking::le24in32(), "ab563412"},
    };
    // For le24in32 the whole container is reversed, so the padding byte ab is carried into the
    // destination's padding. The narrower destinations have no place for it.
    for (const auto &r : reads) {
        Buffer from(AudioSpec(AudioPacking::be24in32(), 48000, 1), 1, be24in32);
        Buffer to(AudioSpec(r.dest, 48000, 1), 1, QByteArray(r.dest.bytesPerStoredSample(), 0));
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(to.bytes().toHex(), QByteArray(r.bytes));
    }
}

// The destination has exactly the 12 bytes that 2 sets of 2 channels need in be24, so the refusal
// can only come from the pair itself.
void TestInterleavedAudio::unsupportedPair()
{
    Buffer from(AudioSpec(AudioPacking::le16(), 48000, 2), 2, le16Bytes({1, 2, 3, 4}));
    const QByteArray before(12, char(0x55));
    Buffer to(AudioSpec(AudioPacking::be24(), 44100, 4), 1, before);
    MessageCapture capture;
    QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
    QCOMPARE(capture.warnings(), QStringList() << "Media::InterleavedAudio: can't convert \"le 16\" to \"be 24\"");
    QCOMPARE(to.bytes(), before);
    // The destination still takes the source's format.
    QCOMPARE(to.audio.spec(), AudioSpec(AudioPacking::be24(), 48000, 2));
    // A false result doesn't mean an untouched view: the channel count, frequency and set count
    // have already been replaced, although no byte was written. A caller that goes on using the
    // view has to reckon with that.
    QCOMPARE(to.audio.sampleSetCount(), 2);
}

// The room needed is the source's sets times the source's channels times the destination's stored
// width. The destination's own channel and set counts play no part.
void TestInterleavedAudio::destinationSize()
{
    // 80 samples make 10 sets of 8 channels.
    const QByteArray eightChannels = le16Bytes(QVector<qint16>(80, 0x1234).toList());
    const QString tooSmall = "Media::InterleavedAudio: can't convert: destination buffer is too small";

    // One byte short.
    {
        Buffer from(AudioSpec(AudioPacking::le16(), 48000, 2), 2, le16Bytes({1, 2, 3, 4}));
        // 2 sets of 2 channels at 3 bytes need 12.
        const QByteArray before(11, char(0x55));
        Buffer to(AudioSpec(AudioPacking::be24(), 44100, 2), 2, before);
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(capture.warnings(), QStringList() << tooSmall);
        QCOMPARE(to.bytes(), before);
        // The size is checked before the view is changed, so the frequency is still 44100, unlike
        // after an unsupported pair.
        QCOMPARE(to.audio.spec(), AudioSpec(AudioPacking::be24(), 44100, 2));
    }
    // A stereo destination sized for the source's sets at its own channel count: the 8 channels
    // of the source would run far past its end.
    {
        Buffer from(AudioSpec(AudioPacking::le16(), 48000, 8), 10, eightChannels);
        // 80 bytes, where 10 sets of 8 channels at 4 bytes need 320.
        const QByteArray before(10 * 2 * 4, char(0x55));
        Buffer to(AudioSpec(AudioPacking::le24in32(), 48000, 2), 10, before);
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(capture.warnings(), QStringList() << tooSmall);
        QCOMPARE(to.bytes(), before);
    }
    // Room for what is really written is enough, whatever the destination's channel count.
    {
        Buffer from(AudioSpec(AudioPacking::le16(), 48000, 8), 10, eightChannels);
        Buffer to(AudioSpec(AudioPacking::le24in32(), 48000, 2), 10, QByteArray(10 * 8 * 4, char(0x55)));
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(to.audio.spec(), AudioSpec(AudioPacking::le24in32(), 48000, 8));
        // The first two samples: 0x1234 fills the top half of each 32-bit container, with padding
        // and the low sample byte zero in front.
        QCOMPARE(to.bytes().left(8).toHex(), QByteArray("0000341200003412"));
    }
    // A destination larger than needed keeps its bytes beyond.
    {
        Buffer from(AudioSpec(AudioPacking::le24(), 48000, 1), 1, QByteArray::fromHex("010203"));
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 1), 1, QByteArray::fromHex("aaaabbbb"));
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(to.bytes().toHex(), QByteArray("0203bbbb"));
    }
}

// Each way a source or destination can be unusable has a warning of its own. Every case sits in
// its own scope with a fresh MessageCapture, so that one message is all it sees.
void TestInterleavedAudio::sourceSizeAndValidity()
{
    {
        // One byte less than the 12 that 2 sets of 2 channels need in le24.
        Buffer from(AudioSpec(AudioPacking::le24(), 48000, 2), 2, QByteArray(11, 0));
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 2), 2, QByteArray(8, 0));
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(
            capture.warnings(), QStringList() << "Media::InterleavedAudio: can't convert : source buffer is too small");
    }
    {
        Buffer from(AudioSpec(AudioPacking::le24(), 48000, 2), 2, QByteArray(12, 0));
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 2), 2, QByteArray(8, 0));
        from.block.reset(); // the owner lets go: the view reads nothing
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(
            capture.warnings(), QStringList() << "Media::InterleavedAudio: can't convert: source buffer is invalid");
    }
    {
        Buffer from(AudioSpec(AudioPacking::le24(), 48000, 2), 2, QByteArray(12, 0));
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 2), 2, QByteArray(8, 0));
        // The view is still there with its spec and set count, but the bytes behind it are gone.
        to.block.reset();
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(capture.warnings(),
            QStringList() << "Media::InterleavedAudio: can't convert: destination buffer is invalid");
        QCOMPARE(to.audio.spec(), AudioSpec(AudioPacking::le16(), 48000, 2));
    }
    {
        // Nothing to convert still needs readable buffers.
        InterleavedAudio from(AudioSpec(AudioPacking::le24(), 48000, 2), 0, Mem::Section());
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 2), 0, QByteArray());
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from));
        QCOMPARE(
            capture.warnings(), QStringList() << "Media::InterleavedAudio: can't convert: source buffer is invalid");
    }
    {
        // A block of zero bytes counts as valid, unlike the null Section above. Converting no sets
        // then succeeds, and the destination still takes over the source's channels, frequency and
        // set count.
        Buffer from(AudioSpec(AudioPacking::le24(), 48000, 2), 0, QByteArray());
        Buffer to(AudioSpec(AudioPacking::le16(), 44100, 1), 3, QByteArray());
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(to.audio.spec(), AudioSpec(AudioPacking::le16(), 48000, 2));
        QCOMPARE(to.audio.sampleSetCount(), 0);
    }
}

// Between equal packings convert copies instead, and the rules are stricter: the destination
// doesn't adapt to the source, so specs and lengths have to match beforehand.
void TestInterleavedAudio::samePacking()
{
    const QByteArray samples = le16Bytes({1, -2, 3, -4});
    {
        Buffer from(AudioSpec(AudioPacking::le16(), 48000, 2), 2, samples);
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 2), 2, QByteArray(8, 0));
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(to.bytes(), samples);
    }
    // Nothing is copied between differing channel counts, and that is a failure.
    {
        Buffer from(AudioSpec(AudioPacking::le16(), 48000, 2), 2, samples);
        const QByteArray before(8, char(0x55));
        // One set of 4 channels takes the same 8 bytes as 2 sets of 2, so the number of bytes is
        // not what is refused.
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 4), 1, before);
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::copyFrom incompatible spec or size");
        QCOMPARE(to.bytes(), before);
        QCOMPARE(to.audio.spec(), AudioSpec(AudioPacking::le16(), 48000, 4));
    }
    // Nor when the sections differ in length.
    {
        Buffer from(AudioSpec(AudioPacking::le16(), 48000, 2), 2, samples);
        // Spec and set count agree and only the section is longer, 10 bytes against 8. A
        // conversion between different packings would accept the spare room; a copy doesn't.
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 2), 2, QByteArray(10, char(0x55)));
        MessageCapture capture;
        QVERIFY(!InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(capture.warnings(), QStringList() << "Mem::Section::setFrom - sizes don't match 10 8");
    }
}

// Runs the same special values through all four float packings, which must agree apart from
// rounding.
void TestInterleavedAudio::floatRule()
{
    // Not-a-number and infinities become silence; beyond full scale is clamped. Enough values
    // for blocks of eight and a remainder.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The limits are those of float even for the 64-bit packings, so that encodeFloat can narrow
    // them without leaving the float range or turning the tiny one into zero.
    const double largest = std::numeric_limits<float>::max();
    const double tiny = std::numeric_limits<float>::denorm_min();
    // 23 values: two blocks of eight and seven more. The special ones are spread out, so they meet
    // ordinary neighbours within a block.
    const QList<double> values = {1.5, nan, -1.0, infinity, -infinity, 0.99999, -0.99999, -0.0, -nan, 1e30, -1e30,
        largest, -largest, tiny, -tiny, 0.5, -0.5, 1.0, -1.5, 0.25, -0.25, 2.0 / 32767, -3.0 / 32767};
    for (const AudioPacking &packing :
        {AudioPacking::be32float(), AudioPacking::le32float(), AudioPacking::be64float(), AudioPacking::le64float()}) {
        QByteArray bytes;
        for (double value : values)
            bytes += encodeFloat(packing, value);
        Buffer from(AudioSpec(packing, 48000, 1), values.size(), bytes);
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 1), values.size(), QByteArray(values.size() * 2, 0));
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        // Worked out in the packing's own precision, as float and double may round the product
        // differently. Here both give about 32766.67, which is cut to 32766.
        const qint16 nearlyOne = packing.bitsPerSample() == 32 ? qint16(0.99999f * 32767.0f) : qint16(0.99999 * 32767);
        // Matches values by position. An infinity becomes 0 while 1e30 is clamped to 32767, so
        // being finite has to be tested before clamping. -1.0 gives -32767; -32768 is never
        // produced.
        const QList<qint16> expected = {32767, 0, -32767, 0, 0, nearlyOne, qint16(-nearlyOne), 0, 0, 32767, -32767,
            32767, -32767, 0, 0, 16383, -16383, 32767, -32767, 8191, -8191, 2, -3};
        QCOMPARE(le16Samples(to.bytes()), expected);
    }
}

// Compares the converter with the rule written out one value at a time, at the precision of each
// packing.
void TestInterleavedAudio::floatRuleOverRandomBits()
{
    // Every bit pattern follows the rule as written plainly: NaN payloads, denormals, anything.
    QRandomGenerator random(42);
    // Leaves three samples over for any block size that is a power of two from 4 to 4096.
    const int count = 4099;
    for (const AudioPacking &packing :
        {AudioPacking::le32float(), AudioPacking::be32float(), AudioPacking::le64float(), AudioPacking::be64float()}) {
        QByteArray bytes;
        QList<qint16> expected;
        for (int i = 0; i < count; ++i) {
            const quint64 bits = random.generate64();
            double value;
            if (packing.bitsPerSample() == 32) {
                float single;
                // Every third value has wholly random bits. Those are mostly far too large or too
                // small and end at full scale or 0, so for the others the top exponent bits are
                // fixed: the magnitude then lies between 2^-31 and just under 2, where the 16-bit
                // results vary and a few still need clamping.
                const quint32 low = quint32(i % 3 == 0 ? bits : (bits & 0x8FFFFFFFu) | 0x30000000u);
                memcpy(&single, &low, 4);
                // Going to double and back to float in encodeFloat is exact for every number, so
                // the source holds the value drawn here. A NaN stays a NaN, for which 0 is
                // expected whatever its payload.
                value = single;
                // The finite test comes first, because qBound alone would turn an infinity into
                // full scale.
                const float rule = std::isfinite(single) ? qBound(-1.0f, single, 1.0f) : 0.0f;
                expected << qint16(rule * 32767.0f);
            } else {
                // The same split for doubles: fixing the three top exponent bits keeps the
                // magnitude between 2^-255 and just under 2.
                const quint64 pattern = i % 3 == 0 ? bits : (bits & 0x8FFFFFFFFFFFFFFFull) | 0x3000000000000000ull;
                memcpy(&value, &pattern, 8);
                const double rule = std::isfinite(value) ? qBound(-1.0, value, 1.0) : 0.0;
                expected << qint16(rule * 32767.0);
            }
            bytes += encodeFloat(packing, value);
        }
        Buffer from(AudioSpec(packing, 48000, 1), count, bytes);
        Buffer to(AudioSpec(AudioPacking::le16(), 48000, 1), count, QByteArray(count * 2, 0));
        QVERIFY(InterleavedAudio::convert(to.audio, from.audio));
        QCOMPARE(le16Samples(to.bytes()), expected);
    }
}

// Samples are interleaved for two channels, and the levels hold one peak for each: the largest
// magnitude divided by 32767.
void TestInterleavedAudio::levels_data()
{
    QTest::addColumn<QList<qint16>>("samples");
    QTest::addColumn<QList<double>>("levels");

    QTest::newRow("full scale") << QList<qint16>({32767, 0}) << QList<double>({1.0, 0.0});
    // 32768 / 32767 would be slightly above 1, so the level is held at 1.0.
    QTest::newRow("most negative") << QList<qint16>({-32768, 5}) << QList<double>({1.0, 5 / 32767.0});
    QTest::newRow("half") << QList<qint16>({16384, -16384}) << QList<double>({16384 / 32767.0, 16384 / 32767.0});
    QTest::newRow("silence") << QList<qint16>({0, 0, 0, 0}) << QList<double>({0.0, 0.0});
    // The first channel has 100, -200 and 50, the second -3, 2 and 1. The peaks come from
    // different sets and are negative in both.
    QTest::newRow("peak over sets") << QList<qint16>({100, -3, -200, 2, 50, 1})
                                    << QList<double>({200 / 32767.0, 3 / 32767.0});
    // Without any sets there is still one level for each channel, and it is 0.
    QTest::newRow("no sets") << QList<qint16>() << QList<double>({0.0, 0.0});
}

void TestInterleavedAudio::levels()
{
    QFETCH(QList<qint16>, samples);
    QFETCH(QList<double>, levels);
    Buffer buffer(AudioSpec(AudioPacking::le16(), 48000, 2), samples.size() / 2, le16Bytes(samples));
    QCOMPARE(buffer.audio.levels().levels(), levels);
}

// The level is limited to -1..1, the product is cut towards zero, and the result has to fit 16
// bits.
void TestInterleavedAudio::gain_data()
{
    QTest::addColumn<qint16>("sample");
    QTest::addColumn<double>("level");
    QTest::addColumn<qint16>("expected");

    // 1001 times 0.5 is 500.5. Cutting gives 500, and -500 for the negative sample below; rounding
    // down would make that one -501.
    QTest::newRow("half") << qint16(1001) << 0.5 << qint16(500);
    QTest::newRow("half, negative") << qint16(-1001) << 0.5 << qint16(-500);
    QTest::newRow("above one") << qint16(1001) << 2.0 << qint16(1001);
    QTest::newRow("inverted") << qint16(1001) << -1.0 << qint16(-1001);
    QTest::newRow("inverted below -1") << qint16(1001) << -3.0 << qint16(-1001);
    QTest::newRow("full scale") << qint16(32767) << 1.0 << qint16(32767);
    QTest::newRow("full scale inverted") << qint16(32767) << -1.0 << qint16(-32767);
    QTest::newRow("most negative") << qint16(-32768) << 1.0 << qint16(-32768);
    QTest::newRow("most negative, half") << qint16(-32768) << 0.5 << qint16(-16384);
    // -32768 * -65536 needs more than 32 bits; +32768 does not fit and saturates.
    QTest::newRow("most negative inverted") << qint16(-32768) << -1.0 << qint16(32767);
    QTest::newRow("silence") << qint16(0) << -1.0 << qint16(0);
    QTest::newRow("zero level") << qint16(-32768) << 0.0 << qint16(0);
    QTest::newRow("tiny level") << qint16(32767) << 1e-9 << qint16(0);
    // 32767 * 65535 / 65536 is just under 32766.5, so a level this close to 1 already costs one
    // step.
    QTest::newRow("just below one") << qint16(32767) << 65535.0 / 65536 << qint16(32766);
    // A NaN silences the sample, while an infinite level counts as above one and is limited to 1.
    // Infinite float samples are treated differently: floatRule expects silence for them.
    QTest::newRow("not a number") << qint16(1234) << std::numeric_limits<double>::quiet_NaN() << qint16(0);
    QTest::newRow("infinite") << qint16(1234) << std::numeric_limits<double>::infinity() << qint16(1234);
}

void TestInterleavedAudio::gain()
{
    QFETCH(qint16, sample);
    QFETCH(double, level);
    QFETCH(qint16, expected);
    // Two sets of one channel, so that scaling only the first set would be noticed.
    Buffer buffer(AudioSpec(AudioPacking::le16(), 48000, 1), 2, le16Bytes({sample, sample}));
    buffer.audio.multiplyByLevels(AudioLevels(1, level));
    QCOMPARE(le16Samples(buffer.bytes()), QList<qint16>({expected, expected}));
}

void TestInterleavedAudio::gainChannelsAndRange()
{
    // Channels beyond the levels' count fall silent.
    Buffer buffer(AudioSpec(AudioPacking::le16(), 48000, 3), 2, le16Bytes({100, 200, 300, -100, -200, -300}));
    // Two levels for a buffer of three channels. The first channel keeps its samples, the second
    // is halved from 200 to 100, and the third has no level.
    AudioLevels levels(2, 1.0);
    levels.setLevel(1, 0.5);
    buffer.audio.multiplyByLevels(levels);
    QCOMPARE(le16Samples(buffer.bytes()), QList<qint16>({100, 100, 0, -100, -100, 0}));

    // A section shorter than the sets: what lies inside is scaled, the rest reported once.
    Buffer shortBuffer(AudioSpec(AudioPacking::le16(), 48000, 2), 4, le16Bytes({10, 20, 30, 40, 50}));
    MessageCapture capture;
    shortBuffer.audio.multiplyByLevels(AudioLevels(2, 0.5));
    QCOMPARE(le16Samples(shortBuffer.bytes()), QList<qint16>({5, 10, 15, 20, 25}));
    // The numbers are channel, set, channels and sets. Ten bytes hold five samples, so the first
    // one missing is index 5, which is set 2, channel 1. Three samples lie outside, yet there is a
    // single warning.
    QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::setSample out of range 1 2 2 4");
    capture.clear();
    // Measures the scaled samples: the first channel has 5, 15 and 25, the second 10 and 20.
    // Metering goes as far as the section does and stops with a single warning as well.
    QCOMPARE(shortBuffer.audio.levels().levels(), QList<double>({25 / 32767.0, 20 / 32767.0}));
    QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::getSample out of range 1 2 2 4");
}

// A default-constructed view must bear every call made here. Asking for its packing or frequency
// gives a warning along with a null or zero answer.
void TestInterleavedAudio::nullBuffer()
{
    InterleavedAudio null;
    QVERIFY(null.isNull());
    QCOMPARE(null.sampleSetCount(), 0);
    QVERIFY(null.data().isNull());

    MessageCapture capture;
    QVERIFY(null.packing().isNull());
    QCOMPARE(null.frequency(), 0);
    QCOMPARE(capture.warnings(),
        QStringList() << "Media::Audio::packing called on null"
                      << "Media::Audio::frequency called on null");
    // From here on the calls have to do nothing, or return something empty, without a warning.
    capture.clear();
    null.setSilent();
    null.setChannelSilent(0);
    QCOMPARE(null.levels().channelCount(), 0);
    QCOMPARE(null.left(0).sampleSetCount(), 0);
    QCOMPARE(null.durationInMSecs(), qint64(0));
    QCOMPARE(capture.warnings(), QStringList());
}

// left keeps the first sets and toEndFrom drops them. Both have to keep the set count and the
// section in step, at 4 bytes per set here.
void TestInterleavedAudio::slicing()
{
    Buffer buffer(AudioSpec(AudioPacking::le16(), 48000, 2), 4, le16Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    const InterleavedAudio first = buffer.audio.left(1);
    QCOMPARE(first.sampleSetCount(), 1);
    QCOMPARE(first.data().size(), 4);
    QCOMPARE(first.getSample(0, 1), qint16(2));

    const InterleavedAudio rest = buffer.audio.toEndFrom(1);
    QCOMPARE(rest.sampleSetCount(), 3);
    QCOMPARE(rest.data().size(), 12);
    QCOMPARE(rest.getSample(0, 0), qint16(3));
    QCOMPARE(rest.spec(), buffer.audio.spec());

    MessageCapture capture;
    // Asking for more than there is gives what there is, with a warning.
    QCOMPARE(buffer.audio.left(10).sampleSetCount(), 4);
    QCOMPARE(buffer.audio.left(10).data().size(), 16);
    const InterleavedAudio none = buffer.audio.toEndFrom(10);
    QCOMPARE(none.sampleSetCount(), 0);
    QCOMPARE(none.data().size(), 0);
    // Checks for presence rather than the whole list, since left(10) is called twice above and may
    // repeat its message.
    QVERIFY(capture.warnings().contains("InterleavedAudio::left don't have enough samples 10 4"));
    QVERIFY(capture.warnings().contains("InterleavedAudio::toEndFrom don't have enough samples 10 4"));
    capture.clear();

    // Starting exactly at the end is a valid empty slice and gives no warning, unlike starting
    // beyond it.
    QCOMPARE(buffer.audio.toEndFrom(4).sampleSetCount(), 0);
    QCOMPARE(buffer.audio.toEndFrom(4).data().size(), 0);
    // Negative counts stay inside the section.
    QCOMPARE(buffer.audio.left(-1).sampleSetCount(), 0);
    QCOMPARE(buffer.audio.left(-1).data().size(), 0);
    QCOMPARE(buffer.audio.toEndFrom(-1).sampleSetCount(), 4);
    QCOMPARE(buffer.audio.toEndFrom(-1).data().size(), 16);
    QCOMPARE(capture.warnings(), QStringList());

    // A view shares the bytes.
    InterleavedAudio view = buffer.audio.toEndFrom(2);
    // Set 0 of the view is set 2 of the buffer, so the write has to show up there.
    view.setSample(0, 0, -9);
    QCOMPARE(buffer.audio.getSample(2, 0), qint16(-9));
}

// Samples are addressed by set and then channel, while the warnings name the channel first.
void TestInterleavedAudio::sampleAccess()
{
    QList<qint16> samples;
    for (int i = 0; i < 200; ++i)
        samples << qint16(i * 100 - 10000);
    Buffer buffer(AudioSpec(AudioPacking::le16(), 48000, 2), 100, le16Bytes(samples));
    QCOMPARE(buffer.audio.getSample(99, 1), samples.at(199));
    buffer.audio.setSample(99, 1, -32768);
    // Sample 199 starts at byte 398, and -32768 is 0x8000, stored as 00 80.
    QCOMPARE(buffer.bytes().mid(398).toHex(), QByteArray("0080"));

    MessageCapture capture;
    // Reads outside the section return 0 and writes there are dropped, each with one warning. With
    // two channels, set 0 and channel -1 make index -1, before the first sample.
    QCOMPARE(buffer.audio.getSample(100, 0), qint16(0));
    QCOMPARE(buffer.audio.getSample(0, -1), qint16(0));
    buffer.audio.setSample(-1, 1, 5);
    buffer.audio.setSample(1, 200, 5); // index 202: beyond the section
    QCOMPARE(capture.warnings(),
        QStringList() << "InterleavedAudio::getSample out of range 0 100 2 100"
                      << "InterleavedAudio::getSample out of range -1 0 2 100"
                      << "InterleavedAudio::setSample out of range 1 -1 2 100"
                      << "InterleavedAudio::setSample out of range 200 1 2 100");
    // Leaves out the last set, whose second sample was changed on purpose above.
    QCOMPARE(le16Samples(buffer.bytes()).mid(0, 198), samples.mid(0, 198));

    capture.clear();
    // With the owner gone there is nothing to address. The answer is again 0, but the warning is a
    // different one from that for a bad index.
    buffer.block.reset();
    QCOMPARE(buffer.audio.getSample(0, 0), qint16(0));
    buffer.audio.setSample(0, 0, 1);
    QCOMPARE(capture.warnings(),
        QStringList() << "InterleavedAudio::getSample null sample"
                      << "InterleavedAudio::setSample null sample");
}

// copyFrom wants a destination that already matches the source; copyAllFrom gives the destination
// the source's spec and set count and only needs the room.
void TestInterleavedAudio::copying()
{
    const AudioSpec stereo(AudioPacking::le16(), 48000, 2);
    Buffer source(stereo, 2, le16Bytes({1, 2, 3, 4}));
    {
        Buffer dest(stereo, 2, QByteArray(8, 0));
        QVERIFY(dest.audio.copyFrom(source.audio));
        QCOMPARE(dest.bytes(), source.bytes());
    }
    {
        // The frequency alone differs, and that is enough for a refusal although the bytes would
        // fit.
        Buffer dest(stereo.withFrequency(44100), 2, QByteArray(8, 0));
        MessageCapture capture;
        QVERIFY(!dest.audio.copyFrom(source.audio));
        QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::copyFrom incompatible spec or size");
        QCOMPARE(dest.bytes(), QByteArray(8, 0));
    }
    {
        // Ten bytes for the eight needed. The last two keep their aa, so the copy ends with the
        // source's data and doesn't fill the block.
        Buffer dest(AudioSpec(AudioPacking::be24(), 1, 1), 7, QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaa"));
        dest.audio.copyAllFrom(source.audio);
        QCOMPARE(dest.audio.spec(), stereo);
        QCOMPARE(dest.audio.sampleSetCount(), 2);
        QCOMPARE(dest.bytes().toHex(), QByteArray("0100020003000400aaaa"));
    }
    {
        // One byte too few. The room is checked first, so spec and bytes both stay as they were.
        Buffer dest(AudioSpec(AudioPacking::be24(), 1, 1), 7, QByteArray(7, 0));
        MessageCapture capture;
        dest.audio.copyAllFrom(source.audio);
        QCOMPARE(
            capture.warnings(), QStringList() << "InterleavedAudio::replaceFrom incompatible size. have: 7 need: 8");
        QCOMPARE(dest.audio.spec(), AudioSpec(AudioPacking::be24(), 1, 1));
        QCOMPARE(dest.bytes(), QByteArray(7, 0));
    }
}

// Silence is written as zero bytes over the stored width of a sample, so it works for packings
// other than le16 too.
void TestInterleavedAudio::silence()
{
    Buffer buffer(AudioSpec(AudioPacking::le24(), 48000, 3), 2, QByteArray(18, char(0x11)));
    buffer.audio.setChannelSilent(1);
    // A set is 9 bytes here, so channel 1 takes bytes 3 to 5 and 12 to 14.
    QCOMPARE(buffer.bytes().toHex(), QByteArray("111111000000111111111111000000111111"));
    // Outside the channels: nothing.
    buffer.audio.setChannelSilent(3);
    buffer.audio.setChannelSilent(-1);
    QCOMPARE(buffer.bytes().toHex(), QByteArray("111111000000111111111111000000111111"));
    buffer.audio.setSilent();
    QCOMPARE(buffer.bytes(), QByteArray(18, 0));

    // A section shorter than the count says: only what lies inside.
    Buffer shortBuffer(AudioSpec(AudioPacking::le16(), 48000, 2), 3, QByteArray(10, char(0x11)));
    // Three sets would need 12 bytes and there are 10. The second channel's third sample would
    // start at byte 10, just past the end, so two samples are cleared and the first channel's last
    // one stays.
    shortBuffer.audio.setChannelSilent(1);
    QCOMPARE(shortBuffer.bytes().toHex(), QByteArray("11110000111100001111"));

    // Silencing a view whose bytes are gone does nothing and gives no warning, unlike getSample
    // and setSample.
    shortBuffer.block.reset();
    MessageCapture capture;
    shortBuffer.audio.setSilent();
    shortBuffer.audio.setChannelSilent(0);
    QCOMPARE(capture.warnings(), QStringList());
}

// Durations follow from the set count and the frequency alone, so a null section will do and no
// hour of audio is allocated.
void TestInterleavedAudio::durations()
{
    // About 45 s and more at 48 kHz leave 32 bits when multiplied by 1000.
    const InterleavedAudio hour(AudioSpec(AudioPacking::le16(), 48000, 2), 48000 * 3600, Mem::Section());
    QCOMPARE(hour.durationInMSecs(), qint64(3600000));
    // 36000000000 units for 3600 seconds are 10000000 per second, so one unit is 100 nanoseconds.
    QCOMPARE(hour.durationInNanotime(), qint64(36000000000));
    // The smallest count whose product with 1000 exceeds the signed 32-bit maximum: 2147484000
    // against 2147483647. Divided by 48000 it is 44739.25, which is cut to 44739.
    const InterleavedAudio past(AudioSpec(AudioPacking::le16(), 48000, 2), 2147484, Mem::Section());
    QCOMPARE(past.durationInMSecs(), qint64(44739));
}

// One set is dumped as two debug lines: a header with the format and a line of hex bytes.
void TestInterleavedAudio::dump()
{
    Buffer buffer(AudioSpec(AudioPacking::le16(), 48000, 2), 2, le16Bytes({0x4241, 2, 3, 4}));
    MessageCapture capture;
    buffer.audio.dump("label", 1);
    const QStringList lines = capture.debugs();
    QCOMPARE(lines.size(), 2);
    // Only the start is compared, because the address that follows changes from run to run.
    QVERIFY2(lines.at(0).startsWith("label dump audio: le 16 2 ch @ 48000 Hz , 2 samples, ptr@ 0x"),
        qPrintable(lines.at(0)));
    // The bytes appear in memory order, so 0x4241 reads 41 42.
    QVERIFY2(lines.at(1).startsWith("00 - 41 42 02 00 "), qPrintable(lines.at(1)));
    capture.clear();
    // More than the buffer holds: never beyond the section.
    buffer.audio.dump("big", 100);
    // The block's 8 bytes still fit on one line, so asking for 100 sets gives the same two lines.
    QCOMPARE(capture.debugs().size(), 2);
}

// These tests need no GUI application, so the runner is built on QCoreApplication.
QTEST_GUILESS_MAIN(TestInterleavedAudio)
#include "tst_interleavedaudio.moc"
