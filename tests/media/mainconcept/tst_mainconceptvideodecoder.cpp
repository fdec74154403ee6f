// The codec-kit video decoders' state machines over a kit that answers from a script.
#include "media/mainconcept/MainConceptAvcIntraDecoder.h"
#include "media/mainconcept/MainConceptFrame.h"
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptVideoDecoder.h"
#include "media/pictures/Picture.h"
#include "util/core/QormError.h"
#include "util/mem/BlockRef.h"

#include "MessageCapture.h"
#include "ScriptedKitStream.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace Media;
using Fakes::ScriptedKitStream;
using States = QList<unsigned int>;

namespace {

// All three picture flags in one state word: what the scripted kit reports when a decoded picture
// can be fetched. Tests that need an error or a sequence header beside a picture OR these words
// together, as in Header | Ready.
constexpr unsigned int Ready = CodecKit::PIC_DECODED_FLAG | CodecKit::PIC_FULL_FLAG | CodecKit::PIC_VALID_FLAG;
constexpr unsigned int Error = CodecKit::PIC_ERROR_FLAG;
constexpr unsigned int Header = CodecKit::SEQ_HDR_FLAG;

// The encoding comes in by value, so a factory's temporary can be given a size without touching
// any other copy. The generic decoder gets its picture size from here, which is why its fetches
// show up as "picture 16x8".
VideoEncoding sized(VideoEncoding encoding, int width, int height)
{
    encoding.setGeometry(FrameGeometry::simple(width, height), true);
    return encoding;
}

// The generic decoder over the scripted kit; a null kit is a kit that refused to open.
class ScriptedDecoder : public MainConceptVideoDecoder
{
public:
    // Preload only feeds needsPreload(): with it, initialize() answers 1 and waits for data;
    // without it, 2.
    ScriptedDecoder(ScriptedKitStream *kit, const VideoEncoding &encoding, bool preload = false)
        : MainConceptVideoDecoder(QStringLiteral("ScriptedDecoder"), encoding)
        , m_kit(kit)
        , m_preload(preload)
    {
    }
    using MainConceptVideoDecoder::feedDecoder;

protected:
    // A null kit gives a null stream, which initialize() must turn into an exception. The pointer
    // is not owned, and the decoder still calls "done" and "free" on the record when it is
    // destroyed, so the kit has to be declared before the decoder and outlive it.
    CodecKit::bufstream *openInVideoStream() const override { return m_kit ? m_kit->record() : nullptr; }
    bool needsPreload() const override { return m_preload; }

private:
    ScriptedKitStream *m_kit;
    bool m_preload;
};

// Puts the scripted kit under a real decoder class by replacing only the call that opens the
// stream; the rest of Decoder's behaviour stays under test. Unlike ScriptedDecoder it dereferences
// the kit unconditionally, so the kit must not be null.
template<class Decoder>
class Scripted : public Decoder
{
public:
    // Whatever follows the kit goes to Decoder's own constructor: an encoding for H.264, an
    // encoding and a rate for AVC-Intra. While that constructor runs, neither m_kit nor the
    // override below is in place, so the stream can only be opened by a later call such as
    // initialize().
    template<class... Arguments>
    Scripted(ScriptedKitStream *kit, Arguments &&...arguments)
        : Decoder(std::forward<Arguments>(arguments)...)
        , m_kit(kit)
    {
    }

protected:
    CodecKit::bufstream *openInVideoStream() const override { return m_kit->record(); }

private:
    ScriptedKitStream *m_kit;
};

// Bytes kept alive for the sections made from them.
struct Bytes
{
    // Members are initialised in declaration order, so bytes must stay declared ahead of holder.
    // The non-const data() detaches from any shared buffer, which leaves holder pointing at memory
    // that belongs to this object alone; resizing or reassigning bytes afterwards would leave
    // holder pointing at the old buffer.
    explicit Bytes(QByteArray data)
        : bytes(std::move(data))
        , holder(Mem::BlockRef::unowned(bytes.data(), bytes.size()))
    {
    }
    // A view, not a copy: it is good only as long as this object lives, so tests keep the Bytes in
    // a named variable.
    Mem::ConstSection section() const { return holder.constSection(); }
    QByteArray bytes;
    Mem::BlockRef holder;
};

// Turns an expected exception into text that can be compared. Only QormError is caught; another
// exception type passes through and fails the test.
QString thrownText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exceptions::QormError &error) {
        return QString::fromUtf8(error.what());
    }
    // Reached when nothing was thrown. The empty text then fails the callers' startsWith() checks,
    // so a missing exception is noticed.
    return QString();
}

// The first byte of a picture's first plane: the number the scripted kit wrote into it.
int pictureNumber(const Picture &picture)
{
    // A null picture gives -1, which no byte value can equal. The kit counts from 1 and only
    // counts pictures it really hands over, so the number shows both the order of delivery and
    // whether one was skipped.
    return picture.isNull() ? -1 : int(picture.plane(0).mem().constUint8Ptr()[0]);
}

// Drops the calls that merely poll the kit, so a test can compare the order of the real actions
// without fixing how often the decoder looks at the state.
QStringList withoutStateReads(const QStringList &calls)
{
    QStringList kept;
    for (const QString &call : calls) {
        if (call != QLatin1String("clean") && call != QLatin1String("state"))
            kept << call;
    }
    return kept;
}

// A 1024-byte packet with an MDPM pack at the offset.
QByteArray mdpmPacket(int offset, const QByteArray &pack, int size = 1024)
{
    // The filler byte 0x11 cannot form "MDPM" by accident. The pack replaces as many bytes as it
    // has itself, so the packet keeps its size as long as the pack fits behind the offset.
    QByteArray packet(size, '\x11');
    packet.replace(offset, pack.size(), pack);
    return packet;
}

// Takes plain counts and depths and stores them in the biased form of the H.264 syntax: 120
// macroblocks become 119, a depth of 10 becomes 2. cropBottom is in crop units, not lines; how
// many lines a unit covers depends on the chroma format and on frameMbsOnly.
CodecKit::h264_seq_par_set_s spsOf(
    int widthMbs, int heightMapUnits, int frameMbsOnly, int chroma, int lumaDepth, int chromaDepth, int cropBottom = 0)
{
    CodecKit::h264_seq_par_set_s sps;
    sps.pic_width_in_mbs_minus1 = uint32_t(widthMbs - 1);
    sps.pic_height_in_map_units_minus1 = uint32_t(heightMapUnits - 1);
    sps.frame_mbs_only_flag = uint32_t(frameMbsOnly);
    sps.chroma_format_idc = uint32_t(chroma);
    sps.bit_depth_luma_minus8 = uint32_t(lumaDepth - 8);
    sps.bit_depth_chroma_minus8 = uint32_t(chromaDepth - 8);
    // The cropping flag is raised only for a real crop, so rows without one also cover the path
    // where the offsets do not apply.
    if (cropBottom) {
        sps.frame_cropping_flag = 1;
        sps.frame_crop_bottom_offset = uint32_t(cropBottom);
    }
    return sps;
}

} // namespace

