/*
 * Checks the reading of WAV files, from the chunk layout up to the samples and descriptive texts
 * that WavContainer hands out. Small builder functions assemble files byte by byte for odd or
 * broken cases, while ffmpeg supplies real files for the ordinary ones. In both kinds a container
 * is made for a path, initialize reads the file, and the stream's samples are compared with the
 * bytes that went in. All tests share one temporary directory and reuse its file names, so a file
 * must be written before the initialize that is meant to read it.
 */
#include "media/containers/Wav.h"
#include "media/containers/WavContainer.h"

#include "MessageCapture.h"
#include "SoundFileTestSupport.h"

#include <QtTest>

// Lets the encoding be stored in a QVariant, which addColumn and QFETCH need for a type of the
// program's own.
Q_DECLARE_METATYPE(Media::AudioEncoding)

using namespace SoundFileTest;

namespace {

// The size field holds the length without padding, while an odd body gets one extra zero byte so
// that the next chunk starts at an even offset. A body of 15 bytes is announced as 15 and takes 24
// bytes with its header.
QByteArray chunk(const QByteArray &type, const QByteArray &body)
{
    QByteArray bytes = type + le32(quint32(body.size())) + body;
    if (body.size() & 1)
        bytes.append('\0');
    return bytes;
}

// The size counts "WAVE" and the chunks but not the first 8 bytes, hence the 4.
QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Builds the 16-byte basic format body. Bits are rounded up to whole bytes: 12-bit stereo gives 2
// * ((12 + 7) / 8) = 4 bytes per sample set, and at 48000 Hz a byte rate of 192000.
QByteArray fmt(int tag, int channels, int bits, int rate = 48000)
{
    const int align = channels * ((bits + 7) / 8);
    return le16(tag) + le16(channels) + le32(quint32(rate)) + le32(quint32(rate * align)) + le16(align) + le16(bits);
}

// The format chunk of WAVE_FORMAT_EXTENSIBLE with the given sub-format GUID.
QByteArray extensible(int channels, int bits, const QByteArray &guid)
{
    // The 22 is the length of what follows it: 2 bytes of bits, 4 of channel mask and 16 of GUID.
    // With the 16 basic bytes and the length field itself, the body is 40 bytes.
    return chunk("fmt ", fmt(0xFFFE, channels, bits) + le16(22) + le16(bits) + le32(3) + guid);
}

// The ordinary format tag sits in the first two bytes, followed by 14 fixed ones, so tag 1 stands
// for PCM and tag 3 for float just as in a plain format chunk.
QByteArray standardGuid(int tag)
{
    return le16(tag) + QByteArray::fromHex("000000001000800000aa00389b71");
}

// Steps by 7 and keeps the low byte, so index 37 gives 259 - 256 = 3. As 7 is odd, the pattern
// repeats only after 256 bytes, and samples read from a slightly wrong offset don't match.
QByteArray counting(int count)
{
    QByteArray bytes(count, 0);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

// The description field is 256 bytes, filled up with NULs, and the remaining fields are left zero,
// 602 bytes in all. leftJustified does not shorten its input, so a longer description would push
// the other fields along.
QByteArray bext(const QByteArray &description)
{
    QByteArray body = description.leftJustified(256, '\0') + QByteArray(346, '\0');
    return chunk("bext", body);
}

QByteArray ixml(const QByteArray &elements)
{
    return chunk("iXML", "<?xml version=\"1.0\"?><BWFXML>" + elements + "</BWFXML>");
}

} // namespace

class TestWav : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filesFromFfmpeg_data();
    void filesFromFfmpeg();
    void formats_data();
    void formats();
    void descriptiveValues_data();
    void descriptiveValues();
    void rf64IsRefused();
    void seekAudioClamps();
    void truncatedFiles();

private:
    bool initializeFile(const QByteArray &bytes, Media::WavContainer &container);

    // Lives as long as the test object, so files stay from one test to the next until they are
    // overwritten.
    QTemporaryDir m_dir;
};

