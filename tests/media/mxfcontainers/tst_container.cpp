// The MXF container's choices over files of the KLV writer (NAME.expected.json says what the
// writer put there): the container class of each pattern, the start offset and the tracks'
// origins, seeking, frame rates, aspect ratios, sound quantisations and descriptors. Variants of
// a file are the file with a few bytes changed, served from memory.
#include "media/mxfcontainers/MxfArriRawVideoStream.h"
#include "media/mxfcontainers/MxfContainer.h"
#include "media/mxfcontainers/MxfDataStream.h"
#include "media/mxfcontainers/Op1aContainer.h"
#include "media/mxfcontainers/OpAtomContainer.h"
#include "media/mxfcontainers/OpSonyCustomContainer.h"

#include "MemoryUrlOpener.h"
#include "MessageCapture.h"
#include "MxfContainerFiles.h"

#include <QtTest>

using namespace MxfContainerFiles;

namespace {

// Shared by all variants: each test serves its bytes here before it creates a container, so one
// test's bytes are replaced by those of the next.
const QUrl memoryUrl(QStringLiteral("file:///memory/clip.mxf"));

// The bytes with the one place that holds from changed to to; empty unless from is there once.
QByteArray patched(const QByteArray &bytes, const QByteArray &from, const QByteArray &to)
{
    // Searching again from at + 1 also finds a second match that overlaps the first. Equal sizes
    // keep every later byte at its offset, so the lengths, partition offsets and index entries in
    // the file still fit. Callers check for the empty result, since otherwise a patch that did not
    // apply would test nothing.
    const int at = bytes.indexOf(from);
    if (at < 0 || bytes.indexOf(from, at + 1) >= 0 || from.size() != to.size())
        return QByteArray();
    QByteArray out = bytes;
    out.replace(at, from.size(), to);
    return out;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Labels and values as the KLV writer writes them.
const char op1aLabel[] = "060e2b34040101010d01020101010900";
// Differs from the OP1a label in a single byte, the 14th, which is 02 instead of 01.
const char op1bLabel[] = "060e2b34040101010d01020101020900";
const char jpeg2000Label[] = "060e2b340401010a0401020203010102";
// As long as the JPEG 2000 label it replaces, 16 bytes, as patched() demands.
const char arrirawLabel[] = "060e2b340401010d0f01020201010100";
// The timecode component's set key; byte 15 changed, it is a set no reader knows.
const char timecodeSetKey[] = "060e2b34025301010d01010101011400";
const char unknownSetKey[] = "060e2b34025301010d01010101017f00";
// The sound descriptor's quantisation bits (tag 3d01), 16.
const char sixteenBits[] = "3d010004"
                           "00000010";
// The picture descriptor's aspect ratio (tag 320e), 4/3.
const char fourByThree[] = "320e0008"
                           "00000004"
                           "00000003";
// The index segment's edit rate (tag 3f0b), 25/1.
const char indexRate25[] = "3f0b0008"
                           "00000019"
                           "00000001";

} // namespace

// The tests share one memory opener, installed for the whole run. A typical test takes the bytes
// of a fixture file, patches them if need be, starts capturing messages and opens them through
// openBytes(), then compares streams and warnings. Picture and sound elements are told apart by
// their fill byte: the picture's is its stored frame number, the sound's is that number plus one.
class TestMxfContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void containerOfThePattern_data();
    void containerOfThePattern();
    void unknownPatternFailsToInitialise();
    void missingPrimaryFile();
    void startOffsetAndOrigins_data();
    void startOffsetAndOrigins();
    void startOutsideTheEssence_data();
    void startOutsideTheEssence();
    void seekMovesEveryStream();
    void dropFrameGuess_data();
    void dropFrameGuess();
    void ratesAndRatios_data();
    void ratesAndRatios();
    void unhandledQuantisationIgnoresAudio();
    void arrirawStream();
    void dataStreamsFollowThePicture();
    void soundWithoutPicture();
    void descriptorsOutOfRange();
    void refusedSoundValues_data();
    void damagedEntryArrays_data();
    void damagedEntryArrays();
    void refusedSoundValues();

private:
    // The container of the bytes served at the memory URL, initialised; null when it does not
    // initialise.
    std::unique_ptr<Media::MxfContainer> openBytes(
        const QByteArray &bytes, bool produceOnlyPlayable = true, bool allowUnindexed = false);