// QTest::addColumn and QFETCH carry their values through the meta-type system, so each custom
// column type needs a declaration. These must stand at global scope and ahead of the first use of
// the type in a column.
Q_DECLARE_METATYPE(QList<States>)
Q_DECLARE_METATYPE(CodecKit::h264_seq_par_set_s)
Q_DECLARE_METATYPE(FrameFormat::PixelPacking)
Q_DECLARE_METATYPE(FrameFormat::Dominance)
Q_DECLARE_METATYPE(Media::FrameType)
Q_DECLARE_METATYPE(Media::FrameSize)

class TestMainConceptVideoDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in declaration order. A slot ending in _data fills the table
    // for its namesake, which then runs once per row. The class has no fields, and every test
    // builds its own kit and decoder, so no state passes from one test or row to the next.
    void initializeStartsTheKit_data();
    void initializeStartsTheKit();
    void kitThatDoesNotOpen();
    void copySteps_data();
    void copySteps();
    void emptySectionTouchesNothing();
    void pictureStaysValidUntilTheNextFrame();
    void frameWithNothingQueued();
    void flushDrains_data();
    void flushDrains();
    void seekDropsEverything();
    void oddHeightGetsALine();

    void sequenceParameterSets_data();
    void sequenceParameterSets();
    void dominanceFromThePicture_data();
    void dominanceFromThePicture();
    void pictureBeforeAnySequenceParameterSet();
    void h264Errors();
    void h264Initialisation();
    void mdpmTimecode_data();
    void mdpmTimecode();
    void h264FrameType_data();
    void h264FrameType();

    void avcIntraStockBlocks_data();
    void avcIntraStockBlocks();
    void avcIntraOwnParameterSets();
    void avcIntraBlockAfterSeek();
    void avcIntraParseOptions_data();
    void avcIntraParseOptions();
    void avcIntraRateNames_data();
    void avcIntraRateNames();
};

void TestMainConceptVideoDecoder::initializeStartsTheKit_data()
{
    QTest::addColumn<bool>("preload");
    QTest::addColumn<int>("result");
    // The codes read alike in all these tests: from initialize(), 2 means ready for packets and 1
    // means that data must come first.
    QTest::newRow("ready") << false << 2;
    QTest::newRow("preload") << true << 1;
}

void TestMainConceptVideoDecoder::initializeStartsTheKit()
{
    QFETCH(bool, preload);
    QFETCH(int, result);
    ScriptedKitStream kit;
    {
        // The inner scope ends the decoder's life while the kit lives on, so the calls made by the
        // decoder's destructor can be read afterwards.
        ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 8), preload);
        QCOMPARE(decoder.initialize(), result);
        // The whole list is compared, so this fixes the order too: options before init, then
        // header parsing, then frame decoding.
        QCOMPARE(kit.calls, (QStringList {"options 0", "init", "headers", "frames"}));
    }
    // The decoder's end finishes the kit's record.
    QCOMPARE(kit.calls.mid(4), (QStringList {"done", "free"}));
}

void TestMainConceptVideoDecoder::kitThatDoesNotOpen()
{
    ScriptedDecoder decoder(nullptr, sized(VideoEncoding::miscMpeg2(), 16, 8));
    MessageCapture capture;
    // Only the start of the message is compared; what follows "at: " is left open.
    QVERIFY(thrownText([&] {
        decoder.initialize();
    }).startsWith(QLatin1String("MainConceptVideoDecoder: Failed to create video stream at: ")));
    int consumed = 0;
    int errors = 0;
    Bytes data(QByteArray(4, 'x'));
    // After a failed initialize() there is no stream to feed. Decoding then has to stop at an
    // assertion, itself a QormError, and not go on with a null stream.
    QVERIFY(thrownText([&] {
        decoder.decodeSomeData(data.section(), consumed, errors);
    }).startsWith(QLatin1String("Qorm Assertion at: ")));
}

void TestMainConceptVideoDecoder::copySteps_data()
{
    // Each entry in takes is the number of bytes the kit accepts in one copy; once the list runs
    // out it accepts all that is offered. Each inner list in states holds the state words reported
    // after one copy. A non-zero entry in pictureResults is a fetch the kit refuses, and an empty
    // list means that fetches succeed.
    QTest::addColumn<QList<int>>("takes");
    QTest::addColumn<QList<States>>("states");
    QTest::addColumn<QList<unsigned int>>("pictureResults");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QStringList>("warnings");

    const QString decodingError
        = QStringLiteral("MainConceptVideoDecoder::handleDecoderState Decoding error, the stream might have errors");
    // Data went in and nothing came out: result 1, no error.
    QTest::newRow("one step, no picture")
        << QList<int>() << QList<States>() << QList<unsigned int>() << 1 << 0 << 0 << QStringList();
    QTest::newRow("one step, a picture") << QList<int>() << QList<States> {{Ready}} << QList<unsigned int>() << 2 << 0
                                         << 1 << QStringList();
    // The kit takes 3, then 4, then the remaining 3 of the 10 bytes. The header word in the last
    // step does not hide the picture that follows it.
    QTest::newRow("three steps, two pictures") << QList<int> {3, 4} << QList<States> {{Ready}, {}, {Header, Ready}}
                                               << QList<unsigned int>() << 2 << 0 << 2 << QStringList();
    // The result describes the last step alone: it is 1 here although a picture from the first
    // step is queued. Callers therefore need haveFrame() to learn whether something is waiting.
    QTest::newRow("a picture, then nothing")
        << QList<int> {5} << QList<States> {{Ready}, {}} << QList<unsigned int>() << 1 << 0 << 1 << QStringList();
    // The error in the last step makes the result 0, yet the picture from the step before it stays
    // in the queue.
    QTest::newRow("an error in the last step") << QList<int> {5} << QList<States> {{Ready}, {Error}}
                                               << QList<unsigned int>() << 0 << 1 << 1 << QStringList {decodingError};
    // The reverse order: a later picture lifts the result back to 2, while the error remains in
    // the count.
    QTest::newRow("an error, then a picture") << QList<int> {5} << QList<States> {{Error}, {Ready}}
                                              << QList<unsigned int>() << 2 << 1 << 1 << QStringList {decodingError};
    // Both state words belong to one copy. The first fetch is refused with 3 and the second
    // succeeds; for the generic decoder a refused fetch is neither counted as an error nor warned
    // about.
    QTest::newRow("a picture the kit will not give, then one it gives")
        << QList<int>() << QList<States> {{Ready, Ready}} << QList<unsigned int> {3, 0} << 2 << 0 << 1 << QStringList();
    // A copy that takes nothing makes no progress, so offering the same bytes again could go on
    // for ever. The decoder gives the data up: one error, result 0, and all 10 bytes still
    // reported as consumed.
    QTest::newRow("the kit takes nothing")
        << QList<int> {0} << QList<States>() << QList<unsigned int>() << 0 << 1 << 0
        << QStringList {"ScriptedDecoder::feedDecoder: the decoder took 0 of 10 bytes; dropping them"};
    // 4 of the 10 bytes are taken, so the warning speaks of the 6 left over. The picture from the
    // first copy is kept.
    QTest::newRow("the kit stops taking")
        << QList<int> {4, 0} << QList<States> {{Ready}} << QList<unsigned int>() << 0 << 1 << 1
        << QStringList {"ScriptedDecoder::feedDecoder: the decoder took 0 of 6 bytes; dropping them"};
    // An answer of 11 for 10 bytes counts as having taken them all. consumed stays at 10 and no
    // error is raised.
    QTest::newRow("the kit claims more than it was given")
        << QList<int> {11} << QList<States>() << QList<unsigned int>() << 1 << 0 << 0 << QStringList();
}

