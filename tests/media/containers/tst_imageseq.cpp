/*
 * Plays numbered image files through ImageSeqContainer, its video stream and ImageSeqDecoder, and
 * checks that each packet gives the picture of its own frame. A test writes a sequence into a
 * folder, describes it with clipOf, initializes the container and then builds the decoder from the
 * container's encoding. nextFrame and deliveredPicture carry one packet from getData through
 * decodeSomeData to consumeData, after which the position stands at the next frame. Other tests
 * damage an image, name a refused format or leave out the folder, and check the warnings and where
 * the stream stops.
 */
#include "MessageCapture.h"
#include "SoundFileTestSupport.h"
#include "media/containers/ImageMagick.h"
#include "media/containers/ImageSeqContainer.h"
#include "media/containers/ImageSeqVideoStream.h"
#include "media/decoders/ImageSeqDecoder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

Q_DECLARE_METATYPE(Util::FileType)

// Sequences of flat-coloured frames are made at test time by ImageMagick's convert tool; each
// frame's colour tells which image a packet came from.
namespace {

const QString realTool = QStringLiteral("/usr/bin/convert");

bool convert(const QStringList &arguments)
{
    QProcess process;
    process.start(realTool, arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// Frame 0 is (20, 200, 60) and frame 4 is (180, 80, 100). Red moves by 40 a frame, far beyond the
// tolerances used below, so a neighbour's colour cannot pass. The channels stay within 0 to 255 up
// to frame 5; at frame 6 red would be 260. qRgb sets alpha to 255, which exact comparisons count
// on.
QRgb frameColour(int frame)
{
    return qRgb(20 + 40 * frame, 200 - 30 * frame, 60 + 10 * frame);
}

// Frames named frame_0001.<suffix> on; false when the tool fails.
bool makeSequence(const QString &folder, const QString &format, const QString &suffix, int count,
    const QStringList &extra = QStringList(), const QSize &size = QSize(16, 8))
{
    QDir().mkpath(folder);
    // Frame 0 becomes frame_0001: convert gets -size 16x8 xc:rgb(20,200,60), then the extra
    // options, then format:path. The prefix decides what is written whatever the suffix says,
    // which lets a test put TIFF data under a .png name or ask for PNG24.
    for (int frame = 0; frame < count; ++frame) {
        const QRgb c = frameColour(frame);
        const QString path = QString("%1/frame_%2.%3").arg(folder).arg(frame + 1, 4, 10, QChar('0')).arg(suffix);
        if (!convert(QStringList {"-size", QString("%1x%2").arg(size.width()).arg(size.height()),
                         QString("xc:rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c))}
                << extra << format + ":" + path))
            return false;
    }
    return true;
}

QString framePath(const QString &folder, int frame, const QString &suffix)
{
    return QString("%1/frame_%2.%3").arg(folder).arg(frame + 1, 4, 10, QChar('0')).arg(suffix);
}

Media::ClipFiles clipOf(const QString &folder, const QString &suffix, const Util::FileType &type)
{
    Media::ClipFiles files;
    // Names the first image alone; the container finds the others. The type is handed over as
    // given, so it can contradict what the files hold.
    files.setPrimary(QUrl::fromLocalFile(framePath(folder, 0, suffix)));
    files.setContainerType(type);
    return files;
}

// The colour of the middle pixel of the next frame the stream and decoder deliver; nullopt at
// the end of the data or when the decoder gives no frame.
struct Delivered
{
    // While this is false the colour stays 0, whose alpha is 0 too, so it equals no frameColour
    // and a plain comparison of colours also fails for a missing frame.
    bool frame = false;
    QRgb colour = 0;
};

// One packet makes one picture here, so each successful call moves the pair on by one frame. An
// empty packet is the end of the data, and the decoder is then not called.
Delivered nextFrame(Media::VideoStream *stream, Media::ImageSeqDecoder &decoder)
{
    Delivered result;
    const Mem::ConstSection data = stream->getData();
    if (data.size() == 0)
        return result;
    int used = 0;
    int dropped = 0;
    const int status = decoder.decodeSomeData(data, used, dropped);
    // Consumed before the result is looked at, so that a packet the decoder refuses does not come
    // back on the next call; imageOfAnotherSize goes on to frame 2 this way.
    stream->consumeData(used);
    if (status != 2 || !decoder.haveFrame())
        return result;
    const Media::Picture picture = decoder.frame();
    const Media::Plane &plane = picture.plane(0);
    // For a 16x8 picture this is column 8 of row 4, so the pixel lies 4 rows and 32 bytes into the
    // plane. The row length comes from the plane, as rows may be padded.
    const int x = picture.fullSize().width() / 2;
    const int y = picture.fullSize().height() / 2;
    quint32 pixel;
    // The bytes B, G, R, A, read as one little-endian number, have the layout of QRgb. memcpy
    // copes with an address that is not aligned for a quint32.
    std::memcpy(&pixel, plane.mem().constUcharPtr() + y * plane.fullBytesPerLine() + 4 * x, 4);
    result.frame = true;
    result.colour = pixel | 0xFF000000u;
    return result;
}

// A picture whose every pixel differs from its neighbours' and from frame to frame, with alpha
// that varies too.
QImage patternImage(int frame, QImage::Format format)
{
    // Both sides are odd, so a mistake in row length or padding shifts the pixels and the
    // comparison fails. In frame 0 the pixel at (1, 0) is R 13, G 3, B 1, A 11; in frame 1 its red
    // is 42. The masks wrap larger sums: 36 * 13 = 468 becomes 212.
    QImage image(37, 19, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                qRgba((x * 13 + frame * 29) & 0xff, (y * 7 + x * 3) & 0xff, ((x ^ y) + frame * 5) & 0xff,
                    (x * 11 + y * 5 + frame * 3) & 0xff));
    }
    // An opaque black pixel in every frame, to be made the transparent colour.
    image.setPixel(3, 2, qRgba(0, 0, 0, 0xff));
    return image.convertToFormat(format);
}

// The picture of a frame as Qt's reader and the stream's fallback make it: 32-bit B, G, R, A.
QByteArray qtPicture(const QString &path)
{
    QImage image(path, "png");
    // RGB32 and ARGB32 share one memory layout and are left as they are; grey, palette and 16-bit
    // pictures are brought to RGB32, which drops their alpha.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    // Rows are joined without padding, as in deliveredPicture, so the two byte arrays can be
    // compared whole. A picture that did not load has no rows and gives an empty array.
    for (int y = 0; y < image.height(); ++y)
        bytes += QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), 4 * image.width());
    return bytes;
}

// Does what nextFrame does but keeps the whole picture, alpha included. The empty array returned
// at the end of the data or for a refused packet equals no expected picture.
QByteArray deliveredPicture(Media::VideoStream *stream, Media::ImageSeqDecoder &decoder)
{
    const Mem::ConstSection data = stream->getData();
    if (data.size() == 0)
        return QByteArray();
    int used = 0;
    int dropped = 0;
    const int status = decoder.decodeSomeData(data, used, dropped);
    stream->consumeData(used);
    if (status != 2 || !decoder.haveFrame())
        return QByteArray();
    const Media::Picture picture = decoder.frame();
    const Media::Plane &plane = picture.plane(0);
    QByteArray bytes;
    for (int y = 0; y < picture.fullSize().height(); ++y)
        bytes += QByteArray(reinterpret_cast<const char *>(plane.mem().constUcharPtr() + y * plane.fullBytesPerLine()),
            4 * picture.fullSize().width());
    return bytes;
}

} // namespace

class TestImageSeq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { ImageMagick::setImageMagickBinary(QString()); }

