/*
 * Feeds numbered bytes through fake containers and decoders into a GeneralUncompressedAudioStream
 * and checks which channels, samples and warnings come out. A test adds its streams to the
 * container, builds the stream on it, sets any options, calls initialize() and then reads. Since
 * the decoder makes each byte a sample of byte × 256 and channel() divides it back, expectations
 * are written as the bytes put in. The decoder selection and primingPackets are shared by all
 * tests, so init() sets both anew before each one.
 */
#include "media/readers/GeneralUncompressedAudioStream.h"

#include "FakeContainer.h"
#include "FakeDecoders.h"
#include "MessageCapture.h"

#include <QtTest>

using Media::DecoderSelection::AudioRow;

namespace {

// Bytes that the fake decoder turns into samples of value byte × 256.
QByteArray ramp(int count, int first)
{
    // Keep first + count - 1 at 127 or below: 256 times a larger byte does not fit a signed 16-bit
    // sample, so channel() would not give the byte back.
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char(first + i);
    return bytes;
}

// A fake decoder that wants some packets of initialisation data first, or fails at once.
class PrimedDecoder : public Fakes::FakeAudioDecoder
{
public:
    // A packetsWanted of -1 makes initialize() fail, 0 makes the decoder ready at once, and a
    // positive number is how many packets initializeWithData() must be given.
    PrimedDecoder(int sampleRate, int channels, int packetsWanted)
        : Fakes::FakeAudioDecoder(sampleRate, channels)
        , m_packetsWanted(packetsWanted)
    {
    }

    int initialize() override
    {
        // The base class is set up for its own sake and its result dropped, as the answer depends
        // on m_packetsWanted alone: 0 for failure, 1 for wanting data, 2 for ready.
        Fakes::FakeAudioDecoder::initialize();
        return m_packetsWanted < 0 ? 0 : m_packetsWanted == 0 ? 2 : 1;
    }
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override
    {
        // The whole packet is reported as used, so no part of it is left over to be decoded as
        // audio afterwards.
        bytesUsed = data.size();
        // The packet in hand is counted before the comparison: with two wanted, the first call
        // gives 1 (more, please) and the second gives 2 (ready).
        return ++m_packetsSeen >= m_packetsWanted ? 2 : 1;
    }

private:
    int m_packetsWanted;
    int m_packetsSeen = 0;
};

// Encodings read by the fake decoder; 24-bit streams want the number of initialisation
// packets given here first (-1: their decoder fails).
int primingPackets = 0;

// Gives makers to 16-bit and 24-bit little-endian PCM alone. The test of a stream without a
// decoder relies on 16-bit float having none, so adding one here would break it.
void registerFakes()
{
    Media::DecoderSelection::clear();
    const auto fake = [](const Media::AudioDecoderRequest &request) -> Media::AudioDecoder * {
        return new Fakes::FakeAudioDecoder(request.sampleRate, request.channelCount);
    };
    Media::DecoderSelection::setAudioMaker(Media::DecoderSelection::Pcm16LittleEndianRow, fake);
    // The maker reads primingPackets when it is called, not when it is registered, so a test can
    // still set the number after init() has run.
    Media::DecoderSelection::setAudioMaker(Media::DecoderSelection::Pcm24LittleEndianRow,
        [](const Media::AudioDecoderRequest &request) -> Media::AudioDecoder * {
            return new PrimedDecoder(request.sampleRate, request.channelCount, primingPackets);
        });
}

// One byte of a packet is one sample set, and the fake decoder repeats it in all channels: ramp(3,
// 80) in a stereo stream gives 80, 81, 82 on both sides. The stream is returned for tests that set
// or check its fields later; none of them deletes it.
Fakes::FakeAudioStream *addStream(Fakes::FakeContainer &container, int channels, const QList<QByteArray> &packets,
    int sampleRate = 48000, const Media::AudioEncoding &encoding = Media::AudioEncoding::pcm16LittleEndian())
{
    Fakes::FakeAudioStream *stream = container.addAudioStream(encoding, channels, sampleRate);
    stream->packets = packets;
    return stream;
}

// The samples of one channel, divided back into the fake decoder's bytes.
QList<int> channel(const Media::InterleavedAudio &audio, int index)
{
    QList<int> values;
    // The division loses nothing, as decoded samples are whole multiples of 256 and silence is 0.
    for (int set = 0; set < audio.sampleSetCount(); ++set)
        values << audio.getSample(set, index) / 256;
    return values;
}

// What channel() gives for ramp(count, first), as long as the bytes stay within ramp()'s range.
QList<int> counting(int count, int first)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << first + i;
    return values;
}

