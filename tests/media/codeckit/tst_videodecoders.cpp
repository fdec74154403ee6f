// The kit's video stream decoders as a program drives them through their input records, on
// streams made by ffmpeg, and its single-picture Motion-JPEG decoder.
#include "media/codeckit/FrameLayout.h"
#include "media/codeckit/VideoDecoders.h"

#include "MediaTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdarg>
#include <cstdio>
#include <vector>

using namespace Media::CodecKit;

namespace {

const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);
// All three bits have to be set before a picture counts as ready, so the tests compare (flags &
// Ready) with Ready itself; a plain non-zero test would also accept one bit alone.
constexpr uint32_t Ready = PIC_DECODED_FLAG | PIC_FULL_FLAG | PIC_VALID_FLAG;

// The access units of an elementary stream, cut at the start codes that begin them.
QList<QByteArray> accessUnits(const QByteArray &stream, const QList<int> &startCodes)
{
    QList<int> starts;
    // The search is for three bytes, so a four-byte start code 00 00 00 01 is found at its second
    // zero: the extra zero stays at the end of the unit before, or is dropped ahead of the first
    // unit.
    for (int at = 0; (at = stream.indexOf(QByteArray("\x00\x00\x01", 3), at)) >= 0; at += 3) {
        // The bounds test skips a start code that ends the stream with no type byte after it. The
        // whole byte is compared, so a unit type must be given with its header bits, as 0x09 is.
        if (at + 3 < stream.size() && startCodes.contains(quint8(stream.at(at + 3))))
            starts << at;
    }
    QList<QByteArray> units;
    for (int i = 0; i < starts.size(); ++i)
        units << stream.mid(starts.at(i), i + 1 < starts.size() ? starts.at(i + 1) - starts.at(i) : -1);
    return units;
}

// A program's side of one kit decoder.
class Driver
{
public:
    // Takes over the stream and ends it in the destructor. The stream may be null if the decoder
    // could not be made; then nothing but isOpen() may be called.
    explicit Driver(bufstream *stream)
        : m_stream(stream)
    {
    }
    ~Driver()
    {
        if (m_stream) {
            m_stream->done(m_stream, 0);
            m_stream->free(m_stream);
        }
    }
    bool isOpen() const { return m_stream != nullptr; }
    // Taken by value because the kit wants a pointer to writable bytes: data() detaches, so the
    // caller's shared array stays as it is. The bytes live only until the call returns.
    uint32_t copy(QByteArray bytes)
    {
        return m_stream->copyBytes(m_stream, reinterpret_cast<uint8_t *>(bytes.data()), uint32_t(bytes.size()));
    }
    // A null pointer with size 0 marks the end of the data. The drain loops repeat the call until
    // it answers 0.
    uint32_t end() { return m_stream->copyBytes(m_stream, nullptr, 0); }
    // What comes back depends on the request: the parse state requests return flags, while the
    // others here return 0 when answered and something else when not.
    uint32_t request(uint32_t id, void *info = nullptr, uint32_t size = 0)
    {
        return m_stream->auxInfo(m_stream, 0, id, info, size);
    }
    uint32_t state() { return request(AuxParseState); }
    // Reads the flags as state() does, but also clears news such as SEQ_HDR_FLAG and
    // PIC_ERROR_FLAG, so a second call shows only what came since. A waiting picture stays
    // announced.
    uint32_t clean() { return request(AuxCleanParseState); }
    uint32_t picture(frame_tt &frame) { return request(AuxGetPicture, &frame, sizeof frame); }

private:
    bufstream *m_stream;
};