    void rasterSequences_data();
    void rasterSequences();
    void seekDeliversTheFrameSought();
    void qtFailureTurnsToTheConvertTool();
    void bothLoadersFailing();
    void dpxSequence();
    void refusedFormats_data();
    void refusedFormats();
    void extraAudio();
    void truncatedImageEndsTheData();
    void imageOfAnotherSize();
    void framesChangingAlpha();
    void pngFormsAsQtReadsThem_data();
    void pngFormsAsQtReadsThem();
    void containerThatCannotOpen_data();
    void containerThatCannotOpen();

private:
    QString folder(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestImageSeq::rasterSequences_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<int>("encodingId");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("png") << "png"
                         << "png" << Util::FileType::png() << Media::VideoEncoding::png().intId() << 0;
    QTest::newRow("bmp") << "bmp"
                         << "bmp" << Util::FileType::bmp() << Media::VideoEncoding::bmp().intId() << 0;
    QTest::newRow("tiff") << "tiff"
                          << "tif" << Util::FileType::tiff() << Media::VideoEncoding::tiff().intId() << 0;
    // JPEG and the JPEG 2000 row below lose detail, hence 4 levels of tolerance a channel; the
    // other formats must give the exact colour.
    QTest::newRow("jpeg") << "jpeg"
                          << "jpg" << Util::FileType::jpeg() << Media::VideoEncoding::jpeg().intId() << 4;
    QTest::newRow("JPEG 2000 through the convert tool")
        << "jp2"
        << "jp2" << Util::FileType::jpeg2000() << Media::VideoEncoding::jpeg2000().intId() << 4;
}

void TestImageSeq::rasterSequences()
{
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    QFETCH(Util::FileType, type);
    QFETCH(int, encodingId);
    QFETCH(int, tolerance);
    const QString dir = folder("raster_" + format);
    QVERIFY(makeSequence(dir, format, suffix, 5));

    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, suffix, type));
    QVERIFY(container.initialize());
    QVERIFY(container.initialized());
    QCOMPARE(container.frameCount(), 5);
    QCOMPARE(container.videoStreamCount(), 1);
    QCOMPARE(container.audioStreamCount(), 0);
    QCOMPARE(container.videoEncoding().intId(), encodingId);
    // The encoding names the file format, but what the stream hands out is already decoded to
    // 32-bit pixels, whatever that format is.
    QCOMPARE(container.videoEncoding().pixelPacking(), Media::FrameFormat::PackingBGRA);
    QCOMPARE(container.generatedPictureSize(), Media::FrameSize(16, 8));
    QCOMPARE(container.frameRate(), Media::FrameRate(24, 1, false));
    QVERIFY(container.startTimecode().isNull());
    QCOMPARE(container.clipName(), QString("raster_" + format));
    // Each image decodes without its neighbours, so decoding for frame 3 can start at frame 3.
    QCOMPARE(container.gopStartToDecode(3).value(), 3);
    QVERIFY(!container.seekAudio(0));

    Media::ImageSeqDecoder decoder(container.videoEncoding());
    QCOMPARE(decoder.initialize(), 2);
    for (int frame = 0; frame < 5; ++frame) {
        const Delivered delivered = nextFrame(container.videoStream(0), decoder);
        QVERIFY2(delivered.frame, qPrintable(QString("frame %1").arg(frame)));
        const QRgb expected = frameColour(frame);
        QVERIFY2(qAbs(qRed(delivered.colour) - qRed(expected)) <= tolerance
                && qAbs(qGreen(delivered.colour) - qGreen(expected)) <= tolerance
                && qAbs(qBlue(delivered.colour) - qBlue(expected)) <= tolerance,
            qPrintable(QString("frame %1: %2 for %3").arg(frame).arg(delivered.colour, 0, 16).arg(expected, 0, 16)));
        // The position is the frame to be read next, so it is 1 after frame 0 and 5 after the
        // last.
        QCOMPARE(container.pos(), frame + 1);
    }
    QCOMPARE(container.videoStream(0)->getData().size(), 0);
    QVERIFY(!capture.mentions("failed to load image file"));
}

