/*
 * Feeds AIFF and AIFF-C files to Media::AiffContainer and compares the reported stream properties
 * and sample bytes with known input. The files are wrapped by makeRaw and wrapRaw from raw
 * samples, or put together by the small builders here, where comm and ssnd use chunk and form
 * encloses the result. Hand-made bytes go through initializeFile, which overwrites one fixture in
 * the shared temporary directory, so the container passed to it has to be built on that same path.
 * Each data function fills a table, and the test of the same name runs once for each row.
 */
#include "media/containers/Aiff.h"
#include "media/containers/AiffContainer.h"

#include "MessageCapture.h"
#include "SoundFileTestSupport.h"

#include <QBuffer>
#include <QtTest>

// Needed so that the encoding can be a column type: QtTest stores fetched values by metatype. It
// has to stand at global scope, ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Media::AudioEncoding)

using namespace SoundFileTest;

namespace {

// The size field counts the body without its padding. An odd body gets one zero byte after it so
// that the next chunk starts at an even offset: a 23-byte body is stored with size 23 but takes 24
// bytes.
QByteArray chunk(const QByteArray &type, const QByteArray &body)
{
    QByteArray bytes = type + be32(quint32(body.size())) + body;
    if (body.size() & 1)
        bytes.append('\0');
    return bytes;
}

QByteArray form(const QByteArray &formType, const QByteArray &chunks)
{
    // The size covers the four bytes of the form type plus the chunks, but not "FORM" or the size
    // field itself.
    return "FORM" + be32(quint32(4 + chunks.size())) + formType + chunks;
}

const QByteArray rate44100 = QByteArray::fromHex("400eac44000000000000");

QByteArray comm(int channels, quint32 frames, int bits, const QByteArray &rate = rate44100,
    const QByteArray &compression = QByteArray())
{
    // The fields add up to 18 bytes: 2 for channels, 4 for frames, 2 for bits and 10 for the rate.
    // A compression id adds 4 more and a length-prefixed name adds 5, giving 23, which chunk pads.
    QByteArray body = be16(channels) + be32(frames) + be16(bits) + rate;
    if (!compression.isEmpty())
        body += compression + QByteArray("\x04none", 5);
    return chunk("COMM", body);
}

QByteArray ssnd(const QByteArray &samples, quint32 offset = 0)
{
    // The second zero word is the block size. The offset counts filler bytes between the two words
    // and the first sample; they are 'o' (0x6F), which differs from the low values that counting
    // starts with, so a reader that ignores the offset returns visibly wrong data.
    return chunk("SSND", be32(offset) + be32(0) + QByteArray(int(offset), 'o') + samples);
}

// Sample bytes counting up, so a wrong start shows.
QByteArray counting(int count)
{
    QByteArray bytes(count, 0);
    // Values wrap after 255, so long runs repeat every 256 bytes.
    for (int i = 0; i < count; ++i)
        bytes[i] = char(i);
    return bytes;
}

} // namespace

class TestAiff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filesFromFfmpeg_data();
    void filesFromFfmpeg();
    void handMadeFiles_data();
    void handMadeFiles();
    void eightyBitRate_data();
    void eightyBitRate();
    void seekAudioClamps();
    void truncatedFiles();

private:
    // Returns false both when the fixture can't be written and when the container refuses it. In
    // handMadeFiles the expected warning tells the two apart, as each refused row names one.
    bool initializeFile(const QByteArray &bytes, Media::AiffContainer &container);

    // Shared by all tests, which reuse the names fixture.aiff, samples.raw and made.aiff, so each
    // test has to write its files before reading them. The directory is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

void TestAiff::initTestCase()
{
    // A failure here makes QtTest skip the remaining test functions, so they can rely on the
    // directory.
    QVERIFY(m_dir.isValid());
}

bool TestAiff::initializeFile(const QByteArray &bytes, Media::AiffContainer &container)
{
    const QString path = m_dir.filePath("fixture.aiff");
    return writeFile(path, bytes) && container.initialize();
}

