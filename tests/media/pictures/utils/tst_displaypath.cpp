/*
 * Compares the display path, from a decoded video frame to a 4:4:4 picture, a QImage and a scaled
 * RGB picture, with libswscale and with itself. The ffmpeg program generates clips,
 * decodeFirstPicture reads them back as an AVFrame, and pictureOf lays a picture over that frame
 * without copying. The frame and its list of blocks must therefore outlive the picture. Against
 * libswscale a small difference per channel is allowed, while one pass and two steps must agree
 * byte for byte on random pictures. Further tests check copies after the frame is gone and
 * conversions run in turn.
 */
#include "media/kernels/PlanarScalers.h"
#include "media/pictures/utils/PictureUtils.h"

#include "PictureTestSupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>

using namespace Media;
using namespace PictureTestSupport;

namespace {

// av_frame_free wants the address of the pointer and clears it, which touches only this parameter.
// It also drops the frame's references to its buffers.
struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// The first picture of a clip, as libavcodec decodes it. "v210" clips are read as stored: their
// packet is the picture (what the uncompressed decoders hand on), copied into a frame of bytes.
FramePtr decodeFirstPicture(const QString &path, bool storedBytes)
{
    // A failed open leaves nothing to close, hence the early return. After that there is a single
    // way out, past the three free calls at the end, which accept pointers that are still null.
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    FramePtr result;
    const AVCodec *codec = nullptr;
    // A negative number means that no usable video stream was found. Then no codec context is
    // made, the reading loop is skipped and the result stays null.
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
        : -1;
    AVCodecContext *context = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    if (context && avcodec_parameters_to_context(context, format->streams[stream]->codecpar) >= 0
        && avcodec_open2(context, codec, nullptr) >= 0) {
        // The result is tested before reading, so no further packet is fetched once there is a
        // picture. A packet that gives no frame yet just leads to the next one.
        while (!result && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream) {
                if (storedBytes) {
                    result.reset(av_frame_alloc());
                    // The stored form has no pixel format that libswscale could read, so such a
                    // frame must not be passed to referenceOf, which relies on this field.
                    result->format = AV_PIX_FMT_NONE;
                    result->width = context->width;
                    result->height = context->height;
                    // The bytes are copied because the packet is released below. Held in buf[0],
                    // they are freed together with the frame, and data[0] merely points at them.
                    result->buf[0] = av_buffer_alloc(packet->size);
                    memcpy(result->buf[0]->data, packet->data, size_t(packet->size));
                    result->data[0] = result->buf[0]->data;
                    // Works for a packet that is nothing but equally long lines. 96 pixels of v210
                    // take 256 bytes, so 64 lines make 16384 bytes, and 16384 / 64 gives 256
                    // again.
                    result->linesize[0] = packet->size / context->height;
                } else if (avcodec_send_packet(context, packet) >= 0) {
                    FramePtr frame(av_frame_alloc());
                    if (avcodec_receive_frame(context, frame.get()) >= 0)
                        result = std::move(frame);
                }
            }
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return result;
}

// A picture over the frame's own memory (it stays the frame's).
Picture pictureOf(const AVFrame *frame, FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    QList<Mem::BlockRef> &blocks)
{
    const FrameGeometry geometry = FrameGeometry::simple(frame->width, frame->height);
    // The sections depend on the references in blocks, not on the frame. The order in which the
    // arguments of planar() are evaluated is unspecified, but each call appends and reads its own
    // entry, so only the order within the list can vary.
    auto section = [&](int plane, int lines) {
        blocks << Mem::BlockRef::unowned(frame->data[plane], frame->linesize[plane] * lines);
        return blocks.last().section();
    };
    const auto physical = FrameFormat::PhysicalDominanceTopFieldFirst;
    if (packing == FrameFormat::PackingYUV420P || packing == FrameFormat::PackingYUV422P
        || packing == FrameFormat::PackingYUV422P10) {
        // An odd height rounds up, since the last luma line needs a chroma line too: 23 lines have
        // 12 chroma lines. In 4:2:2 each line has its own chroma.
        const int chromaLines = packing == FrameFormat::PackingYUV420P ? (frame->height + 1) / 2 : frame->height;
        return Picture::planar(packing, dominance, physical, geometry, section(0, frame->height), frame->linesize[0],
            section(1, chromaLines), frame->linesize[1], section(2, chromaLines), frame->linesize[2]);
    }
    return Picture::packed(
        packing, dominance, physical, geometry, section(0, frame->height), frame->linesize[0], ColorTable());
}

// Per channel, the largest and the mean absolute difference of two planes of samples.
struct Error
{
    int largest = 0;
    double mean = 0;
};

// Width counts samples and step is the distance between two samples of one channel: 1 in a plane,
// 3 in packed RGB with the pointer offset to the channel. Strides are in bytes and may differ.
// Width and height must not be 0, because the mean divides by them.
Error compare(const quint8 *a, int aStride, const quint8 *b, int bStride, int width, int height, int step = 1)
{
    Error error;
    qint64 sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int d = qAbs(int(a[y * aStride + x * step]) - int(b[y * bStride + x * step]));
            error.largest = qMax(error.largest, d);
            sum += d;
        }
    error.mean = double(sum) / (double(width) * height);
    return error;
}

// libswscale's rendering of the frame in another format and size.
FramePtr referenceOf(const AVFrame *frame, AVPixelFormat format, int width, int height, int flags)
{
    FramePtr out(av_frame_alloc());
    out->format = format;
    out->width = width;
    out->height = height;
    // Format and size have to be set before this call, which derives the planes from them. It may
    // pad the lines, so readers of the result must step by linesize and not by width.
    av_frame_get_buffer(out.get(), 0);
    SwsContext *context = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
        format, flags, nullptr, nullptr, nullptr);
    sws_scale(context, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    sws_freeContext(context);
    return out;
}

} // namespace

class TestDisplayPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void displayPathBesideLibswscale_data();
    void displayPathBesideLibswscale();
    void copiesOutliveTheDecoderBuffer();
    void onePassAsTwoSteps_data();
    void onePassAsTwoSteps();
    void displayImagesOneAfterAnother();

private:
    FramePtr clip(const QString &pixelFormat, const QString &codec, const QSize &size);

    // Removes itself and the clips in it when the test object is destroyed.
    QTemporaryDir m_folder;
    QString m_ffmpeg;
};

void TestDisplayPath::initTestCase()
{
    // QtTest runs this slot first, and a failure here keeps the other tests from running, so they
    // can count on the program and the folder.
    m_ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY2(!m_ffmpeg.isEmpty(), "ffmpeg is installed by scripts/setup");
    QVERIFY(m_folder.isValid());
}

// Writes a clip of one generated picture and returns that picture decoded, or null after a
// failure. For v210 the frame holds the stored bytes instead of decoded samples.
FramePtr TestDisplayPath::clip(const QString &pixelFormat, const QString &codec, const QSize &size)
{
    // The name is built from all three arguments, so different clips do not overwrite each other.
    // displayPathBesideLibswscale builds the same name to read a v210 clip again, so the two
    // patterns must stay alike.
    const QString path
        = m_folder.filePath(QString("%1-%2-%3x%4.nut").arg(pixelFormat, codec).arg(size.width()).arg(size.height()));
    QProcess ffmpeg;
    ffmpeg.start(m_ffmpeg,
        {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
            QString("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height()), "-frames:v", "1", "-c:v",
            codec, "-pix_fmt", pixelFormat, path});
    // Waiting also fails if the program cannot start or takes longer than 60 seconds. The exit
    // code is only looked at once it has finished.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning() << ffmpeg.readAllStandardError();
        return nullptr;
    }
    return decodeFirstPicture(path, codec == "v210");
}

// Needed for the columns of these two enumerations in the data tables.
Q_DECLARE_METATYPE(Media::FrameFormat::PixelPacking)
Q_DECLARE_METATYPE(Media::FrameFormat::PhysicalDominance)