void TestImageSeq::seekDeliversTheFrameSought()
{
    const QString dir = folder("seek");
    QVERIFY(makeSequence(dir, "png", "png", 5));
    Media::ImageSeqContainer container(clipOf(dir, "png", Util::FileType::png()));
    QVERIFY(container.initialize());
    Media::ImageSeqDecoder decoder(container.videoEncoding());
    decoder.initialize();
    Media::VideoStream *stream = container.videoStream(0);

    // A packet read but not consumed must not come out after a seek.
    QVERIFY(stream->getData().size() > 0);
    QVERIFY(container.seek(3));
    QCOMPARE(nextFrame(stream, decoder).colour, frameColour(3));
    QVERIFY(stream->getPacketByIndex(3).size() > 0);
    QVERIFY(container.seek(0));
    QCOMPARE(nextFrame(stream, decoder).colour, frameColour(0));
    QCOMPARE(nextFrame(stream, decoder).colour, frameColour(1));

    MessageCapture capture;
    QVERIFY(!container.seek(5));
    QVERIFY(!container.seek(-1));
    QVERIFY(capture.mentions("ImageSeqStream: seek to non-existent position 5"));
    // Indexes run from 0 to 4, so both seeks are refused. Frames 0 and 1 were read before them,
    // and the position must still be 2.
    QCOMPARE(container.pos(), 2);
}