void TestMainConceptVideoDecoder::copySteps()
{
    QFETCH(QList<int>, takes);
    QFETCH(QList<States>, states);
    QFETCH(QList<unsigned int>, pictureResults);
    QFETCH(int, result);
    QFETCH(int, errors);
    QFETCH(int, queued);
    QFETCH(QStringList, warnings);

    ScriptedKitStream kit;
    ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 8));
    QCOMPARE(decoder.initialize(), 2);
    // The script is set only after initialize(), so that starting up cannot use any of it.
    kit.takes = takes;
    kit.statesAfterCopy = states;
    kit.pictureResults = pictureResults;
    Bytes data(QByteArray("0123456789"));
    // Both outputs start at -1, a value decodeSomeData() never gives here, which shows that it
    // sets them itself and does not add to what the caller had.
    int consumed = -1;
    int errorCount = -1;
    MessageCapture capture;
    QCOMPARE(decoder.decodeSomeData(data.section(), consumed, errorCount), result);
    // True for every row, including those where bytes were dropped: the caller must never offer
    // the same data twice.
    QCOMPARE(consumed, 10);
    QCOMPARE(errorCount, errors);
    QCOMPARE(capture.warnings(), warnings);
    // The kit was handed what it had not taken yet, each time.
    QByteArray handed;
    for (const QByteArray &piece : kit.copied)
        handed += piece;
    // A repeated, skipped or swapped piece would break the prefix. Equality is not asked for,
    // because the kit may stop early, as with takes {4, 0}.
    QVERIFY(QByteArray("0123456789").startsWith(handed));
    QCOMPARE(decoder.haveFrame(), queued > 0);
    // Pictures come out in the order in which the kit gave them, and each frame() call removes
    // one. After the expected number the queue has to be empty.
    for (int i = 0; i < queued; ++i)
        QCOMPARE(pictureNumber(decoder.frame()), i + 1);
    QVERIFY(!decoder.haveFrame());
}

void TestMainConceptVideoDecoder::emptySectionTouchesNothing()
{
    ScriptedKitStream kit;
    ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 8));
    decoder.initialize();
    // Forgetting the start-up calls makes the final check strict: not even a state read may happen
    // for an empty section.
    kit.calls.clear();
    int consumed = -1;
    int errors = -1;
    // An empty section is not an error. It answers 1, like data without a picture, and sets both
    // outputs to 0.
    QCOMPARE(decoder.decodeSomeData(Mem::ConstSection(), consumed, errors), 1);
    QCOMPARE(consumed, 0);
    QCOMPARE(errors, 0);
    QVERIFY(kit.calls.isEmpty());
}

void TestMainConceptVideoDecoder::pictureStaysValidUntilTheNextFrame()
{
    ScriptedKitStream kit;
    ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 8));
    decoder.initialize();
    // One picture for each of the three decode calls below. The script decides this; the bytes
    // "ab" mean nothing to the kit.
    kit.statesAfterCopy = {{Ready}, {Ready}, {Ready}};
    Bytes data(QByteArray("ab"));
    int consumed = 0;
    int errors = 0;
    decoder.decodeSomeData(data.section(), consumed, errors);
    // This picture is held while two more are decoded, so the decoder must not write new pictures
    // into memory that the last frame() result still uses.
    const Picture first = decoder.frame();
    decoder.decodeSomeData(data.section(), consumed, errors);
    decoder.decodeSomeData(data.section(), consumed, errors);
    // Checked before the next frame() call, since the picture is only expected to hold until then.
    QCOMPARE(pictureNumber(first), 1);
    QCOMPARE(first.fullSize(), FrameSize(16, 8));
    QCOMPARE(pictureNumber(decoder.frame()), 2);
    QCOMPARE(pictureNumber(decoder.frame()), 3);
}

void TestMainConceptVideoDecoder::frameWithNothingQueued()
{
    ScriptedKitStream kit;
    ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 8));
    decoder.initialize();
    MessageCapture capture;
    // Asking too early is tolerated: the caller gets a null picture and one warning, not an
    // exception.
    QVERIFY(decoder.frame().isNull());
    QCOMPARE(capture.warnings(), QStringList {"No valid frame available, returning empty picture"});
}

void TestMainConceptVideoDecoder::flushDrains_data()
{
    // Each entry in answers is the kit's reply to one "end" call. A non-zero reply means that more
    // is held; 0 ends the draining.
    QTest::addColumn<QList<unsigned int>>("answers");
    QTest::addColumn<QList<unsigned int>>("pictureResults");
    QTest::addColumn<int>("queued");
    // Four replies lead to four pictures: the reply 0 still has a picture behind it, so the
    // decoder must fetch once more after it.
    QTest::newRow("three more, then the last") << QList<unsigned int> {3, 2, 1, 0} << QList<unsigned int>() << 4;
    // With nothing held, the fetch after the 0 is still tried. The kit refuses it with 1, and
    // nothing is queued.
    QTest::newRow("nothing held") << QList<unsigned int> {0} << QList<unsigned int> {1} << 0;
    // A refused fetch in the middle does not stop the draining: the first of two is lost and the
    // second is queued.
    QTest::newRow("one of two pictures not given") << QList<unsigned int> {1, 0} << QList<unsigned int> {1, 0} << 1;
}