void TestWav::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The container must have been made for fixture.wav, the path written here. It may exist before
// the file does, since the file is read in initialize. False means that either the writing or the
// initializing failed.
bool TestWav::initializeFile(const QByteArray &bytes, Media::WavContainer &container)
{
    return writeFile(m_dir.filePath("fixture.wav"), bytes) && container.initialize();
}

// The raw format and codec are ffmpeg's names for the same samples outside and inside the WAV
// file. bytesPerSample is for one channel, so a sample set of the 24-bit stereo row takes 6 bytes.
void TestWav::filesFromFfmpeg_data()
{
    QTest::addColumn<QString>("rawFormat");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bytesPerSample");
    QTest::addColumn<QStringList>("muxing");
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::addColumn<QString>("comment");

    const QStringList plain = {"-f", "wav"};
    QTest::newRow("8-bit") << "u8"
                           << "pcm_u8" << 1 << 1 << plain << Media::AudioEncoding::pcm8Unsigned() << "";
    QTest::newRow("16-bit stereo") << "s16le"
                                   << "pcm_s16le" << 2 << 2 << plain << Media::AudioEncoding::pcm16LittleEndian() << "";
    QTest::newRow("24-bit extensible") << "s24le"
                                       << "pcm_s24le" << 2 << 3 << plain << Media::AudioEncoding::pcm24LittleEndian()
                                       << "";
    QTest::newRow("32-bit") << "s32le"
                            << "pcm_s32le" << 1 << 4 << plain << Media::AudioEncoding::pcm32LittleEndian() << "";
    QTest::newRow("32-bit float") << "f32le"
                                  << "pcm_f32le" << 2 << 4 << plain << Media::AudioEncoding::pcm32FloatLittleEndian()
                                  << "";
    QTest::newRow("64-bit float") << "f64le"
                                  << "pcm_f64le" << 1 << 8 << plain << Media::AudioEncoding::pcm64FloatLittleEndian()
                                  << "";
    QTest::newRow("A-law") << "alaw"
                           << "pcm_alaw" << 1 << 1 << plain << Media::AudioEncoding::aLaw() << "";
    QTest::newRow("mu-law") << "mulaw"
                            << "pcm_mulaw" << 2 << 1 << plain << Media::AudioEncoding::muLaw() << "";
    QTest::newRow("6 channels extensible")
        << "s16le"
        << "pcm_s16le" << 6 << 2 << plain << Media::AudioEncoding::pcm16LittleEndian() << "";
    // The one row with its own muxing options: they make ffmpeg write a broadcast extension, whose
    // description has to come back as the comment. The other rows expect no comment.
    QTest::newRow("broadcast extension") << "s16le"
                                         << "pcm_s16le" << 2 << 2
                                         << QStringList {"-write_bext", "1", "-metadata",
                                                "description=Take one on the roof", "-f", "wav"}
                                         << Media::AudioEncoding::pcm16LittleEndian() << "Take one on the roof";
}

void TestWav::filesFromFfmpeg()
{
    QFETCH(QString, rawFormat);
    QFETCH(QString, codec);
    QFETCH(int, channels);
    QFETCH(int, bytesPerSample);
    QFETCH(QStringList, muxing);
    QFETCH(Media::AudioEncoding, encoding);
    QFETCH(QString, comment);

    const QString rawPath = m_dir.filePath("samples.raw");
    const QString path = m_dir.filePath("made.wav");
    // The same raw file is kept in memory and wrapped into the WAV file, so it serves as the
    // expected result for both the length and the content of the stream.
    const QByteArray raw = makeRaw(rawPath, rawFormat, codec, channels, 48000);
    QVERIFY(!raw.isEmpty());
    QVERIFY(wrapRaw(rawPath, rawFormat, codec, channels, 48000, muxing, path));

    Media::WavContainer container(clipFiles(path));
    QVERIFY(container.initialize());
    Media::AudioStream *stream = container.audioStream(0);
    QVERIFY(stream);
    QCOMPARE(stream->encoding(), encoding);
    QCOMPARE(stream->sampleRate(), 48000);
    QCOMPARE(stream->channelCount(), channels);
    QCOMPARE(stream->sampleSetCount().value(), (long long)raw.size() / (bytesPerSample * channels));
    QCOMPARE(stream->containerPos().file(), QUrl::fromLocalFile(path));
    QCOMPARE(stream->containerPos().streamIndex(), 0);
    // Compares every byte up to the end, so header bytes taken for samples, or samples left out,
    // would show.
    QCOMPARE(readStream(stream), raw);
    QCOMPARE(container.comments(), comment);
}

