// OP-Atom clips: the sound files read by byte arithmetic over the KLV writer's clip-wrapped
// files (NAME.expected.json gives the essence's place, and sample byte b of channel c of set n
// is 3n + c + b mod 256), clips whose sound files are missing or unreadable, a clip of sound
// alone, and the data file of ANC data.
#include "media/mxfcontainers/MxfContainer.h"
#include "media/mxfcontainers/OpAtomAudioStream.h"
#include "media/mxfcontainers/OpAtomDataStream.h"

#include "MessageCapture.h"
#include "MxfContainerFiles.h"

#include <QFile>
#include <QtTest>

using namespace MxfContainerFiles;

namespace {

// The stream over a fixture file, at the clip's rate.
std::unique_ptr<Media::OpAtomAudioStream> soundStream(
    const QString &name, const Media::FrameRate &rate, unsigned int offsetFrames = 0)
{
    // The name comes with its .mxf extension here, whereas essenceFrom() takes the bare name and
    // adds the extensions itself.
    auto *file = new QFile(MxfMediaFiles::path(name));
    file->open(QIODevice::ReadOnly);
    return std::make_unique<Media::OpAtomAudioStream>(file, rate, offsetFrames);
}

// The essence bytes the writer wrote from a byte position on.
QByteArray essenceFrom(const QString &name, long long position, int size)
{
    // The position counts from the first essence byte. mid() stops at the end of the file and not
    // at the end of the essence, so position and size together have to stay inside the essence for
    // the result to hold sound bytes only.
    const QJsonObject expected = MxfMediaFiles::json(name + ".expected.json");
    const long long offset = expected.value("essence_offset").toVariant().toLongLong();
    return MxfMediaFiles::bytes(name + ".mxf").mid(int(offset + position), size);
}

const Media::FrameRate rate25(25, 1, false);
// Kept as a fraction so that sample positions can be exact: at 48000 Hz one frame lasts 48000 *
// 1001 / 30000 = 1601.6 samples.
const Media::FrameRate rate2997(30000, 1001, true);

} // namespace

// The layout, seek and consume tests work on a single sound stream; the others open a whole clip
// through the container, to see which of its files become streams.
class TestMxfOpAtom : public QObject
{
    Q_OBJECT

private slots:
    void soundLayout_data();
    void soundLayout();
    void seeks_data();
    void seeks();
    void consumeKeepsTheRest();
    void refusedSoundFilesAreLeftOut();
    void missingSoundFile();
    void soundAlone();
    void ancDataFile();
    void dataFileWithoutIndexIsLeftOut();
};

void TestMxfOpAtom::soundLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("initialises");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<long long>("sampleSets");

    // 30000 sample sets of two 3-byte samples make 180000 bytes of essence, the size the seek
    // tests count on.
    QTest::newRow("24-bit stereo") << "mxf_klv_opatom_pcm24_stereo" << true << "" << 2 << 48000 << 30000LL;
    QTest::newRow("a partial sample set")
        << "mxf_klv_opatom_pcm16_partial" << false << "OpAtomAudioReader: bad essence length, partial sample set" << 1
        << 48000 << 100LL;
    // The quotient is used even though the rate is reported: 96000 / 2 gives 48000, and the stream
    // initialises.
    QTest::newRow("a sample rate of 96000/2")
        << "mxf_klv_opatom_pcm16_rate_fraction" << true << "OpAtomAudioStream: bad or non-integer sample rate 96000 2"
        << 1 << 48000 << 100LL;
    // 5760 samples at 48000 Hz are three frames at 25, with 1920 samples in each.
    QTest::newRow("ffmpeg's 16-bit mono") << "mxf_opatom_pcm_tc" << true << "" << 1 << 48000 << 5760LL;
}