void TestDisplayPath::displayPathBesideLibswscale_data()
{
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<FrameFormat::PixelPacking>("packing");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("interlaced");
    // The largest difference per channel to libswscale's rendering (Y, Cb, Cr, point sampling), and
    // per RGB channel (image and scaled): 8-bit chroma repeats, deeper samples drop their low bits
    // where libswscale rounds, and the RGB matrices round differently.
    QTest::addColumn<QVector<int>>("largest");
    QTest::addColumn<int>("rgbLargest");

    QTest::newRow("uyvy422") << "uyvy422"
                             << "rawvideo" << FrameFormat::PackingUYVY422 << QSize(96, 64) << false
                             << QVector<int> {0, 0, 0} << 2;
    QTest::newRow("yuv420p") << "yuv420p"
                             << "rawvideo" << FrameFormat::PackingYUV420P << QSize(96, 64) << false
                             << QVector<int> {0, 0, 0} << 2;
    // The 10-bit sample 515 shows where a chroma difference of 1 comes from: dropping the two low
    // bits gives 128, rounding 515 / 4 = 128.75 gives 129.
    QTest::newRow("yuv422p10") << "yuv422p10le"
                               << "rawvideo" << FrameFormat::PackingYUV422P10 << QSize(96, 64) << false
                               << QVector<int> {0, 1, 1} << 3;
    QTest::newRow("v210") << "yuv422p10le"
                          << "v210" << FrameFormat::PackingUYVY10 << QSize(96, 64) << false << QVector<int> {0, 1, 1}
                          << 3;
    QTest::newRow("rgb24") << "rgb24"
                           << "rawvideo" << FrameFormat::PackingRGB << QSize(96, 64) << false << QVector<int> {1, 1, 1}
                           << 4;
    QTest::newRow("1080i uyvy422") << "uyvy422"
                                   << "rawvideo" << FrameFormat::PackingUYVY422 << QSize(1920, 1080) << true
                                   << QVector<int> {0, 0, 0} << 2;
}