// A "YV16" picture of its own.
struct Yv16
{
    // Two bytes per pixel: a full plane of luma and two chroma planes of half width and full
    // height. The width must be even. The frame points into the vector, which must therefore not
    // be resized afterwards.
    Yv16(int width, int height)
        : bytes(size_t(width) * size_t(height) * 2, 0xEE)
    {
        frame.width = uint32_t(width);
        frame.height = uint32_t(height);
        frame.fourcc = makeFourcc("YV16");
        frame.planes[0] = bytes.data();
        frame.planes[1] = bytes.data() + width * height;
        // For 64x48 the planes start at 0, 3072 and 4608 in 6144 bytes, each chroma plane taking
        // 32 * 48 = 1536.
        frame.planes[2] = bytes.data() + width * height * 3 / 2;
        frame.strides[0] = width;
        frame.strides[1] = frame.strides[2] = width / 2;
    }
    frame_tt frame;
    std::vector<uint8_t> bytes;
};

// Filled through the raw context pointer of a callback record, so it has to outlive the decoder
// that holds the record. The tests declare it before their Driver, which is thus destroyed first.
struct Messages
{
    QStringList warnings;
    QStringList errors;
};

// Shared body of the two callbacks. Variable arguments cannot be passed on as they are, so the
// caller starts and ends the va_list, and the member pointer picks the list to append to.
void note(void *context, const char *format, QStringList Messages::*list, va_list arguments)
{
    // A longer message is cut at 1023 characters; vsnprintf still ends it with a zero.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    (static_cast<Messages *>(context)->*list) << QString::fromUtf8(text);
}

void warningMessage(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    note(context, format, &Messages::warnings, arguments);
    va_end(arguments);
}

void errorMessage(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    note(context, format, &Messages::errors, arguments);
    va_end(arguments);
}

// Only the context and the two message callbacks are set; other fields keep what CallbackRecord
// gives them.
CallbackRecord recordInto(Messages *messages)
{
    CallbackRecord record;
    record.context = messages;
    record.warningMessage = warningMessage;
    record.errorMessage = errorMessage;
    return record;
}

} // namespace

// Qt Test runs initTestCase() first, then every other slot as a test, with the _data slots
// supplying rows to the test of the same name. The streams are made once and only read afterwards;
// decoders are opened within each test, so no decoder state passes from one to the next.
class TestVideoDecoders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyByteIsTaken();
    void readyPictureIsAnnouncedUntilFetched();
    void endOfDataCountsDown();
    void endOfDataDropsWhatItMadeReadyUnfetched();
    void newRunAfterTheEnd();
    void parseInitForgetsEverything();
    void pictureThatCannotBeWrittenIsLetGo();
    void refusedUnitsTellALoss();
    void newSequenceParameterSets();
    void avcPicturesAcrossTheMoveToFrameThreads_data();
    void avcPicturesAcrossTheMoveToFrameThreads();
    void requestsWithoutAnswer();
    void mjpeg_data();
    void mjpeg();

private:
    QByteArray read(const QString &name);
    // Has to last as long as the tests, since mjpeg() reads its picture from here again. The
    // directory goes away with the object.
    QTemporaryDir m_dir;
    // One coded picture per entry, in the order of the stream, which with B pictures is not the
    // order of display.
    QList<QByteArray> m_mpeg2;
    QList<QByteArray> m_h264;
    QList<QByteArray> m_h264Long; // with B pictures, more than a run keeps for frame threads
};

