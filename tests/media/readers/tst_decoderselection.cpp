/*
 * Checks which decoder maker is chosen for a video or audio encoding, and what request that maker
 * receives. Fake makers fill the selection rows; each notes its row and request in one shared
 * record, and the tests compare that record with tables written out by hand. The rows and the
 * record outlive a single test, so init() rebuilds both before each test function and each data
 * row. Selection that finds no decoder is checked through the null result, the untouched record
 * and the exact warning text.
 */
#include "media/readers/DecoderSelection.h"

#include "FakeContainer.h"
#include "FakeDecoders.h"
#include "MessageCapture.h"

#include <QtTest>

// QTest keeps table cells in a QVariant, so a type named in addColumn() or QFETCH() has to be
// declared to the meta-type system first. The plain Qt types used below need no such line.
Q_DECLARE_METATYPE(Media::AudioEncoding)
Q_DECLARE_METATYPE(Media::AudioPacking)

using namespace Media::DecoderSelection;

namespace {

// What the fake makers last saw.
struct Made
{
    // -1 stands for "no maker was called". The tables use the same -1 as the expected row of an
    // encoding without a decoder, so one comparison covers both outcomes.
    int videoRow = -1;
    int audioRow = -1;
    Media::VideoDecoderRequest video;
    Media::AudioDecoderRequest audio;
};

// Written by the makers and read by the tests after the create call returns. A stale value would
// let a later test pass without any maker having run, hence the reset in init().
Made made;

// Gives each row a maker of its own, so a wrong choice shows up as a wrong number instead of a
// missing decoder. The fakes are returned by raw pointer; the tests take them over in a
// std::unique_ptr.
void fillAllRows()
{
    for (int row = 0; row < VideoRowCount; ++row) {
        // The row is captured by value. Captured by reference, it would refer to a loop variable
        // that no longer exists when the maker runs.
        setVideoMaker(VideoRow(row), [row](const Media::VideoDecoderRequest &request) -> Media::VideoDecoder * {
            made.videoRow = row;
            made.video = request;
            return new Fakes::FakeVideoDecoder(request.encoding);
        });
    }
    for (int row = 0; row < AudioRowCount; ++row) {
        setAudioMaker(AudioRow(row), [row](const Media::AudioDecoderRequest &request) -> Media::AudioDecoder * {
            made.audioRow = row;
            made.audio = request;
            return new Fakes::FakeAudioDecoder(request.sampleRate, request.channelCount);
        });
    }
}

// Starts from a complete H.264 encoding and changes just its type, so the id stays that of H.264.
// videoTypes() uses this leftover id to show that the request carries the container's encoding
// whole and not one rebuilt from the type.
Media::VideoEncoding encodingOfType(int type)
{
    Media::VideoEncoding encoding = Media::VideoEncoding::h264();
    encoding.setType(Media::VideoEncoding::Type(type));
    return encoding;
}

} // namespace

// QTest calls init() before each test function, and again before each row of a function with a
// _data partner. No test may count on rows or requests left by another.
class TestDecoderSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void videoTypes_data();
    void videoTypes();
    void imageSequenceContainersTakeTheirRow();
    void emptyRowsGiveNone();
    void audioEncodings_data();
    void audioEncodings();
    void dolbyConfiguration_data();
    void dolbyConfiguration();
    void audioRequestCarriesTheCodecContext();
};

// clear() comes before filling, so that whatever a test emptied or replaced is set up afresh.
void TestDecoderSelection::init()
{
    clear();
    fillAllRows();
    made = Made();
}

void TestDecoderSelection::cleanupTestCase()
{
    clear();
}