void TestImageSeq::qtFailureTurnsToTheConvertTool()
{
    // TIFF bytes under PNG names: Qt, told the format, refuses them; the tool reads them by content.
    const QString dir = folder("disguised");
    QVERIFY(makeSequence(dir, "tiff", "png", 5));
    const QString calls = m_dir.filePath("disguised_calls");
    const QString wrapper = m_dir.filePath("counting-convert");
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Adds a line to the log for each call and then becomes the real tool with the same arguments,
    // so the pictures are the tool's own and the lines can be counted.
    script.write(QString("#!/bin/sh\necho call >> '%1'\nexec %2 \"$@\"\n").arg(calls, realTool).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    ImageMagick::setImageMagickBinary(wrapper);

    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, "png", Util::FileType::png()));
    QVERIFY(container.initialize());
    Media::ImageSeqDecoder decoder(container.videoEncoding());
    decoder.initialize();
    for (int frame = 0; frame < 5; ++frame)
        QCOMPARE(nextFrame(container.videoStream(0), decoder).colour, frameColour(frame));
    QCOMPARE(capture.count(QtWarningMsg, "failed to load image file using qimage"), 1);
    QFile log(calls);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Once a frame: the constructor's look at image 0 is frame 0's picture.
    QCOMPARE(log.readAll().count("call"), 5);
}

void TestImageSeq::bothLoadersFailing()
{
    const QString dir = folder("garbage");
    QDir().mkpath(dir);
    for (int frame = 0; frame < 5; ++frame) {
        QFile file(framePath(dir, frame, "png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image at all");
    }
    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, "png", Util::FileType::png()));
    // Opening succeeds although no image can be read; the trouble shows in the null encoding, the
    // empty size and a stream that ends at once.
    QVERIFY(container.initialize());
    QVERIFY(container.videoEncoding().isNull());
    QCOMPARE(container.generatedPictureSize(), Media::FrameSize());
    QCOMPARE(container.videoStream(0)->getData().size(), 0);
    QCOMPARE(capture.count(QtWarningMsg, "failed to load image file using qimage"), 1);
    QCOMPARE(capture.count(QtWarningMsg, "failed to load image file using imagemagick"), 1);
    // The opening quotation mark keeps the two messages above out of this count, as they go on
    // with "using". The two counted here come from the look at image 0 when the container is built
    // and from the getData call.
    QCOMPARE(capture.count(QtWarningMsg, "failed to load image file \""), 2);
}