QList<int> silence(int count)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << 0;
    return values;
}

} // namespace

class TestGeneralUncompressedAudioStream : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void withoutStreams();
    void streamsSideBySide();
    void readLimits_data();
    void readLimits();
    void dataEndingMidRead();
    void sampleSetCounts_data();
    void sampleSetCounts();
    void onlyPlayableAudio_data();
    void onlyPlayableAudio();
    void streamWithoutDecoderIsSilentAndUnread();
    void streamAtAnotherRateIsSilent();
    void priming_data();
    void priming();
    void seekAndClear();
    void rawDecodedAudio();
};

// Qt Test calls this before each test function and again for each data row, so the primingPackets
// of one row does not reach the next.
void TestGeneralUncompressedAudioStream::init()
{
    primingPackets = 0;
    registerFakes();
}

void TestGeneralUncompressedAudioStream::cleanupTestCase()
{
    Media::DecoderSelection::clear();
}

// Having no audio is not a failure: initialize() succeeds, and the lack shows in null specs, an
// unset count and reads that give nothing.
void TestGeneralUncompressedAudioStream::withoutStreams()
{
    Fakes::FakeContainer container;
    Media::GeneralUncompressedAudioStream stream(&container);
    QVERIFY(stream.initialize());
    QVERIFY(stream.spec().isNull());
    QVERIFY(stream.rawDecodedSpec().isNull());
    QVERIFY(!stream.sampleSetCount());
    QVERIFY(stream.getAudio(10).isNull());
    Media::InterleavedAudio audio, raw;
    QVERIFY(!stream.getRawDecodedAudio(10, audio, raw));
}

// Two mono streams and a stereo one give four channels in stream order; the stereo stream is
// used after its warnings.
void TestGeneralUncompressedAudioStream::streamsSideBySide()
{
    Fakes::FakeContainer container;
    // The packets are cut at different places in each stream, so that a read of 4 has to join
    // packets and hold back what is left, separately for each stream.
    addStream(container, 1, {ramp(5, 1), ramp(5, 6)});
    addStream(container, 1, {ramp(10, 40)});
    addStream(container, 2, {ramp(3, 80), ramp(3, 83), ramp(4, 86)});
    Media::GeneralUncompressedAudioStream stream(&container);

    // The capture has to exist before initialize(), which is where the warnings are given.
    MessageCapture capture;
    QVERIFY(stream.initialize());
    QCOMPARE(capture.warnings(),
        (QStringList {"GeneralUncompressedAudioStream: streams differ - ignoring later",
            " this stream has 2 channels in the stream", " first stream has 1 channels in the stream"}));
    QCOMPARE(stream.streamCount(), 3);
    QCOMPARE(stream.spec(), Media::AudioSpec(Media::AudioPacking::le16(), 48000, 4));

    // The second read must go on from held samples: the first stream gives 5 from its first packet
    // and 6 to 8 from its second, while the stereo one gives 84 and 85, then 86 and 87 from its
    // third packet.
    for (int read = 0; read < 2; ++read) {
        const Media::InterleavedAudio audio = stream.getAudio(4);
        QCOMPARE(audio.sampleSetCount(), 4);
        QCOMPARE(audio.spec(), stream.spec());
        QCOMPARE(channel(audio, 0), counting(4, 1 + read * 4));
        QCOMPARE(channel(audio, 1), counting(4, 40 + read * 4));
        QCOMPARE(channel(audio, 2), counting(4, 80 + read * 4));
        QCOMPARE(channel(audio, 3), counting(4, 80 + read * 4));
    }
}

// 6000 sample sets is the most one read may ask for. Zero is a valid, empty read, and a negative
// count is refused with the same warning as one too large.
void TestGeneralUncompressedAudioStream::readLimits_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    QTest::newRow("6000") << 6000 << true;
    QTest::newRow("6001") << 6001 << false;
    QTest::newRow("none") << 0 << true;
    QTest::newRow("negative") << -1 << false;
}