// Columns: the type number, the row expected (-1 for none) and the warning expected (empty for
// none). For example, type 47 gives HevcRow without a warning, while type 4 is not in the map and
// gives -1 with the general warning ending in the type's name.
void TestDecoderSelection::videoTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("warning");

    // The choice written out by type, as its table gives it.
    const QMap<int, int> rowOfType {{47, HevcRow}, {15, AvcIntraRow}, {16, AvcIntraRow}, {9, JfifRow}, {10, DvRow},
        {11, Mpeg2Row}, {13, Mpeg2Row}, {14, Mpeg2Row}, {12, DnxRow}, {30, DnxRow}, {45, DnxRow}, {17, AvCodecRow},
        {18, AvCodecRow}, {20, AvCodecRow}, {21, AvCodecRow}, {22, AvCodecRow}, {25, AvCodecRow}, {26, AvCodecRow},
        {42, AvCodecRow}, {50, AvCodecRow}, {19, H264Row}, {24, MjpegRow}, {39, Jpeg2000Row}, {2, AvidUncompressedRow},
        {3, AvidUncompressedRow}, {5, QuicktimeUncompressedRow}, {6, QuicktimeUncompressedRow}, {31, ImageSequenceRow},
        {32, ImageSequenceRow}, {33, ImageSequenceRow}, {34, ImageSequenceRow}, {35, ImageSequenceRow},
        {36, ImageSequenceRow}, {37, ImageSequenceRow}, {38, ImageSequenceRow}, {40, ImageSequenceRow},
        {41, ImageSequenceRow}, {28, R3dRow}};
    // The range goes past the mapped types 2 to 50 at both ends, so numbers outside the table are
    // seen to be refused with a warning too. Types 27 and 46 have warnings of their own and must
    // be tested before the general case.
    for (int type = -1; type <= 52; ++type) {
        QString warning;
        if (type == 27)
            warning = "Media::GeneralReader: no cinefrom decode, can't handle CFHD";
        else if (type == 46)
            warning = "Media::GeneralReader: no braw decode, can't handle braw";
        else if (!rowOfType.contains(type))
            warning = "Media::GeneralReader: can't handle encoding type "
                + Media::VideoEncoding::typeToString(Media::VideoEncoding::Type(type));
        QTest::addRow("type %d", type) << type << rowOfType.value(type, -1) << warning;
    }
}

// Runs the selection for one type and checks the maker reached, the result, the warnings and,
// where a decoder was made, each part of the request.
void TestDecoderSelection::videoTypes()
{
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(QString, warning);

    Fakes::FakeContainer container;
    container.encoding = encodingOfType(type);
    container.rate = Media::FrameRate(30000, 1001, true);
    Fakes::FakeVideoStream *stream = container.addVideoStream();

    // The capture has to exist before the call, as the warning is given during selection.
    MessageCapture capture;
    std::unique_ptr<Media::VideoDecoder> decoder(createVideoDecoder(&container, stream));
    QCOMPARE(made.videoRow, row);
    QCOMPARE(bool(decoder), row >= 0);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    if (row >= 0) {
        // The bare lookup must agree with the maker that was really called, as callers may ask for
        // the row without making a decoder.
        QCOMPARE(videoRowOfType(Media::VideoEncoding::Type(type)), row);
        QCOMPARE(int(made.video.encoding.type()), type);
        QCOMPARE(made.video.encoding.intId(), Media::VideoEncoding::h264().intId());
        QCOMPARE(made.video.rate, container.rate);
        QCOMPARE(made.video.container, &container);
        QVERIFY(!made.video.codecContext);
    }
}

// Their JPEG 2000 stills are pictures: the image-sequence decoder reads them.
void TestDecoderSelection::imageSequenceContainersTakeTheirRow()
{
    Fakes::FakeContainer sequence;
    sequence.encoding = encodingOfType(39);
    Fakes::FakeContainer other;
    other.encoding = encodingOfType(39);
    // The test goes by address, so two containers with equal encodings still get different rows.
    // That shows the container decides here, not the type.
    setImageSequenceTest([&sequence](const Media::Container *container) { return container == &sequence; });

    std::unique_ptr<Media::VideoDecoder> first(createVideoDecoder(&sequence, nullptr));
    QCOMPARE(made.videoRow, int(ImageSequenceRow));
    std::unique_ptr<Media::VideoDecoder> second(createVideoDecoder(&other, nullptr));
    QCOMPARE(made.videoRow, int(Jpeg2000Row));
    // Also a type no decoder reads otherwise.
    sequence.encoding = encodingOfType(0);
    // Type 0 has no row of its own and would be refused in videoTypes(). Getting the
    // image-sequence row shows that the container test is made before the type is looked up.
    std::unique_ptr<Media::VideoDecoder> third(createVideoDecoder(&sequence, nullptr));
    QCOMPARE(made.videoRow, int(ImageSequenceRow));
}