    // Set in initTestCase() and passed to Media::Container as well. It must not be used after
    // cleanupTestCase() has installed another opener.
    Fakes::MemoryUrlOpener *m_opener = nullptr;
};

// Qt Test calls this once before the first test, so every container made afterwards opens its URLs
// through the memory opener.
void TestMxfContainer::initTestCase()
{
    m_opener = new Fakes::MemoryUrlOpener;
    Media::Container::setUrlOpener(m_opener);
}

// Puts a plain opener back, so that nothing opened after these tests goes through the memory one.
void TestMxfContainer::cleanupTestCase()
{
    Media::Container::setUrlOpener(new Media::UrlOpener);
}

std::unique_ptr<Media::MxfContainer> TestMxfContainer::openBytes(
    const QByteArray &bytes, bool produceOnlyPlayable, bool allowUnindexed)
{
    // The order matters. The class is chosen while the container is created, so the bytes must be
    // there by then, and both options have to be set before initialize(), which sets up the
    // streams and their offsets.
    m_opener->serve(memoryUrl, bytes);
    Media::ClipFiles files;
    files.setPrimary(memoryUrl);
    files.setContainerType(Util::FileType::mxf());
    std::unique_ptr<Media::MxfContainer> container = make(files, allowUnindexed);
    if (!container)
        return nullptr;
    container->setProduceOnlyPlayableVideo(produceOnlyPlayable);
    if (!container->initialize())
        return nullptr;
    return container;
}

void TestMxfContainer::containerOfThePattern_data()
{
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("container");
    QTest::addColumn<bool>("warnsOfAudioFiles");

    // Empty from and to leave the file as it is stored. The last column also tells who reads the
    // extra sound file: where the warning is expected, the container ignores it.
    QTest::newRow("OP-Atom takes its audio files")
        << "mxf_opatom_dnxhd_tc.mxf" << QByteArray() << QByteArray() << "OpAtomContainer" << false;
    QTest::newRow("OP1a") << "mxf_klv_op1a_origins.mxf" << QByteArray() << QByteArray() << "Op1aContainer" << true;
    // Made from the OP1a file by swapping the label. OP1b is expected to end up in the same class
    // as OP1a.
    QTest::newRow("OP1b") << "mxf_klv_op1a_origins.mxf" << hex(op1aLabel) << hex(op1bLabel) << "Op1aContainer" << true;
    QTest::newRow("Sony custom") << "mxf_klv_sony_proxy_25.mxf" << QByteArray() << QByteArray()
                                 << "OpSonyCustomContainer" << true;
}

// The class create() makes for each pattern, and the audio files only OP-Atom reads.
void TestMxfContainer::containerOfThePattern()
{
    QFETCH(QString, primary);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, container);
    QFETCH(bool, warnsOfAudioFiles);

    QByteArray bytes = MxfMediaFiles::bytes(primary);
    // The pattern stands in the preface and in every partition pack.
    if (!from.isEmpty())
        bytes.replace(from, to);
    // Unlike patched(), the replacement above changes every occurrence, because the label is
    // stored more than once.
    QVERIFY(!bytes.isEmpty());
    m_opener->serve(memoryUrl, bytes);
    const QUrl audioFile(QStringLiteral("file:///memory/sound.mxf"));
    m_opener->serve(audioFile, MxfMediaFiles::bytes("mxf_opatom_pcm_tc.mxf"));
    Media::ClipFiles files;
    files.setPrimary(memoryUrl);
    // Given to every pattern alike, so the rows show which of them takes the file and which warns
    // and leaves it.
    files.setExtraAudio({audioFile});

    // The opener lives through all rows and keeps counting, so only the difference from here on
    // belongs to this row.
    const int openedBefore = m_opener->opened(audioFile);
    MessageCapture capture;
    std::unique_ptr<Media::Container> made(Media::MxfContainer::create(files));
    QVERIFY(made);
    const QString name = dynamic_cast<Media::OpSonyCustomContainer *>(made.get()) ? "OpSonyCustomContainer"
        : dynamic_cast<Media::Op1aContainer *>(made.get())                        ? "Op1aContainer"
        : dynamic_cast<Media::OpAtomContainer *>(made.get())                      ? "OpAtomContainer"
                                                                                  : "";
    QCOMPARE(name, container);
    // The warning comes from create(), before initialize() has run, which is why it can be checked
    // at this point.
    QCOMPARE(capture.warnings().count("audio urls supplied with op1a - will be ignored"), warnsOfAudioFiles ? 1 : 0);
    QVERIFY(made->initialize());
    // The other patterns read their own sound and never open the file.
    QCOMPARE(m_opener->opened(audioFile) - openedBefore, warnsOfAudioFiles ? 0 : 1);
    // One stream in every row: for OP-Atom it is the extra file's sound, for the others the sound
    // in the primary file itself.
    QCOMPARE(made->audioStreamCount(), 1);
}