void TestImageSeq::dpxSequence()
{
    const QString dir = folder("dpx");
    QVERIFY(makeSequence(dir, "dpx", "dpx", 5, {"-depth", "10"}));
    Media::ImageSeqContainer container(clipOf(dir, "dpx", Util::FileType::dpx()));
    QVERIFY(container.initialize());
    QCOMPARE(container.videoEncoding().intId(), Media::VideoEncoding::dpxRgb10().intId());
    QCOMPARE(container.videoEncoding().pixelPacking(), Media::FrameFormat::PackingBGRA);
    // No usable rates in the headers.
    QVERIFY(container.startTimecode().isNull());
    QCOMPARE(container.frameRate(), Media::FrameRate(24, 1, false));
    Media::ImageSeqDecoder decoder(container.videoEncoding());
    decoder.initialize();
    for (int frame = 0; frame < 5; ++frame) {
        const Delivered delivered = nextFrame(container.videoStream(0), decoder);
        QVERIFY(delivered.frame);
        // 10-bit code values through the linear table: within one level.
        const QRgb expected = frameColour(frame);
        // Level 20 is stored as 80 of 1023 and comes back as 19.9, which can end up as 19 or 20.
        QVERIFY(qAbs(qRed(delivered.colour) - qRed(expected)) <= 1);
        QVERIFY(qAbs(qBlue(delivered.colour) - qBlue(expected)) <= 1);
    }
}

void TestImageSeq::refusedFormats_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<QString>("warning");
    QTest::newRow("DNG") << "dng" << Util::FileType::dng() << "DNG Image format not supported on this platform";
    QTest::newRow("OpenEXR") << "exr" << Util::FileType::exr() << "OpenEXR Image format not supported on this platform";
    QTest::newRow("ARRIRAW") << "ari" << Util::FileType::ari() << "ArriRaw Image format not supported on this platform";
}

void TestImageSeq::refusedFormats()
{
    QFETCH(QString, suffix);
    QFETCH(Util::FileType, type);
    QFETCH(QString, warning);
    const QString dir = folder("refused_" + suffix);
    QDir().mkpath(dir);
    for (int frame = 0; frame < 5; ++frame) {
        QFile file(framePath(dir, frame, suffix));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sixty-four letters are no image of these formats, yet the warning names the format: the
        // refusal goes by the type given to clipOf.
        file.write(QByteArray(64, 'x'));
    }
    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, suffix, type));
    QVERIFY(container.initialize());
    QCOMPARE(container.frameCount(), 5);
    QCOMPARE(container.videoStream(0)->getData().size(), 0);
    // A second request finds no data either and warns again, so one look and two requests make 3
    // warnings.
    QCOMPARE(container.videoStream(0)->getData().size(), 0);
    // The constructor's look at image 0, then each request.
    QCOMPARE(capture.count(QtWarningMsg, warning), 3);
}

void TestImageSeq::extraAudio()
{
    const QString dir = folder("with_audio");
    QVERIFY(makeSequence(dir, "png", "png", 5));
    const QString raw = m_dir.filePath("tone.raw");
    const QByteArray samples = SoundFileTest::makeRaw(raw, "s16le", "pcm_s16le", 2, 48000);
    QVERIFY(!samples.isEmpty());
    const QString wav = m_dir.filePath("tone.wav");
    QVERIFY(SoundFileTest::wrapRaw(raw, "s16le", "pcm_s16le", 2, 48000, {}, wav));

    Media::ClipFiles files = clipOf(dir, "png", Util::FileType::png());
    // The second cannot be opened and is dropped without a message.
    files.setExtraAudio({QUrl::fromLocalFile(wav), QUrl::fromLocalFile(m_dir.filePath("missing.wav"))});
    Media::ImageSeqContainer container(files);
    QVERIFY(container.initialize());
    QCOMPARE(container.audioStreamCount(), 1);
    QVERIFY(container.audioStream(0));
    // With one stream open, index 1 is just past the end; it and -1 give null.
    QVERIFY(!container.audioStream(1));
    QVERIFY(!container.audioStream(-1));

    // Repositioning reaches the WAV file: what follows is the samples from that set on.
    QVERIFY(container.seekAudio(1000));
    // A set is one 16-bit sample for each of 2 channels, so 4 bytes, and set 1000 starts at byte
    // 4000.
    QCOMPARE(SoundFileTest::readStream(container.audioStream(0)), samples.mid(4000));
    QVERIFY(container.seekAudio(0));
    QCOMPARE(SoundFileTest::readStream(container.audioStream(0)), samples);
}