void TestGeneralUncompressedAudioStream::readLimits()
{
    QFETCH(int, count);
    QFETCH(bool, ok);
    Fakes::FakeContainer container;
    // 7000 sample sets are on hand, so 6001 can be refused only for the limit and not for want of
    // data.
    addStream(container, 2, {QByteArray(7000, '\x05')});
    Media::GeneralUncompressedAudioStream stream(&container);
    QVERIFY(stream.initialize());

    MessageCapture capture;
    Media::InterleavedAudio audio, raw;
    QCOMPARE(stream.getRawDecodedAudio(count, audio, raw), ok);
    QCOMPARE(audio.sampleSetCount(), ok ? count : 0);
    // Raw audio stays null even when the read succeeds, because setProduceRawDecodedAudio() was
    // not called.
    QVERIFY(raw.isNull());
    QCOMPARE(capture.warnings(),
        ok ? QStringList() : QStringList {"Media::GeneralUncompressedAudioStream: too many samples requested"});
    // The last sample of the second channel shows that the buffer is filled to its end; an empty
    // read has no such sample.
    if (ok && count > 0)
        QCOMPARE(audio.getSample(count - 1, 1), qint16(5 * 256));
}

// A read keeps the length asked for when the data run out: five samples are followed by three
// zeros, and the next read is all zeros rather than null or short.
void TestGeneralUncompressedAudioStream::dataEndingMidRead()
{
    Fakes::FakeContainer container;
    addStream(container, 1, {ramp(3, 1), ramp(2, 4)});
    Media::GeneralUncompressedAudioStream stream(&container);
    QVERIFY(stream.initialize());
    const Media::InterleavedAudio audio = stream.getAudio(8);
    QCOMPARE(channel(audio, 0), (QList<int> {1, 2, 3, 4, 5, 0, 0, 0}));
    QCOMPARE(channel(stream.getAudio(2), 0), (QList<int> {0, 0}));
}

// A count of -1 stands for a stream that does not know its length, and as a result for no count at
// all. One such stream makes the whole unknown, even beside a stream of 1000.
void TestGeneralUncompressedAudioStream::sampleSetCounts_data()
{
    QTest::addColumn<QList<long long>>("counts");
    QTest::addColumn<long long>("expected");
    QTest::newRow("largest") << QList<long long> {1000, 1200} << 1200LL;
    QTest::newRow("one unknown") << QList<long long> {1000, -1} << -1LL;
    QTest::newRow("one stream") << QList<long long> {5} << 5LL;
}

void TestGeneralUncompressedAudioStream::sampleSetCounts()
{
    QFETCH(QList<long long>, counts);
    QFETCH(long long, expected);
    Fakes::FakeContainer container;
    for (long long count : counts) {
        Fakes::FakeAudioStream *audio = addStream(container, 1, {});
        // An unknown count is made by leaving the fake stream's field as it was constructed.
        if (count >= 0)
            audio->m_sampleSetCount = count;
    }
    Media::GeneralUncompressedAudioStream stream(&container);
    QVERIFY(stream.initialize());
    const Maybe<long long> count = stream.sampleSetCount();
    // Whether there is a count is compared first, so that value() is called only where one is
    // expected.
    QCOMPARE(bool(count), expected >= 0);
    if (expected >= 0)
        QCOMPARE(count.value(), expected);
}

void TestGeneralUncompressedAudioStream::onlyPlayableAudio_data()
{
    QTest::addColumn<bool>("onlyPlayable");
    QTest::addColumn<int>("channels");
    QTest::newRow("everything") << false << 3;
    QTest::newRow("only playable") << true << 1;
}

// Streams 1 and 2 carry a Dolby E burst (SMPTE 337M preamble, data type 28).
void TestGeneralUncompressedAudioStream::onlyPlayableAudio()
{
    QFETCH(bool, onlyPlayable);
    QFETCH(int, channels);
    // Writes a 24-bit word lowest byte first, the order of the pcm24LittleEndian() streams below.
    auto putLe24 = [](QByteArray &bytes, int offset, int value) {
        bytes[offset] = char(value & 0xFF);
        bytes[offset + 1] = char((value >> 8) & 0xFF);
        bytes[offset + 2] = char((value >> 16) & 0xFF);
    };
    QByteArray first(1200, '\0');
    QByteArray second(1200, '\0');
    // At three bytes a sample, offset 30 is sample 10. The first two preamble words lie there side
    // by side, one in each stream, so neither stream holds the preamble whole.
    putLe24(first, 30, 0x96F872);
    putLe24(second, 30, 0xA54E1F);
    // The next word of the first stream takes bytes 33 to 35, and this is its middle byte. Its low
    // five bits hold the data type, 28.
    first[34] = char(0x60 | 28);

    Fakes::FakeContainer container;
    const Media::AudioEncoding pcm24 = Media::AudioEncoding::pcm24LittleEndian();
    // These 24-bit streams are read by PrimedDecoder, which is ready at once because init() left
    // primingPackets at 0.
    addStream(container, 1, {QByteArray(1200, '\0')}, 48000, pcm24);
    addStream(container, 1, {first}, 48000, pcm24);
    addStream(container, 1, {second}, 48000, pcm24);
    Media::GeneralUncompressedAudioStream stream(&container);
    stream.setProduceOnlyPlayableAudio(onlyPlayable);
    QVERIFY(stream.initialize());
    QCOMPARE(stream.spec().channelCount(), channels);
}