void TestWav::formats_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("initializes");
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::addColumn<int>("channels");
    QTest::addColumn<long long>("sampleSets");
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<QString>("warning");

    const auto unknown = Media::AudioEncoding::unknown();
    const QByteArray block = counting(40000);
    // 24 bytes divide evenly into all the sample sets used with them: 6 sets of 4 bytes, 4 of 6, 8
    // of 3 or 24 of 1. No row depends on how a leftover part is treated.
    const QByteArray small = counting(24);
    QTest::newRow("16-bit stereo") << riff(chunk("fmt ", fmt(1, 2, 16)) + chunk("data", block)) << true
                                   << Media::AudioEncoding::pcm16LittleEndian() << 2 << 10000LL << block << "";
    // The samples occupy 16 bits in the file, so they are read as such: 40000 bytes / 4 = 10000
    // sample sets.
    QTest::newRow("12 bits as 16") << riff(chunk("fmt ", fmt(1, 2, 12)) + chunk("data", block)) << true
                                   << Media::AudioEncoding::pcm16LittleEndian() << 2 << 10000LL << block << "";
    QTest::newRow("extensible PCM 24 bits") << riff(extensible(2, 24, standardGuid(1)) + chunk("data", small)) << true
                                            << Media::AudioEncoding::pcm24LittleEndian() << 2 << 4LL << small << "";
    QTest::newRow("extensible float 32 bits")
        << riff(extensible(1, 32, standardGuid(3)) + chunk("data", small)) << true
        << Media::AudioEncoding::pcm32FloatLittleEndian() << 1 << 6LL << small << "";
    QTest::newRow("extensible with zero GUID: outer tag") << riff(
        chunk("fmt ", fmt(1, 2, 16) + le16(22) + le16(16) + le32(3) + QByteArray(16, '\0')) + chunk("data", small))
                                                          << true << Media::AudioEncoding::pcm16LittleEndian() << 2
                                                          << 6LL << small << "";
    QTest::newRow("foreign GUID") << riff(extensible(2, 16, QByteArray(16, 'g')) + chunk("data", small)) << false
                                  << unknown << 0 << 0LL << QByteArray() << "WavContainer: unhandled type 0 0";
    QTest::newRow("18-byte format chunk") << riff(chunk("fmt ", fmt(1, 2, 16) + le16(0)) + chunk("data", small)) << true
                                          << Media::AudioEncoding::pcm16LittleEndian() << 2 << 6LL << small << "";
    QTest::newRow("24-bit float") << riff(chunk("fmt ", fmt(3, 1, 24)) + chunk("data", small)) << true
                                  << Media::AudioEncoding::pcm24FloatLittleEndian() << 1 << 8LL << small << "";
    // The 3 in the warning is not the file's format tag, which is 6; the 16 is its bit depth.
    // A-law is accepted elsewhere with 8 bits per sample.
    QTest::newRow("A-law of 16 bits") << riff(chunk("fmt ", fmt(6, 1, 16)) + chunk("data", small)) << false << unknown
                                      << 0 << 0LL << QByteArray() << "WavContainer: unhandled type 3 16";
    QTest::newRow("implausible frequency")
        << riff(chunk("fmt ", fmt(1, 2, 16, 999)) + chunk("data", small)) << false << unknown << 0 << 0LL
        << QByteArray() << "Wav::Format: implausible frequency 999";
    QTest::newRow("implausible channel count")
        << riff(chunk("fmt ", fmt(1, 101, 16)) + chunk("data", small)) << false << unknown << 0 << 0LL << QByteArray()
        << "Wav::Format: implausible channel count 101";
    QTest::newRow("implausible bit depth")
        << riff(chunk("fmt ", fmt(1, 2, 0)) + chunk("data", small)) << false << unknown << 0 << 0LL << QByteArray()
        << "Wav::Format: implausible bit depth 0";
    // Were the first format kept, the 24 bytes would be 6 stereo sets; the second makes them 24
    // sets of one byte. The unknown chunk between them has to be stepped over.
    QTest::newRow("later format chunk wins") << riff(
        chunk("fmt ", fmt(1, 2, 16)) + chunk("JUNK", "pad!") + chunk("fmt ", fmt(1, 1, 8)) + chunk("data", small))
                                             << true << Media::AudioEncoding::pcm8Unsigned() << 1 << 24LL << small
                                             << "";
    // A file still being recorded: the data chunk's size is 0 and the samples run to the end.
    QTest::newRow("data size 0") << riff(chunk("fmt ", fmt(1, 2, 16)) + "data" + le32(0) + small) << true
                                 << Media::AudioEncoding::pcm16LittleEndian() << 2 << 6LL << small << "";
    QTest::newRow("data past the end of the file")
        << riff(chunk("fmt ", fmt(1, 2, 16)) + "data" + le32(400000) + small) << true
        << Media::AudioEncoding::pcm16LittleEndian() << 2 << 6LL << small << "cut from 400000 to the 24 bytes";
    QTest::newRow("no data") << riff(chunk("fmt ", fmt(1, 2, 16))) << false << unknown << 0 << 0LL << QByteArray()
                             << "";
    QTest::newRow("no format") << riff(chunk("data", small)) << false << unknown << 0 << 0LL << QByteArray() << "";
    // Assembled without riff, which writes "WAVE". The size 4 + 8 + 24 is correct, so the type
    // alone is the reason for the refusal.
    QTest::newRow("RIFF of another type")
        << QByteArray("RIFF" + le32(4 + 8 + 24) + "AVI " + chunk("data", small)) << false << unknown << 0 << 0LL
        << QByteArray() << "Wav::File: RIFF type not WAVE but";
    QTest::newRow("RF64") << QByteArray("RF64" + le32(0xFFFFFFFF) + "WAVE" + chunk("data", small)) << false << unknown
                          << 0 << 0LL << QByteArray() << "Wav::File: RIFF type not WAVE but";
}