// Width, channels, rate and length as the file's metadata gives them; a partial sample set at
// the end is left out of the count but the stream still reads.
void TestMxfOpAtom::soundLayout()
{
    QFETCH(QString, name);
    QFETCH(bool, initialises);
    QFETCH(QString, warning);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(long long, sampleSets);

    // The capture must exist before the stream does: the warning is looked for ahead of init(), so
    // it has to come from the construction.
    MessageCapture capture;
    std::unique_ptr<Media::OpAtomAudioStream> stream = soundStream(name + ".mxf", rate25);
    // The list is searched for a whole entry, so a row has to give the full text of the message
    // and not just a part of it.
    QCOMPARE(capture.warnings().contains(warning), !warning.isEmpty());
    QVERIFY(stream->hasSampleLayout());
    // The layout is known before init() and does not depend on its result. For the partial file
    // init() returns false, yet the checks below still hold and getData() still delivers bytes.
    QCOMPARE(stream->init(), initialises);
    QCOMPARE(stream->channelCount(), channels);
    QCOMPARE(stream->channelCountInStream(), channels);
    QCOMPARE(stream->sampleRate(), sampleRate);
    QCOMPARE(stream->frequency(), sampleRate);
    QCOMPARE(stream->sampleCount(), sampleSets);
    QCOMPARE(stream->sampleSetCount(), Maybe<long long>(sampleSets));
    QVERIFY(!stream->avCodecContext());
    QCOMPARE(stream->info().channelCount(), channels);
    // The descriptor says where the essence starts.
    QVERIFY(stream->descriptor().mxfData().toMap().contains("dataOffset"));
    QVERIFY(stream->getData().size() > 0);
    // Ordinary reading must not go through getPacketByIndex(). The direct call below returns
    // nothing and adds the one warning.
    QCOMPARE(capture.warnings().count("OpAtomAudioStream::getPacketByIndex not implemented"), 0);
    QCOMPARE(stream->getPacketByIndex(0).size(), 0);
    QCOMPARE(capture.warnings().count("OpAtomAudioStream::getPacketByIndex not implemented"), 1);
}

void TestMxfOpAtom::seeks_data()
{
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<unsigned int>("mxfOffset");
    QTest::addColumn<unsigned int>("offsetFrames");
    // The position is the byte in the essence where reading should begin, and firstRead is the
    // size of the first block. A full block is 60000 bytes, which is 10000 whole sample sets of 6
    // bytes.
    QTest::addColumn<int>("frame");
    QTest::addColumn<long long>("position");
    QTest::addColumn<int>("firstRead");

    // Two 24-bit channels: 6 bytes a sample set, 180000 bytes of essence.
    QTest::newRow("frame 10 at 25") << rate25 << 0u << 0u << 10 << 115200LL << 60000;
    // The position must fall on a whole sample set: 1601.6 becomes 1602, and 1602 * 6 = 9612
    // bytes.
    QTest::newRow("frame 1 at 29.97: sample 1601.6 rounded up") << rate2997 << 0u << 0u << 1 << 9612LL << 60000;
    // 4 + 6 + 0 makes frame 10, so the position equals that of the first row: 10 * 1920 * 6 =
    // 115200.
    QTest::newRow("the offsets count as frames") << rate25 << 4u << 6u << 0 << 115200LL << 60000;
    // Frame 15 begins at 15 * 1920 * 6 = 172800, which leaves 7200 of the 180000 bytes.
    QTest::newRow("the last read is short") << rate25 << 0u << 0u << 15 << 172800LL << 7200;
    // Frame 100 would begin at byte 1152000; the position is held at the end of the essence, where
    // a read gives nothing.
    QTest::newRow("past the end") << rate25 << 0u << 0u << 100 << 180000LL << 0;
    QTest::newRow("before the start") << rate25 << 0u << 0u << -5 << 0LL << 60000;
}

void TestMxfOpAtom::seeks()
{
    QFETCH(Media::FrameRate, rate);
    QFETCH(unsigned int, mxfOffset);
    QFETCH(unsigned int, offsetFrames);
    QFETCH(int, frame);
    QFETCH(long long, position);
    QFETCH(int, firstRead);

    std::unique_ptr<Media::OpAtomAudioStream> stream
        = soundStream("mxf_klv_opatom_pcm24_stereo.mxf", rate, offsetFrames);
    // This offset is set on the finished stream, the other was given to its constructor. Both have
    // to be in place before the seek that uses them.
    stream->setMxfOffset(mxfOffset);
    QCOMPARE(stream->mxfOffset(), mxfOffset);
    QCOMPARE(stream->encoding(), Media::AudioEncoding::pcm24LittleEndian());
    // A seek outside the sound succeeds and is moved to the nearest end, so it is the bytes read
    // afterwards that show where it went.
    QVERIFY(stream->seek(frame));
    const QByteArray read = bytesOf(stream->getData());
    QCOMPARE(read.size(), firstRead);
    QCOMPARE(read, essenceFrom("mxf_klv_opatom_pcm24_stereo", position, firstRead));
}