// A row can be chosen and still have no maker. The warning then names the decoder class that was
// wanted, which differs from the warning for a type that has no row at all.
void TestDecoderSelection::emptyRowsGiveNone()
{
    clear();
    Fakes::FakeContainer container;
    container.encoding = encodingOfType(47);
    Fakes::FakeAudioStream *stream = container.addAudioStream(Media::AudioEncoding::aac(), 2);

    MessageCapture capture;
    QVERIFY(!createVideoDecoder(&container, nullptr));
    QVERIFY(!createAudioDecoder(stream, Media::AudioOutputSettings()));
    QCOMPARE(capture.warnings(),
        (QStringList {"Media::GeneralReader: no decoder built for Media::MainConceptHevcDecoder",
            "Unhandled audio encoding: no decoder built for Media::MainConceptAacAudioDecoder"}));
    // A null container or stream gives a null decoder. These calls follow the comparison of
    // warnings, so whether they warn is left open.
    QVERIFY(!createVideoDecoder(nullptr, nullptr));
    QVERIFY(!createAudioDecoder(nullptr, Media::AudioOutputSettings()));
}

// Several encodings share a row: the three 302M sample sizes, the three MPEG layers, and AC-3 with
// E-AC-3. The last five entries have no row and expect -1.
void TestDecoderSelection::audioEncodings_data()
{
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::addColumn<int>("row");

    using A = Media::AudioEncoding;
    QTest::newRow("pcm8s") << A::pcm8Signed() << int(Pcm8SignedRow);
    QTest::newRow("pcm8u") << A::pcm8Unsigned() << int(Pcm8UnsignedRow);
    QTest::newRow("pcm16le") << A::pcm16LittleEndian() << int(Pcm16LittleEndianRow);
    QTest::newRow("pcm16be") << A::pcm16BigEndian() << int(Pcm16BigEndianRow);
    QTest::newRow("pcm24le") << A::pcm24LittleEndian() << int(Pcm24LittleEndianRow);
    QTest::newRow("pcm24be") << A::pcm24BigEndian() << int(Pcm24BigEndianRow);
    QTest::newRow("pcm32le") << A::pcm32LittleEndian() << int(Pcm32LittleEndianRow);
    QTest::newRow("pcmf32le") << A::pcm32FloatLittleEndian() << int(Float32LittleEndianRow);
    QTest::newRow("pcm32be") << A::pcm32BigEndian() << int(Pcm32BigEndianRow);
    QTest::newRow("pcmf32be") << A::pcm32FloatBigEndian() << int(Float32BigEndianRow);
    QTest::newRow("pcmf64le") << A::pcm64FloatLittleEndian() << int(Float64LittleEndianRow);
    QTest::newRow("pcm64le") << A::pcm64LittleEndian() << int(Pcm64LittleEndianRow);
    QTest::newRow("pcm64be") << A::pcm64BigEndian() << int(Pcm64BigEndianRow);
    QTest::newRow("alaw") << A::aLaw() << int(ALawRow);
    QTest::newRow("mulaw") << A::muLaw() << int(MuLawRow);
    QTest::newRow("aes316") << A::aes3_16EightChannel() << int(Aes3_16Row);
    QTest::newRow("aes320") << A::aes3_20EightChannel() << int(Aes3_20Row);
    QTest::newRow("aes324") << A::aes3_24EightChannel() << int(Aes3_24Row);
    QTest::newRow("302M 16") << A::aes3_302m(16) << int(Smpte302mRow);
    QTest::newRow("302M 20") << A::aes3_302m(20) << int(Smpte302mRow);
    QTest::newRow("302M 24") << A::aes3_302m(24) << int(Smpte302mRow);
    QTest::newRow("aac") << A::aac() << int(AacRow);
    QTest::newRow("mp1") << A::mpegLayer1() << int(MpegAudioRow);
    QTest::newRow("mp2") << A::mpegLayer2() << int(MpegAudioRow);
    QTest::newRow("mp3") << A::mpegLayer3() << int(MpegAudioRow);
    QTest::newRow("wma") << A::wma() << int(WmaRow);
    QTest::newRow("ac3") << A::ac3() << int(DolbyRow);
    QTest::newRow("eac3") << A::eac3() << int(DolbyRow);
    QTest::newRow("pcmf16le") << A::pcm16FloatLittleEndian() << -1;
    QTest::newRow("pcmf24le") << A::pcm24FloatLittleEndian() << -1;
    QTest::newRow("pcm24in32le") << A::pcm24in32LittleEndian() << -1;
    QTest::newRow("ndi") << A::ndiFloat() << -1;
    QTest::newRow("unknown") << A::unknown() << -1;
}

