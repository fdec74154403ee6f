/*
 * Registers the program's decoders and checks that DecoderSelection builds the expected class for
 * each listed video and audio encoding. The tables pair an encoding with a type-erased check made
 * by videoIs() or audioIs(); the row tests build a decoder from a fake container or stream and
 * pass it to that check. The last test uses real PNG files and an ImageSeqContainer, and follows
 * the picture size through to the decoder.
 */
#include "media/containers/ImageSeqContainer.h"
#include "media/decoders/Aes3EightChannelDecoder.h"
#include "media/decoders/Aes3_302mDecoder.h"
#include "media/decoders/AvidUncompressedDecoder.h"
#include "media/decoders/EightBitAudioDecoder.h"
#include "media/decoders/ImageSeqDecoder.h"
#include "media/decoders/JfifDecoder.h"
#include "media/decoders/QuicktimeUncompressedDecoder.h"
#include "media/decoders/RawAudioDecoder.h"
#include "media/dnx/AvidDNXDecoder.h"
#include "media/mainconcept/MainConceptAacAudioDecoder.h"
#include "media/mainconcept/MainConceptAvcIntraDecoder.h"
#include "media/mainconcept/MainConceptDolbyAudioDecoder.h"
#include "media/mainconcept/MainConceptDvDecoder.h"
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptJ2KDecoder.h"
#include "media/mainconcept/MainConceptMJPEGDecoder.h"
#include "media/mainconcept/MainConceptMpeg2Decoder.h"
#include "media/mainconcept/MainConceptMpegAudioDecoder.h"
#include "media/mainconcept/MainConceptWmaAudioDecoder.h"
#include "media/r3d/R3dDecoder.h"
#include "media/readers/DecoderSelection.h"
#include "media/registration/MediaReading.h"

#include "FakeContainer.h"
#include "MessageCapture.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(Media::AudioEncoding)

using IsDecoder = std::function<bool(void *)>;
// QTest columns store their values as QVariant, so the function type has to be declared as a
// metatype before addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(IsDecoder)

namespace {

// Shorter folders are no sequence.
constexpr int imagesInASequence = 5;

// Wraps a check for one decoder class in a common type, so a table column can hold checks for
// different classes. The void pointer must have been made from a Media::VideoDecoder pointer,
// because the static_cast back is only valid for that same type. The dynamic_cast then looks at
// the real object, so a class derived from Decoder passes too.
template<typename Decoder>
IsDecoder videoIs()
{
    return [](void *decoder) { return dynamic_cast<Decoder *>(static_cast<Media::VideoDecoder *>(decoder)); };
}

// The same for sound: the pointer must come from a Media::AudioDecoder pointer. A check from
// videoIs() must not be given an audio decoder, or the other way round, as the cast through void
// would then be undefined.
template<typename Decoder>
IsDecoder audioIs()
{
    return [](void *decoder) { return dynamic_cast<Decoder *>(static_cast<Media::AudioDecoder *>(decoder)); };
}

} // namespace

// The program's registration puts each decoder it holds into its row.
class TestMediaReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void videoRows_data();
    void videoRows();
    void audioRows_data();
    void audioRows();
    void imageSequencesAreSizedFromTheirPictures();
};

void TestMediaReading::initTestCase()
{
    // Runs once before the rows, which look decoders up in what is registered here.
    Media::registerMediaReading();
}