void TestMxfContainer::unknownPatternFailsToInitialise()
{
    // A file that begins with fill, not with a header partition pack.
    const QByteArray bytes = MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf");
    // Puts a complete KLV triplet in front of the file: a 16-byte key, the length byte 4 and the
    // four bytes "fill". The untouched file follows at offset 21, so its header partition pack is
    // no longer the first thing read.
    m_opener->serve(memoryUrl, hex("060e2b34010101010301021001000000") + char(4) + "fill" + bytes);
    Media::ClipFiles files;
    files.setPrimary(memoryUrl);
    std::unique_ptr<Media::Container> made(Media::MxfContainer::create(files));
    // An unknown pattern still yields an object, of the OP1a class. The refusal comes later, from
    // initialize(), so callers must check both steps.
    QVERIFY(dynamic_cast<Media::Op1aContainer *>(made.get()));
    MessageCapture capture;
    QVERIFY(!made->initialize());
    QVERIFY(capture.warnings().contains("MxfContainer: unknown operation pattern"));
}

void TestMxfContainer::missingPrimaryFile()
{
    // Here create() itself returns null, whereas a file that can be opened but has an unknown
    // pattern fails only in initialize().
    Media::ClipFiles files;
    files.setPrimary(url("no-such-file.mxf"));
    QVERIFY(!Media::MxfContainer::create(files));
}

void TestMxfContainer::startOffsetAndOrigins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("produceOnlyPlayable");
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<int>("videoOffset");
    QTest::addColumn<int>("audioOffset");
    QTest::addColumn<QString>("timecode");
    QTest::addColumn<bool>("warnsOfBoth");

    // Without a start offset each stream skips its own origin: 1 for the picture, 3 for the sound.
    // The fill bytes at frame 0 are then 1 and 4, and at frame 3 they are 4 and 7.
    QTest::newRow("origins") << "mxf_klv_op1a_origins" << true << 0 << 1 << 3 << "10:00:00:00" << false;
    // The sound keeps with the picture, which starts at the start offset.
    QTest::newRow("start offset and origins")
        << "mxf_klv_op1a_start_offset" << true << 2 << 2 << 2 << "10:00:00:02" << true;
    // The same file as the row above, with produceOnlyPlayable off: the start offset of 2 is
    // dropped, the origins count again and the timecode goes back to the first frame.
    QTest::newRow("start offset not applied")
        << "mxf_klv_op1a_start_offset" << false << 0 << 1 << 3 << "10:00:00:00" << false;
}

