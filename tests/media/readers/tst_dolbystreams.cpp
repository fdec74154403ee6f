/*
 * Checks how pairs of mono 24-bit PCM streams are recognised as carrying Dolby data. Each test
 * builds packets that are silent except for a burst preamble split over two channels, puts them
 * into a fake container and lets the detector look at the streams. The results are read per stream
 * after initialize(), except for the format checks, which ask about one pair directly. Each test
 * has its own container, so no state passes between them.
 */
#include "media/readers/DolbyStreams.h"

#include "FakeContainer.h"

#include <QtTest>

Q_DECLARE_METATYPE(Media::AudioEncoding)

namespace {

// The 20-bit words fill the upper 20 bits of a 24-bit sample, which is why their lowest four bits
// are zero. Both words of a pair must be of the same mode; the "modes mixed" row combines one of
// each.
const int pa20 = 0x6F8720;
const int pb20 = 0x54E1F0;
const int pa24 = 0x96F872;
const int pb24 = 0xA54E1F;

// Lowest byte first: 0x6F8720 is stored as 0x20, 0x87, 0x6F. Callers keep all three bytes inside
// the array.
void putLe24(QByteArray &bytes, int offset, int value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char((value >> 8) & 0xFF);
    bytes[offset + 2] = char((value >> 16) & 0xFF);
}

// 24-bit PCM of both channels of a pair, silent but for a burst preamble at the byte offset,
// with the data type in the middle byte of the first channel's next sample.
QPair<QByteArray, QByteArray> burstPair(int size, int offset, int pa, int pb, int dataType)
{
    // A negative offset leaves both channels silent. Otherwise the data type goes to offset + 4,
    // the middle byte of the sample at offset + 3. Type 28 gives 0x60 | 28 = 0x7C there and type
    // 16 gives 0x70; the bits of 0x60 lie above the five that hold the type.
    QByteArray first(size, '\0');
    QByteArray second(size, '\0');
    if (offset >= 0) {
        putLe24(first, offset, pa);
        putLe24(second, offset, pb);
        if (offset + 4 < size)
            first[offset + 4] = char(0x60 | dataType);
    }
    return {first, second};
}

Fakes::FakeAudioStream *addStream(
    Fakes::FakeContainer &container, const QByteArray &packet, int channels = 1, Media::AudioEncoding encoding = {})
{
    // An encoding without a sample size means the caller named none, so the stream becomes 24-bit
    // little-endian PCM, the format the search accepts.
    if (encoding.bitsPerSample() == 0)
        encoding = Media::AudioEncoding::pcm24LittleEndian();
    Fakes::FakeAudioStream *stream = container.addAudioStream(encoding, channels);
    stream->packets = {packet};
    return stream;
}

} // namespace

class TestDolbyStreams : public QObject
{
    Q_OBJECT

private slots:
    void preambleSearch_data();
    void preambleSearch();
    void oneStream();
    void pairsAreTestedInOrder();
    void packetsAreNotConsumed();
    void onlyMono24BitStreams_data();
    void onlyMono24BitStreams();
};

// Offsets are in bytes, three to a sample: 993 is sample 331, the last one searched, and 996 is
// sample 332. Offset 4 falls inside a sample, so its burst must not be found.
void TestDolbyStreams::preambleSearch_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("pa");
    QTest::addColumn<int>("pb");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("dolby");

    QTest::newRow("20-bit mode at start") << 1200 << 0 << pa20 << pb20 << 28 << true;
    QTest::newRow("24-bit mode") << 1200 << 300 << pa24 << pb24 << 28 << true;
    QTest::newRow("sample 331 is searched") << 2000 << 993 << pa20 << pb20 << 28 << true;
    QTest::newRow("sample 332 is past the search") << 2000 << 996 << pa20 << pb20 << 28 << false;
    QTest::newRow("dolby digital data type") << 1200 << 0 << pa20 << pb20 << 16 << false;
    QTest::newRow("modes mixed") << 1200 << 0 << pa20 << pb24 << 28 << false;
    QTest::newRow("unaligned offset") << 1200 << 4 << pa20 << pb20 << 28 << false;
    QTest::newRow("no burst") << 1200 << -1 << 0 << 0 << 0 << false;
    QTest::newRow("too short") << 5 << -1 << 0 << 0 << 0 << false;
}