// A file that cannot be opened gives an empty array, which the unit counts in initTestCase() then
// catch.
QByteArray TestVideoDecoders::read(const QString &name)
{
    QFile file(m_dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestVideoDecoders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString source = QStringLiteral("testsrc2=size=64x48:rate=25");
    // B pictures force reordering, so pictures wait inside the decoder and the end-of-data tests
    // have something to drain.
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {source}, {"-frames:v", "8", "-c:v", "mpeg2video", "-bf", "2", "-g", "4"}, m_dir.filePath("a.m2v")));
    // aud=1 puts an access unit delimiter, type byte 0x09, before each picture; accessUnits() cuts
    // at those.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {source},
        {"-frames:v", "6", "-c:v", "libx264", "-preset", "ultrafast", "-x264-params", "aud=1"},
        m_dir.filePath("a.h264")));
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {source}, {"-frames:v", "1", "-c:v", "mjpeg", "-f", "mjpeg"}, m_dir.filePath("a.jpg")));
    // Pictures, each with the sequence and GOP headers before it.
    m_mpeg2 = accessUnits(read("a.m2v"), {0x00, 0xB3});
    // The cut leaves sequence headers as entries of their own, so each is joined with the picture
    // after it: header, picture, picture becomes two entries. Going backwards, a removal shifts
    // only entries already visited.
    for (int i = m_mpeg2.size() - 1; i > 0; --i) {
        if (m_mpeg2.at(i - 1).startsWith(QByteArray("\x00\x00\x01\xB3", 4))) {
            m_mpeg2[i - 1] += m_mpeg2.at(i);
            m_mpeg2.removeAt(i);
        }
    }
    QCOMPARE(m_mpeg2.size(), 8);
    m_h264 = accessUnits(read("a.h264"), {0x09});
    QCOMPARE(m_h264.size(), 6);
    // Noise that changes every picture: no two pictures decode alike.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {source + QStringLiteral(",noise=alls=30:allf=t")},
        {"-frames:v", "80", "-c:v", "libx264", "-preset", "ultrafast", "-bf", "2", "-g", "100", "-x264-params",
            "aud=1:b-pyramid=none"},
        m_dir.filePath("b.h264")));
    // The key picture interval of 100 is longer than the 80 pictures, so it forces no second key
    // picture within the stream.
    m_h264Long = accessUnits(read("b.h264"), {0x09});
    QCOMPARE(m_h264Long.size(), 80);
}

void TestVideoDecoders::everyByteIsTaken()
{
    Driver kit(createDecoderMPEG(nullptr, 0, nullptr));
    QVERIFY(kit.isOpen());
    // Units cut anywhere: the kit takes every byte and finds the pictures itself.
    QByteArray all;
    for (const QByteArray &unit : m_mpeg2)
        all += unit;
    int pictures = 0;
    // Pieces of 37 bytes fall across start codes and pictures alike. The last piece may be
    // shorter, which is why the answer is compared with the piece's own size.
    for (int at = 0; at < all.size(); at += 37) {
        const QByteArray piece = all.mid(at, 37);
        QCOMPARE(kit.copy(piece), uint32_t(piece.size()));
        if ((kit.clean() & Ready) == Ready) {
            Yv16 picture(64, 48);
            QCOMPARE(kit.picture(picture.frame), 0u);
            ++pictures;
        }
    }
    // Starting at 1 makes sure of one end-of-data call. The fetch comes after the call even when
    // it answers 0, because that call can ready the last picture: answers 1 and 0 mean two
    // fetches.
    for (uint32_t more = 1; more != 0;) {
        more = kit.end();
        Yv16 picture(64, 48);
        if (kit.picture(picture.frame) == 0)
            ++pictures;
    }
    QCOMPARE(pictures, 8);
}

void TestVideoDecoders::readyPictureIsAnnouncedUntilFetched()
{
    Driver kit(createDecoderMPEG(nullptr, 0, nullptr));
    uint32_t flags = 0;
    for (int i = 0; i < m_mpeg2.size() && (flags & Ready) != Ready; ++i) {
        kit.copy(m_mpeg2.at(i));
        flags = kit.clean();
    }
    // The loop also ends when the units run out, so this makes sure it ended on a picture.
    QCOMPARE(flags & Ready, Ready);
    // Reading the state, clean or not, does not take the picture away.
    QCOMPARE(kit.state() & Ready, Ready);
    QCOMPARE(kit.clean() & Ready, Ready);
    PIC_ParamsEx *parameters = nullptr;
    // The request writes a pointer to the decoder's own record into the variable, hence the
    // address of a pointer and the size of a pointer. The test does not free it.
    QCOMPARE(kit.request(AuxPictureParamsEx, &parameters, sizeof parameters), 0u);
    QVERIFY(parameters);
    QCOMPARE(parameters->width, 64u);
    QCOMPARE(parameters->coding_type, 1u);
    QCOMPARE(parameters->progressive_frame, 1u);
    PictureCodingInfo *coding = nullptr;
    QCOMPARE(kit.request(AuxPictureCodingType, &coding, sizeof coding), 0u);
    QCOMPARE(coding->codingType, 1u);
    Yv16 picture(64, 48);
    QCOMPARE(kit.picture(picture.frame), 0u);
    // Compared with 0, so all three bits must be gone, not just one of them.
    QCOMPARE(kit.clean() & Ready, 0u);
    QVERIFY(kit.picture(picture.frame) != 0);
}

