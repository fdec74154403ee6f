/*
 * Checks video encodings as value objects: how they are built, compared, modified, printed and
 * streamed, together with the descriptor and bit rate types used beside them. Encodings come from
 * named factory functions or constructors, and each test changes only its own copies. Stream tests
 * pass bytes through small helpers, some produced by the stream operator and some assembled by
 * hand, so both directions are checked against a fixed layout. Refusals are reported as warnings,
 * which a message capture collects; tests compare the exact texts and clear the capture before the
 * next stage.
 */
#include "MessageCapture.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoDescriptor.h"
#include "media/encodings/VideoEncoding.h"

#include <QBuffer>
#include <QDataStream>
#include <QRect>
#include <QtTest>

#include <limits>

using Media::AspectRatio;
using Media::FourCC;
using Media::FrameFormat;
using Media::FrameGeometry;
using Media::FrameRate;
using Media::FrameSize;
using Media::VideoEncoding;

namespace {

// Serialises one encoding into a fresh buffer. The byte order is set on the stream before anything
// is written, because the encoding's fields follow the stream's order.
QByteArray write(const VideoEncoding &encoding, QDataStream::ByteOrder order = QDataStream::BigEndian)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(order);
    stream << encoding;
    return bytes;
}

// Reads one encoding from bytes in QDataStream's default big-endian order. The target starts as a
// real encoding: a null one would look just like the result the failure tests expect, and an
// operator that left its target untouched would go unnoticed.
VideoEncoding read(const QByteArray &bytes, QDataStream::Status *status = nullptr)
{
    QDataStream stream(bytes);
    VideoEncoding encoding = VideoEncoding::dv50Pal(); // must be replaced whatever happens
    stream >> encoding;
    if (status)
        *status = stream.status();
    return encoding;
}

// Builds stream input without using the stream operator, so a reading test does not depend on the
// writing side. For example, 1400 is 0x578 and becomes the bytes 00 00 05 78.
QByteArray be32(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 value : values) {
        // Shifting the unsigned form keeps negative input well defined: -1 becomes ff ff ff ff.
        const quint32 v = quint32(value);
        bytes.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    }
    return bytes;
}