// Where each stream's frame 0 lies in the stored frames, and the timecode of the first frame
// shown.
void TestMxfContainer::startOffsetAndOrigins()
{
    QFETCH(QString, name);
    QFETCH(bool, produceOnlyPlayable);
    QFETCH(int, startOffset);
    QFETCH(int, videoOffset);
    QFETCH(int, audioOffset);
    QFETCH(QString, timecode);
    QFETCH(bool, warnsOfBoth);

    const QJsonObject expected = MxfMediaFiles::json(name + ".expected.json");
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container
        = openBytes(MxfMediaFiles::bytes(name + ".mxf"), produceOnlyPlayable);
    QVERIFY(container);
    QCOMPARE(container->startOffset(), (long long)startOffset);
    QCOMPARE(capture.mentions("both non-zero is not yet handled"), warnsOfBoth);
    if (warnsOfBoth)
        QVERIFY(capture.warnings().contains(
            "MxfContainer::createVideoStream: video startOffset_  2  origin  1  both non-zero is not yet handled"));
    QCOMPARE(container->startTimecode().toString(Media::Timecode::FormatColon), timecode);

    const int duration = expected.value("duration").toInt();
    // Frames skipped at the start are missing from the count: 8 stored frames with an offset of 2
    // leave 6.
    QCOMPARE(container->frameCount(), duration - videoOffset);
    QCOMPARE(container->audioStreamCount(), 1);
    Media::AudioStream *audio = container->audioStream(0);
    QCOMPARE(audio->channelCountInStream(), audio->channelCount());
    QVERIFY(audio->sampleSetCount().isAbsent());
    // Streams read from where the container's seeks put them: frame 0 of each is its stored frame
    // at its offset, and so on.
    QVERIFY(container->seek(0));
    // getData() is called without consumeData(), so the stream stays on the frame to which the
    // seek moved it.
    QCOMPARE(firstByte(container->videoStream(0)->getData()), videoOffset);
    QCOMPARE(firstByte(audio->getData()), audioOffset + 1);
    QVERIFY(container->seek(3));
    QCOMPARE(firstByte(container->videoStream(0)->getData()), 3 + videoOffset);
    QCOMPARE(firstByte(audio->getData()), 3 + audioOffset + 1);
}

void TestMxfContainer::startOutsideTheEssence_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<long long>("startOffset");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("warning");

    // The picture's source track has origin 1, of 8 stored frames.
    QTest::newRow("before the essence") << hex("fffffffffffffffe") << 0LL << 7
                                        << "MxfContainer: start offset -2 before the essence, ignored";
    // 0x64 is 100, far past the 8 stored frames. The container still opens, but with no picture
    // frame to show.
    QTest::newRow("beyond every frame") << hex("0000000000000064") << 100LL << 0 << "";
    // This is 2^36, whose low 32 bits are all zero. Cut down to an int it would become 0 and the
    // clip would seem to start at its beginning, so the row proves that the offset is kept as 64
    // bits.
    QTest::newRow("beyond the largest offset") << hex("0000001000000000") << 0x1000000000LL << 0 << "";
}

// A material package that starts before the essence or after its last frame: no frames before
// the first, none at all after the last.
void TestMxfContainer::startOutsideTheEssence()
{
    QFETCH(QByteArray, start);
    QFETCH(long long, startOffset);
    QFETCH(int, frames);
    QFETCH(QString, warning);

    // Both material source clips start at frame 2.
    QByteArray bytes = MxfMediaFiles::bytes("mxf_klv_op1a_start_offset.mxf");
    // Tag 1201, length 8 and the value 2. The picture's clip and the sound's clip each hold it,
    // hence the count of two. Both are changed together so that the two tracks keep the same
    // start.
    const QByteArray from = hex("12010008"
                                "0000000000000002");
    QCOMPARE(bytes.count(from), 2);
    bytes.replace(from, hex("12010008") + start);
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = openBytes(bytes);
    QVERIFY(container);
    QCOMPARE(container->startOffset(), startOffset);
    // For -2 the offset is ignored and the origin of 1 applies again, so 8 stored frames give 7.
    QCOMPARE(container->frameCount(), frames);
    // The sound has a packet in every row, even where the picture has no frames left. It is asked
    // before seek(), so this is the position left by initialize().
    QCOMPARE(container->audioStream(0)->getData().size() > 0, true);
    // Frame 0 does not exist in a picture stream without frames, so seeking there reports failure.
    QCOMPARE(container->seek(0), frames > 0);
    if (!warning.isEmpty())
        QVERIFY(capture.warnings().contains(warning));
}