void TestDisplayPath::displayPathBesideLibswscale()
{
    QFETCH(QString, pixelFormat);
    QFETCH(QString, codec);
    QFETCH(FrameFormat::PixelPacking, packing);
    QFETCH(QSize, size);
    QFETCH(bool, interlaced);
    QFETCH(QVector<int>, largest);
    QFETCH(int, rgbLargest);

    const FramePtr frame = clip(pixelFormat, codec, size);
    QVERIFY(frame);
    // Has to live as long as source, whose planes turn null once these references are gone.
    QList<Mem::BlockRef> blocks;
    const Picture source = pictureOf(frame.get(), packing,
        interlaced ? FrameFormat::DominanceTopFieldFirst : FrameFormat::DominanceProgressive, blocks);
    QVERIFY(!source.isNull());

    // The reference reads the clip as libavcodec decodes it.
    FramePtr decoded;
    // Only borrows a frame, which is why decoded is declared outside the branch below. For v210
    // the first frame holds packed bytes, so the same clip is decoded a second time into samples
    // that libswscale can read.
    const AVFrame *reference = frame.get();
    if (codec == "v210") {
        decoded = decodeFirstPicture(
            m_folder.filePath(QString("%1-%2-%3x%4.nut").arg(pixelFormat, codec).arg(size.width()).arg(size.height())),
            false);
        reference = decoded.get();
    }

    // Has the size of the source, so this step changes only the packing. It is kept for the
    // scaling check further down, which starts from it.
    OwnedPicture display = makePicture(FrameFormat::PackingYUV444P, FrameGeometry::simple(size.width(), size.height()),
        source.dominance(), FrameFormat::PhysicalDominanceTopFieldFirst);
    PictureUtils::convertDisplay(display.picture(), source);
    const FramePtr expected444 = referenceOf(reference, AV_PIX_FMT_YUV444P, size.width(), size.height(), SWS_POINT);
    for (int plane = 0; plane < 3; ++plane) {
        // The width stands in for the stride, which holds because the owned 4:4:4 planes have
        // lines without padding. The reference may have padding and brings its own linesize.
        const Error error = compare(display.picture().plane(plane).mem().quint8Ptr(), size.width(),
            expected444->data[plane], expected444->linesize[plane], size.width(), size.height());
        qInfo("%s plane %d: largest %d, mean %.3f", qPrintable(pixelFormat), plane, error.largest, error.mean);
        QVERIFY2(error.largest <= largest[plane], qPrintable(QString::number(error.largest)));
    }

    // The image of the display window.
    const QImage image = source.convertDisplayToQImage();
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGB888);
    const FramePtr expectedImage = referenceOf(reference, AV_PIX_FMT_RGB24, size.width(), size.height(), SWS_POINT);
    // Adding the channel to the pointer and stepping by 3 picks out R, G or B. QImage rounds its
    // lines up to a multiple of 4 bytes, so its stride comes from bytesPerLine().
    for (int channel = 0; channel < 3; ++channel) {
        const Error error = compare(image.constBits() + channel, image.bytesPerLine(), expectedImage->data[0] + channel,
            expectedImage->linesize[0], size.width(), size.height(), 3);
        qInfo(
            "%s image channel %d: largest %d, mean %.3f", qPrintable(pixelFormat), channel, error.largest, error.mean);
        QVERIFY(error.largest <= rgbLargest);
    }

    // Scaled to half size into RGB, as the display shows it: nearest samples (16.16 columns, lines
    // in field pairs) beside libswscale's full-size RGB at the same positions.
    const int width = size.width() / 2;
    const int height = size.height() / 2;
    OwnedPicture rgb = makePicture(FrameFormat::PackingRGB, width, height);
    // Starts from the 4:4:4 picture made above, so the errors of both steps add up in this
    // comparison.
    PictureUtils::scaleAndConvert(rgb.picture(), display.picture());
    QByteArray sampled;
    // Builds the expected half-size picture from the full-size reference, without padding. For 96
    // columns into 48 the step is 96 * 65536 / 48 = 131072, so column 5 reads 5 * 131072 >> 16 =
    // 10. Lines come from pairSourceLine, as they are chosen in field pairs.
    for (int y = 0; y < height; ++y) {
        const quint8 *line
            = expectedImage->data[0] + pairSourceLine(size.height(), height, y) * expectedImage->linesize[0];
        for (int x = 0; x < width; ++x)
            sampled.append((const char *)line + 3 * ((x * (qint64(size.width()) * 65536 / width)) >> 16), 3);
    }
    for (int channel = 0; channel < 3; ++channel) {
        const Error error = compare(rgb.picture().yPlane().mem().quint8Ptr() + channel, 3 * width,
            (const quint8 *)sampled.constData() + channel, 3 * width, width, height, 3);
        qInfo("%s scaled rgb channel %d: largest %d, mean %.3f", qPrintable(pixelFormat), channel, error.largest,
            error.mean);
        QVERIFY(error.largest <= rgbLargest);
    }
}