// Frame 10 begins at byte 115200 and the first block runs to 175200. Consuming 100 bytes leaves
// 59900 from 115300 on, and asking again returns those without reading further.
void TestMxfOpAtom::consumeKeepsTheRest()
{
    std::unique_ptr<Media::OpAtomAudioStream> stream = soundStream("mxf_klv_opatom_pcm24_stereo.mxf", rate25);
    QVERIFY(stream->seek(10));
    QCOMPARE(stream->getData().size(), 60000);
    stream->consumeData(100);
    const QByteArray rest = bytesOf(stream->getData());
    QCOMPARE(rest, essenceFrom("mxf_klv_opatom_pcm24_stereo", 115300, 59900));
    MessageCapture capture;
    // Only 59900 bytes are left, so this asks for too much: it is reported and the buffer is
    // emptied, but the surplus is not taken from the next block.
    stream->consumeData(70000);
    QCOMPARE(capture.warnings(), QStringList {"OpAtomAudioStream: consuming more data than we have"});
    // The next read takes up where the first one ended.
    QCOMPARE(bytesOf(stream->getData()), essenceFrom("mxf_klv_opatom_pcm24_stereo", 175200, 4800));
    // 175200 + 4800 is the full 180000 bytes, so nothing is left to read after this.
    stream->consumeData(4800);
    QCOMPARE(stream->getData().size(), 0);
}

void TestMxfOpAtom::refusedSoundFilesAreLeftOut()
{
    MessageCapture capture;
    // The second argument lists the clip's sound files. The last entry is the picture file itself,
    // given as if it held sound.
    std::unique_ptr<Media::MxfContainer> container = make(clip("mxf_opatom_dnxhd_tc.mxf",
        {"mxf_klv_opatom_pcm20.mxf", "mxf_klv_opatom_pcm16_empty.mxf", "mxf_klv_opatom_pcm16_partial.mxf",
            "mxf_opatom_dnxhd_tc.mxf"}));
    QVERIFY(container && container->initialize());
    // The 20-bit file, the file without essence bytes and the picture file cannot be decoded as
    // sound; the partial set still plays.
    QVERIFY(capture.warnings().contains("OpAtomAudioStream: can't handle audio quant 20"));
    QVERIFY(capture.warnings().contains("OpAtomAudioStream: didn't get an essence"));
    QVERIFY(capture.warnings().contains("OpAtomAudioStream: don't have enough metadata"));
    QCOMPARE(container->audioStreamCount(), 1);
    // Stream numbers count the files that were accepted: the third file in the list becomes stream
    // 0. It stays although init() returns false for it in the layout test.
    QCOMPARE(container->audioStream(0)->containerPos().file(), url("mxf_klv_opatom_pcm16_partial.mxf"));
    QCOMPARE(container->audioEncoding(), Media::AudioEncoding::pcm16LittleEndian());
}

// One missing file must not cost the clip its other sound. The gap is closed, so the third file in
// the list becomes stream 1.
void TestMxfOpAtom::missingSoundFile()
{
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = make(
        clip("mxf_opatom_dnxhd_tc.mxf", {"mxf_opatom_pcm_tc.mxf", "no-such-sound.mxf", "mxf_opatom_pcm24_tc.mxf"}));
    QVERIFY(container && container->initialize());
    QCOMPARE(container->audioStreamCount(), 2);
    QCOMPARE(container->audioStream(1)->containerPos().file(), url("mxf_opatom_pcm24_tc.mxf"));
    // The stream index counts within the sound file, not within the clip, and so is 0 for the
    // clip's second stream too.
    QCOMPARE(container->audioStream(1)->containerPos().streamIndex(), 0);
    QCOMPARE(container->audioStream(1)->encoding(), Media::AudioEncoding::pcm24LittleEndian());
    // The picture file holds no sound descriptor: each stream tells its own.
    const Maybe<Media::AudioDescriptor> descriptor = container->audioDescriptor(0);
    QVERIFY(descriptor.isPresent());
    QVERIFY(descriptor.value().mxfData().toMap().contains("dataOffset"));
    // The missing file may have been reported while the clip was opened. Clearing the capture lets
    // the comparison below demand exactly one warning.
    capture.clear();
    QVERIFY(container->audioDescriptor(3).isAbsent());
    // The size in the message is 0 although the clip has two sound streams: it counts the
    // container's own descriptors, not the streams.
    QCOMPARE(capture.warnings(), QStringList {"MxfContainer::audioDescriptor index: 3 out of range. size: 0"});
}