void TestImageSeq::truncatedImageEndsTheData()
{
    const QString dir = folder("truncated");
    QVERIFY(makeSequence(dir, "dpx", "dpx", 5, {"-depth", "10"}));
    QFile third(framePath(dir, 2, "dpx"));
    // Frame 2 loses its last byte, so its header still describes a picture that the file no longer
    // holds in full.
    QVERIFY(third.resize(third.size() - 1));
    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, "dpx", Util::FileType::dpx()));
    QVERIFY(container.initialize());
    Media::ImageSeqDecoder decoder(container.videoEncoding());
    decoder.initialize();
    QVERIFY(nextFrame(container.videoStream(0), decoder).frame);
    QVERIFY(nextFrame(container.videoStream(0), decoder).frame);
    QCOMPARE(container.videoStream(0)->getData().size(), 0);
    // The position stays at the image that could not be read, rather than moving past it.
    QCOMPARE(container.pos(), 2);
    // The frames after it are still there to seek to.
    QVERIFY(container.seek(3));
    // The mask clears the low eight bits, which hold blue in a QRgb; red and green have to match
    // exactly.
    QCOMPARE(nextFrame(container.videoStream(0), decoder).colour & 0xFFFFFF00u, frameColour(3) & 0xFFFFFF00u);
}

void TestImageSeq::framesChangingAlpha()
{
    // Frames with an alpha channel among opaque ones: each frame is read as its own format says,
    // none takes the previous frame's pixels.
    const QString dir = folder("png_alpha");
    const QString withAlpha = folder("png_alpha_frames");
    QVERIFY(makeSequence(dir, "PNG24", "png", 5));
    QVERIFY(makeSequence(withAlpha, "PNG32", "png", 5));
    // Frames 1 and 2 get alpha, so the five files run RGB, RGBA, RGBA, RGB, RGB and the stream
    // meets the change of format in both directions.
    for (int frame : {1, 2}) {
        // QFile::copy does not overwrite, so the old file has to go first.
        QVERIFY(QFile::remove(framePath(dir, frame, "png")));
        QVERIFY(QFile::copy(framePath(withAlpha, frame, "png"), framePath(dir, frame, "png")));
    }
    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, "png", Util::FileType::png()));
    QVERIFY(container.initialize());
    Media::ImageSeqDecoder decoder(container.videoEncoding());
    QCOMPARE(decoder.initialize(), 2);
    for (int frame = 0; frame < 5; ++frame) {
        const Delivered delivered = nextFrame(container.videoStream(0), decoder);
        QVERIFY2(delivered.frame, qPrintable(QString("frame %1").arg(frame)));
        QCOMPARE(delivered.colour, frameColour(frame));
    }
    QCOMPARE(container.videoStream(0)->getData().size(), 0);
    QVERIFY(!capture.mentions("failed to load image file"));
}