void TestDecoderSelection::audioEncodings()
{
    QFETCH(Media::AudioEncoding, encoding);
    QFETCH(int, row);

    Fakes::FakeContainer container;
    // Six channels at 44100 Hz are checked again in the request below, so the values must come
    // from this stream.
    Fakes::FakeAudioStream *stream = container.addAudioStream(encoding, 6, 44100);
    MessageCapture capture;
    std::unique_ptr<Media::AudioDecoder> decoder(createAudioDecoder(stream, Media::AudioOutputSettings()));
    QCOMPARE(made.audioRow, row);
    QCOMPARE(audioRowOfEncoding(encoding), row);
    // Without a row no maker ran, so the recorded request still holds its defaults and there is
    // nothing more to compare.
    if (row < 0) {
        QVERIFY(!decoder);
        QCOMPARE(capture.warnings(), QStringList {"Unhandled audio encoding: " + encoding.internalName()});
        return;
    }
    QVERIFY(decoder);
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(made.audio.sampleRate, 44100);
    QCOMPARE(made.audio.channelCount, 6);
    QCOMPARE(made.audio.encoding.bitsPerSample(), encoding.bitsPerSample());
    // The Dolby row alone gets a configuration. With default settings it is an empty map, which as
    // a QVariant still counts as valid.
    QCOMPARE(made.audio.config.isValid(), row == DolbyRow);
}

// WMA decoders need what only the stream's FFmpeg context holds.
void TestDecoderSelection::audioRequestCarriesTheCodecContext()
{
    struct StreamWithContext : Fakes::FakeAudioStream
    {
        using Fakes::FakeAudioStream::FakeAudioStream;
        AVCodecContext *avCodecContext() override { return context; }
        AVCodecContext *context = nullptr;
    };
    int marker = 0;
    StreamWithContext stream(Media::AudioEncoding::wma(), 2, 44100);
    // The address of a local int serves as a recognisable pointer. It is compared and must not be
    // read through, since no codec context lies behind it.
    stream.context = reinterpret_cast<AVCodecContext *>(&marker);
    std::unique_ptr<Media::AudioDecoder> decoder(createAudioDecoder(&stream, Media::AudioOutputSettings()));
    QVERIFY(decoder);
    QCOMPARE(made.audioRow, int(WmaRow));
    QCOMPARE(made.audio.codecContext, stream.context);
}

// A fixed channel count of -1 means "leave the setting alone". Sample size and byte order are
// expected only when raw audio is asked for and a packing is given, so a packing by itself adds
// nothing to the map.
void TestDecoderSelection::dolbyConfiguration_data()
{
    QTest::addColumn<int>("fixedChannels");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<Media::AudioPacking>("packing");
    QTest::addColumn<QVariantMap>("config");

    QTest::newRow("nothing asked") << -1 << false << Media::AudioPacking() << QVariantMap();
    QTest::newRow("fixed channels") << 2 << false << Media::AudioPacking() << QVariantMap {{"output_num_channels", 2}};
    QTest::newRow("raw, 24-bit little-endian")
        << -1 << true << Media::AudioPacking::le24()
        << QVariantMap {{"produce_raw_decoded_audio", true}, {"output_sample_size", 24},
               {"byte_order", int(Media::AudioPacking::LittleEndian)}};
    QTest::newRow("raw without a packing")
        << 6 << true << Media::AudioPacking()
        << QVariantMap {{"output_num_channels", 6}, {"produce_raw_decoded_audio", true}};
    QTest::newRow("a packing without raw") << -1 << false << Media::AudioPacking::be16() << QVariantMap();
}

void TestDecoderSelection::dolbyConfiguration()
{
    QFETCH(int, fixedChannels);
    QFETCH(bool, raw);
    QFETCH(Media::AudioPacking, packing);
    QFETCH(QVariantMap, config);

    Media::AudioOutputSettings settings;
    if (fixedChannels >= 0)
        settings.fixedChannelCount = (signed char)(fixedChannels);
    settings.produceRawDecodedAudio = raw;
    settings.preferredRawDecodedAudio = packing;

    Fakes::FakeContainer container;
    Fakes::FakeAudioStream *stream = container.addAudioStream(Media::AudioEncoding::eac3(), 6);
    std::unique_ptr<Media::AudioDecoder> decoder(createAudioDecoder(stream, settings));
    QVERIFY(decoder);
    QCOMPARE(made.audio.config.toMap(), config);
    // toMap() also turns an invalid QVariant into an empty map. Checking the stored type tells "an
    // empty map was passed" from "nothing was passed" in the rows that expect no entries.
    QCOMPARE(made.audio.config.userType(), int(QMetaType::QVariantMap));
}

QTEST_GUILESS_MAIN(TestDecoderSelection)
#include "tst_decoderselection.moc"