void TestMainConceptVideoDecoder::flushDrains()
{
    QFETCH(QList<unsigned int>, answers);
    QFETCH(QList<unsigned int>, pictureResults);
    QFETCH(int, queued);
    ScriptedKitStream kit;
    ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 8));
    decoder.initialize();
    kit.calls.clear();
    kit.flushAnswers = answers;
    kit.pictureResults = pictureResults;
    MessageCapture capture;
    QVERIFY(decoder.flush());
    // As many fetches as "end" calls are expected, whether or not a fetch succeeds.
    QCOMPARE(kit.calls.count(QStringLiteral("end")), answers.size());
    QCOMPARE(kit.calls.count(QStringLiteral("picture 16x8")), answers.size());
    // The total in the message counts the pictures that were queued, not the fetches that were
    // tried; the last row makes two fetches and reports 1.
    QCOMPARE(capture.texts(QtDebugMsg).filter(QStringLiteral("Flushed")),
        QStringList {QStringLiteral("MainConceptVideoDecoder::flush Flushed a total of %1 pictures from the decoder")
                         .arg(queued)});
    for (int i = 0; i < queued; ++i)
        QVERIFY(!decoder.frame().isNull());
    QVERIFY(!decoder.haveFrame());
}

void TestMainConceptVideoDecoder::seekDropsEverything()
{
    ScriptedKitStream kit;
    ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 8));
    decoder.initialize();
    kit.statesAfterCopy = {{Ready}, {Ready}};
    Bytes data(QByteArray("ab"));
    int consumed = 0;
    int errors = 0;
    decoder.decodeSomeData(data.section(), consumed, errors);
    decoder.decodeSomeData(data.section(), consumed, errors);
    QVERIFY(decoder.haveFrame());
    kit.calls.clear();
    // Three "end" calls are needed before the kit reports 0. The list compared below has no
    // "picture" call between them, unlike flush(), which fetches after each one.
    kit.flushAnswers = {2, 1, 0};
    decoder.notifySeeked();
    QVERIFY(!decoder.haveFrame());
    // What the kit still held is dropped unfetched, and the kit parses headers again.
    QCOMPARE(
        withoutStateReads(kit.calls), (QStringList {"end", "end", "end", "options 0", "init", "headers", "frames"}));
    kit.statesAfterCopy = {{Ready}};
    decoder.decodeSomeData(data.section(), consumed, errors);
    // Pictures 1 and 2 had been fetched before the seek and were thrown away from the queue. The
    // ones drained by the seek were never fetched and so used up no number, which makes the next
    // picture 3.
    QCOMPARE(pictureNumber(decoder.frame()), 3);
}

void TestMainConceptVideoDecoder::oddHeightGetsALine()
{
    ScriptedKitStream kit;
    ScriptedDecoder decoder(&kit, sized(VideoEncoding::miscMpeg2(), 16, 9));
    decoder.initialize();
    kit.statesAfterCopy = {{Ready}};
    Bytes data(QByteArray("ab"));
    int consumed = 0;
    int errors = 0;
    QCOMPARE(decoder.decodeSomeData(data.section(), consumed, errors), 2);
    // The height of 9 is rounded up to an even 10 for the output frame; the height of 8 in the
    // other tests is left as it is.
    QVERIFY(kit.calls.contains(QStringLiteral("picture 16x10")));
    QCOMPARE(decoder.frame().pixelPacking(), FrameFormat::PackingYUV422P);
}

void TestMainConceptVideoDecoder::sequenceParameterSets_data()
{
    // The frame column is the fetch call expected from the kit, with the size of the output frame
    // in it. It equals the size column because the decoder asks for the cropped picture, not the
    // coded one.
    QTest::addColumn<CodecKit::h264_seq_par_set_s>("sps");
    QTest::addColumn<FrameSize>("size");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<FrameFormat::PixelPacking>("packing");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("colorRange");

    // 120 x 16 gives 1920 and 68 x 16 gives 1088. In 4:2:0 frame coding one crop unit is 2 lines,
    // so 4 units remove 8 lines and leave 1080.
    QTest::newRow("1088 coded, 1080 shown") << spsOf(120, 68, 1, 1, 8, 8, 4) << FrameSize(1920, 1080) << 8
                                            << FrameFormat::PackingYUV422P << "picture 1920x1080" << 0;
    // Without frame_mbs_only a map unit covers a pair of macroblock rows: 34 x 2 x 16 = 1088. The
    // crop unit doubles as well, to 4 lines, so 2 units remove the same 8 lines.
    QTest::newRow("field pairs") << spsOf(120, 34, 0, 1, 8, 8, 2) << FrameSize(1920, 1080) << 8
                                 << FrameFormat::PackingYUV422P << "picture 1920x1080" << 0;
    // 4:2:2 has full vertical chroma resolution, so in frame coding a crop unit is a single line:
    // 23 x 16 = 368, less 8, leaves 360.
    QTest::newRow("4:2:2, crop in lines") << spsOf(40, 23, 1, 2, 8, 8, 8) << FrameSize(640, 360) << 8
                                          << FrameFormat::PackingYUV422P << "picture 640x360" << 0;
    // Above 8 bits the output packing changes too: 10-bit 4:2:2 comes out as UYVY10, where the
    // 8-bit rows come out as planar 4:2:2, even those coded as 4:2:0.
    QTest::newRow("10-bit 4:2:2") << spsOf(20, 15, 1, 2, 10, 10) << FrameSize(320, 240) << 10
                                  << FrameFormat::PackingUYVY10 << "picture 320x240" << 0;
    // When the two depths differ, this row expects the lower one: 10-bit luma with 8-bit chroma is
    // handled as 8-bit, in packing and in reported depth.
    QTest::newRow("10-bit luma, 8-bit chroma") << spsOf(20, 15, 1, 1, 10, 8) << FrameSize(320, 240) << 8
                                               << FrameFormat::PackingYUV422P << "picture 320x240" << 0;
    // chroma_format_idc 3 is 4:4:4, and the 12-bit packing keeps that full chroma.
    QTest::newRow("12-bit") << spsOf(20, 15, 1, 3, 12, 12) << FrameSize(320, 240) << 12 << FrameFormat::PackingYUV444P12
                            << "picture 320x240" << 0;
    CodecKit::h264_seq_par_set_s full = spsOf(20, 15, 1, 1, 8, 8);
    // The range flag is part of the optional VUI data, so the flag that announces this data has to
    // be set along with it.
    full.vui_parameters_present_flag = 1;
    full.video_full_range_flag = 1;
    QTest::newRow("full range") << full << FrameSize(320, 240) << 8 << FrameFormat::PackingYUV422P << "picture 320x240"
                                << int(VideoEncoding::ColorRangeFull);
}

