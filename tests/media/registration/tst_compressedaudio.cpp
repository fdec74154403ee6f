/*
 * Encodes short test tones to AC-3, E-AC-3, MP2 and AAC files, then decodes their packets through
 * GeneralUncompressedAudioStream and compares the result byte for byte with a reference decode.
 * Each row serves the packets from a fake container whose audio stream may be described wrongly,
 * and the decoded sound has to show the file's real rate and channel count. One row also asks for
 * raw samples in a second packing, which are collected beside the normal output and compared with
 * a reference of their own.
 */
#include "media/readers/GeneralUncompressedAudioStream.h"
#include "media/registration/MediaReading.h"

#include "AudioPackets.h"
#include "FakeContainer.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Media::AudioEncoding)
Q_DECLARE_METATYPE(Media::AudioPacking)

// Compressed sound read through the uncompressed audio stream with the program's decoders, as
// a reader reads a container's audio: the samples are those ffmpeg decodes.
class TestCompressedAudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readThrough_data();
    void readThrough();

private:
    QTemporaryDir m_dir;
};

void TestCompressedAudio::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Comes before the rows run, because the audio stream gets its decoders from this
    // registration.
    Media::registerMediaReading();
    using AudioTestMedia::make;
    using AudioTestMedia::tones;
    QVERIFY(make(tones(6, 0.4), {"-c:a", "ac3"}, m_dir.filePath("surround.ac3")));
    QVERIFY(make(tones(6, 0.4), {"-c:a", "eac3"}, m_dir.filePath("surround.eac3")));
    QVERIFY(make(tones(2, 0.4), {"-c:a", "mp2", "-f", "mp2"}, m_dir.filePath("stereo.mp2")));
    QVERIFY(make(tones(2, 0.4), {"-c:a", "aac"}, m_dir.filePath("stereo.aac")));
}

void TestCompressedAudio::readThrough_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::addColumn<int>("streamRate");
    QTest::addColumn<int>("streamChannels");
    QTest::addColumn<Media::AudioPacking>("raw");
    QTest::addColumn<QString>("rawFormat");

    using A = Media::AudioEncoding;
    QTest::newRow("AC-3 5.1") << "surround.ac3" << A::ac3() << 48000 << 6 << Media::AudioPacking() << "";
    QTest::newRow("E-AC-3 with raw big-endian samples")
        << "surround.eac3" << A::eac3() << 48000 << 6 << Media::AudioPacking::be16() << "s16be";
    // The file has six channels but the container says two; readThrough() expects six.
    QTest::newRow("AC-3 described as stereo")
        << "surround.ac3" << A::ac3() << 48000 << 2 << Media::AudioPacking() << "";
    QTest::newRow("MP2 described as 44.1 kHz mono")
        << "stereo.mp2" << A::mpegLayer2() << 44100 << 1 << Media::AudioPacking() << "";
    QTest::newRow("AAC in ADTS") << "stereo.aac" << A::aac() << 48000 << 2 << Media::AudioPacking() << "";
}

void TestCompressedAudio::readThrough()
{
    QFETCH(QString, name);
    QFETCH(Media::AudioEncoding, encoding);
    QFETCH(int, streamRate);
    QFETCH(int, streamChannels);
    QFETCH(Media::AudioPacking, raw);
    QFETCH(QString, rawFormat);

    const QString path = m_dir.filePath(name);
    const auto packets = AudioTestMedia::readPackets(path);
    Fakes::FakeContainer container;
    Fakes::FakeAudioStream *stream = container.addAudioStream(encoding, streamChannels, streamRate);
    stream->packets = packets->packets;
    container.frames = packets->packets.size();
    Media::GeneralUncompressedAudioStream audio(&container);
    // A null packing means the row wants no raw output. The raw settings are made before
    // initialize().
    if (!raw.isNull()) {
        audio.setProduceRawDecodedAudio(true);
        audio.setPreferredRawDecodedAudio(raw);
    }
    QVERIFY(audio.initialize());
    // The expected values are 48000 and the channel count found in the file, not the row's, so
    // 44100 and mono must have been replaced by now.
    QCOMPARE(audio.spec(), Media::AudioSpec(Media::AudioPacking::le16(), 48000, packets->channels));
    // Initializing also corrects the container's stream: the AC-3 row described as stereo goes
    // from 2 to 6.
    QCOMPARE(stream->channelCountInStream(), packets->channels);
    const QByteArray expected = AudioTestMedia::reference(path, "s16le");
    const QByteArray expectedRaw = raw.isNull() ? QByteArray() : AudioTestMedia::reference(path, rawFormat);
    // Two bytes per 16-bit sample: 12 bytes per set for six channels, 4 for stereo.
    const int setBytes = 2 * packets->channels;
    QByteArray out;
    QByteArray rawOut;
    while (out.size() < expected.size()) {
        // The last request is cut to what the reference still holds: 2600 sets would be read as
        // 1000, 1000 and 600.
        const int sets = qMin(1000, (expected.size() - out.size()) / setBytes);
        Media::InterleavedAudio block;
        Media::InterleavedAudio rawBlock;
        if (raw.isNull()) {
            block = audio.getAudio(sets);
        } else {
            // One call fills both blocks, so the raw samples cover the same sets as the 16-bit
            // ones.
            QVERIFY(audio.getRawDecodedAudio(sets, block, rawBlock));
            QCOMPARE(rawBlock.spec(), Media::AudioSpec(raw, 48000, packets->channels));
            rawOut += rawBlock.data().copyToByteArray();
        }
        // A block shorter than asked for fails the test here, which also keeps the loop from
        // spinning on empty blocks.
        QCOMPARE(block.sampleSetCount(), sets);
        out += block.data().copyToByteArray();
    }
    QVERIFY(out == expected);
    // Without a raw packing both sides are empty and the check holds.
    QVERIFY(rawOut == expectedRaw);
}

QTEST_GUILESS_MAIN(TestCompressedAudio)
#include "tst_compressedaudio.moc"