void TestImageSeq::pngFormsAsQtReadsThem_data()
{
    QTest::addColumn<int>("format");
    // Arguments of the convert tool that rewrite each frame, when not empty.
    QTest::addColumn<QStringList>("rewrite");
    // The frame written in another form (grey), or -1.
    QTest::addColumn<int>("greyFrame");
    // What the header of frame 0 says: colour type and interlace method; a chunk it holds.
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("interlace");
    QTest::addColumn<QByteArray>("chunk");
    const int rgb = QImage::Format_RGB32;
    const int argb = QImage::Format_ARGB32;
    QTest::newRow("8-bit RGB") << rgb << QStringList() << -1 << 2 << 0 << QByteArray("IDAT");
    QTest::newRow("8-bit RGBA") << argb << QStringList() << -1 << 6 << 0 << QByteArray("IDAT");
    QTest::newRow("8-bit RGB, interlaced")
        << rgb << QStringList {"-interlace", "PNG", "PNG24"} << -1 << 2 << 1 << QByteArray("IDAT");
    QTest::newRow("8-bit RGBA, interlaced")
        << argb << QStringList {"-interlace", "PNG", "PNG32"} << -1 << 6 << 1 << QByteArray("IDAT");
    // The pattern's black pixel at (3, 2) gives -transparent something to match, and colour type 2
    // makes the tool keep RGB and note the colour in a tRNS chunk instead of adding an alpha
    // channel.
    QTest::newRow("RGB with a transparent colour")
        << rgb << QStringList {"-transparent", "black", "-define", "png:color-type=2", "PNG24"} << -1 << 2 << 0
        << QByteArray("tRNS");
    QTest::newRow("8-bit RGB with a grey frame") << rgb << QStringList() << 2 << 2 << 0 << QByteArray("IDAT");
    QTest::newRow("8-bit grey") << int(QImage::Format_Grayscale8) << QStringList() << -1 << 0 << 0
                                << QByteArray("IDAT");
    QTest::newRow("palette") << int(QImage::Format_Indexed8) << QStringList() << -1 << 3 << 0 << QByteArray("PLTE");
    QTest::newRow("16-bit RGB") << int(QImage::Format_RGBX64) << QStringList() << -1 << 2 << 0 << QByteArray("IDAT");
    QTest::newRow("16-bit RGBA") << int(QImage::Format_RGBA64) << QStringList() << -1 << 6 << 0 << QByteArray("IDAT");
}

// Every PNG form gives the picture Qt makes of it, whichever decoder reads it (the kit's takes
// 8-bit RGB and RGBA, three frames ahead), in order and after seeks back and forth.
void TestImageSeq::pngFormsAsQtReadsThem()
{
    QFETCH(int, format);
    QFETCH(QStringList, rewrite);
    QFETCH(int, greyFrame);
    QFETCH(int, colourType);
    QFETCH(int, interlace);
    QFETCH(QByteArray, chunk);
    // The total length of the arguments tells apart rows with the same pixel format, such as 18
    // for the interlaced RGB row. The plain RGB row and the one with a grey frame share a folder,
    // since both have length 0; all six files are written anew each time.
    const QString dir = folder(QStringLiteral("png_form_%1_%2").arg(format).arg(rewrite.join(QString()).size()));
    QDir().mkpath(dir);
    const int count = 6;
    QList<QByteArray> expected;
    for (int frame = 0; frame < count; ++frame) {
        const QString path = framePath(dir, frame, "png");
        const auto form = frame == greyFrame ? QImage::Format_Grayscale8 : QImage::Format(format);
        QVERIFY(patternImage(frame, form).save(path, "PNG"));
        if (!rewrite.isEmpty()) {
            // For {-interlace, PNG, PNG24} this runs convert path -interlace PNG PNG24:path, which
            // replaces the file in place.
            QStringList arguments {path};
            arguments << rewrite.mid(0, rewrite.size() - 1) << rewrite.last() + ":" + path;
            QVERIFY(convert(arguments));
        }
        expected << qtPicture(path);
        QCOMPARE(expected.last().size(), 4 * 37 * 19);
    }
    const QByteArray first = SoundFileTest::readFile(framePath(dir, 0, "png"));
    // In a PNG file 8 bytes of signature, 8 of chunk length and type, 8 of width and height and 1
    // of bit depth come before the colour type, so it is byte 25; compression and filter follow,
    // and interlace is byte 28. Without these checks a writer that chose another form would leave
    // the row testing something else.
    QCOMPARE(int(quint8(first.at(25))), colourType);
    QCOMPARE(int(quint8(first.at(28))), interlace);
    QVERIFY(first.contains(chunk));
    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, "png", Util::FileType::png()));
    QVERIFY(container.initialize());
    QCOMPARE(container.videoEncoding().pixelPacking(), Media::FrameFormat::PackingBGRA);
    Media::ImageSeqDecoder decoder(container.videoEncoding());
    QCOMPARE(decoder.initialize(), 2);
    Media::VideoStream *stream = container.videoStream(0);
    // Runs read in order from their first frame, which is sought unless the stream stands there.
    const QList<QPair<int, int>> runs {{0, 4}, {1, 2}, {4, 2}, {2, 1}, {0, 3}};
    // The runs read frames 0 to 3, 1 and 2, 4 and 5, then 2, then 0 to 2. At the first seek, from
    // 4 back to 1, pictures prepared ahead for frames 4 and 5 may be waiting and must not come
    // out.
    for (const auto &run : runs) {
        // True for every run but the first, which therefore reads from where opening left the
        // stream.
        if (run.first != container.pos())
            QVERIFY(container.seek(run.first));
        for (int frame = run.first; frame < run.first + run.second; ++frame)
            QVERIFY2(deliveredPicture(stream, decoder) == expected.at(frame),
                qPrintable(QString("frame %1 of the run from %2").arg(frame).arg(run.first)));
    }
    QVERIFY(!capture.mentions("failed to load image file"));
}