void TestWav::formats()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, initializes);
    QFETCH(Media::AudioEncoding, encoding);
    QFETCH(int, channels);
    QFETCH(long long, sampleSets);
    QFETCH(QByteArray, samples);
    QFETCH(QString, warning);

    MessageCapture capture;
    Media::WavContainer container(clipFiles(m_dir.filePath("fixture.wav")));
    QCOMPARE(initializeFile(file, container), initializes);
    // An empty warning column means that warnings are not checked, not that there must be none.
    if (!warning.isEmpty())
        QVERIFY2(capture.mentions(warning), qPrintable(capture.all().join('\n')));
    if (!initializes) {
        QVERIFY(!container.audioStream(0));
        return;
    }
    // The index does not pick among streams: 5 answers the file's stream just as 0 does in the
    // other tests.
    Media::AudioStream *stream = container.audioStream(5);
    QVERIFY(stream);
    QCOMPARE(stream->encoding(), encoding);
    QCOMPARE(stream->channelCount(), channels);
    QCOMPARE(stream->sampleSetCount().value(), sampleSets);
    QCOMPARE(readStream(stream), samples);
    QVERIFY(container.clipName().isEmpty());
    QVERIFY(container.creationTime().isNull());
    QVERIFY(container.modificationTime().isNull());
}