QString debugText(const VideoEncoding &encoding)
{
    QString text;
    // The temporary QDebug ends with this statement, so the text is complete before it is
    // returned.
    QDebug(&text) << encoding;
    return text;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot with the same name before it, and that slot then runs once per row. No slot
// relies on state left by another.
class TestVideoEncoding : public QObject
{
    Q_OBJECT

private slots:
    void nullEncoding();
    void nullDependsOnTypeOnly();
    void constructorsFillTheirFields();
    void fourccByFrameRate();
    void displayRectStartsAtColumnZero();
    void displayAspectRatio();
    void exactComparison();
    void noPredefinedFrameSize_data();
    void noPredefinedFrameSize();
    void dnxhrFromCompressionId_data();
    void dnxhrFromCompressionId();
    void higherBitDepth_data();
    void higherBitDepth();
    void guardedGeometryAndPacking();
    void guardedDominances();
    void plainSetters();
    void debugForm();
    void goldenBytes_data();
    void goldenBytes();
    void littleEndianStream();
    void readingTakesTheCatalogueEntry();
    void readingFillsAMissingGeometry();
    void readingRefusesAContradictingGeometry();
    void readingUnknownIds();
    void truncatedStream_data();
    void truncatedStream();
    void descriptorIndexStart();
    void descriptorJson();
    void bitRates();
};

// A default-constructed encoding must report optional values as absent, not as present defaults.
// Pixel packing is the exception in form: it has no absent state here and uses its own invalid
// value.
void TestVideoEncoding::nullEncoding()
{
    const VideoEncoding encoding;
    QVERIFY(encoding.isNull());
    QVERIFY(!encoding.isComplete());
    QCOMPARE(encoding.intId(), 0);
    QCOMPARE(encoding.type(), VideoEncoding::TypeNull);
    QVERIFY(encoding.internalName().isNull());
    QVERIFY(encoding.userName().isNull());
    QVERIFY(encoding.geometry().isNull());
    QCOMPARE(encoding.pixelPacking(), FrameFormat::PackingInvalid);
    QVERIFY(encoding.dominance().isAbsent());
    QVERIFY(encoding.physicalDominance().isAbsent());
    QVERIFY(encoding.bitRate().isAbsent());
    QVERIFY(encoding.byteCount().isAbsent());
    QVERIFY(encoding.orientation().isAbsent());
    QVERIFY(encoding.displayAspectRatio().isAbsent());
    QCOMPARE(encoding.colorRange(), VideoEncoding::ColorRangeUnspecified);
    for (const FrameRate &rate : {FrameRate(25, 1, false), FrameRate(30000, 1001, true), FrameRate(50, 1, false)})
        QVERIFY(encoding.fourcc(rate).isNull());
}

// Nullness is decided by the type alone, not by the id. Code that wants to know whether an
// encoding is usable must therefore not test the id against 0.
void TestVideoEncoding::nullDependsOnTypeOnly()
{
    // The id is null, but type, geometry and packing are set, which is enough to count as
    // complete.
    const VideoEncoding typedWithoutId(Media::VideoEncodingId::Null, VideoEncoding::TypeDV, "x", "X",
        FrameGeometry::simple(720, 576), FrameFormat::PackingYUV420P, {}, FourCC(), {});
    QVERIFY(!typedWithoutId.isNull());
    QVERIFY(typedWithoutId.isComplete());

    VideoEncoding idWithoutType = VideoEncoding::dv25Ntsc();
    // Geometry, packing and id 100 all survive the change of type; the missing type alone makes
    // the encoding both null and incomplete.
    idWithoutType.setType(VideoEncoding::TypeNull);
    QVERIFY(idWithoutType.isNull());
    QVERIFY(!idWithoutType.isComplete());
    QCOMPARE(idWithoutType.intId(), 100);
}

// Covers the constructor argument lists. The second and third calls both pass ten arguments, so
// the type of the eighth, a FourCC or a physical dominance, settles which field is filled. Fields
// a call does not mention must stay absent or unspecified.
void TestVideoEncoding::constructorsFillTheirFields()
{
    const FrameGeometry geometry = FrameGeometry::simple(1920, 1080);
    const VideoEncoding a(Media::VideoEncodingId::H264, VideoEncoding::TypeH264, "a", "A", geometry,
        FrameFormat::PackingYUV420P, FrameFormat::DominanceProgressive, FourCC("abcd"), {});
    // A single code given at construction has to answer for every rate, including 24 fps.
    QCOMPARE(a.fourcc(FrameRate(25, 1, false)), FourCC("abcd"));
    QCOMPARE(a.fourcc(FrameRate(30000, 1001, false)), FourCC("abcd"));
    QCOMPARE(a.fourcc(FrameRate(24, 1, false)), FourCC("abcd"));
    QVERIFY(a.bitRate().isAbsent());
    QVERIFY(a.physicalDominance().isAbsent());
    QVERIFY(a.byteCount().isAbsent());
    QVERIFY(a.orientation().isAbsent());
    QCOMPARE(a.colorRange(), VideoEncoding::ColorRangeUnspecified);
    QCOMPARE(a.dominance(), Maybe<FrameFormat::Dominance>(FrameFormat::DominanceProgressive));

    // A present zero rate is not an absent one.
    const VideoEncoding b(Media::VideoEncodingId::H264, VideoEncoding::TypeH264, "b", "B", geometry,
        FrameFormat::PackingYUV420P, {}, FourCC("efgh"), Media::BitRate::fromMbit(0),
        AspectRatio(1, 2, AspectRatio::Display));
    QVERIFY(b.bitRate().isPresent());
    QCOMPARE(b.bitRate().value().asDoubleMbit(), 0.0);
    // The ratio 1:2 is chosen to disagree with the 1920x1080 geometry, so a ratio derived from the
    // size could not pass for the stored one.
    QCOMPARE(b.displayAspectRatio(), Maybe<AspectRatio>(AspectRatio(1, 2, AspectRatio::Display)));
    QVERIFY(b.dominance().isAbsent());

    const VideoEncoding c(Media::VideoEncodingId::H264, VideoEncoding::TypeH264, "c", "C", geometry,
        FrameFormat::PackingYUV420P, {}, FrameFormat::PhysicalDominanceBottomFieldFirst, FourCC("ijkl"), {});
    QCOMPARE(c.physicalDominance().value(), FrameFormat::PhysicalDominanceBottomFieldFirst);
    QCOMPARE(c.colorRange(), VideoEncoding::ColorRangeUnspecified);

    // The empty eighth argument must leave the physical dominance absent, not set it to some
    // default value.
    const VideoEncoding d(Media::VideoEncodingId::H264, VideoEncoding::TypeH264, "d", "D", geometry,
        FrameFormat::PackingYUV420P, {}, {}, FourCC("mnop"), {}, VideoEncoding::ColorRangeFull);
    QVERIFY(d.physicalDominance().isAbsent());
    QCOMPARE(d.colorRange(), VideoEncoding::ColorRangeFull);
    QCOMPARE(d.fourcc(FrameRate(30000, 1001, true)), FourCC("mnop"));
}

// Some encodings carry separate codes for 25 fps and for 30000/1001, others one code for all
// rates. A caller must be ready for a null code when the first kind is asked about another rate.
void TestVideoEncoding::fourccByFrameRate()
{
    const VideoEncoding xdcam = VideoEncoding::xdcamHdExSpCbr1080i();
    QCOMPARE(xdcam.fourcc(FrameRate(25, 1, false)).toString(), QStringLiteral("hdv3"));
    // For 30000/1001 the third argument of the rate makes no difference, whereas for 25/1 it does,
    // as the checks below show.
    QCOMPARE(xdcam.fourcc(FrameRate(30000, 1001, false)).toString(), QStringLiteral("hdv2"));
    QCOMPARE(xdcam.fourcc(FrameRate(30000, 1001, true)).toString(), QStringLiteral("hdv2"));
    // Only exactly 25/1 takes the 25 fps code; every other rate falls to the empty general code.
    QVERIFY(xdcam.fourcc(FrameRate(25, 1, true)).isNull());
    QVERIFY(xdcam.fourcc(FrameRate(50, 1, false)).isNull());
    QVERIFY(xdcam.fourcc(FrameRate(24000, 1001, false)).isNull());
    // A nominal 30/1 is not treated as 30000/1001, so rates have to be passed exactly and not
    // rounded.
    QVERIFY(xdcam.fourcc(FrameRate(30, 1, false)).isNull());
    QVERIFY(xdcam.fourcc(FrameRate()).isNull());

    const VideoEncoding dv = VideoEncoding::dv100Ntsc720p();
    for (const FrameRate &rate : {FrameRate(25, 1, false), FrameRate(30000, 1001, false), FrameRate(50, 1, false)})
        QCOMPARE(dv.fourcc(rate).toString(), QStringLiteral("dvhp"));
}

// The display rectangle keeps the top edge but sets the left edge to 0, while its width is still
// right minus left. It therefore cannot be used to find how many columns are cropped on the left.
void TestVideoEncoding::displayRectStartsAtColumnZero()
{
    const VideoEncoding avid = VideoEncoding::avidUncompressedPalSdInterlaced();
    // The encoded frame has 592 rows and the visible picture 576, so the picture starts at row 16.
    QCOMPARE(avid.encodedSize(), FrameSize(720, 592));
    QCOMPARE(avid.displaySize(), FrameSize(720, 576));
    QCOMPARE(avid.displayRect(), QRect(0, 16, 720, 576));

    VideoEncoding cropped = VideoEncoding::h264();
    // The edges are given as left, right, top, bottom: 1912 - 8 = 1904 columns and 1084 - 4 = 1080
    // rows. The left edge of 8 does not appear in the rectangle, the top edge of 4 does.
    cropped.setGeometry(FrameGeometry(FrameSize(1920, 1088), 8, 1912, 4, 1084));
    QCOMPARE(cropped.displayRect(), QRect(0, 4, 1904, 1080));
    QCOMPARE(cropped.displaySize(), FrameSize(1904, 1080));
}

// Checks the order of preference: a valid stored ratio, then the one derived from the display
// size, then whatever invalid ratio is stored, and absent if there is nothing at all.
void TestVideoEncoding::displayAspectRatio()
{
    // A stored ratio wins over the size, even for a thin-raster frame.
    QCOMPARE(VideoEncoding::dnx85mbitTr1080p25().displayAspectRatio(),
        Maybe<AspectRatio>(AspectRatio(AspectRatio::Display16_9)));

    // None stored: taken from the display size.
    const VideoEncoding proxy = VideoEncoding::avidProxy2000kbit1080i50();
    QCOMPARE(proxy.displayAspectRatio(), Maybe<AspectRatio>(AspectRatio(16, 9, AspectRatio::Display)));
    // A ratio taken from the size is not corrected for a narrow raster, so this entry gives 8:9
    // and not 16:9.
    QCOMPARE(VideoEncoding::avidProxy2000kbit720p50().displayAspectRatio(),
        Maybe<AspectRatio>(AspectRatio(8, 9, AspectRatio::Display)));

    // A stored but invalid ratio: the size decides when it can, else the invalid ratio comes back.
    VideoEncoding sized = VideoEncoding::imx50Pal();
    // Storing an invalid ratio over the valid one forces the fallback. The visible area is
    // 720x576, which as a bare quotient would be 5:4, yet 4:3 is expected: standard-definition
    // sizes need more than a division.
    sized.setDisplayAspectRatio(AspectRatio());
    QCOMPARE(sized.displayAspectRatio(), Maybe<AspectRatio>(AspectRatio(4, 3, AspectRatio::Display)));
    VideoEncoding unsized = VideoEncoding::h264();
    // Without geometry and without a stored ratio the result is absent. After an invalid ratio is
    // stored it is present but not valid, so callers have to check both.
    QVERIFY(unsized.displayAspectRatio().isAbsent());
    unsized.setDisplayAspectRatio(AspectRatio());
    QVERIFY(unsized.displayAspectRatio().isPresent());
    QVERIFY(!unsized.displayAspectRatio().value().isValid());
}

// Exact comparison includes the geometry and is meant for complete encodings; the variant without
// size ignores the geometry but still tells different entries apart.
void TestVideoEncoding::exactComparison()
{
    MessageCapture capture;
    QVERIFY(VideoEncoding::dv25Ntsc().exactlyEquals(VideoEncoding::dv25Ntsc()));
    QVERIFY(!VideoEncoding::dv25Ntsc().exactlyEquals(VideoEncoding::dv50Ntsc()));
    VideoEncoding moved = VideoEncoding::dv25Ntsc();
    // Only the top edge moves, from 0 to 1. The entry already has a geometry, so the second
    // argument is needed to replace it.
    moved.setGeometry(FrameGeometry(FrameSize(720, 480), 0, 720, 1, 480), true);
    QVERIFY(!moved.exactlyEquals(VideoEncoding::dv25Ntsc()));
    QVERIFY(moved.equalsWithoutSize(VideoEncoding::dv25Ntsc()));
    QVERIFY(!moved.equalsWithoutSize(VideoEncoding::dv25PalPro()));
    // Comparing complete encodings is silent, even when they differ.
    QVERIFY(capture.warnings().isEmpty());

    // Same id, but one side is incomplete.
    QVERIFY(!VideoEncoding::h264().exactlyEquals(VideoEncoding::h264()));
    // A complete encoding against a null one is refused in the same way, which accounts for the
    // second of the two warnings expected below.
    QVERIFY(!VideoEncoding::dv25Ntsc().exactlyEquals(VideoEncoding()));
    QCOMPARE(capture.warnings(),
        QStringList(
            {"Encoding::exactlyEquals on incomplete encodings", "Encoding::exactlyEquals on incomplete encodings"}));
}

// Lists which encodings may be used without a fixed frame size. Similar names do not imply the
// same answer: the DNxHR entries allow any size, the generic DNxHD entry does not. A null encoding
// never does.
void TestVideoEncoding::noPredefinedFrameSize_data()
{
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::addColumn<bool>("anySize");
    QTest::newRow("prores hq") << VideoEncoding::proResHq() << true;
    QTest::newRow("prores 4444 XQ") << VideoEncoding::proRes4444XQ() << true;
    QTest::newRow("h264") << VideoEncoding::h264() << true;
    QTest::newRow("dnxhr lb") << VideoEncoding::dnxhrLb() << true;
    QTest::newRow("dnxhr 444 12bit") << VideoEncoding::dnxhr444_12() << true;
    QTest::newRow("hevc") << VideoEncoding::hevc() << true;
    QTest::newRow("dnxhd") << VideoEncoding::dnxhd() << false;
    QTest::newRow("mpeg4") << VideoEncoding::mpeg4() << false;
    QTest::newRow("avc high") << VideoEncoding::avcIntraHigh422Unconstrained() << false;
    QTest::newRow("r3d") << VideoEncoding::r3d() << false;
    QTest::newRow("dpx") << VideoEncoding::dpxRgb10() << false;
    QTest::newRow("null") << VideoEncoding() << false;
}

void TestVideoEncoding::noPredefinedFrameSize()
{
    QFETCH(VideoEncoding, encoding);
    QFETCH(bool, anySize);
    QCOMPARE(encoding.isNoPredefinedFrameSizeAllowed(), anySize);
}

// The compression id alone does not always identify an entry. Ids 1270 and 1271 each cover a
// 10-bit and a 12-bit variant, so the depth selects one, and a depth of 8 matches neither.
void TestVideoEncoding::dnxhrFromCompressionId_data()
{
    QTest::addColumn<int>("compressionId");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<QString>("name");
    QTest::newRow("444 10") << 1270 << 10 << "DNxHR 444 10bit";
    QTest::newRow("444 12") << 1270 << 12 << "DNxHR 444 12bit";
    QTest::newRow("444 8: none") << 1270 << 8 << "";
    QTest::newRow("hqx 10") << 1271 << 10 << "DNxHR HQX 10bit";
    QTest::newRow("hqx 12") << 1271 << 12 << "DNxHR HQX 12bit";
    QTest::newRow("hqx 8: none") << 1271 << 8 << "";
    QTest::newRow("hq") << 1272 << 8 << "DNxHR HQ";
    QTest::newRow("sq") << 1273 << 8 << "DNxHR SQ";
    QTest::newRow("lb") << 1274 << 8 << "DNxHR LB";
    // This row and the next lie on either side of the handled ids 1270 to 1274 and must find
    // nothing, rather than the nearest entry.
    QTest::newRow("dnxhd id") << 1235 << 8 << "";
    QTest::newRow("past the range") << 1275 << 8 << "";
}

void TestVideoEncoding::dnxhrFromCompressionId()
{
    QFETCH(int, compressionId);
    QFETCH(int, bitDepth);
    QFETCH(QString, name);
    const VideoEncoding found = VideoEncoding::dnxhrForCompressionId(compressionId, bitDepth);
    // A row without a name expects no match, and no match is reported as a null encoding rather
    // than as an error.
    QCOMPARE(found.isNull(), name.isEmpty());
    if (!name.isEmpty())
        QCOMPARE(found.userName(), name);
}

// The two flags answer different questions: whether the encoding offers a higher depth at all, and
// whether asking for the given depth changes it. H.264 offers one, but asking it for 8 or 12 bits
// changes nothing; only 10 does.
void TestVideoEncoding::higherBitDepth_data()
{
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("switched");
    QTest::newRow("h264 10") << VideoEncoding::h264() << 10 << true << true;
    QTest::newRow("h264 8") << VideoEncoding::h264() << 8 << true << false;
    QTest::newRow("h264 12") << VideoEncoding::h264() << 12 << true << false;
    QTest::newRow("hevc 10") << VideoEncoding::hevc() << 10 << true << true;
    QTest::newRow("prores lt 10") << VideoEncoding::proResLt() << 10 << true << true;
    QTest::newRow("prores 4444 10") << VideoEncoding::proRes4444() << 10 << true << true;
    QTest::newRow("avc high 10") << VideoEncoding::avcIntraHigh422Unconstrained() << 10 << true << true;
    // Belonging to a family that has a 10-bit choice is not enough: these AVC entries offer none,
    // unlike the unconstrained 4:2:2 one above.
    QTest::newRow("avc100 1080p 10") << VideoEncoding::avcIntra100Mbit1080p() << 10 << false << false;
    QTest::newRow("avc high 444 10") << VideoEncoding::avcIntra444Unconstrained() << 10 << false << false;
    QTest::newRow("dnxhd 10") << VideoEncoding::dnx185mbit1080i50() << 10 << false << false;
    QTest::newRow("null 10") << VideoEncoding() << 10 << false << false;
}

void TestVideoEncoding::higherBitDepth()
{
    QFETCH(VideoEncoding, encoding);
    QFETCH(int, asked);
    QFETCH(bool, supported);
    QFETCH(bool, switched);

    // Starting at 12 distinguishes a written result from an untouched one: a supported encoding
    // must set 10, an unsupported one must leave the variable alone.
    Media::BitDepth depth = Media::BitDepth12;
    QCOMPARE(encoding.supportsHigherBitDepth(depth), supported);
    QCOMPARE(depth, supported ? Media::BitDepth10 : Media::BitDepth12);

    // Remembered first because the next call may change the packing in place. A refused request
    // must leave it exactly as it was.
    const FrameFormat::PixelPacking before = encoding.pixelPacking();
    QCOMPARE(encoding.setPreferredBitDepth(Media::BitDepth(asked)), switched);
    // A successful switch ends at the same packing in every row, whatever the encoding used
    // before.
    QCOMPARE(encoding.pixelPacking(), switched ? FrameFormat::PackingYUV422P10 : before);
}

// Geometry and packing may be filled once. After that they change only when the second argument
// forces it, and each refusal is reported. A null encoding refuses even a forced change.
void TestVideoEncoding::guardedGeometryAndPacking()
{
    MessageCapture capture;
    VideoEncoding null;
    null.setGeometry(FrameGeometry::simple(10, 10), true);
    null.setPixelPacking(FrameFormat::PackingRGB, true);
    QVERIFY(null.geometry().isNull());
    QCOMPARE(null.pixelPacking(), FrameFormat::PackingInvalid);
    QCOMPARE(capture.warnings(),
        QStringList(
            {"Media::Encoding: will not set geometry on null", "Media::Encoding: will not set pixel packing on null"}));
    // Warnings accumulate in the capture, so it is emptied before a stage that expects silence.
    capture.clear();

    // Unset values are filled without a word.
    VideoEncoding image = VideoEncoding::png();
    image.setGeometry(FrameGeometry::simple(640, 480));
    image.setPixelPacking(FrameFormat::PackingRGBA);
    QCOMPARE(image.geometry(), FrameGeometry::simple(640, 480));
    QCOMPARE(image.pixelPacking(), FrameFormat::PackingRGBA);
    // Filling both missing values is what makes the image encoding complete.
    QVERIFY(image.isComplete());
    QVERIFY(capture.warnings().isEmpty());

    // Set values are kept, even against the same value.
    image.setGeometry(FrameGeometry::simple(640, 480));
    image.setGeometry(FrameGeometry::simple(320, 240));
    image.setPixelPacking(FrameFormat::PackingRGBA);
    QCOMPARE(image.geometry(), FrameGeometry::simple(640, 480));
    QCOMPARE(capture.warnings(),
        QStringList({"Media::Encoding: will not overwrite geometry for \"png\"",
            "Media::Encoding: will not overwrite geometry for \"png\"",
            "Media::Encoding: will not overwrite pixel packing for \"png\""}));
    capture.clear();

    // A forced change replaces the value without a warning.
    image.setGeometry(FrameGeometry::simple(320, 240), true);
    image.setPixelPacking(FrameFormat::PackingRGB, true);
    QCOMPARE(image.geometry(), FrameGeometry::simple(320, 240));
    QCOMPARE(image.pixelPacking(), FrameFormat::PackingRGB);
    QVERIFY(capture.warnings().isEmpty());
}

// The dominance setters follow the same pattern as geometry and packing, with one difference:
// setting the value already held counts as no conflict.
void TestVideoEncoding::guardedDominances()
{
    MessageCapture capture;
    VideoEncoding null;
    null.setDominance(FrameFormat::DominanceProgressive, true);
    null.setPhysicalDominance(FrameFormat::PhysicalDominanceTopFieldFirst, true);
    QVERIFY(null.dominance().isAbsent());
    QVERIFY(null.physicalDominance().isAbsent());
    // Both setters use the same text on a null encoding, so one identical line is expected from
    // each.
    QCOMPARE(capture.warnings(),
        QStringList(
            {"Media::Encoding: will not set dominance on null", "Media::Encoding: will not set dominance on null"}));
    capture.clear();

    // H.264 starts with neither dominance set, so the first calls need no forcing.
    VideoEncoding h264 = VideoEncoding::h264();
    h264.setDominance(FrameFormat::DominanceTopFieldFirst);
    h264.setPhysicalDominance(FrameFormat::PhysicalDominanceTopFieldFirst);
    // The value already held is accepted silently.
    h264.setDominance(FrameFormat::DominanceTopFieldFirst);
    h264.setPhysicalDominance(FrameFormat::PhysicalDominanceTopFieldFirst);
    QVERIFY(capture.warnings().isEmpty());

    // A different value without forcing is dropped: the old one stays in place and each setter
    // reports its own refusal.
    h264.setDominance(FrameFormat::DominanceProgressive);
    h264.setPhysicalDominance(FrameFormat::PhysicalDominanceBottomFieldFirst);
    QCOMPARE(h264.dominance().value(), FrameFormat::DominanceTopFieldFirst);
    QCOMPARE(h264.physicalDominance().value(), FrameFormat::PhysicalDominanceTopFieldFirst);
    QCOMPARE(capture.warnings(),
        QStringList({"Media::Encoding: will not overwrite dominance for \"h264\"",
            "Media::Encoding: will not overwrite physical dominance for \"h264\""}));
    capture.clear();

    h264.setDominance(FrameFormat::DominanceProgressive, true);
    h264.setPhysicalDominance(FrameFormat::PhysicalDominanceBottomFieldFirst, true);
    QCOMPARE(h264.dominance().value(), FrameFormat::DominanceProgressive);
    QCOMPARE(h264.physicalDominance().value(), FrameFormat::PhysicalDominanceBottomFieldFirst);
    QVERIFY(capture.warnings().isEmpty());
}

// These setters have no guard: they replace whatever is there, report nothing and need no forcing
// argument. Replacing the type is allowed as well, although it changes what the encoding counts
// as.
void TestVideoEncoding::plainSetters()
{
    MessageCapture capture;
    VideoEncoding encoding = VideoEncoding::h264();
    encoding.setUserName("Mine");
    encoding.setType(VideoEncoding::TypeHEVC);
    encoding.setColorRange(VideoEncoding::ColorRangeFull);
    encoding.setBitRate(Media::BitRate::fromMbit(0));
    encoding.setDisplayAspectRatio(AspectRatio(AspectRatio::Display4_3));
    encoding.setOrientation(FrameFormat::Rotated90);
    QCOMPARE(encoding.userName(), QStringLiteral("Mine"));
    QCOMPARE(encoding.type(), VideoEncoding::TypeHEVC);
    QCOMPARE(encoding.colorRange(), VideoEncoding::ColorRangeFull);
    // A rate of 0 is stored as a real value, so callers cannot take presence to mean a rate above
    // 0.
    QVERIFY(encoding.bitRate().isPresent());
    QCOMPARE(encoding.displayAspectRatio().value(), AspectRatio(AspectRatio::Display4_3));
    QCOMPARE(encoding.orientation(), Maybe<FrameFormat::Orientation>(FrameFormat::Rotated90));
    QVERIFY(capture.warnings().isEmpty());

    // Only the copy changed.
    const VideoEncoding fresh = VideoEncoding::h264();
    QCOMPARE(fresh.userName(), QStringLiteral("AVC H264"));
    QVERIFY(fresh.bitRate().isAbsent());
    QVERIFY(fresh.orientation().isAbsent());
}

// The text gives the internal name, the encoded size, the visible area as left-right x top-bottom,
// and the packing. In the second case rows 32 to 512 leave 480 visible out of 512. The trailing
// space belongs to the expected text.
void TestVideoEncoding::debugForm()
{
    QCOMPARE(
        debugText(VideoEncoding::dv25Ntsc()), QStringLiteral("\"dv25 ntsc\" 720x480 [0-720 x 0-480] \"yuv411p\" "));
    QCOMPARE(
        debugText(VideoEncoding::imx30Ntsc()), QStringLiteral("\"imx30 ntsc\" 720x512 [0-720 x 32-512] \"yuv422p\" "));
}

// The layout is seven 32-bit integers, 28 bytes in all: id, encoded width, encoded height, left,
// right, top, bottom. In the first row 0x64 is id 100, 0x2d0 is 720 and 0x1e0 is 480. Changing
// these bytes would make data written earlier unreadable.
void TestVideoEncoding::goldenBytes_data()
{
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("dv25 ntsc") << VideoEncoding::dv25Ntsc()
                               << QByteArray::fromHex("00000064"
                                                      "000002d0000001e0"
                                                      "00000000000002d0"
                                                      "00000000000001e0");
    // The edges are stored as positions, not as sizes: top 0x20 is 32 and bottom 0x260 is 608,
    // which leaves 576 visible rows.
    QTest::newRow("imx50 pal, padded") << VideoEncoding::imx50Pal()
                                       << QByteArray::fromHex("000000c8"
                                                              "000002d000000260"
                                                              "00000000000002d0"
                                                              "0000002000000260");
    // A missing geometry is still written in full, as six times -1, so the record length never
    // varies. The id 0x578 is 1400.
    QTest::newRow("h264, no geometry") << VideoEncoding::h264()
                                       << QByteArray::fromHex("00000578"
                                                              "ffffffffffffffff"
                                                              "ffffffffffffffff"
                                                              "ffffffffffffffff");
    // A null encoding is a full record as well, with id 0.
    QTest::newRow("null") << VideoEncoding()
                          << QByteArray::fromHex("00000000"
                                                 "ffffffffffffffff"
                                                 "ffffffffffffffff"
                                                 "ffffffffffffffff");
    // Packing and bit rate are changed on purpose: neither may show up in the bytes, which hold
    // just id 0xa2b, that is 2603, and the 4096x2160 geometry.
    VideoEncoding adjusted = VideoEncoding::dnxhrHq();
    adjusted.setGeometry(FrameGeometry::simple(4096, 2160));
    adjusted.setPixelPacking(FrameFormat::PackingRGB, true);
    adjusted.setBitRate(Media::BitRate::fromMbit(500));
    QTest::newRow("dnxhr hq, sized") << adjusted
                                     << QByteArray::fromHex("00000a2b"
                                                            "0000100000000870"
                                                            "0000000000001000"
                                                            "0000000000000870");
}

void TestVideoEncoding::goldenBytes()
{
    QFETCH(VideoEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QCOMPARE(write(encoding), bytes);
}

// The operator has to respect the byte order chosen by the caller. Each 32-bit field is swapped on
// its own, so 720, or 0x02d0, becomes d0 02 00 00, while the order of the fields stays the same.
void TestVideoEncoding::littleEndianStream()
{
    QCOMPARE(write(VideoEncoding::dv25Ntsc(), QDataStream::LittleEndian),
        QByteArray::fromHex("64000000"
                            "d0020000e0010000"
                            "00000000d0020000"
                            "00000000e0010000"));
}

// Only id and geometry travel through the stream. Everything else is looked up by id when reading,
// so changes to packing, dominance, name or colour range are lost in a round trip.
void TestVideoEncoding::readingTakesTheCatalogueEntry()
{
    MessageCapture capture;
    VideoEncoding written = VideoEncoding::dv25Ntsc();
    // Packing and dominance are already set in this entry, so they have to be forced; the name and
    // colour range setters need no such argument.
    written.setPixelPacking(FrameFormat::PackingYUV422P, true);
    written.setDominance(FrameFormat::DominanceProgressive, true);
    written.setUserName("changed");
    written.setColorRange(VideoEncoding::ColorRangeLegal);

    const VideoEncoding back = read(write(written));
    QCOMPARE(back.intId(), 100);
    QCOMPARE(back.pixelPacking(), FrameFormat::PackingYUV411P);
    QCOMPARE(back.dominance().value(), FrameFormat::DominanceBottomFieldFirst);
    QCOMPARE(back.userName(), QStringLiteral("DVCPRO25 NTSC"));
    QCOMPARE(back.colorRange(), VideoEncoding::ColorRangeUnspecified);
    // The geometry was not changed before writing, so the result equals the catalogue entry in
    // full.
    QVERIFY(back.exactlyEquals(VideoEncoding::dv25Ntsc()));
    QVERIFY(capture.warnings().isEmpty());
}

// When the catalogue entry has no geometry of its own, the one from the stream is adopted,
// silently.
void TestVideoEncoding::readingFillsAMissingGeometry()
{
    MessageCapture capture;
    // The values follow the stream layout: id 1400, size 1920x1080, columns 0 to 1920, rows 0 to
    // 1080.
    const VideoEncoding back = read(be32({1400, 1920, 1080, 0, 1920, 0, 1080}));
    QCOMPARE(back.intId(), 1400);
    QCOMPARE(back.geometry(), FrameGeometry::simple(1920, 1080));
    QCOMPARE(back.userName(), QStringLiteral("AVC H264"));
    QVERIFY(capture.warnings().isEmpty());

    // An entry without packing takes the geometry as well.
    const VideoEncoding image = read(be32({2420, 64, 48, 0, 64, 0, 48}));
    QCOMPARE(image.intId(), 2420);
    QCOMPARE(image.geometry(), FrameGeometry::simple(64, 48));
    QVERIFY(capture.warnings().isEmpty());
}

// When the catalogue entry does have a geometry, the stream must agree with it. Id 100 stands for
// a 720x480 encoding, but these bytes claim 720x576, so the result is null instead of either
// version.
void TestVideoEncoding::readingRefusesAContradictingGeometry()
{
    MessageCapture capture;
    const VideoEncoding back = read(be32({100, 720, 576, 0, 720, 0, 576}));
    QVERIFY(back.isNull());
    QCOMPARE(back.intId(), 0);
    QCOMPARE(capture.warnings(), QStringList({"unexpected encoding geometry from stream \"DVCPRO25 NTSC\""}));
}

// An id the reader cannot look up gives a null encoding and a warning. Being able to write an
// encoding is therefore no guarantee that it can be read back.
void TestVideoEncoding::readingUnknownIds()
{
    MessageCapture capture;
    // Made by a factory, but not in the catalogue.
    const VideoEncoding ndi = read(write(VideoEncoding::ndiUncompressedUyvy422()));
    QVERIFY(ndi.isNull());
    QCOMPARE(ndi.intId(), 0);
    QCOMPARE(capture.warnings(), QStringList({"unknown encoding from stream"}));
    capture.clear();

    QVERIFY(read(be32({424242, -1, -1, -1, -1, -1, -1})).isNull());
    QCOMPARE(capture.warnings(), QStringList({"unknown encoding from stream"}));
    capture.clear();

    // Starting from an error status shows that the Ok below really comes from the stream. Id 0 is
    // the regular form of a null encoding and must not be reported as unknown.
    QDataStream::Status status = QDataStream::ReadCorruptData;
    QVERIFY(read(write(VideoEncoding()), &status).isNull());
    QCOMPARE(status, QDataStream::Ok);
    QVERIFY(capture.warnings().isEmpty());
}

// Cuts the 28-byte record at several places: inside the id, right after it, after six of the seven
// integers, and one byte before the end.
void TestVideoEncoding::truncatedStream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Made from a valid entry, so that nothing but the missing bytes can cause the failure.
    const QByteArray whole = write(VideoEncoding::dv25Ntsc());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("half an id") << whole.left(2);
    QTest::newRow("id only") << whole.left(4);
    QTest::newRow("no bottom edge") << whole.left(24);
    QTest::newRow("one byte short") << whole.left(27);
}

void TestVideoEncoding::truncatedStream()
{
    QFETCH(QByteArray, bytes);
    MessageCapture capture;
    QDataStream::Status status = QDataStream::Ok;
    // A readable id is not enough: even when id 100 arrives intact, an incomplete record must give
    // a null encoding and not a partly filled catalogue entry.
    const VideoEncoding back = read(bytes, &status);
    QVERIFY(back.isNull());
    QCOMPARE(back.intId(), 0);
    QCOMPARE(status, QDataStream::ReadPastEnd);
    // Exactly one warning is expected, so a truncated record must not also be reported as an
    // unknown id or a contradicting geometry. Status 1 is the numeric value of ReadPastEnd.
    QCOMPARE(capture.warnings(), QStringList({"VideoEncoding: truncated or unreadable encoding in stream, status 1"}));
}

// The index position is stored relative to the start of the essence, and for both positions the
// first call wins.
void TestVideoEncoding::descriptorIndexStart()
{
    Media::VideoDescriptor empty;
    QVERIFY(!empty.isValid());
    // Without MXF data there is nothing to attach the offset to, so the call must not create any.
    empty.setIndexStart(5000);
    QVERIFY(empty.mxfData().isNull());

    Media::VideoDescriptor descriptor;
    descriptor.setMxfData(QVariantMap({{"essence", "video"}}));
    descriptor.setEssenceStart(1000);
    // The repeated calls must be ignored: 5000 - 1000 = 4000. Taking the second essence start
    // would give 3000, and taking the second index start 8000.
    descriptor.setEssenceStart(2000);
    descriptor.setIndexStart(5000);
    descriptor.setIndexStart(9000);
    const QVariantMap map = descriptor.mxfData().toMap();
    QCOMPARE(map.value("dataOffset").toLongLong(), 1000);
    QCOMPARE(map.value("frameIndexOffset").toLongLong(), 4000);
    // The type is checked as well, because file offsets may exceed the 32-bit range.
    QCOMPARE(map.value("frameIndexOffset").userType(), int(QMetaType::LongLong));

    // Without an essence start the offset counts from 0.
    Media::VideoDescriptor noStart;
    noStart.setMxfData(QVariantMap({{"essence", "video"}}));
    noStart.setIndexStart(700);
    QCOMPARE(noStart.mxfData().toMap().value("frameIndexOffset").toLongLong(), 700);
}

// The JSON form nests the MXF data under its own key. Comparing the whole map also shows that no
// entry for mob ids appears while none is set.
void TestVideoEncoding::descriptorJson()
{
    Media::VideoDescriptor descriptor;
    descriptor.setMxfData(QVariantMap({{"width", 1920}}));
    QCOMPARE(descriptor.toJSON().toMap(), QVariantMap({{"mxf_descriptor_data", QVariantMap({{"width", 1920}})}}));
    descriptor.setSourceMobId("urn:smpte:umid:1");
    QCOMPARE(
        descriptor.toJSON().toMap().value("mob_ids").toMap(), QVariantMap({{"source_mob_id", "urn:smpte:umid:1"}}));

    // The call goes through the base type, as in code that handles descriptors generically, and
    // must not lose the mob ids.
    const Media::DescriptorBase &base = descriptor;
    QVERIFY(base.toJSON().toMap().contains("mob_ids"));
}

// Covers conversion between bit/s and Mbit/s, with 1 Mbit counted as 1000000 bits, and the limits
// of the integer form.
void TestVideoEncoding::bitRates()
{
    QCOMPARE(Media::BitRate().asDoubleMbit(), 0.0);
    const Media::BitRate fifty = Media::BitRate::fromBit(50000000);
    QCOMPARE(fifty.asDoubleMbit(), 50.0);
    QCOMPARE(fifty.asIntBit(), 50000000);
    // A fractional rate must come out as the exact count, not one bit short through truncation of
    // a floating-point product.
    QCOMPARE(Media::BitRate::fromMbit(0.8).asIntBit(), 800000);
    QCOMPARE(Media::BitRate::fromMbit(-1.5).asIntBit(), -1500000);
    // Beyond the 32-bit range the count saturates instead of being undefined.
    QCOMPARE(Media::BitRate::fromMbit(5000).asIntBit(), std::numeric_limits<int>::max());
    QCOMPARE(Media::BitRate::fromMbit(-5000).asIntBit(), std::numeric_limits<int>::min());
    // NaN compares false with both limits, so clamping alone would not catch it; it has to become
    // 0.
    QCOMPARE(Media::BitRate::fromMbit(std::numeric_limits<double>::quiet_NaN()).asIntBit(), 0);
}

// Runs with a core application only, so no display is needed. The include after it supplies the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestVideoEncoding)
#include "tst_videoencoding.moc"