void TestMainConceptVideoDecoder::sequenceParameterSets()
{
    QFETCH(CodecKit::h264_seq_par_set_s, sps);
    QFETCH(FrameSize, size);
    QFETCH(int, bitDepth);
    QFETCH(FrameFormat::PixelPacking, packing);
    QFETCH(QString, frame);
    QFETCH(int, colorRange);

    ScriptedKitStream kit;
    Scripted<MainConceptH264Decoder> decoder(&kit, VideoEncoding::h264());
    // H.264 is not ready after initialize(): the picture size is only known once a sequence
    // parameter set has been seen, so the answer is 1.
    QCOMPARE(decoder.initialize(), 1);
    QVERIFY(kit.calls.contains(QStringLiteral("options 4194320")));
    kit.haveSps = true;
    kit.sps = sps;
    kit.statesAfterCopy = {{Header | Ready}, {Ready}};
    Bytes data(QByteArray("sps and picture"));
    int used = 0;
    // The header and a picture in one state word: the header is taken, the picture waits.
    QCOMPARE(decoder.initializeWithData(data.section(), used), 2);
    QCOMPARE(used, data.bytes.size());
    QCOMPARE(decoder.info().bitDepth, BitDepth(bitDepth));
    // The decoder was made without a geometry. Both the stream's encoding and the output encoding
    // have to take their size from the parameter set before the first picture is fetched.
    QCOMPARE(decoder.encoding().encodedSize(), size);
    QCOMPARE(decoder.decoderOutputEncoding().encodedSize(), size);
    QCOMPARE(decoder.decoderOutputEncoding().pixelPacking(), packing);
    QCOMPARE(int(decoder.encoding().colorRange()), colorRange);
    int errors = 0;
    QCOMPARE(decoder.decodeSomeData(data.section(), used, errors), 2);
    QVERIFY(kit.calls.contains(frame));
    const Picture picture = decoder.frame();
    QCOMPARE(picture.fullSize(), size);
    QCOMPARE(picture.pixelPacking(), packing);
}

void TestMainConceptVideoDecoder::dominanceFromThePicture_data()
{
    QTest::addColumn<int>("progressive");
    QTest::addColumn<int>("topFirst");
    QTest::addColumn<FrameFormat::Dominance>("dominance");
    // topFirst is 1 here as well, which shows that the progressive flag decides first and the
    // field order only counts for interlaced pictures.
    QTest::newRow("progressive") << 1 << 1 << FrameFormat::DominanceProgressive;
    QTest::newRow("top field first") << 0 << 1 << FrameFormat::DominanceTopFieldFirst;
    QTest::newRow("bottom field first") << 0 << 0 << FrameFormat::DominanceBottomFieldFirst;
}

void TestMainConceptVideoDecoder::dominanceFromThePicture()
{
    QFETCH(int, progressive);
    QFETCH(int, topFirst);
    QFETCH(FrameFormat::Dominance, dominance);
    ScriptedKitStream kit;
    Scripted<MainConceptH264Decoder> decoder(&kit, VideoEncoding::h264());
    decoder.initialize();
    kit.haveSps = true;
    kit.sps = spsOf(4, 3, 1, 1, 8, 8);
    kit.haveParameters = true;
    kit.parameters.progressive_frame = uint32_t(progressive);
    kit.parameters.top_field_first = uint32_t(topFirst);
    // The header and the picture arrive in separate steps; the field order comes from the
    // parameters that the kit gives for the picture.
    kit.statesAfterCopy = {{Header}, {Ready}};
    Bytes data(QByteArray("x"));
    int used = 0;
    int errors = 0;
    QCOMPARE(decoder.initializeWithData(data.section(), used), 2);
    QCOMPARE(decoder.decodeSomeData(data.section(), used, errors), 2);
    // The value has to reach three places: the stream's encoding, the output encoding and the
    // picture itself.
    QCOMPARE(decoder.encoding().dominance().value(), dominance);
    QCOMPARE(decoder.decoderOutputEncoding().dominance().value(), dominance);
    QCOMPARE(decoder.frame().dominance(), dominance);
}

void TestMainConceptVideoDecoder::pictureBeforeAnySequenceParameterSet()
{
    // No size to make the output frame for: the picture is lost, the decoder goes on.
    ScriptedKitStream kit;
    Scripted<MainConceptH264Decoder> decoder(&kit, VideoEncoding::h264());
    decoder.initialize();
    // Ready without a Header before it, and with haveSps left unset, so the decoder has no
    // parameter set to ask the kit for.
    kit.statesAfterCopy = {{Ready}};
    Bytes data(QByteArray("picture"));
    int used = 0;
    int errors = 0;
    MessageCapture capture;
    QCOMPARE(decoder.decodeSomeData(data.section(), used, errors), 0);
    QCOMPARE(errors, 1);
    QVERIFY(!decoder.haveFrame());
    // value(0) gives an empty string when there are no warnings, so the comparison fails cleanly
    // where an index would go out of range.
    QCOMPARE(capture.warnings().value(0),
        QStringLiteral("MainConceptH264DecoderBase::handleDecoderState No SPS header was found, will try to use "
                       "default h264 decoding frame"));
    QCOMPARE(capture.warnings().filter(QStringLiteral("no output frame for")).size(), 1);
    // The kit was told to let the picture go.
    QCOMPARE(kit.calls.filter(QStringLiteral("picture")), QStringList {"picture 0x0"});
}