void TestImageSeq::imageOfAnotherSize()
{
    const QString dir = folder("sizes");
    QVERIFY(makeSequence(dir, "png", "png", 5));
    // Replaces frame 1 by a picture of 8 * 8 * 4 = 256 bytes, where the sequence's own have 16 * 8
    // * 4 = 512.
    QVERIFY(convert({"-size", "8x8", "xc:white", "png:" + framePath(dir, 1, "png")}));
    MessageCapture capture;
    Media::ImageSeqContainer container(clipOf(dir, "png", Util::FileType::png()));
    QVERIFY(container.initialize());
    Media::ImageSeqDecoder decoder(container.videoEncoding());
    decoder.initialize();
    QCOMPARE(nextFrame(container.videoStream(0), decoder).colour, frameColour(0));
    // The previous picture must not go out as frame 1.
    QVERIFY(!nextFrame(container.videoStream(0), decoder).frame);
    // The decoder has also let go of frame 0's picture, so a caller that looks at haveFrame alone
    // is not misled.
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.mentions("ImageSeqDecoder: packet of 256 bytes for a picture of 512"));
    QCOMPARE(nextFrame(container.videoStream(0), decoder).colour, frameColour(2));
}

void TestImageSeq::containerThatCannotOpen_data()
{
    QTest::addColumn<QUrl>("primary");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not a file url") << QUrl("http://example.invalid/seq/frame_0001.png")
                                    << "ImageSeqContainer: not a file url";
    QTest::newRow("missing folder") << QUrl::fromLocalFile("/nonexistent-folder/frame_0001.png")
                                    << "ImageSeqContainer: doesn't exist: \"/nonexistent-folder\"";
}

void TestImageSeq::containerThatCannotOpen()
{
    QFETCH(QUrl, primary);
    QFETCH(QString, warning);
    Media::ClipFiles files;
    files.setPrimary(primary);
    files.setContainerType(Util::FileType::png());
    MessageCapture capture;
    Media::ImageSeqContainer container(files);
    QVERIFY(!container.initialize());
    QVERIFY(capture.mentions(warning));
    QVERIFY(!container.initialized());
    // The getters have to answer with empty or default values on a container that did not open,
    // and with no images even frame 0 is out of range for seek.
    QCOMPARE(container.videoStreamCount(), 0);
    QCOMPARE(container.frameCount(), 0);
    QCOMPARE(container.pos(), 0);
    QVERIFY(!container.seek(0));
    QVERIFY(container.videoEncoding().isNull());
    QCOMPARE(container.frameRate(), Media::FrameRate(24, 1, false));
    QVERIFY(container.startTimecode().isNull());
    QCOMPARE(container.clipName(), container.dir().dirName());
}

QTEST_GUILESS_MAIN(TestImageSeq)
#include "tst_imageseq.moc"