void TestMxfContainer::seekMovesEveryStream()
{
    // The picture has 7 frames (origin 1), the sound 5 (origin 3).
    std::unique_ptr<Media::MxfContainer> container = openBytes(MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf"));
    QVERIFY(container);
    QVERIFY(container->seek(0));
    // Frame 6 is the last of the picture but lies beyond the sound's frames 0 to 4, so the seek as
    // a whole reports failure. The picture has moved all the same: its byte is 6 + 1 = 7.
    QVERIFY(!container->seek(6));
    QCOMPARE(container->pos(), 6);
    QCOMPARE(firstByte(container->videoStream(0)->getData()), 7);
    // The sound stays where seek(0) left it: stored frame 3, whose byte is 4.
    QCOMPARE(firstByte(container->audioStream(0)->getData()), 4);
    QVERIFY(container->seek(4));
    // Frame 4 is the sound's last one: 4 + 3 + 1 = 8. A failed seek therefore does not keep a
    // later one from moving the stream.
    QCOMPARE(firstByte(container->audioStream(0)->getData()), 8);
    MessageCapture capture;
    QVERIFY(!container->seekAudio(0));
    QCOMPARE(capture.warnings(), QStringList {"TODO MxfContainer::seekAudio"});
}

void TestMxfContainer::dropFrameGuess_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withTimecode");
    QTest::addColumn<bool>("dropFrame");
    QTest::addColumn<QStringList>("warnings");

    // Without a timecode component nothing in the clip states the counting, so it is guessed from
    // the rate: drop frame for 29.97, non-drop for 25.
    QTest::newRow("29.97 without timecode")
        << "mxf_klv_sony_proxy_2997" << false << true << QStringList {"Mxf::Container: guessed drop frame = true"};
    QTest::newRow("25 without timecode") << "mxf_klv_op1a_origins" << false << false
                                         << QStringList {"Mxf::Container: guessed drop frame = false"};
    // A timecode in the file wins over the guess: the same rate that is guessed as drop frame
    // above stays non-drop here, and no guess is logged.
    QTest::newRow("29.97 with a non-drop timecode") << "mxf_klv_sony_proxy_2997" << true << false << QStringList();
}

void TestMxfContainer::dropFrameGuess()
{
    QFETCH(QString, name);
    QFETCH(bool, withTimecode);
    QFETCH(bool, dropFrame);
    QFETCH(QStringList, warnings);

    QByteArray bytes = MxfMediaFiles::bytes(name + ".mxf");
    // Changing the set's key hides the timecode while the set keeps its length, so the sets around
    // it are still found.
    if (!withTimecode)
        bytes = patched(bytes, hex(timecodeSetKey), hex(unknownSetKey));
    QVERIFY(!bytes.isEmpty());
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = openBytes(bytes);
    QVERIFY(container);
    QCOMPARE(container->frameRate().isDropFrame(), dropFrame);
    // Only the guesses are compared, so that unrelated warnings do not fail the test. An empty
    // list proves that no guess was made.
    QStringList guesses = capture.warnings().filter("guessed drop frame");
    QCOMPARE(guesses, warnings);
}

void TestMxfContainer::ratesAndRatios_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("hasRatio");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QString>("warning");

    QTest::newRow("4:3") << QByteArray() << QByteArray() << true << true << 4 << 3 << "";
    QTest::newRow("8:6 is reduced") << hex(fourByThree)
                                    << hex("320e0008"
                                           "00000008"
                                           "00000006")
                                    << true << true << 4 << 3 << "";
    // 0/0 counts as a ratio that is present, with the value 0/1, while 4/0 below gives no ratio at
    // all.
    QTest::newRow("no aspect ratio (0/0)") << hex(fourByThree)
                                           << hex("320e0008"
                                                  "00000000"
                                                  "00000000")
                                           << true << true << 0 << 1 << "";
    QTest::newRow("aspect ratio without denominator")
        << hex(fourByThree)
        << hex("320e0008"
               "00000004"
               "00000000")
        << true << false << 0 << 0 << "MxfContainer: aspect ratio 4 / 0 has no denominator; no display aspect ratio";
    // The last columns are not read for this row, since the test returns once the clip has failed
    // to open.
    QTest::newRow("edit rate without denominator")
        << hex(indexRate25)
        << hex("3f0b0008"
               "00000019"
               "00000000")
        << false << false << 0 << 0 << "MxfContainer: edit rate 25 / 0 has no denominator; no frame rate";
}