void TestVideoDecoders::endOfDataCountsDown()
{
    Driver kit(createDecoderMPEG(nullptr, 0, nullptr));
    for (const QByteArray &unit : m_mpeg2)
        kit.copy(unit);
    int fetched = 0;
    // Pictures ready before the end are taken first, so that the answers collected below concern
    // only those still held back.
    while ((kit.clean() & Ready) == Ready) {
        Yv16 picture(64, 48);
        QCOMPARE(kit.picture(picture.frame), 0u);
        ++fetched;
    }
    // Each end-of-data copy readies one more picture and tells how many wait behind it.
    QList<uint32_t> answers;
    for (;;) {
        answers << kit.end();
        Yv16 picture(64, 48);
        if (kit.picture(picture.frame) == 0)
            ++fetched;
        if (answers.last() == 0)
            break;
    }
    QCOMPARE(fetched, 8);
    // The answers must fall by exactly one, for instance 2, 1, 0; a repeated or skipped count
    // fails.
    for (int i = 1; i < answers.size(); ++i)
        QCOMPARE(answers.at(i), answers.at(i - 1) - 1);
    // Once drained, a further end of data still answers 0 and brings no picture.
    QCOMPARE(kit.end(), 0u);
    Yv16 none(64, 48);
    QVERIFY(kit.picture(none.frame) != 0);
}

void TestVideoDecoders::endOfDataDropsWhatItMadeReadyUnfetched()
{
    Driver kit(createDecoderMPEG(nullptr, 0, nullptr));
    for (const QByteArray &unit : m_mpeg2)
        kit.copy(unit);
    // A program that drains without fetching, as after a seek: the count goes down to 0.
    int calls = 0;
    // The limit keeps a count that never reaches 0 from hanging the test; eight pictures need far
    // fewer calls.
    while (kit.end() != 0)
        QVERIFY(++calls < 20);
    Yv16 last(64, 48);
    // The call that answered 0 readied a picture too, so one fetch still succeeds.
    QCOMPARE(kit.picture(last.frame), 0u);
    QCOMPARE(kit.end(), 0u);
}

void TestVideoDecoders::newRunAfterTheEnd()
{
    Driver kit(createDecoderMPEG(nullptr, 0, nullptr));
    kit.copy(m_mpeg2.first());
    // Drained without a fetch. If that picture lived on into the next run, the count below would
    // come to 9 instead of 8.
    while (kit.end() != 0) { }
    // The stream again from the start, as after a seek back.
    int pictures = 0;
    for (const QByteArray &unit : m_mpeg2) {
        kit.copy(unit);
        if ((kit.clean() & Ready) == Ready) {
            Yv16 picture(64, 48);
            pictures += kit.picture(picture.frame) == 0;
        }
    }
    for (uint32_t more = 1; more != 0;) {
        more = kit.end();
        Yv16 picture(64, 48);
        pictures += kit.picture(picture.frame) == 0;
    }
    QCOMPARE(pictures, 8);
}