// The row name says which variant is meant, while the test checks only the resulting encoding.
// bytesPerSample is for a single channel and serves to compute the expected length.
void TestAiff::filesFromFfmpeg_data()
{
    QTest::addColumn<QString>("rawFormat");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bytesPerSample");
    QTest::addColumn<Media::AudioEncoding>("encoding");

    QTest::newRow("8-bit") << "s8"
                           << "pcm_s8" << 1 << 1 << Media::AudioEncoding::pcm8Signed();
    QTest::newRow("16-bit stereo") << "s16be"
                                   << "pcm_s16be" << 2 << 2 << Media::AudioEncoding::pcm16BigEndian();
    QTest::newRow("24-bit") << "s24be"
                            << "pcm_s24be" << 2 << 3 << Media::AudioEncoding::pcm24BigEndian();
    QTest::newRow("32-bit") << "s32be"
                            << "pcm_s32be" << 1 << 4 << Media::AudioEncoding::pcm32BigEndian();
    QTest::newRow("AIFF-C sowt") << "s16le"
                                 << "pcm_s16le" << 2 << 2 << Media::AudioEncoding::pcm16LittleEndian();
    QTest::newRow("AIFF-C fl32") << "f32be"
                                 << "pcm_f32be" << 1 << 4 << Media::AudioEncoding::pcm32FloatBigEndian();
    QTest::newRow("AIFF-C alaw") << "alaw"
                                 << "pcm_alaw" << 1 << 1 << Media::AudioEncoding::aLaw();
    QTest::newRow("AIFF-C ulaw") << "mulaw"
                                 << "pcm_mulaw" << 2 << 1 << Media::AudioEncoding::muLaw();
    QTest::newRow("6 channels") << "s16be"
                                << "pcm_s16be" << 6 << 2 << Media::AudioEncoding::pcm16BigEndian();
}

void TestAiff::filesFromFfmpeg()
{
    QFETCH(QString, rawFormat);
    QFETCH(QString, codec);
    QFETCH(int, channels);
    QFETCH(int, bytesPerSample);
    QFETCH(Media::AudioEncoding, encoding);

    const QString rawPath = m_dir.filePath("samples.raw");
    const QString path = m_dir.filePath("made.aiff");
    const QByteArray raw = makeRaw(rawPath, rawFormat, codec, channels, 48000);
    QVERIFY(!raw.isEmpty());
    QVERIFY(wrapRaw(rawPath, rawFormat, codec, channels, 48000, {"-f", "aiff"}, path));

    Media::AiffContainer container(clipFiles(path));
    QVERIFY(container.initialize());
    QCOMPARE(container.audioStreamCount(), 1);
    Media::AudioStream *stream = container.audioStream(0);
    QVERIFY(stream);
    QCOMPARE(stream->encoding(), encoding);
    QCOMPARE(stream->sampleRate(), 48000);
    QCOMPARE(stream->channelCount(), channels);
    // A sample set is one sample for every channel, so the 6-channel 16-bit row has 12 bytes per
    // set.
    QCOMPARE(stream->sampleSetCount().value(), (long long)raw.size() / (bytesPerSample * channels));
    QCOMPARE(stream->containerPos().file(), QUrl::fromLocalFile(path));
    QCOMPARE(stream->containerPos().streamIndex(), 0);
    // The bytes must come back exactly as they were wrapped, with no change of byte order: the
    // sowt row returns little-endian samples.
    QCOMPARE(readStream(stream), raw);
}