void TestDisplayPath::onePassAsTwoSteps_data()
{
    QTest::addColumn<FrameFormat::PixelPacking>("packing");
    // The source's full size and its display window's top and height.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addColumn<FrameFormat::PhysicalDominance>("physical");
    QTest::addColumn<FrameFormat::PixelPacking>("destination");
    QTest::addColumn<QSize>("scaled");
    const auto uyvy = FrameFormat::PackingUYVY422;
    const auto yuyv = FrameFormat::PackingYUV422;
    const auto yuv420 = FrameFormat::PackingYUV420P;
    const auto rgb = FrameFormat::PackingRGB;
    const auto studio = FrameFormat::PackingRGBStudio;
    const auto top = FrameFormat::PhysicalDominanceTopFieldFirst;
    const auto bottom = FrameFormat::PhysicalDominanceBottomFieldFirst;
    QTest::newRow("UYVY, UHD to 960x540") << uyvy << QSize(3840, 2160) << 0 << 2160 << top << rgb << QSize(960, 540);
    QTest::newRow("YUYV, to a third") << yuyv << QSize(96, 66) << 0 << 66 << top << rgb << QSize(32, 22);
    QTest::newRow("4:2:0, UHD to 960x540") << yuv420 << QSize(3840, 2160) << 0 << 2160 << top << rgb << QSize(960, 540);
    // Neither ratio is whole, 37 / 20 = 1.85 and 23 / 11 = 2.09, and the odd source sizes leave a
    // last column and a last line that share their chroma with no neighbour.
    QTest::newRow("4:2:0, odd sizes") << yuv420 << QSize(37, 23) << 0 << 23 << top << rgb << QSize(20, 11);
    QTest::newRow("UYVY, larger") << uyvy << QSize(40, 20) << 0 << 20 << top << rgb << QSize(67, 31);
    QTest::newRow("UYVY, studio range") << uyvy << QSize(64, 32) << 0 << 32 << top << studio << QSize(32, 16);
    QTest::newRow("4:2:0, studio range") << yuv420 << QSize(64, 32) << 0 << 32 << top << studio << QSize(32, 16);
    // A display window below the frame's top lines (an odd first line for 4:2:0's chroma).
    QTest::newRow("UYVY, window") << uyvy << QSize(64, 40) << 8 << 30 << top << rgb << QSize(32, 15);
    QTest::newRow("4:2:0, window from an odd line")
        << yuv420 << QSize(64, 40) << 3 << 30 << top << rgb << QSize(32, 15);
    // What the one pass leaves to the two steps.
    QTest::newRow("UYVY, odd width") << uyvy << QSize(37, 20) << 0 << 20 << top << rgb << QSize(18, 10);
    // The working picture is made with the top field first, so a source with the bottom field
    // first differs from it in field order.
    QTest::newRow("4:2:0, fields swapped") << yuv420 << QSize(64, 32) << 0 << 32 << bottom << rgb << QSize(32, 16);
    QTest::newRow("4:2:2 planar") << FrameFormat::PackingYUV422P << QSize(64, 32) << 0 << 32 << top << rgb
                                  << QSize(32, 16);
}

// The display path in one pass gives the bytes of its two steps, and so does the picture's image.
void TestDisplayPath::onePassAsTwoSteps()
{
    QFETCH(FrameFormat::PixelPacking, packing);
    QFETCH(QSize, size);
    QFETCH(int, top);
    QFETCH(int, height);
    QFETCH(FrameFormat::PhysicalDominance, physical);
    QFETCH(FrameFormat::PixelPacking, destination);
    QFETCH(QSize, scaled);
    const FrameGeometry geometry(FrameSize(size.width(), size.height()), QRect(0, top, size.width(), height));
    const OwnedPicture source = makePicture(packing, geometry, FrameFormat::DominanceProgressive, physical);
    // The fixed seed gives the same bytes in each run. Random bytes also reach values outside the
    // nominal video range, where clamping to 0 and 255 matters.
    fillRandom(source, 7);
    // Sized to the display window and not to the frame, because only the window is converted.
    const auto workingPicture = [&]() {
        return makePicture(FrameFormat::PackingYUV444P, FrameGeometry::simple(size.width(), height),
            FrameFormat::DominanceProgressive, FrameFormat::PhysicalDominanceTopFieldFirst);
    };
    OwnedPicture twoStepsWorking = workingPicture();
    OwnedPicture twoSteps = makePicture(destination, scaled.width(), scaled.height());
    // Both destinations start from 0, so bytes that neither path writes compare equal and do not
    // fail the test by chance.
    fill(twoSteps, 0);
    PictureUtils::convertDisplay(twoStepsWorking.picture(), source.picture());
    PictureUtils::scaleAndConvert(twoSteps.picture(), twoStepsWorking.picture());
    // A fresh working picture, so that the single pass cannot find the result of the two steps
    // already in it.
    OwnedPicture working = workingPicture();
    OwnedPicture onePass = makePicture(destination, scaled.width(), scaled.height());
    fill(onePass, 0);
    PictureUtils::convertDisplayScaled(onePass.picture(), working.picture(), source.picture());
    QVERIFY(allBytes(onePass.picture()) == allBytes(twoSteps.picture()));

    // The image: the 4:4:4 form at its own size into RGB.
    if (destination != FrameFormat::PackingRGB)
        return;
    // The image is made from the source alone and has no destination packing to choose, so rows
    // with another destination have ended above. Scaling to the same size leaves just the
    // conversion to RGB.
    OwnedPicture whole = makePicture(FrameFormat::PackingRGB, size.width(), height);
    PictureUtils::scaleAndConvert(whole.picture(), twoStepsWorking.picture());
    const QImage image = source.picture().convertDisplayToQImage();
    QCOMPARE(image.size(), QSize(size.width(), height));
    // Compared line by line because the strides differ for some widths: 37 pixels are 111 bytes,
    // which QImage pads to 112, while the owned picture is read at 3 * width.
    for (int y = 0; y < height; ++y)
        QVERIFY2(QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), 3 * size.width())
                == QByteArray(whole.picture().yPlane().mem().constCharPtr() + y * 3 * size.width(), 3 * size.width()),
            qPrintable(QString("image line %1").arg(y)));
}