// A rational whose denominator is 0 is no rate and no ratio; the clip does not open without a
// rate, since no encoding is found for it.
void TestMxfContainer::ratesAndRatios()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, opens);
    QFETCH(bool, hasRatio);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(QString, warning);

    QByteArray bytes = MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf");
    if (!from.isEmpty())
        bytes = patched(bytes, from, to);
    QVERIFY(!bytes.isEmpty());
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = openBytes(bytes);
    QCOMPARE(container != nullptr, opens);
    // Checked before the early return, so that a clip that does not open must also say why. On
    // failure the captured warnings are printed.
    if (!warning.isEmpty())
        QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
    if (!container)
        return;
    // Holds for every row that gets here: the one row that changes the edit rate does not open.
    QCOMPARE(container->frameRate().numerator(), 25);
    const Maybe<Media::AspectRatio> ratio = container->displayAspectRatio();
    QCOMPARE(ratio.isPresent(), hasRatio);
    if (hasRatio)
        QCOMPARE(ratio.value(), Media::AspectRatio(numerator, denominator, Media::AspectRatio::Display));
}

void TestMxfContainer::unhandledQuantisationIgnoresAudio()
{
    // 0x14 is 20 bits instead of 16. The clip must still open with its picture. The sound is
    // dropped with one warning, and the audio encoding remains a default-constructed one.
    const QByteArray bytes = patched(MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf"), hex(sixteenBits),
        hex("3d010004"
            "00000014"));
    QVERIFY(!bytes.isEmpty());
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = openBytes(bytes);
    QVERIFY(container);
    QCOMPARE(container->videoStreamCount(), 1);
    QCOMPARE(container->audioStreamCount(), 0);
    QCOMPARE(capture.warnings().count("MxfContainer: unhandled audio quantization, ignoring audio"), 1);
    QCOMPARE(container->audioEncoding(), Media::AudioEncoding());
}