// The comment is chosen by rank: iXML USER first, then NOTE, then the broadcast description. Rows
// that begin with the description show which source takes its place and which leaves it standing.
void TestWav::descriptiveValues_data()
{
    QTest::addColumn<QByteArray>("chunks");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("take");
    QTest::addColumn<QString>("tape");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("warning");

    const QByteArray description = bext("fifteen letters");
    QTest::newRow("broadcast extension") << description << "fifteen letters"
                                         << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "";
    // Besides the choice of USER over NOTE, this row expects a warning for the absent TAPE; such a
    // gap does not stop the other values from being read.
    QTest::newRow("iXML USER replaces it")
        << description + ixml("<USER>from user</USER><NOTE>a note</NOTE>") << "from user"
        << ""
        << ""
        << ""
        << ""
        << "DeviceXML: no \"TAPE\" nodes in xml file";
    QTest::newRow("iXML NOTE replaces it") << description + ixml("<NOTE>a note</NOTE>") << "a note"
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "DeviceXML: no \"USER\" nodes in xml file";
    QTest::newRow("iXML without either keeps it") << description + ixml("<SCENE>12A</SCENE>") << "fifteen letters"
                                                  << "12A"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "";
    QTest::newRow("all iXML values") << ixml(
        "<SCENE>4</SCENE><TAKE>2</TAKE><TAPE>Roll 7</TAPE><PROJECT>Harbour</PROJECT><NOTE></NOTE>")
                                     << ""
                                     << "4"
                                     << "2"
                                     << "Roll 7"
                                     << "Harbour"
                                     << "";
    // TAKE is found although it lies inside SPEED. USER has only a child element and no text of
    // its own, so the comment stays empty and the child's "x" is not used.
    QTest::newRow("nested elements") << ixml("<SPEED><TAKE>3</TAKE></SPEED><USER><B>x</B></USER>") << ""
                                     << ""
                                     << "3"
                                     << ""
                                     << ""
                                     << "";
    // Recorders pad the chunk with NULs after the document.
    QTest::newRow("iXML padded with NULs")
        << chunk("iXML", QByteArray("<BWFXML><SCENE>9</SCENE></BWFXML>") + QByteArray(7, '\0')) << ""
        << "9"
        << ""
        << ""
        << ""
        << "";
    // The scene was complete before the text breaks off, yet it is expected to be empty: a
    // document that doesn't parse gives no values, and the broadcast description stays.
    QTest::newRow("broken iXML") << description + chunk("iXML", "<BWFXML><SCENE>4</BWF") << "fifteen letters"
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
    // Four bytes are less than the 256-byte description field, so what is there is used as the
    // description.
    QTest::newRow("short broadcast extension") << chunk("bext", "tiny") << "tiny"
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "";
    // Two bytes over the limit. The chunk is skipped and leaves no comment, but the file still
    // initializes, so the data chunk behind it has to be found.
    QTest::newRow("oversized broadcast extension")
        << chunk("bext", QByteArray("huge").leftJustified(int(Wav::File::maxDescriptiveChunkBytes) + 2, '\0')) << ""
        << ""
        << ""
        << ""
        << ""
        << "Wav::File: skipping broadcast extension of";
}

void TestWav::descriptiveValues()
{
    QFETCH(QByteArray, chunks);
    QFETCH(QString, comment);
    QFETCH(QString, scene);
    QFETCH(QString, take);
    QFETCH(QString, tape);
    QFETCH(QString, project);
    QFETCH(QString, warning);

    MessageCapture capture;
    Media::WavContainer container(clipFiles(m_dir.filePath("fixture.wav")));
    // The described chunks stand between format and data, so each row also needs the reader to get
    // past them to reach the 8 bytes of samples.
    QVERIFY(initializeFile(riff(chunk("fmt ", fmt(1, 1, 16)) + chunks + chunk("data", counting(8))), container));
    QCOMPARE(container.comments(), comment);
    QCOMPARE(container.scene(), scene);
    QCOMPARE(container.take(), take);
    QCOMPARE(container.tapeName(), tape);
    QCOMPARE(container.project(), project);
    QVERIFY(container.clipName().isEmpty());
    if (!warning.isEmpty())
        QVERIFY2(capture.mentions(warning), qPrintable(capture.all().join('\n')));
}