void TestDolbyStreams::preambleSearch()
{
    QFETCH(int, size);
    QFETCH(int, offset);
    QFETCH(int, pa);
    QFETCH(int, pb);
    QFETCH(int, dataType);
    QFETCH(bool, dolby);

    const auto pair = burstPair(size, offset, pa, pb, dataType);
    Fakes::FakeContainer container;
    Fakes::FakeAudioStream *first = addStream(container, pair.first);
    Fakes::FakeAudioStream *second = addStream(container, pair.second);
    Media::DolbyStreams streams(&container);
    QVERIFY(streams.initialize());
    // Both halves of a pair must give the same answer, although the data type is stored in the
    // first alone.
    QCOMPARE(streams.isDolby(first), dolby);
    QCOMPARE(streams.isDolby(second), dolby);
}

// Half a burst without a partner is not Dolby, yet initialize() still succeeds: finding nothing is
// no failure.
void TestDolbyStreams::oneStream()
{
    Fakes::FakeContainer container;
    const auto pair = burstPair(1200, 0, pa20, pb20, 28);
    Fakes::FakeAudioStream *only = addStream(container, pair.first);
    Media::DolbyStreams streams(&container);
    QVERIFY(streams.initialize());
    QVERIFY(streams.isInitialized());
    QVERIFY(!streams.isDolby(only));
}

// Streams 0 and 1 fail as a pair, which must leave stream 1 free to pair with stream 2. Stream 3
// is then left without a partner.
void TestDolbyStreams::pairsAreTestedInOrder()
{
    Fakes::FakeContainer container;
    const auto burst = burstPair(1200, 30, pa24, pb24, 28);
    const QByteArray silence(1200, '\0');
    Fakes::FakeAudioStream *s0 = addStream(container, silence);
    Fakes::FakeAudioStream *s1 = addStream(container, burst.first);
    Fakes::FakeAudioStream *s2 = addStream(container, burst.second);
    // Would pair with stream 2 as a second Pa/Pb, but stream 2 is taken.
    Fakes::FakeAudioStream *s3 = addStream(container, burst.second);
    Media::DolbyStreams streams(&container);
    streams.initialize();
    QVERIFY(!streams.isDolby(s0));
    QVERIFY(streams.isDolby(s1));
    QVERIFY(streams.isDolby(s2));
    QVERIFY(!streams.isDolby(s3));
}

void TestDolbyStreams::packetsAreNotConsumed()
{
    Fakes::FakeContainer container;
    const auto burst = burstPair(1200, 0, pa20, pb20, 28);
    Fakes::FakeAudioStream *first = addStream(container, burst.first);
    addStream(container, burst.second);
    Media::DolbyStreams streams(&container);
    streams.initialize();
    // The stream holds a single packet, so getting its full 1200 bytes here shows that the search
    // left it in place for the normal reading of audio.
    QCOMPARE(first->getData().size(), 1200);
    QCOMPARE(first->buffer.packetsConsumed(), 0);
}

void TestDolbyStreams::onlyMono24BitStreams_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::newRow("stereo") << 2 << Media::AudioEncoding::pcm24LittleEndian();
    QTest::newRow("16-bit") << 1 << Media::AudioEncoding::pcm16LittleEndian();
    QTest::newRow("big-endian 24-bit") << 1 << Media::AudioEncoding::pcm24BigEndian();
}

// The burst is one that preambleSearch() accepts in mono 24-bit little-endian streams, so a
// refusal here comes from the channel count or the encoding. pairIsDolby() is asked directly,
// without initialize().
void TestDolbyStreams::onlyMono24BitStreams()
{
    QFETCH(int, channels);
    QFETCH(Media::AudioEncoding, encoding);
    Fakes::FakeContainer container;
    const auto burst = burstPair(1200, 0, pa20, pb20, 28);
    Fakes::FakeAudioStream *first = addStream(container, burst.first, channels, encoding);
    Fakes::FakeAudioStream *second = addStream(container, burst.second, channels, encoding);
    Media::DolbyStreams streams(&container);
    QVERIFY(!streams.pairIsDolby(first, second));
}

QTEST_GUILESS_MAIN(TestDolbyStreams)
#include "tst_dolbystreams.moc"