void TestVideoDecoders::parseInitForgetsEverything()
{
    Driver kit(createDecoderMPEG(nullptr, 0, nullptr));
    // Six of the eight units, and nothing fetched, so there are pictures to forget.
    for (const QByteArray &unit : m_mpeg2.mid(0, 6))
        kit.copy(unit);
    QCOMPARE(kit.request(AuxParseOptions), 0u);
    QCOMPARE(kit.request(AuxParseInit), 0u);
    QCOMPARE(kit.request(AuxParseSequenceHeader), 0u);
    QCOMPARE(kit.request(AuxParseFrames), 0u);
    // The whole state must be 0 here, not only the Ready bits.
    QCOMPARE(kit.state(), 0u);
    QCOMPARE(kit.end(), 0u);
    Yv16 none(64, 48);
    QVERIFY(kit.picture(none.frame) != 0);
}

void TestVideoDecoders::pictureThatCannotBeWrittenIsLetGo()
{
    Messages messages;
    const CallbackRecord record = recordInto(&messages);
    Driver kit(createDecoderMPEG(&record, 0, nullptr));
    uint32_t flags = 0;
    for (int i = 0; i < m_mpeg2.size() && (flags & Ready) != Ready; ++i) {
        kit.copy(m_mpeg2.at(i));
        flags = kit.clean();
    }
    // No planes, strides or size are filled in, so there is nowhere to write the picture.
    frame_tt nowhere;
    QVERIFY(kit.picture(nowhere) != 0);
    // The filter leaves other messages aside, and comparing the whole list demands exactly one
    // such warning.
    QCOMPARE(messages.warnings.filter(QStringLiteral("frame descriptor")),
        QStringList {"the picture's frame descriptor cannot hold it"});
    // The failed fetch has used the picture up, so a program is not offered the same one again and
    // again.
    QCOMPARE(kit.state() & Ready, 0u);
}

void TestVideoDecoders::refusedUnitsTellALoss()
{
    Messages messages;
    const CallbackRecord record = recordInto(&messages);
    Driver kit(createDecoderAVC(&record, 0, nullptr));
    kit.copy(m_h264.at(0));
    // Clears what the good unit raised, so that flags seen below come from the broken ones.
    kit.clean();
    // Units whose slices name a picture parameter set the stream does not have; the decoder's
    // threads tell of each a few units later.
    const QByteArray broken = QByteArray("\x00\x00\x00\x01\x09\xf0\x00\x00\x00\x01\x41\x9a\x00\x01\xfe\x55", 16);
    uint32_t flags = 0;
    // clean() clears the error as it reads it, so the flags are gathered in a variable. Forty
    // units leave room for the threads' delay.
    for (int i = 0; i < 40 && !(flags & PIC_ERROR_FLAG); ++i) {
        kit.copy(broken);
        flags |= kit.clean();
    }
    QVERIFY(flags & PIC_ERROR_FLAG);
    // libavcodec's own messages reach the decoder's record.
    QVERIFY(!messages.errors.isEmpty() || !messages.warnings.isEmpty());
    // Cleared once read; the end of the data does not raise it.
    QCOMPARE(kit.clean() & PIC_ERROR_FLAG, 0u);
    while (kit.end() != 0) { }
    QCOMPARE(kit.state() & (PIC_ERROR_FLAG | INTERNAL_ERROR), 0u);
}

void TestVideoDecoders::newSequenceParameterSets()
{
    Driver kit(createDecoderAVC(nullptr, 0, nullptr));
    h264_seq_par_set_s *sps = nullptr;
    // Before any data there is no set to hand out, and the request fails.
    QVERIFY(kit.request(AuxSequenceParameterSet, &sps, sizeof sps) != 0);
    kit.copy(m_h264.at(0));
    QCOMPARE(kit.clean() & SEQ_HDR_FLAG, uint32_t(SEQ_HDR_FLAG));
    QCOMPARE(kit.request(AuxSequenceParameterSet, &sps, sizeof sps), 0u);
    // Sizes count 16-pixel macroblocks less one: (3 + 1) * 16 = 64 wide, and (2 + 1) * 16 = 48
    // high.
    QCOMPARE(sps->pic_width_in_mbs_minus1, 3u);
    QCOMPARE(sps->pic_height_in_map_units_minus1, 2u);
    // The same set again is not news; after the parser starts over it is.
    kit.copy(m_h264.at(0));
    QCOMPARE(kit.clean() & SEQ_HDR_FLAG, 0u);
    kit.request(AuxParseInit);
    kit.copy(m_h264.at(0));
    QCOMPARE(kit.clean() & SEQ_HDR_FLAG, uint32_t(SEQ_HDR_FLAG));
    // A set split between two copies is still found.
    kit.request(AuxParseInit);
    const QByteArray first = m_h264.at(0);
    // Adding 3 cuts between the start code and its type byte: the first copy ends with 00 00 01
    // and the second begins with 67, so neither holds the whole pattern.
    const int split = first.indexOf(QByteArray("\x00\x00\x01\x67", 4)) + 3;
    kit.copy(first.left(split));
    QCOMPARE(kit.clean() & SEQ_HDR_FLAG, 0u);
    kit.copy(first.mid(split));
    QCOMPARE(kit.clean() & SEQ_HDR_FLAG, uint32_t(SEQ_HDR_FLAG));
}