// Its channels are silent, and its data (over HTTP, a whole proxy) are never read.
void TestGeneralUncompressedAudioStream::streamWithoutDecoderIsSilentAndUnread()
{
    Fakes::FakeContainer container;
    addStream(container, 1, {ramp(4, 1), ramp(4, 5)});
    Fakes::FakeAudioStream *undecodable
        = addStream(container, 2, {ramp(4, 50), ramp(4, 60)}, 48000, Media::AudioEncoding::pcm16FloatLittleEndian());
    Media::GeneralUncompressedAudioStream stream(&container);
    MessageCapture capture;
    // False does not mean that the stream is unusable here: the spec is still set and the
    // decodable channel is read below.
    QVERIFY(!stream.initialize());
    QCOMPARE(capture.warnings(),
        (QStringList {"GeneralUncompressedAudioStream: streams differ - ignoring later",
            " this stream has 2 channels in the stream", " first stream has 1 channels in the stream",
            "Unhandled audio encoding: pcmf16le", "GeneralUncompressedAudioStream: no decoder"}));
    // The stream without a decoder keeps its place: one channel and two silent ones make three.
    QCOMPARE(stream.spec().channelCount(), 3);

    const Media::InterleavedAudio audio = stream.getAudio(6);
    QCOMPARE(channel(audio, 0), counting(6, 1));
    QCOMPARE(channel(audio, 1), silence(6));
    QCOMPARE(channel(audio, 2), silence(6));
    // No packet was taken from it, though the read of 6 needed both packets of the first stream.
    QCOMPARE(undecodable->nextToRead, 0);
}

// The stream's channels are silent for the read, with a warning; the others are written, not
// left as they were after the previous read.
void TestGeneralUncompressedAudioStream::streamAtAnotherRateIsSilent()
{
    Fakes::FakeContainer container;
    addStream(container, 1, {ramp(10, 1)});
    addStream(container, 1, {ramp(10, 30)}, 44100);
    Media::GeneralUncompressedAudioStream stream(&container);
    QVERIFY(stream.initialize());
    // The first stream sets the rate. The one at 44100 does not make initialize() fail; it is
    // silenced when read, not resampled.
    QCOMPARE(stream.spec().frequency(), 48000);

    for (int read = 0; read < 2; ++read) {
        // A new capture for each read shows that the warning comes once per read, not just the
        // first time.
        MessageCapture capture;
        const Media::InterleavedAudio audio = stream.getAudio(3);
        QCOMPARE(channel(audio, 0), counting(3, 1 + read * 3));
        QCOMPARE(channel(audio, 1), silence(3));
        QCOMPARE(capture.count(QtWarningMsg, "GeneralUncompressedAudioStream: stream 1 delivers audio as"), 1);
    }
}

void TestGeneralUncompressedAudioStream::priming_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("warning");

    QTest::newRow("ready at once") << 0 << 3 << 10 << true << "";
    QTest::newRow("two packets") << 2 << 3 << 10 << true << "";
    // The number in the warning counts packets: ten were read, of two bytes each. Priming with two
    // packets, in the row above, gives no warning.
    QTest::newRow("ten packets") << 10 << 12 << 10 << true
                                 << "GeneralUncompressedAudioStream: initialization data for the decoder required "
                                    "reading 10 samples";
    QTest::newRow("data end early") << 5 << 3 << 10 << false
                                    << "GeneralUncompressedAudioStream: couldn't read initialization data for the "
                                       "decoder";
    // The data are the same as in the row before, three packets where five are wanted, but the
    // container has 2 frames instead of 10. The data then end after the frames do, so the stream
    // is kept with a warning instead of being left out.
    QTest::newRow("data end after the frames")
        << 5 << 3 << 2 << true
        << "GeneralUncompressedAudioStream: reached end of file when reading initialization data for the decoder; "
           "encoding might be incomplete";
    QTest::newRow("decoder fails") << -1 << 3 << 10 << false << "";
}