// Refused rows leave the encoding, channel, count and sample columns at neutral values, because
// handMadeFiles returns before comparing them. The last row keeps 12 bytes of form header, 26 of
// COMM, 16 of SSND header and 10 of samples. At 4 bytes per set that is two whole sets, and the 2
// bytes left over are dropped.
void TestAiff::handMadeFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("initializes");
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::addColumn<int>("channels");
    QTest::addColumn<long long>("sampleSets");
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<QString>("warning");

    // Eight bytes make four 16-bit samples, which serve as two stereo sets or four mono ones.
    const QByteArray four = counting(8);
    const auto unknown = Media::AudioEncoding::unknown();
    QTest::newRow("plain 18-byte common chunk") << form("AIFF", comm(2, 2, 16) + ssnd(four)) << true
                                                << Media::AudioEncoding::pcm16BigEndian() << 2 << 2LL << four << "";
    QTest::newRow("AIFF-C sowt") << form("AIFC", comm(2, 2, 16, rate44100, "sowt") + ssnd(four)) << true
                                 << Media::AudioEncoding::pcm16LittleEndian() << 2 << 2LL << four << "";
    QTest::newRow("AIFF-C NONE") << form("AIFC", comm(2, 2, 16, rate44100, "NONE") + ssnd(four)) << true
                                 << Media::AudioEncoding::pcm16BigEndian() << 2 << 2LL << four << "";
    QTest::newRow("AIFF-C TWOS") << form("AIFC", comm(2, 2, 16, rate44100, "TWOS") + ssnd(four)) << true
                                 << Media::AudioEncoding::pcm16BigEndian() << 2 << 2LL << four << "";
    QTest::newRow("AIFF-C lower-case none") << form("AIFC", comm(2, 2, 16, rate44100, "none") + ssnd(four)) << false
                                            << unknown << 0 << 0LL << QByteArray() << "Aiff::Common: compression id";
    // Twelve-bit samples take two bytes each, so four mono frames use all 8 bytes, and they are
    // returned unscaled.
    QTest::newRow("12 bits as 16") << form("AIFF", comm(1, 4, 12) + ssnd(four)) << true
                                   << Media::AudioEncoding::pcm16BigEndian() << 1 << 4LL << four << "";
    QTest::newRow("20 bits") << form("AIFF", comm(1, 2, 20) + ssnd(counting(6))) << false << unknown << 0 << 0LL
                             << QByteArray() << "AiffContainer: unhandled bit depth 20";
    QTest::newRow("fl64") << form("AIFC", comm(1, 1, 64, rate44100, "fl64") + ssnd(four)) << false << unknown << 0
                          << 0LL << QByteArray() << "AiffContainer: unhandled compression type 4";
    // The rate bytes encode 999: exponent 0x4008 less the bias 16383 gives 9, and 0xF9C0 / 32768 *
    // 512 is 999.
    QTest::newRow("rate 999") << form("AIFF", comm(1, 4, 16, QByteArray::fromHex("4008f9c0000000000000")) + ssnd(four))
                              << false << unknown << 0 << 0LL << QByteArray() << "Aiff::Common: implausible frequency";
    QTest::newRow("no channels") << form("AIFF", comm(0, 4, 16) + ssnd(four)) << false << unknown << 0 << 0LL
                                 << QByteArray() << "Aiff::Common: implausible channel count 0";
    QTest::newRow("sound data offset 8") << form("AIFF", comm(2, 2, 16) + ssnd(four, 8)) << true
                                         << Media::AudioEncoding::pcm16BigEndian() << 2 << 2LL << four << "";
    // Three stereo sets need 12 bytes but the chunk holds 8. The ANNO chunk behind it shows that
    // the file goes on, so this is refused, unlike a file that simply ends inside its samples.
    QTest::newRow("sound data shorter than promised")
        << form("AIFF", comm(2, 3, 16) + ssnd(four) + chunk("ANNO", "after")) << false << unknown << 0 << 0LL
        << QByteArray() << "Aiff::File: SSND space 8 too small for expected data size 12";
    // Both COMM chunks describe 8 bytes of samples, so the size check can't decide between them;
    // only the channel and set counts show which one was used.
    QTest::newRow("second common chunk wins") << form("AIFF", comm(2, 2, 16) + comm(1, 4, 16) + ssnd(four)) << true
                                              << Media::AudioEncoding::pcm16BigEndian() << 1 << 4LL << four << "";
    QTest::newRow("no common chunk") << form("AIFF", ssnd(four)) << false << unknown << 0 << 0LL << QByteArray()
                                     << "Aiff::File: no COMM chunk found";
    QTest::newRow("no sound data chunk") << form("AIFF", comm(2, 2, 16)) << false << unknown << 0 << 0LL << QByteArray()
                                         << "Aiff::File: no SSND chunk found";
    QTest::newRow("wrong form type") << form("WAVE", comm(2, 2, 16) + ssnd(four)) << false << unknown << 0 << 0LL
                                     << QByteArray() << "Aiff::File: FORM type not AIFF or AIFC but";
    // The writer stopped inside the sound data: the whole sample sets there are kept.
    QTest::newRow("file ends inside the sound data")
        << form("AIFF", comm(2, 1000, 16) + chunk("SSND", be32(0) + be32(0) + counting(4000))).left(12 + 26 + 16 + 10)
        << true << Media::AudioEncoding::pcm16BigEndian() << 2 << 2LL << counting(8)
        << "Aiff::File: file ends inside the sound data; keeping 2 of 1000 sample sets";
}

void TestAiff::handMadeFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, initializes);
    QFETCH(Media::AudioEncoding, encoding);
    QFETCH(int, channels);
    QFETCH(long long, sampleSets);
    QFETCH(QByteArray, samples);
    QFETCH(QString, warning);

    MessageCapture capture;
    Media::AiffContainer container(clipFiles(m_dir.filePath("fixture.aiff")));
    QCOMPARE(initializeFile(file, container), initializes);
    // Rows without an expected warning do not check that none was given.
    if (!warning.isEmpty())
        QVERIFY2(capture.mentions(warning), qPrintable(capture.all().join('\n')));
    if (!initializes) {
        QVERIFY(!container.audioStream(0));
        return;
    }
    // The index is not 0 on purpose of the check: the single stream must be returned for index 3
    // as well.
    Media::AudioStream *stream = container.audioStream(3);
    QVERIFY(stream);
    QCOMPARE(stream->encoding(), encoding);
    QCOMPARE(stream->sampleRate(), 44100);
    QCOMPARE(stream->channelCount(), channels);
    QCOMPARE(stream->sampleSetCount().value(), sampleSets);
    QCOMPARE(readStream(stream), samples);
    QVERIFY(container.comments().isEmpty());
    QVERIFY(container.tapeName().isEmpty());
    QVERIFY(container.creationTime().isNull());
}