namespace {

// The pictures of the units copied one by one, each fetched as it is ready, the first only after
// firstFetchAfter units; with startOver, the parser starts over once the first is fetched, which
// is not kept, and the units come again from the start. Then the end of the data.
QList<QByteArray> fetchAll(Driver &kit, const QList<QByteArray> &units, int firstFetchAfter, bool startOver)
{
    QList<QByteArray> pictures;
    const auto fetch = [&]() {
        // Several pictures may be ready at once, so this repeats until none is. A failed fetch
        // ends it, leaving the missing picture to show in the count.
        while ((kit.state() & Ready) == Ready) {
            Yv16 picture(64, 48);
            if (kit.picture(picture.frame) != 0)
                return;
            pictures << QByteArray(reinterpret_cast<const char *>(picture.bytes.data()), int(picture.bytes.size()));
        }
    };
    int copied = 0;
    // Goes on past firstFetchAfter until a first picture has come. With 10, the first fetch
    // follows the tenth unit; with 0, there is one after each unit.
    for (; copied < units.size() && (copied < firstFetchAfter || pictures.isEmpty()); ++copied) {
        kit.copy(units.at(copied));
        if (copied + 1 >= firstFetchAfter)
            fetch();
    }
    if (startOver) {
        kit.request(AuxParseInit);
        pictures.clear();
        copied = 0;
    }
    // Copies what the first loop left, or everything again after a start over. If the first loop
    // used all units, only the drain below remains.
    for (; copied < units.size(); ++copied) {
        kit.copy(units.at(copied));
        fetch();
    }
    for (uint32_t more = 1; more != 0;) {
        more = kit.end();
        fetch();
    }
    return pictures;
}

} // namespace

void TestVideoDecoders::avcPicturesAcrossTheMoveToFrameThreads_data()
{
    // Column names and types must match the QFETCH lines of the test.
    QTest::addColumn<int>("firstFetchAfter");
    QTest::addColumn<bool>("startOver");
    QTest::newRow("fetched as they come") << 0 << false;
    // The slice threads gave several pictures before the first was fetched.
    QTest::newRow("first fetched after 10 units") << 10 << false;
    QTest::newRow("a start over after the first") << 0 << true;
    // More units than a run keeps: it stays on slice threads.
    QTest::newRow("first fetched after 70 units") << 70 << false;
}

void TestVideoDecoders::avcPicturesAcrossTheMoveToFrameThreads()
{
    QFETCH(int, firstFetchAfter);
    QFETCH(bool, startOver);
    // Every unit copied before a fetch: the run stays on the decoder it started on.
    Driver reference(createDecoderAVC(nullptr, 0, nullptr));
    const QList<QByteArray> expected = fetchAll(reference, m_h264Long, m_h264Long.size(), false);
    // Every unit must give a picture, which also makes the reference fit to compare against.
    QCOMPARE(expected.size(), m_h264Long.size());
    // The pictures differ from each other, so an order, a loss or a repeat shows.
    for (int i = 1; i < expected.size(); ++i)
        QVERIFY(expected.at(i) != expected.at(i - 1));

    Driver kit(createDecoderAVC(nullptr, 0, nullptr));
    const QList<QByteArray> pictures = fetchAll(kit, m_h264Long, firstFetchAfter, startOver);
    QCOMPARE(pictures.size(), expected.size());
    // The sizes were compared first, so the index is valid in both lists. Pictures must match byte
    // for byte, and a failure names the first that does not.
    for (int i = 0; i < pictures.size(); ++i)
        QVERIFY2(pictures.at(i) == expected.at(i), qPrintable(QStringLiteral("picture %1").arg(i)));
}