void TestMainConceptVideoDecoder::h264Errors()
{
    ScriptedKitStream kit;
    Scripted<MainConceptH264Decoder> decoder(&kit, VideoEncoding::h264());
    decoder.initialize();
    kit.haveSps = true;
    kit.sps = spsOf(4, 3, 1, 1, 8, 8);
    // One step for initializeWithData(), then one for each of the three decode calls: an error
    // beside a picture, a picture that is given, and a picture refused with 5.
    kit.statesAfterCopy = {{Header}, {Error | Ready}, {Ready}, {Ready}};
    kit.pictureResults = {0, 5};
    Bytes data(QByteArray("x"));
    int used = 0;
    int errors = 0;
    decoder.initializeWithData(data.section(), used);
    MessageCapture capture;
    // The error wins over the picture in the same state word, and no fetch is made. A fetch here
    // would use up the 0 in pictureResults, and the next call would then meet the 5 and fail.
    QCOMPARE(decoder.decodeSomeData(data.section(), used, errors), 0);
    QCOMPARE(decoder.decodeSomeData(data.section(), used, errors), 2);
    QCOMPARE(decoder.decodeSomeData(data.section(), used, errors), 0);
    // Two of the three calls failed, yet the count is 1, because each call sets it afresh. For
    // H.264 a refused fetch counts as an error, unlike in the generic decoder.
    QCOMPARE(errors, 1);
    QCOMPARE(capture.warnings(),
        (QStringList {"MainConceptH264DecoderBase::handleDecoderState H264 decoder error",
            "MainConceptH264DecoderBase::handleDecoderState Picture was decoder but unable to be obtained"}));
}

void TestMainConceptVideoDecoder::h264Initialisation()
{
    ScriptedKitStream kit;
    Scripted<MainConceptH264Decoder> decoder(&kit, VideoEncoding::h264());
    decoder.initialize();
    Bytes data(QByteArray("no parameter set"));
    int used = 0;
    // Up to 240 packets without a parameter set are answered with 1, a request for more; the 241st
    // makes the decoder give up with 0. It still reports the packet as used.
    for (int packet = 1; packet <= 240; ++packet)
        QCOMPARE(decoder.initializeWithData(data.section(), used), 1);
    QCOMPARE(decoder.initializeWithData(data.section(), used), 0);
    QCOMPARE(used, data.bytes.size());
}

void TestMainConceptVideoDecoder::mdpmTimecode_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QString>("timecode");
    // The tag byte 0x13 is followed by four bytes whose hex digits read as decimal, from frames up
    // to hours: 12, 34, 56, 10 stands for 10:56:34:12.
    const QByteArray timecode("\x13\x12\x34\x56\x10", 5);
    QTest::newRow("timecode entry") << mdpmPacket(100, "MDPM\x01" + timecode) << "10:56:34:12";
    // The byte after "MDPM" is the number of 5-byte entries, here 2, so the search goes past the
    // first entry to the timecode. The explicit length of 10 is needed because the literal
    // contains zero bytes, which would otherwise cut it short.
    QTest::newRow("after another entry") << mdpmPacket(100, QByteArray("MDPM\x02\x18\x00\x00\x00\x00", 10) + timecode)
                                         << "10:56:34:12";
    // The same bytes with a count of 1: the timecode lies behind the last announced entry and must
    // not be read.
    QTest::newRow("more entries than the count")
        << mdpmPacket(100, QByteArray("MDPM\x01\x18\x00\x00\x00\x00", 10) + timecode) << "";
    // 0x80 is -128 as a signed byte. It has to mean no entries, not 128 of them.
    QTest::newRow("a negative count") << mdpmPacket(100, "MDPM\x80" + timecode) << "";
    QTest::newRow("no entries") << mdpmPacket(100, QByteArray("MDPM\x00", 5) + timecode) << "";
    // "MDPM" starts at 1017 and the count sits at 1021, so the entry fills 1022 to 1026 and runs
    // over the 1024-byte limit. The packet itself is longer, which shows that the limit is the
    // searched range and not the end of the data.
    QTest::newRow("entry past the first 1024 bytes") << mdpmPacket(1017, "MDPM\x01" + timecode, 2048) << "";
    QTest::newRow("pack past the first 1024 bytes") << mdpmPacket(1100, "MDPM\x01" + timecode, 2048) << "";
    // One byte short of 1024 is enough to skip the search, even though the whole pack lies near
    // the start.
    QTest::newRow("packet shorter than 1024 bytes") << mdpmPacket(100, "MDPM\x01" + timecode, 1023) << "";
    QTest::newRow("no pack") << QByteArray(2000, 'x') << "";
}

void TestMainConceptVideoDecoder::mdpmTimecode()
{
    QFETCH(QByteArray, packet);
    QFETCH(QString, timecode);
    ScriptedKitStream kit;
    Scripted<MainConceptH264Decoder> decoder(&kit, VideoEncoding::h264());
    decoder.initialize();
    Bytes data(packet);
    int used = 0;
    // The result is not checked: the kit has no parameter set to offer, and the timecode has to be
    // found all the same.
    decoder.initializeWithData(data.section(), used);
    const StreamMetadata metadata = decoder.streamMetadata();
    QCOMPARE(metadata.hasTimecode, !timecode.isEmpty());
    if (!timecode.isEmpty()) {
        const Timecode &found = metadata.timecode;
        QCOMPARE(
            QString::asprintf("%02d:%02d:%02d:%02d", found.hours(), found.minutes(), found.seconds(), found.frames()),
            timecode);
        // The pack carries no frame rate, so the timecode's rate must stay null and not be made
        // up.
        QVERIFY(metadata.timecode.frameRate().isNull());
    }
}

void TestMainConceptVideoDecoder::h264FrameType_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<FrameType>("type");
    QTest::addColumn<QString>("debug");
    // The length is given because the start code begins with zero bytes.
    const QByteArray start("\x00\x00\x00\x01", 4);
    // first_mb_in_slice 0 (bit 1), then slice_type as ue(v).
    QTest::newRow("IDR slice, type 7") << start + "\x65\x88\x80" << FrameTypeI << "";
    // 0x98 is 1 00110 00: two zeros and then 110 make 6 - 1 = 5, which is P like type 0.
    QTest::newRow("P slice, type 5") << start + "\x41\x98" << FrameTypeP << "";
    QTest::newRow("P slice, type 0") << start + "\x41\xC0" << FrameTypeP << "";
    QTest::newRow("B slice, type 1") << start + "\x01\xA0" << FrameTypeB << "";
    QTest::newRow("I slice, type 2") << start + "\x41\xB0" << FrameTypeI << "";
    // The delimiter (NAL type 9) and the SEI (type 6) hold no slice header, so the search has to
    // go on to the slice behind them.
    QTest::newRow("slice behind delimiter and SEI")
        << start + "\x09\x30" + start + "\x06\x05\x00\x80" + start + "\x01\xA0" << FrameTypeB << "";
    // Without a slice header the type stays at -1 in the message, and the answer is a guess that
    // is logged as one.
    QTest::newRow("delimiter without a slice, guessed B")
        << start + "\x09\x50" << FrameTypeB
        << "MainConceptH264Decoder::frameType( assumed to be B ) nal_unit_type = 9, slice_type = -1, data = ";
    // 0x90 is 1 00100 00, which gives slice_type 3. That is none of I, P or B, so the answer is
    // again a logged guess.
    QTest::newRow("SP slice, guessed from its bytes")
        << start + "\x09\x10" + start + "\x41\x90" << FrameTypeI
        << "MainConceptH264Decoder::frameType( assumed to be I ) nal_unit_type = 1, slice_type = 3, data = ";
    // The 3-byte start code is accepted as well. With neither a slice nor a basis for a guess, the
    // answer falls back to I.
    QTest::newRow("nothing known") << QByteArray("\x00\x00\x01\x0e\x00",
        5) << FrameTypeI << "MainConceptH264Decoder::frameType( UNKNOWN ) nal_unit_type = 14, slice_type = -1, data = ";
}