// 64-bit RF64 files are not read: the root type is not "RIFF".
void TestWav::rf64IsRefused()
{
    const QString rawPath = m_dir.filePath("samples.raw");
    const QString path = m_dir.filePath("made.wav");
    QVERIFY(!makeRaw(rawPath, "s16le", "pcm_s16le", 2, 48000).isEmpty());
    QVERIFY(wrapRaw(rawPath, "s16le", "pcm_s16le", 2, 48000, {"-rf64", "always", "-f", "wav"}, path));
    // Makes sure ffmpeg really wrote the 64-bit form; otherwise the refusal below would have some
    // other cause.
    QCOMPARE(readFile(path).left(4), QByteArray("RF64"));
    MessageCapture capture;
    Media::WavContainer container(clipFiles(path));
    QVERIFY(!container.initialize());
    QVERIFY(!container.audioStream(0));
    QVERIFY(capture.mentions("Wav::File: RIFF type not WAVE but"));
}

// The 40 bytes are 10 stereo sets of 4 bytes. Set 7 starts at byte 28 and set 2 at byte 8; 1000
// lands at the end and -3 at the start, both with success. Before initialize, even a seek to 0
// fails.
void TestWav::seekAudioClamps()
{
    const QByteArray samples = counting(40);
    Media::WavContainer container(clipFiles(m_dir.filePath("fixture.wav")));
    QVERIFY(!container.seekAudio(0));
    QVERIFY(initializeFile(riff(chunk("fmt ", fmt(1, 2, 16)) + chunk("data", samples)), container));
    Media::AudioStream *stream = container.audioStream(0);

    QVERIFY(container.seekAudio(7));
    QCOMPARE(readStream(stream), samples.mid(28));
    // The read before this one ran to the end, so going back also shows that a seek clears the end
    // state of the same stream.
    QVERIFY(container.seekAudio(2));
    QCOMPARE(readStream(stream), samples.mid(8));
    QVERIFY(container.seekAudio(1000));
    QCOMPARE(readStream(stream), QByteArray());
    QVERIFY(container.seekAudio(-3));
    QCOMPARE(readStream(stream), samples);
}

// Every cut of a real file, through each chunk header and body, either is refused or reads a
// prefix of its samples.
void TestWav::truncatedFiles()
{
    const QString rawPath = m_dir.filePath("samples.raw");
    const QString madePath = m_dir.filePath("made.wav");
    const QByteArray raw = makeRaw(rawPath, "s16le", "pcm_s16le", 2, 48000);
    QVERIFY(wrapRaw(rawPath, "s16le", "pcm_s16le", 2, 48000,
        {"-write_bext", "1", "-metadata", "description=cut", "-f", "wav"}, madePath));
    const QByteArray whole = readFile(madePath);
    // Finds the samples by their first 64 bytes; indexOf gives -1 when they are absent. The
    // comparison after it confirms that all samples follow from there in one piece, which the
    // arithmetic on cuts relies on.
    const int samplesStart = whole.indexOf(raw.left(64));
    QVERIFY(samplesStart > 0);
    QCOMPARE(whole.mid(samplesStart, raw.size()), raw);

    MessageCapture capture;
    QList<int> cuts;
    // Tries each length from an empty file to 9 bytes of samples, enough to end within a sample
    // set as well as between two. The two long cuts added after it lose half the file and a single
    // byte.
    for (int cut = 0; cut <= samplesStart + 9; ++cut)
        cuts << cut;
    cuts << whole.size() / 2 << whole.size() - 1;
    for (int cut : cuts) {
        Media::WavContainer container(clipFiles(m_dir.filePath("fixture.wav")));
        if (!initializeFile(whole.left(cut), container))
            continue;
        // A file may be accepted only if at least one byte of samples is left; a cut ending
        // exactly where they start has to be refused.
        QVERIFY2(cut > samplesStart, qPrintable(QString::number(cut)));
        Media::AudioStream *stream = container.audioStream(0);
        // Incomplete sets are dropped by the integer division: 9 bytes of samples give 9 / 4 = 2
        // sets, and the stream then holds 2 * 4 = 8 bytes. With 1 to 3 bytes, an accepted file has
        // 0 sets.
        QCOMPARE(stream->sampleSetCount().value(), (long long)(cut - samplesStart) / 4);
        QCOMPARE(readStream(stream), raw.left((cut - samplesStart) / 4 * 4));
    }
}

QTEST_GUILESS_MAIN(TestWav)
#include "tst_wav.moc"