void TestVideoDecoders::requestsWithoutAnswer()
{
    Driver kit(createDecoderJ2K(nullptr, 0, nullptr));
    QVERIFY(kit.isOpen());
    PIC_ParamsEx *parameters = nullptr;
    QCOMPARE(kit.request(AuxPictureParamsEx, &parameters, sizeof parameters), 1u);
    QCOMPARE(kit.request(AuxPictureParameterSet, &parameters, sizeof parameters), 1u);
    // An unknown request is answered with 1, like one this decoder has no data for; the next line
    // asks for a picture without giving a frame.
    QCOMPARE(kit.request(0x12345), 1u);
    QCOMPARE(kit.request(AuxGetPicture), 1u);
}

// Result 1 means a picture was written, 0 that the data could not be decoded, and -1 that the
// arguments were refused. Packed 4:2:2 takes two bytes per pixel, so a width of 64 needs a stride
// of 128, and 127 is one too few.
void TestVideoDecoders::mjpeg_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<int>("result");
    QTest::newRow("its own size") << true << 64 << 48 << 128 << QByteArray("YUYV") << 1;
    QTest::newRow("scaled, lines padded") << true << 32 << 16 << 80 << QByteArray("YUYV") << 1;
    QTest::newRow("UYVY") << true << 64 << 48 << 128 << QByteArray("UYVY") << 1;
    QTest::newRow("not a picture") << false << 64 << 48 << 128 << QByteArray("YUYV") << 0;
    QTest::newRow("short stride") << true << 64 << 48 << 127 << QByteArray("YUYV") << -1;
    QTest::newRow("no size") << true << 0 << 48 << 128 << QByteArray("YUYV") << -1;
    QTest::newRow("planar FourCC") << true << 64 << 48 << 128 << QByteArray("YV16") << -1;
}

void TestVideoDecoders::mjpeg()
{
    QFETCH(bool, picture);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    QFETCH(QByteArray, fourcc);
    QFETCH(int, result);
    const QByteArray source = picture ? read("a.jpg") : QByteArray(300, '\x5A');
    const int lines = qMax(height, 1);
    // The 64 extra bytes after the last line reveal a write past the end.
    std::vector<uint8_t> bytes(size_t(stride * lines + 64), 0xEE);
    // makeFourcc() takes a five-character array: four letters and the zero QByteArray keeps after
    // its data. Each row's code must therefore have exactly four letters.
    const uint32_t code = makeFourcc(*reinterpret_cast<const char(*)[5]>(fourcc.constData()));
    QCOMPARE(DecompressBuffer_MJPG(reinterpret_cast<const uint8_t *>(source.constData()), uint32_t(source.size()),
                 bytes.data(), stride, width, height, 0, code, 0, nullptr),
        result);
    // Nothing past each line's pixels, nor past the last line.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // With stride 80 and width 32, bytes 0 to 63 of each line are pixels and 64 to 79 padding,
        // and the picture ends at byte 80 * 16 = 1280.
        const bool inPicture = int(i) < stride * height && int(i) % stride < width * 2;
        // When nothing was decoded, the whole buffer must be untouched.
        if (!inPicture || result != 1)
            QCOMPARE(int(bytes[i]), 0xEE);
    }
}

QTEST_GUILESS_MAIN(TestVideoDecoders)
#include "tst_videodecoders.moc"