void TestMainConceptVideoDecoder::h264FrameType()
{
    QFETCH(QByteArray, packet);
    QFETCH(FrameType, type);
    QFETCH(QString, debug);
    ScriptedKitStream kit;
    Scripted<MainConceptH264Decoder> decoder(&kit, VideoEncoding::h264());
    Bytes data(packet);
    MessageCapture capture;
    // No initialize() comes before this: the type is read from the packet's bytes alone, without
    // the kit.
    QCOMPARE(decoder.frameType(data.section()), type);
    const QStringList lines = capture.texts(QtDebugMsg);
    // A type read from a slice header must be silent; only a guess or the fallback writes a debug
    // line.
    if (debug.isEmpty())
        QVERIFY(lines.isEmpty());
    else
        QVERIFY2(!lines.isEmpty() && lines.first().startsWith(debug), qPrintable(lines.join('\n')));
    QCOMPARE(decoder.headerFlags(data.section()), HeaderFlags(0));
}

void TestMainConceptVideoDecoder::avcIntraStockBlocks_data()
{
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("result");

    // The resource name is a prefix for the encoding followed by the name of the rate: "100-1080i"
    // and "30". An empty resource in a row means that no block is expected and that the warning
    // column applies.
    QTest::newRow("100 1080i at 29.97") << VideoEncoding::avcIntra100Mbit1080i() << FrameRate(30000, 1001, false)
                                        << "100-1080i30.bin"
                                        << "" << 2;
    QTest::newRow("50 720p at 23.976") << VideoEncoding::avcIntra50Mbit720p() << FrameRate(24000, 1001, false)
                                       << "50-720p23976.bin"
                                       << "" << 2;
    // Long GOP at 50 Mbit takes its block from the same "50-1080p" family as the intra encoding of
    // that rate and size.
    QTest::newRow("long GOP 50 1080p at 25")
        << VideoEncoding::avcLong50Mbit1080p() << FrameRate(25, 1, false) << "50-1080p25.bin"
        << "" << 2;
    // The name can be built, but no such resource exists. The failure shows only when the file is
    // opened, unlike the last two rows, where no name comes about.
    QTest::newRow("no block for 50 1080p at 60")
        << VideoEncoding::avcIntra50Mbit1080p() << FrameRate(60000, 1001, false) << ""
        << "MainConceptAvcIntraDecoder::getStockSPSPPSHeader: failed to open initdata resource: "
           ":/avc-intra-headers/50-1080p60.bin"
        << 0;
    QTest::newRow("no XAVC blocks") << VideoEncoding::avcIntraHigh422Unconstrained() << FrameRate(25, 1, false) << ""
                                    << "MainConceptAvcIntraDecoder::getStockSPSPPSHeader: failed to open initdata "
                                       "resource: :/avc-intra-headers/xavc25.bin"
                                    << 0;
    QTest::newRow("a rate without a name") << VideoEncoding::avcIntra100Mbit720p() << FrameRate(15, 1, false) << ""
                                           << "MainConceptAvcIntraDecoder::resourceSPSName: unhandled rate" << 0;
    QTest::newRow("an encoding without a prefix")
        << VideoEncoding::h264() << FrameRate(25, 1, false) << ""
        << "MainConceptAvcIntraDecoder::resNameForEncoding: resource missing for h264" << 0;
}

void TestMainConceptVideoDecoder::avcIntraStockBlocks()
{
    QFETCH(VideoEncoding, encoding);
    QFETCH(FrameRate, rate);
    QFETCH(QString, resource);
    QFETCH(QString, warning);
    QFETCH(int, result);

    ScriptedKitStream kit;
    Scripted<MainConceptAvcIntraDecoder> decoder(&kit, encoding, rate);
    QCOMPARE(decoder.initialize(), 1);
    // The stored block holds a sequence parameter set for the kit to hand out.
    kit.haveSps = true;
    // 80 x 16 by 45 x 16 is 1280x720. It is the same for every row, since this test looks at which
    // block is fed and not at the picture size.
    kit.sps = spsOf(80, 45, 1, 2, 10, 10);
    Bytes shortPacket(QByteArray(400, '\x01'));
    Bytes longPacket(QByteArray(600, '\x01'));
    int used = 0;
    // A packet of 400 bytes, shorter than a 512-byte block, still counts as one of the 20 tries:
    // with the 19 long ones after it, the limit is reached exactly at the call that warns.
    QCOMPARE(decoder.initializeWithData(shortPacket.section(), used), 1);
    QCOMPARE(used, 400);
    for (int packet = 2; packet <= 20; ++packet)
        QCOMPARE(decoder.initializeWithData(longPacket.section(), used), 1);
    // During the tries nothing is given to the kit. The packets are used up and lost until the
    // parameter sets are there.
    QVERIFY(kit.copied.isEmpty());
    kit.statesAfterCopy = {{Header}};
    MessageCapture capture;
    QCOMPARE(decoder.initializeWithData(longPacket.section(), used), result);
    QCOMPARE(used, 600);
    QCOMPARE(capture.warnings().value(0),
        QStringLiteral("MainConceptAvcIntraDecoder::initializeWithData: unable to find the SPS/PPS headers after 20 "
                       "tries. Trying to use stock headers"));
    if (resource.isEmpty()) {
        QVERIFY(kit.copied.isEmpty());
        QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
        return;
    }
    QFile block(QStringLiteral(":/avc-intra-headers/") + resource);
    QVERIFY(block.open(QIODevice::ReadOnly));
    // Only the block goes to the kit in this call. The packet that triggered it is reported as
    // used but is not fed.
    QCOMPARE(kit.copied, QList<QByteArray> {block.readAll()});
    QCOMPARE(decoder.parameterSetBlock().size(), 512);
}