void TestMediaReading::videoRows_data()
{
    // The number is the value of Media::VideoEncoding::Type, cast back in videoRows(); a
    // renumbered enum would make these rows test other encodings.
    QTest::addColumn<int>("type");
    QTest::addColumn<IsDecoder>("isDecoder");
    // Empty when a decoder is expected; otherwise the name that the warning about the absent
    // decoder ends with.
    QTest::addColumn<QString>("missing");

    // Several types may share a class: 2 and 3 both lead to AvidUncompressedDecoder, so each type
    // needs a row of its own to show that it is registered.
    QTest::newRow("Avid Uncompressed") << 2 << videoIs<Media::AvidUncompressedDecoder>() << "";
    QTest::newRow("Avid Packed Codec") << 3 << videoIs<Media::AvidUncompressedDecoder>() << "";
    QTest::newRow("QuickTime Uncompressed") << 5 << videoIs<Media::QuicktimeUncompressedDecoder>() << "";
    QTest::newRow("AJA Uncompressed") << 6 << videoIs<Media::QuicktimeUncompressedDecoder>() << "";
    QTest::newRow("JFIF") << 9 << videoIs<Media::JfifDecoder>() << "";
    QTest::newRow("R3D") << 28 << videoIs<Media::R3dDecoder>() << "";
    QTest::newRow("DV") << 10 << videoIs<Media::MainConceptDvDecoder>() << "";
    QTest::newRow("IMX") << 11 << videoIs<Media::MainConceptMpeg2Decoder>() << "";
    QTest::newRow("Mpeg1") << 13 << videoIs<Media::MainConceptMpeg2Decoder>() << "";
    QTest::newRow("XDCAM") << 14 << videoIs<Media::MainConceptMpeg2Decoder>() << "";
    QTest::newRow("AVC-Intra") << 15 << videoIs<Media::MainConceptAvcIntraDecoder>() << "";
    QTest::newRow("XAVC") << 16 << videoIs<Media::MainConceptAvcIntraDecoder>() << "";
    QTest::newRow("H.264") << 19 << videoIs<Media::MainConceptH264Decoder>() << "";
    QTest::newRow("Mjpg") << 24 << videoIs<Media::MainConceptMJPEGDecoder>() << "";
    QTest::newRow("JPEG 2000") << 39 << videoIs<Media::MainConceptJ2KDecoder>() << "";
    QTest::newRow("DNxHD") << 12 << videoIs<Media::AvidDNXDecoder>() << "";
    QTest::newRow("DNxHR") << 30 << videoIs<Media::AvidDNXDecoder>() << "";
    QTest::newRow("DNxHDx") << 45 << videoIs<Media::AvidDNXDecoder>() << "";
    QTest::newRow("PNG") << 37 << videoIs<Media::ImageSeqDecoder>() << "";
}

void TestMediaReading::videoRows()
{
    QFETCH(int, type);
    QFETCH(IsDecoder, isDecoder);
    QFETCH(QString, missing);

    Fakes::FakeContainer container;
    // Starts from a complete encoding and then changes its type, so the other properties remain
    // those of H.264 in each row.
    container.encoding = Media::VideoEncoding::h264();
    container.encoding.setType(Media::VideoEncoding::Type(type));
    MessageCapture capture;
    // No stream is passed; the encoding set on the container is what tells the rows apart. The
    // returned decoder belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Media::VideoDecoder> decoder(Media::DecoderSelection::createVideoDecoder(&container, nullptr));
    if (missing.isEmpty()) {
        QVERIFY(decoder);
        // get() yields a Media::VideoDecoder pointer, which is the type videoIs() casts back to.
        QVERIFY(isDecoder(decoder.get()));
        // Building a decoder for a registered type must also be silent.
        QVERIFY(capture.warnings().isEmpty());
    } else {
        QVERIFY(!decoder);
        QCOMPARE(capture.warnings(), QStringList {"Media::GeneralReader: no decoder built for " + missing});
    }
}