void TestAiff::eightyBitRate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("value");

    // The first two bytes hold sign and exponent, here 0x400E less the bias 16383, which is 15.
    // The mantissa keeps its leading one explicitly, so its top 16 bits, 0xAC44, read directly as
    // 44100.
    QTest::newRow("44100") << QByteArray::fromHex("400eac44000000000000") << 44100.0;
    QTest::newRow("32000") << QByteArray::fromHex("400dfa00000000000000") << 32000.0;
    QTest::newRow("48000") << QByteArray::fromHex("400ebb80000000000000") << 48000.0;
    QTest::newRow("one") << QByteArray::fromHex("3fff8000000000000000") << 1.0;
    QTest::newRow("minus two") << QByteArray::fromHex("c0008000000000000000") << -2.0;
    QTest::newRow("zero") << QByteArray(10, '\0') << 0.0;
}

void TestAiff::eightyBitRate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, value);
    QByteArray empty;
    QBuffer device(&empty);
    device.open(QIODevice::ReadOnly);
    // The device is empty, so the header fields have no input and the result can depend only on
    // the bytes passed to the conversion.
    const Aiff::Common common(Binary::Reader::bigEndian(&device));
    QCOMPARE(common.eightyBitFloatToDouble(bytes), value);
}

void TestAiff::seekAudioClamps()
{
    const QByteArray samples = counting(40);
    Media::AiffContainer container(clipFiles(m_dir.filePath("fixture.aiff")));
    // Seeking before initialize must fail rather than be remembered.
    QVERIFY(!container.seekAudio(0));
    QVERIFY(initializeFile(form("AIFF", comm(2, 10, 16) + ssnd(samples)), container));
    Media::AudioStream *stream = container.audioStream(0);

    // A set is 4 bytes here, so set 7 starts at byte 28 and set 2 at byte 8. The same stream
    // pointer is read after each seek, which also shows that seeking back works once the end was
    // reached. Positions outside 0 to 10 still succeed: 1000 lands at the end and reads nothing,
    // -3 lands at the start.
    QVERIFY(container.seekAudio(7));
    QCOMPARE(readStream(stream), samples.mid(28));
    QVERIFY(container.seekAudio(2));
    QCOMPARE(readStream(stream), samples.mid(8));
    QVERIFY(container.seekAudio(1000));
    QCOMPARE(readStream(stream), QByteArray());
    QVERIFY(container.seekAudio(-3));
    QCOMPARE(readStream(stream), samples);
}

// Every cut of a real file either is refused or reads a prefix of its samples.
void TestAiff::truncatedFiles()
{
    const QString rawPath = m_dir.filePath("samples.raw");
    const QString madePath = m_dir.filePath("made.aiff");
    const QByteArray raw = makeRaw(rawPath, "s16le", "pcm_s16le", 2, 48000);
    QVERIFY(wrapRaw(rawPath, "s16le", "pcm_s16le", 2, 48000, {"-f", "aiff"}, madePath));
    const QByteArray whole = readFile(madePath);
    // Holds only if the samples are the last thing in the file, which the next check confirms.
    const int samplesStart = whole.size() - raw.size();
    QVERIFY(whole.mid(samplesStart) == raw);

    MessageCapture capture;
    QList<int> cuts;
    // Covers every possible cut in the headers and the first 9 sample bytes, enough for two whole
    // sets and a partial one.
    for (int cut = 0; cut <= samplesStart + 9; ++cut)
        cuts << cut;
    cuts << whole.size() / 2 << whole.size() - 1;
    for (int cut : cuts) {
        Media::AiffContainer container(clipFiles(m_dir.filePath("fixture.aiff")));
        if (!initializeFile(whole.left(cut), container))
            continue;
        Media::AudioStream *stream = container.audioStream(0);
        const QByteArray read = readStream(stream);
        QVERIFY2(cut >= samplesStart, qPrintable(QString::number(cut)));
        // Division then multiplication by 4 rounds down to whole stereo sets: 9 bytes of samples
        // must give 8. A cut exactly at the start of the samples may be accepted, but then has to
        // read as empty.
        QCOMPARE(read, raw.left((cut - samplesStart) / 4 * 4));
        QCOMPARE(stream->sampleSetCount().value(), (long long)(cut - samplesStart) / 4);
    }
}

// Runs under QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAiff)
#include "tst_aiff.moc"