// A clip opened from one of its sound files has no picture: its sound comes from the extra
// audio files alone, and it has no frames.
void TestMxfOpAtom::soundAlone()
{
    // The same file is both the clip's main file and the first extra sound file, yet its sound
    // must appear once only: two streams, not three.
    std::unique_ptr<Media::MxfContainer> container
        = make(clip("mxf_opatom_pcm_tc.mxf", {"mxf_opatom_pcm_tc.mxf", "mxf_opatom_pcm24_tc.mxf"}));
    QVERIFY(container && container->initialize());
    QCOMPARE(container->videoStreamCount(), 0);
    QCOMPARE(container->audioStreamCount(), 2);
    QCOMPARE(container->frameCount(), 0);
    QCOMPARE(container->pos(), 0);
    // With no picture there is no GOP to start from, while the search forward gives the frame back
    // unchanged. Seeking to 0 is accepted even though the clip has no frames.
    QVERIFY(container->gopStartToDecode(7).isAbsent());
    QCOMPARE(container->gopStartAtOrAfter(7), 7);
    QVERIFY(container->seek(0));
    QVERIFY(container->videoEncoding().isNull());
    const QJsonObject probe = MxfMediaFiles::json("mxf_opatom_pcm_tc.ffprobe.json");
    QByteArray expected;
    // The packets ffprobe lists and the blocks the stream returns may be cut at different places,
    // so both sides are joined before they are compared.
    for (const ProbedPacket &packet : probedPackets(probe, 0))
        expected += probedBytes(MxfMediaFiles::bytes("mxf_opatom_pcm_tc.mxf"), packet);
    QCOMPARE(readAll(container->audioStream(0)).join(), expected);
}

void TestMxfOpAtom::ancDataFile()
{
    std::unique_ptr<Media::MxfContainer> container
        = make(clip("mxf_opatom_dnxhd_tc.mxf", {}, {"mxf_klv_opatom_anc.mxf", "no-such-data.mxf"}));
    // The data file that does not exist is left out and the clip still opens, with one data
    // stream.
    QVERIFY(container && container->initialize());
    QCOMPARE(container->dataStreamCount(), 1);
    Media::DataStream *stream = container->dataStream(0);
    QCOMPARE(stream->containerPos().file(), url("mxf_klv_opatom_anc.mxf"));
    QCOMPARE(stream->frameCount(), 6);
    const QJsonArray anc = MxfMediaFiles::json("mxf_klv_opatom_anc.expected.json").value("anc").toArray();
    // Nothing is consumed or sought in this loop: each getData() call returns one frame's packets
    // and moves on to the next.
    for (int frame = 0; frame < anc.size(); ++frame) {
        const QJsonArray packets = anc.at(frame).toObject().value("packets").toArray();
        const Media::Data data = stream->getData();
        QCOMPARE(data.packets().size(), packets.size());
        for (int i = 0; i < packets.size(); ++i) {
            QCOMPARE(int(data.packets().at(i).lineNumber()), packets.at(i).toObject().value("line").toInt());
            // toHex() writes lower-case digits, so the words in the expected file have to be lower
            // case too.
            QCOMPARE(data.packets().at(i).dataExcludingDidSdidAndCount().toHex(),
                packets.at(i).toObject().value("words").toString().toLatin1());
        }
    }
    // The picture has three frames.
    QVERIFY(container->seek(1));
    // Seeking the container moves its data streams along with the picture: the loop had read this
    // one forward, and now it stands at frame 1 again.
    QCOMPARE(stream->pos(), 1);
    QCOMPARE(stream->getData().packets().size(), anc.at(1).toObject().value("packets").toArray().size());
}

// A sound file is passed as the data file. No index can be had from it, so the stream is dropped
// with a warning, while the container still initialises.
void TestMxfOpAtom::dataFileWithoutIndexIsLeftOut()
{
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container
        = make(clip("mxf_opatom_dnxhd_tc.mxf", {}, {"mxf_klv_opatom_pcm16_partial.mxf"}));
    QVERIFY(container && container->initialize());
    QVERIFY(capture.warnings().contains("Media::OpAtomDataStream: failed to get index"));
    QCOMPARE(container->dataStreamCount(), 0);
}

QTEST_GUILESS_MAIN(TestMxfOpAtom)
#include "tst_opatom.moc"