void TestMediaReading::audioRows_data()
{
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::addColumn<IsDecoder>("isDecoder");

    using A = Media::AudioEncoding;
    // The PCM rows differ in sample width, byte order, signedness or float format, and each has
    // its own class; a swapped registration would still build a decoder, and only the class check
    // would show it.
    QTest::newRow("pcm8s") << A::pcm8Signed() << audioIs<Media::EightBitSignedAudioDecoder>();
    QTest::newRow("pcm8u") << A::pcm8Unsigned() << audioIs<Media::EightBitUnsignedAudioDecoder>();
    QTest::newRow("pcm16le") << A::pcm16LittleEndian() << audioIs<Media::LittleEndian16BitAudioDecoder>();
    QTest::newRow("pcm16be") << A::pcm16BigEndian() << audioIs<Media::BigEndian16BitAudioDecoder>();
    QTest::newRow("pcm24le") << A::pcm24LittleEndian() << audioIs<Media::LittleEndian24BitAudioDecoder>();
    QTest::newRow("pcm24be") << A::pcm24BigEndian() << audioIs<Media::BigEndian24BitAudioDecoder>();
    QTest::newRow("pcm32le") << A::pcm32LittleEndian() << audioIs<Media::LittleEndian32BitAudioDecoder>();
    QTest::newRow("pcmf32le") << A::pcm32FloatLittleEndian() << audioIs<Media::LittleEndian32BitFloatAudioDecoder>();
    QTest::newRow("pcm32be") << A::pcm32BigEndian() << audioIs<Media::BigEndian32BitAudioDecoder>();
    QTest::newRow("pcmf32be") << A::pcm32FloatBigEndian() << audioIs<Media::BigEndian32BitFloatAudioDecoder>();
    QTest::newRow("pcmf64le") << A::pcm64FloatLittleEndian() << audioIs<Media::LittleEndian64BitFloatAudioDecoder>();
    QTest::newRow("pcm64le") << A::pcm64LittleEndian() << audioIs<Media::LittleEndian64BitAudioDecoder>();
    QTest::newRow("pcm64be") << A::pcm64BigEndian() << audioIs<Media::BigEndian64BitAudioDecoder>();
    QTest::newRow("alaw") << A::aLaw() << audioIs<Media::ALawAudioDecoder>();
    QTest::newRow("mulaw") << A::muLaw() << audioIs<Media::MuLawAudioDecoder>();
    QTest::newRow("aes316") << A::aes3_16EightChannel() << audioIs<Media::Aes3_16BitEightChannelDecoder>();
    QTest::newRow("aes320") << A::aes3_20EightChannel() << audioIs<Media::Aes3_20BitEightChannelDecoder>();
    QTest::newRow("aes324") << A::aes3_24EightChannel() << audioIs<Media::Aes3_24BitEightChannelDecoder>();
    QTest::newRow("302M") << A::aes3_302m(24) << audioIs<Media::Aes3_302mDecoder>();
    QTest::newRow("aac") << A::aac() << audioIs<Media::MainConceptAacAudioDecoder>();
    // The three MPEG layers are separate encodings that lead to one decoder class, as do AC-3 and
    // E-AC-3 below.
    QTest::newRow("mpeg layer 1") << A::mpegLayer1() << audioIs<Media::MainConceptMpegAudioDecoder>();
    QTest::newRow("mpeg layer 2") << A::mpegLayer2() << audioIs<Media::MainConceptMpegAudioDecoder>();
    QTest::newRow("mpeg layer 3") << A::mpegLayer3() << audioIs<Media::MainConceptMpegAudioDecoder>();
    QTest::newRow("wma") << A::wma() << audioIs<Media::MainConceptWmaAudioDecoder>();
    QTest::newRow("ac3") << A::ac3() << audioIs<Media::MainConceptDolbyAudioDecoder>();
    QTest::newRow("eac3") << A::eac3() << audioIs<Media::MainConceptDolbyAudioDecoder>();
}

void TestMediaReading::audioRows()
{
    QFETCH(Media::AudioEncoding, encoding);
    QFETCH(IsDecoder, isDecoder);

    Fakes::FakeContainer container;
    // The container owns the stream and has to outlive the decoder; being declared first, it is
    // destroyed last.
    Fakes::FakeAudioStream *stream = container.addAudioStream(encoding, 2, 48000);
    std::unique_ptr<Media::AudioDecoder> decoder(
        Media::DecoderSelection::createAudioDecoder(stream, Media::AudioOutputSettings()));
    QVERIFY(decoder);
    QVERIFY(isDecoder(decoder.get()));
    // The rate and channel count given to the fake stream must reach the decoder as they are.
    QCOMPARE(decoder->sampleRate(), 48000);
    QCOMPARE(decoder->channelsInStream(), 2);
}

void TestMediaReading::imageSequencesAreSizedFromTheirPictures()
{
    // Declared before the container and the decoder, so the folder is removed only after both are
    // gone.
    QTemporaryDir temp;
    // 64x48 is set nowhere but in the pictures themselves, so the geometry compared at the end
    // must have been read from them.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Numbers start at 1 and are padded to four digits, giving shot_0001.png to shot_0005.png.
    for (int i = 1; i <= imagesInASequence; ++i)
        QVERIFY(image.save(temp.filePath(QStringLiteral("shot_%1.png").arg(i, 4, 10, QLatin1Char('0')))));
    Media::ClipFiles files;
    // Only the first picture is named; the container has to find the other four by itself, which
    // the frame count below confirms.
    files.setPrimaryFromLocalFile(temp.filePath("shot_0001.png"));
    files.setContainerType(Util::FileType::png());
    Media::ImageSeqContainer container(files);
    QVERIFY(container.initialize());
    QCOMPARE(container.frameCount(), imagesInASequence);

    std::unique_ptr<Media::VideoDecoder> decoder(
        Media::DecoderSelection::createVideoDecoder(&container, container.videoStream(0)));
    // Also fails on a null decoder, since dynamic_cast of null gives null, so the next line can
    // dereference it.
    QVERIFY(dynamic_cast<Media::ImageSeqDecoder *>(decoder.get()));
    QCOMPARE(decoder->containerEncoding().geometry(), Media::FrameGeometry::simple(64, 48));
}

QTEST_GUILESS_MAIN(TestMediaReading)
#include "tst_mediareading.moc"