void TestMxfContainer::arrirawStream()
{
    // Only the label changes and the essence bytes stay as they were, so this tests how the stream
    // class is chosen, not any decoding.
    const QByteArray bytes
        = patched(MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf"), hex(jpeg2000Label), hex(arrirawLabel));
    QVERIFY(!bytes.isEmpty());
    std::unique_ptr<Media::MxfContainer> container = openBytes(bytes);
    QVERIFY(container);
    QCOMPARE(container->videoEncoding().type(), Media::VideoEncoding::TypeArriRaw);
    auto *stream = dynamic_cast<Media::MxfArriRawVideoStream *>(container->videoStream(0));
    QVERIFY(stream);
    QCOMPARE(stream->frameCount(), 7);
    QVERIFY(!stream->avCodecContext());
    MessageCapture capture;
    // Asked twice on purpose: each call gives an empty section and logs its own warning, hence two
    // equal entries in the list below.
    QCOMPARE(stream->getData().size(), 0);
    QCOMPARE(stream->getData().size(), 0);
    QCOMPARE(capture.warnings(),
        QStringList(QVector<QString>(2, "MxfArriRawVideoStream: not available on this OS (yet)").toList()));
    // Although the stream delivers no data, seeking still moves its position, so it stays in step
    // with the container.
    QVERIFY(container->seek(3));
    QCOMPARE(stream->pos(), 3);

    // The cross-check: the same file with its own label must not get the ARRIRAW stream.
    std::unique_ptr<Media::MxfContainer> plain = openBytes(MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf"));
    QVERIFY(!dynamic_cast<Media::MxfArriRawVideoStream *>(plain->videoStream(0)));
}

// The ANC frames of an OP1a clip that starts a frame into its essence: the data stream starts
// there too.
void TestMxfContainer::dataStreamsFollowThePicture()
{
    std::unique_ptr<Media::MxfContainer> container = openBytes(MxfMediaFiles::bytes("mxf_klv_op1a_anc.mxf"));
    QVERIFY(container);
    QCOMPARE(container->dataStreamCount(), 1);
    Media::DataStream *stream = container->dataStream(0);
    // The clip starts at stored frame 1, so stream frame n is entry n + 1 of the expected list:
    // frame 0 is compared with entry 1, and frame 2 after the seek with entry 3.
    QCOMPARE(stream->frameCount(), 5);
    QCOMPARE(stream->containerPos().file(), memoryUrl);
    QCOMPARE(stream->containerPos().streamIndex(), 1);
    const QJsonArray anc = MxfMediaFiles::json("mxf_klv_op1a_anc.expected.json").value("anc").toArray();
    // Stored frame 1: one 8-bit packet after a 10-bit one.
    QCOMPARE(stream->getData().packets().size(), anc.at(1).toObject().value("packets").toArray().size());
    QVERIFY(container->seek(2));
    QCOMPARE(stream->pos(), 2);
    QCOMPARE(stream->getData().packets().size(), anc.at(3).toObject().value("packets").toArray().size());
}

void TestMxfContainer::soundWithoutPicture()
{
    std::unique_ptr<Media::MxfContainer> container = openBytes(MxfMediaFiles::bytes("mxf_klv_op1a_sound_only.mxf"));
    QVERIFY(container);
    // With no picture there is no packet reader, and the sound gives no stream either. The
    // container still initialises, and each query has to return a neutral answer: zero, absent,
    // null, or for gopStartAtOrAfter() the frame it was given.
    QVERIFY(!container->packetReader());
    QCOMPARE(container->videoStreamCount(), 0);
    QCOMPARE(container->audioStreamCount(), 0);
    QCOMPARE(container->frameCount(), 0);
    QCOMPARE(container->pos(), 0);
    QVERIFY(container->gopStartToDecode(3).isAbsent());
    QCOMPARE(container->gopStartAtOrAfter(3), 3);
    // Succeeds because there is no stream that could refuse. A picture stream without frames makes
    // the same call fail.
    QVERIFY(container->seek(0));
    QVERIFY(container->displayAspectRatio().isAbsent());
    QVERIFY(container->frameRate().isNull());
}

void TestMxfContainer::descriptorsOutOfRange()
{
    std::unique_ptr<Media::MxfContainer> container = openBytes(MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf"));
    QVERIFY(container);
    QVERIFY(container->audioDescriptor(0).isPresent());
    QVERIFY(container->videoDescriptor(0).isPresent());
    // Capturing starts after the valid lookups, so the list must hold exactly the two warnings, in
    // the order of the calls. An index too large and a negative one are both answered with an
    // absent value.
    MessageCapture capture;
    QVERIFY(container->audioDescriptor(3).isAbsent());
    QVERIFY(container->videoDescriptor(-1).isAbsent());
    QCOMPARE(capture.warnings(),
        (QStringList {"MxfContainer::audioDescriptor index: 3 out of range. size: 1",
            "MxfContainer::videoDescriptor index: -1 out of range. size: 1"}));
    QCOMPARE(container->comments(), QString());
}

void TestMxfContainer::refusedSoundValues_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("refusal");

    // The sound descriptor's channel count (3d07), bits (3d01) and rate (3d03) as ffmpeg wrote them.
    const QString refused = QStringLiteral("Mxf::AudioEssenceDescriptor: refused ");
    // Each pattern is a two-byte tag, a two-byte length and the value. Here the channel count goes
    // from 2 to 0x7fffffff, the largest 32-bit signed number.
    QTest::newRow("2^31 - 1 channels") << hex("3d07000400000002") << hex("3d0700047fffffff")
                                       << refused + "channel count 2147483647";
    QTest::newRow("2^31 - 1 bits") << hex("3d01000400000010") << hex("3d0100047fffffff")
                                   << refused + "quantization bits 2147483647";
    // The rate is a rational, so its length is 8: 0xbb80 is 48000, over 1. Only the numerator is
    // changed.
    QTest::newRow("2^31 - 1 Hz") << hex("3d0300080000bb8000000001") << hex("3d0300087fffffff00000001")
                                 << refused + "sampling rate 2147483647 1";
}

// ffmpeg's OP1a file with its sound descriptor claiming more than PCM in MXF holds: the value is
// refused with a warning and the track gives no stream; the picture reads as ffprobe says.
void TestMxfContainer::refusedSoundValues()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, refusal);

    const QString name = QStringLiteral("mxf_op1a_dnxhd_pcm");
    const QByteArray original = MxfMediaFiles::bytes(name + ".mxf");
    // The patch keeps the size, so the packet positions ffprobe lists for the original file are
    // valid for the patched bytes too.
    const QByteArray bytes = patched(original, from, to);
    QVERIFY(!bytes.isEmpty());
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = openBytes(bytes);
    QVERIFY(container);
    QVERIFY(capture.warnings().contains(refusal));
    QCOMPARE(container->audioStreamCount(), 0);
    QCOMPARE(container->videoStreamCount(), 1);
    const QJsonObject probe = MxfMediaFiles::json(name + ".ffprobe.json");
    const QList<ProbedPacket> video
        = probedPackets(probe, probedStreams(probe, "video").first().value("index").toInt());
    QCOMPARE(readAll(container->videoStream(0)).size(), video.size());
    // The stream has been read to its end by now, so this also shows that it can be moved back to
    // a frame that still exists.
    QVERIFY(container->seek(video.size() - 1));
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), probedBytes(original, video.last()));
}