void TestMainConceptVideoDecoder::avcIntraOwnParameterSets()
{
    QFile stored(QStringLiteral(":/avc-intra-headers/100-720p25.bin"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // The stored block serves as the head of a frame that brings its own parameter sets, with 100
    // bytes of filler standing for the picture.
    const QByteArray frame = stored.readAll() + QByteArray(100, '\x02');
    {
        // Parameter sets the kit does not take.
        ScriptedKitStream kit;
        Scripted<MainConceptAvcIntraDecoder> decoder(
            &kit, VideoEncoding::avcIntra100Mbit720p(), FrameRate(25, 1, false));
        decoder.initialize();
        Bytes data(frame);
        int used = 0;
        MessageCapture capture;
        // The frame's own sets were found but the kit reports none, so the result is 0 at once: no
        // further tries and no stock block.
        QCOMPARE(decoder.initializeWithData(data.section(), used), 0);
        QCOMPARE(capture.warnings(),
            QStringList {"MainConceptAvcIntraDecoder::initializeWithData: Found SPS/PPS on frame but decoder was "
                         "unable to parse it"});
    }
    ScriptedKitStream kit;
    Scripted<MainConceptAvcIntraDecoder> decoder(&kit, VideoEncoding::avcIntra100Mbit720p(), FrameRate(25, 1, false));
    decoder.initialize();
    kit.haveSps = true;
    kit.sps = spsOf(80, 45, 1, 2, 10, 10);
    kit.statesAfterCopy = {{Header}};
    Bytes data(frame);
    int used = 0;
    // Sets found in the frame make the first packet enough; the 20 tries are only for streams
    // without them.
    QCOMPARE(decoder.initializeWithData(data.section(), used), 2);
    QCOMPARE(used, frame.size());
    // The first 512 bytes of the frame are kept as the block, to be fed again after a seek.
    QCOMPARE(decoder.parameterSetBlock(), frame.left(512));
    // Fed with the frame: not again before the next data.
    kit.copied.clear();
    int errors = 0;
    decoder.decodeSomeData(data.section(), used, errors);
    QCOMPARE(kit.copied, QList<QByteArray> {frame});
}

void TestMainConceptVideoDecoder::avcIntraBlockAfterSeek()
{
    ScriptedKitStream kit;
    Scripted<MainConceptAvcIntraDecoder> decoder(&kit, VideoEncoding::avcIntra100Mbit720p(), FrameRate(25, 1, false));
    decoder.initialize();
    kit.haveSps = true;
    kit.sps = spsOf(80, 45, 1, 2, 10, 10);
    Bytes packet(QByteArray(600, '\x03'));
    int used = 0;
    // Uses up the 20 tries, so that the next call falls back to the stock block.
    for (int i = 0; i < 20; ++i)
        decoder.initializeWithData(packet.section(), used);
    kit.statesAfterCopy = {{Header}};
    QCOMPARE(decoder.initializeWithData(packet.section(), used), 2);
    const QByteArray block = decoder.parameterSetBlock();
    decoder.notifySeeked();
    kit.copied.clear();
    int errors = 0;
    decoder.decodeSomeData(packet.section(), used, errors);
    decoder.decodeSomeData(packet.section(), used, errors);
    // A seek makes the kit parse headers anew, and these packets carry none, so the kept block has
    // to go in ahead of the first packet. It goes in once: the second packet follows without it.
    QCOMPARE(kit.copied, (QList<QByteArray> {block, packet.bytes, packet.bytes}));
    // A block the kit fails on keeps the packet back.
    decoder.notifySeeked();
    kit.statesAfterCopy = {{Error}};
    kit.copied.clear();
    QCOMPARE(decoder.decodeSomeData(packet.section(), used, errors), 0);
    QCOMPARE(kit.copied, QList<QByteArray> {block});
}

void TestMainConceptVideoDecoder::avcIntraParseOptions_data()
{
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::addColumn<QString>("options");
    // The encoding alone decides the value handed to the kit: the three long GOP encodings give
    // 16, the intra one 0.
    QTest::newRow("long GOP 1080p") << VideoEncoding::avcLong50Mbit1080p() << "options 16";
    QTest::newRow("long GOP 1080i") << VideoEncoding::avcLong50Mbit1080i() << "options 16";
    QTest::newRow("long GOP high 4:2:0") << VideoEncoding::avcLongHigh420Unconstrained() << "options 16";
    QTest::newRow("intra 100 1080p") << VideoEncoding::avcIntra100Mbit1080p() << "options 0";
}

void TestMainConceptVideoDecoder::avcIntraParseOptions()
{
    QFETCH(VideoEncoding, encoding);
    QFETCH(QString, options);
    ScriptedKitStream kit;
    Scripted<MainConceptAvcIntraDecoder> decoder(&kit, encoding, FrameRate(25, 1, false));
    QCOMPARE(decoder.initialize(), 1);
    // The options have to be the very first call, before the kit is initialised.
    QCOMPARE(kit.calls.first(), options);
}

void TestMainConceptVideoDecoder::avcIntraRateNames_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("name");
    QTest::newRow("23.976") << FrameRate(24000, 1001, false) << "23976";
    // 24 and 23.976 share one name, so both lead to the same stored block.
    QTest::newRow("24") << FrameRate(24, 1, false) << "23976";
    QTest::newRow("25") << FrameRate(25, 1, false) << "25";
    // The third argument is true here and false in the stock block row for 30000/1001; both give
    // "30", so it plays no part in the name.
    QTest::newRow("29.97") << FrameRate(30000, 1001, true) << "30";
    QTest::newRow("50") << FrameRate(50, 1, false) << "50";
    QTest::newRow("59.94") << FrameRate(60000, 1001, false) << "60";
    // A rate without a name gives an empty string, which the stock block search treats as a
    // failure.
    QTest::newRow("48") << FrameRate(48, 1, false) << "";
}

void TestMainConceptVideoDecoder::avcIntraRateNames()
{
    QFETCH(FrameRate, rate);
    QFETCH(QString, name);
    ScriptedKitStream kit;
    // The plain class will do here, since the name comes from the rate alone and no stream is
    // opened.
    MainConceptAvcIntraDecoder decoder(VideoEncoding::avcIntra100Mbit1080p(), rate);
    MessageCapture capture;
    QCOMPARE(decoder.resourceSPSName(), name);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMainConceptVideoDecoder)
#include "tst_mainconceptvideodecoder.moc"