void TestGeneralUncompressedAudioStream::priming()
{
    QFETCH(int, wanted);
    QFETCH(int, packets);
    QFETCH(int, frames);
    QFETCH(bool, added);
    QFETCH(QString, warning);

    // This must come before initialize(), as the decoder is given the number when it is made.
    primingPackets = wanted;
    Fakes::FakeContainer container;
    container.frames = frames;
    QList<QByteArray> data;
    // The bytes tell which packet they are from: packet i holds 10i and 10i + 1, so after two
    // priming packets the first read gives 20 and 21.
    for (int i = 0; i < packets; ++i)
        data << ramp(2, 10 * i);
    Fakes::FakeAudioStream *primed = addStream(container, 1, data, 48000, Media::AudioEncoding::pcm24LittleEndian());
    Media::GeneralUncompressedAudioStream stream(&container);
    MessageCapture capture;
    QCOMPARE(stream.initialize(), added);
    // A stream whose decoder fails or lacks its initialisation data is not counted at all, unlike
    // one without a decoder, which stays as silent channels.
    QCOMPARE(stream.streamCount(), added ? 1 : 0);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    // Where five packets were wanted and only three exist, the stream is added but has nothing
    // left to decode, so there is no sample to compare.
    if (added && wanted < packets) {
        // Decoding goes on with the packet after the initialisation data.
        QCOMPARE(channel(stream.getAudio(2), 0), (QList<int> {10 * wanted, 10 * wanted + 1}));
    }
    Q_UNUSED(primed);
}

void TestGeneralUncompressedAudioStream::seekAndClear()
{
    Fakes::FakeContainer container;
    addStream(container, 1, {ramp(4, 1), ramp(4, 11), ramp(4, 21)});
    Media::GeneralUncompressedAudioStream stream(&container);
    QVERIFY(stream.initialize());
    QCOMPARE(channel(stream.getAudio(2), 0), (QList<int> {1, 2}));
    // The fake container positions its audio by packet.
    stream.seek(2);
    // Drops 3 and 4, which the decoder still holds from the packet partly read above; otherwise
    // they would come before 21.
    stream.clear();
    QCOMPARE(channel(stream.getAudio(3), 0), (QList<int> {21, 22, 23}));
    // Without clear() the decoder's held samples come first.
    stream.seek(1);
    // The read before took 21 to 23 of packet 2, so 24 is still held and comes ahead of packet 1,
    // which starts with 11.
    QCOMPARE(channel(stream.getAudio(2), 0), (QList<int> {24, 11}));
}

void TestGeneralUncompressedAudioStream::rawDecodedAudio()
{
    Fakes::FakeContainer container;
    addStream(container, 1, {ramp(4, 1)});
    addStream(container, 2, {ramp(4, 20)});
    Media::GeneralUncompressedAudioStream stream(&container);
    // As with the other option, this is chosen before initialize(), after which the raw spec is
    // there to be read.
    stream.setProduceRawDecodedAudio(true);
    QVERIFY(stream.initialize());
    QCOMPARE(stream.rawDecodedSpec(), Media::AudioSpec(Media::AudioPacking::le16(), 48000, 3));
    Media::InterleavedAudio audio, raw;
    // One call gives both forms of the same three sample sets, so the raw audio must match the
    // ordinary audio in length. Its channels are those of all streams together, 1 + 2 = 3.
    QVERIFY(stream.getRawDecodedAudio(3, audio, raw));
    QCOMPARE(raw.sampleSetCount(), 3);
    QCOMPARE(raw.channelCount(), 3);
    QCOMPARE(channel(audio, 0), (QList<int> {1, 2, 3}));
    QCOMPARE(channel(audio, 2), (QList<int> {20, 21, 22}));
    QCOMPARE(raw.spec(), stream.rawDecodedSpec());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestGeneralUncompressedAudioStream)
#include "tst_generaluncompressedaudiostream.moc"