void TestMxfContainer::damagedEntryArrays_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("allowUnindexed");
    // The packets read, the first of ffprobe's; -1 when the container does not initialise.
    QTest::addColumn<int>("packets");

    // Four bytes overwrite the entry count alone and leave the entry size behind it as it was.
    // Five entries stay readable, so five packets are expected although the file holds more.
    QTest::newRow("five entries of a longer segment") << hex("00000005") << false << 5;
    // Eight bytes overwrite both the count and the entry size, which becomes 0, so the index
    // describes nothing. The packets can then be found only by reading the file unindexed.
    QTest::newRow("2^31 - 1 entries of no bytes, read unindexed") << hex("7fffffff00000000") << true << 10;
    QTest::newRow("2^31 - 1 entries of no bytes, unindexed not allowed") << hex("7fffffff00000000") << false << -1;
}

// ffmpeg's long-GOP file with its index entry arrays' headers patched: the frames the index
// describes read as ffprobe's packets, those it does not are never another frame's; an index of
// no entries is read past where that is allowed.
void TestMxfContainer::damagedEntryArrays()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, allowUnindexed);
    QFETCH(int, packets);

    const QString name = QStringLiteral("mxf_op1a_mpeg2_long_gop");
    const QByteArray original = MxfMediaFiles::bytes(name + ".mxf");
    QByteArray bytes = original;
    // The positions stay valid while the loop writes, because each replacement is as long as what
    // it overwrites.
    const QList<int> arrays = MxfMediaFiles::indexEntryArrays(bytes);
    QVERIFY(!arrays.isEmpty());
    for (int at : arrays)
        bytes.replace(at, header.size(), header);
    const QJsonObject probe = MxfMediaFiles::json(name + ".ffprobe.json");
    const QList<ProbedPacket> video
        = probedPackets(probe, probedStreams(probe, "video").first().value("index").toInt());
    // Keeps video.at(f) below within range. The -1 of the row that must not open passes as well.
    QVERIFY(video.size() >= packets);

    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = openBytes(bytes, true, allowUnindexed);
    if (packets < 0) {
        QVERIFY(!container);
        return;
    }
    QVERIFY(container);
    QList<QByteArray> expected;
    for (int f = 0; f < packets; ++f)
        expected << probedBytes(original, video.at(f));
    // readAll() goes on until the stream gives nothing, so comparing whole lists also catches a
    // packet too many: a sixth one after five indexed frames would fail here.
    QCOMPARE(readAll(container->videoStream(0)), expected);
}

QTEST_GUILESS_MAIN(TestMxfContainer)
#include "tst_container.moc"