void TestDisplayPath::copiesOutliveTheDecoderBuffer()
{
    FramePtr frame = clip("yuv420p", "rawvideo", QSize(64, 48));
    QVERIFY(frame);
    QList<Mem::BlockRef> blocks;
    const Picture source
        = pictureOf(frame.get(), FrameFormat::PackingYUV420P, FrameFormat::DominanceProgressive, blocks);
    // Saved while the frame is alive, since nothing can be read from source after the release
    // below.
    const QByteArray pixels = allBytes(source);
    const OwnedPicture copy = OwnedPicture::createByCopying(source);
    const QSharedPointer<OwnedPicture> shared = OwnedPicture::createByCopyingPtr(source);
    // The references go first and the frame second, so the planes are already null when their
    // bytes are freed.
    blocks.clear();
    frame.reset();
    QVERIFY(source.yPlane().mem().isNull());
    // Only the luma plane, 64 * 48 = 3072 bytes, is compared with the frame, which requires a luma
    // line size of 64. The chroma strides of frame and copy may differ, while the two copies are
    // laid out alike and can be compared whole.
    QCOMPARE(allBytes(copy.picture()).left(64 * 48), pixels.left(64 * 48));
    QCOMPARE(allBytes(shared->picture()), allBytes(copy.picture()));
    QCOMPARE(copy.picture().pixelPacking(), FrameFormat::PackingYUV420P);
}

// The display's conversions on one thread share their working picture: each image is its own
// picture's, whatever came before at that size or another.
void TestDisplayPath::displayImagesOneAfterAnother()
{
    // One list serves all three frames and is declared before the pictures, which need its
    // references until the last conversion.
    QList<Mem::BlockRef> blocks;
    const FramePtr yuv = clip("yuv420p", "rawvideo", QSize(96, 64));
    const FramePtr uyvy = clip("uyvy422", "rawvideo", QSize(96, 64));
    const FramePtr large = clip("yuv420p", "rawvideo", QSize(128, 96));
    QVERIFY(yuv && uyvy && large);
    const Picture first = pictureOf(yuv.get(), FrameFormat::PackingYUV420P, FrameFormat::DominanceProgressive, blocks);
    const Picture second
        = pictureOf(uyvy.get(), FrameFormat::PackingUYVY422, FrameFormat::DominanceTopFieldFirst, blocks);
    const Picture other
        = pictureOf(large.get(), FrameFormat::PackingYUV420P, FrameFormat::DominanceProgressive, blocks);
    // These first results are the yardstick for the repeats below. The larger picture comes last,
    // so the repeat of the first one follows a conversion at another size.
    const QImage alone = first.convertDisplayToQImage();
    const QImage interlaced = second.convertDisplayToQImage();
    const QImage larger = other.convertDisplayToQImage();
    QCOMPARE(larger.size(), QSize(128, 96));
    QCOMPARE(first.convertDisplayToQImage(), alone);
    QCOMPARE(second.convertDisplayToQImage(), interlaced);
    QImage elsewhere;
    // Joined in the same statement, so elsewhere is complete before it is compared and the
    // captured references stay valid for the thread's whole run.
    std::thread([&] { elsewhere = first.convertDisplayToQImage(); }).join();
    QCOMPARE(elsewhere, alone);
}

// A QCoreApplication is enough here, as QImage needs no window system, so the test also runs
// without a display.
QTEST_GUILESS_MAIN(TestDisplayPath)
#include "tst_displaypath.moc"
