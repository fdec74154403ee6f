/*
 * Exercises Media::FrameFormat through Qt Test, covering names and ids, preset lookup, buffer
 * sizes, and the JSON, data stream and debug forms. Slots with a matching _data slot run once for
 * each row it adds, while the others run once. The small helpers build a format, write it to
 * bytes, read bytes into a chosen target and turn a rectangle into comparable text. The preset
 * registry is state shared by the slots, so the test that adds to it puts back an unchanged entry.
 * MessageCapture objects gather warnings from the point where they are created, which makes their
 * position in a test part of what is checked.
 */
#include "media/core/FrameFormat.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDataStream>
#include <QStringList>
#include <QVariant>
#include <QtTest>

using Media::AspectRatio;
using Media::FrameFormat;
using Media::FrameRate;
using Media::FrameSize;

using FF = Media::FrameFormat;

// The macro specialises a template from the global namespace, so these declarations have to stay
// outside the anonymous namespace below.
Q_DECLARE_METATYPE(FF::Dominance)
Q_DECLARE_METATYPE(FF::PhysicalDominance)
Q_DECLARE_METATYPE(FF::PixelPacking)

namespace {

// The third argument is the drop-frame flag. It takes part in comparison, so df2997 and nd2997 are
// different rates although both are 30000/1001.
const FrameRate fps25(25, 1, false);
const FrameRate df2997(30000, 1001, true);
const FrameRate nd2997(30000, 1001, false);

// Builds a format with a fixed 16:9 aspect ratio and, unless told otherwise, the YUV422 packing
// that the presets use. A row then only has to state dominance, rate and size, the values that
// decide which preset it matches.
FrameFormat format(FF::Dominance dominance, FF::PhysicalDominance physical, const FrameRate &rate, int width,
    int height, FF::PixelPacking packing = FF::PackingYUV422)
{
    return FrameFormat(dominance, physical, rate, width, height, AspectRatio(AspectRatio::Display16_9), packing);
}

// Returns the bytes that operator<< writes, so a test can compare the exact layout or feed them to
// read().
QByteArray streamed(const FrameFormat &f)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << f;
    return bytes;
}

// Takes the target by value and reads over it. Passing a filled-in format shows which fields the
// reader leaves untouched; the default target starts out invalid.
FrameFormat read(const QByteArray &bytes, FrameFormat target = FrameFormat())
{
    QDataStream in(bytes);
    in >> target;
    return target;
}

// Prints edges, not width and height. QRect counts its right edge as left + width - 1, so 720x576
// at the origin gives "0,0,719,575" and a null rectangle gives "0,0,-1,-1".
QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

} // namespace

// Qt Test runs the private slots in the order of declaration and finds a data slot by adding _data
// to the test's name, so the two must be renamed together.
class TestFrameFormat : public QObject
{
    Q_OBJECT

private slots:
    void packingTable_data();
    void packingTable();
    void packingFromString_data();
    void packingFromString();
    void sizes_data();
    void sizes();
    void planeWarnings();
    void defaults();
    void naming_data();
    void naming();
    void registry();
    void userText_data();
    void userText();
    void equalityIgnoresExtras();
    void enumerationTexts();
    void json();
    void jsonReading_data();
    void jsonReading();
    void dataStreamVersioned();
    void dataStreamOldForm();
    void dataStreamRectangle_data();
    void dataStreamRectangle();
    void displayRectangle();
    void debugAndMetaType();
};

// The position of a row in the table is the numeric value of its packing: "yuv422" is the sixth
// entry and therefore 5. A row put in the middle would shift the expectations of those after it.
void TestFrameFormat::packingTable_data()
{
    QTest::addColumn<int>("packing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<int>("planes");
    QTest::addColumn<bool>("planar");

    // A plane count of 0 does not mean an unknown packing. "bgra" has a text and a bit depth, yet
    // offers no plane to ask a size for.
    const struct
    {
        const char *text;
        int depth;
        int planes;
        bool planar;
    } table[] = {{"invalid", 8, 0, false}, {"yuv411", 8, 1, false}, {"yuv411p", 8, 3, true}, {"yuv420", 8, 1, false},
        {"yuv420p", 8, 3, true}, {"yuv422", 8, 1, false}, {"yuv422_10", 10, 1, false},
        {"yuvmatrox422_10", 10, 1, false}, {"yuv422p", 8, 3, true}, {"yuv422p10", 10, 3, true}, {"yuv444", 8, 1, false},
        {"yuv444p", 8, 3, true}, {"yuv444p10", 10, 3, true}, {"yuv444p12", 12, 3, true}, {"rgb", 8, 1, false},
        {"rgb555le", 5, 0, false}, {"rgba", 8, 1, false}, {"rgb_studio", 8, 1, false}, {"rgba_studio", 8, 1, false},
        {"uyvy422", 8, 0, false}, {"uyvy10", 10, 0, false}, {"rgbaja10", 10, 0, false}, {"argb", 8, 0, false},
        {"bgra", 8, 0, false}, {"rgbpal8", 8, 0, false}, {"mono", 1, 0, false}, {"bayer", 8, 0, false},
        {"bgr", 8, 1, false}, {"error", 10, 0, false}, {"argb16", 16, 0, false}, {"rgb16", 16, 0, false},
        {"rgb16p", 16, 0, false}, {"rgb12p", 12, 0, false}, {"yuv422_12", 12, 0, false}, {"yuv444_12", 12, 0, false},
        {"yuv444_10", 10, 0, false}, {"yuv4444_fl32", 32, 0, false}, {"error", 10, 0, false}, {"error", 12, 0, false},
        {"error", 8, 0, false}};
    // The bound comes from the array itself, so the loop covers values 0 to 39 and follows the
    // table when it grows.
    for (int packing = 0; packing < int(sizeof(table) / sizeof(table[0])); ++packing)
        QTest::addRow("%d", packing) << packing << table[packing].text << table[packing].depth << table[packing].planes
                                     << table[packing].planar;
    // A value below the enumeration must not index anything: it gets the text "error", 8 bits and
    // no planes.
    QTest::newRow("-1") << -1 << "error" << 8 << 0 << false;
}

void TestFrameFormat::packingTable()
{
    QFETCH(int, packing);
    QFETCH(QString, text);
    QFETCH(int, bitDepth);
    QFETCH(int, planes);
    QFETCH(bool, planar);

    // The cast lets the table reach values that have no text of their own, such as 28 and 37.
    const FF::PixelPacking p = FF::PixelPacking(packing);
    QCOMPARE(FF::pixelPackingAsString(p), text);
    QCOMPARE(FF::pixelPackingBitDepth(p), bitDepth);
    // The static functions and the object's own getters are checked against the same row, so the
    // two ways of asking cannot drift apart.
    FrameFormat f;
    f.setPixelPacking(p);
    QCOMPARE(f.bitDepth(), bitDepth);
    QCOMPARE(f.planeCount(), planes);
    QCOMPARE(f.isPlanar(), planar);
    // Every named packing except "invalid" reads back from its text.
    const bool named = text != QLatin1String("error") && packing != 0;
    // Values 28, 37, 38, 39 and -1 share the text "error", so it cannot lead back to one of them
    // and reads as PackingInvalid.
    QCOMPARE(FF::pixelPackingFromString(text), named ? p : FF::PackingInvalid);
}

// Text is matched exactly, including case: "YUV422" is not "yuv422" and yields 0, the same result
// as unknown or empty text. Value 34 is the table position of "yuv444_12".
void TestFrameFormat::packingFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("packing");

    QTest::newRow("yuv444_12") << "yuv444_12" << 34;
    QTest::newRow("capitals") << "YUV422" << 0;
    QTest::newRow("invalid") << "invalid" << 0;
    QTest::newRow("error") << "error" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestFrameFormat::packingFromString()
{
    QFETCH(QString, text);
    QFETCH(int, packing);
    QCOMPARE(int(FF::pixelPackingFromString(text)), packing);
}

// The frame column is what storageSize(8) returns and the list holds planeStorageSize for planes 0
// upwards. An empty list means that no plane is asked for, because asking would give a warning.
void TestFrameFormat::sizes_data()
{
    QTest::addColumn<int>("packing");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<quint32>("frame");
    QTest::addColumn<QList<quint32>>("planes");

    using L = QList<quint32>;
    QTest::newRow("yuv420p HD") << 4 << 1920 << 1080 << 3110400u << L {2073600, 518400, 518400};
    // Odd sizes round down separately: 5 x 3 is 15 samples, 15 * 3 / 2 gives 22 for the frame and
    // 15 / 4 gives 3 for each chroma plane. The planes add up to 21, so the frame size is not
    // their sum.
    QTest::newRow("yuv420p odd") << 4 << 5 << 3 << 22u << L {15, 3, 3};
    QTest::newRow("yuv411p") << 2 << 720 << 480 << 518400u << L {345600, 86400, 86400};
    QTest::newRow("yuv422p") << 8 << 1920 << 1080 << 4147200u << L {2073600, 1036800, 1036800};
    // Planes of a 10-bit packing take two bytes a sample, while storageSize(8) counts one. The
    // planes here add up to 8294400, twice the frame value.
    QTest::newRow("yuv422p10") << 9 << 1920 << 1080 << 4147200u << L {4147200, 2073600, 2073600};
    // The same holds for 12 bits: each plane is 1920 * 1080 * 2 = 4147200 bytes, but the frame
    // counts three bytes a pixel, 6220800.
    QTest::newRow("yuv444p12") << 13 << 1920 << 1080 << 6220800u << L {4147200, 4147200, 4147200};
    QTest::newRow("yuv422") << 5 << 1920 << 1080 << 4147200u << L {4147200};
    QTest::newRow("yuv420") << 3 << 1920 << 1080 << 3110400u << L {3110400};
    // This packing has one plane, so asking for plane 0 is valid and gives no warning, although
    // both sizes come out as 0.
    QTest::newRow("yuv422_10") << 6 << 1920 << 1080 << 0u << L {0};
    QTest::newRow("rgb") << 14 << 1920 << 1080 << 6220800u << L {6220800};
    QTest::newRow("rgba") << 16 << 1920 << 1080 << 8294400u << L {8294400};
    QTest::newRow("bgr") << 27 << 4 << 2 << 24u << L {24};
    // A frame size can exist without planes: 4 * 2 pixels of 4 bytes make 32, yet the plane count
    // of this packing is 0.
    QTest::newRow("bgra") << 23 << 4 << 2 << 32u << L {};
    QTest::newRow("rgb555le") << 15 << 4 << 2 << 16u << L {};
    QTest::newRow("rgbpal8") << 24 << 4 << 2 << 8u << L {};
    // One bit per pixel.
    QTest::newRow("mono") << 25 << 16 << 2 << 4u << L {};
    // For these two packings the frame size is 0 even with a full HD picture, so 0 does not prove
    // that the picture is empty.
    QTest::newRow("uyvy422") << 19 << 1920 << 1080 << 0u << L {};
    QTest::newRow("rgb16") << 30 << 1920 << 1080 << 0u << L {};
    // A zero dimension gives 0 for the frame and for each plane, and the plane numbers stay valid.
    QTest::newRow("zero width") << 16 << 0 << 1080 << 0u << L {0};
    QTest::newRow("zero height") << 4 << 1920 << 0 << 0u << L {0, 0, 0};
    // Sizes beyond 32 bits saturate instead of wrapping to a small count.
    QTest::newRow("beyond 32 bits") << 16 << 65536 << 65536 << 0xFFFFFFFFu << L {0xFFFFFFFFu};
    // 65536 * 32768 is 2^31 samples. At two bytes each, a plane needs 2^32 bytes, just one more
    // than the 32-bit maximum, so this row sits right at the edge of saturation.
    QTest::newRow("beyond 32 bits, planar")
        << 12 << 65536 << 32768 << 0xFFFFFFFFu << L {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
}

void TestFrameFormat::sizes()
{
    QFETCH(int, packing);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(quint32, frame);
    QFETCH(QList<quint32>, planes);

    FrameFormat f;
    f.setPixelPacking(FF::PixelPacking(packing));
    f.setSize(FrameSize(width, height));
    // The argument is the bit depth to count with, independent of the packing's own depth; that is
    // why the 10-bit and 12-bit rows expect the 8-bit figure.
    QCOMPARE(f.storageSize(8), frame);
    // Created after the frame check, so the empty warning list below speaks for the plane queries
    // only.
    MessageCapture capture;
    for (int plane = 0; plane < planes.size(); ++plane)
        QCOMPARE(f.planeStorageSize(plane), planes.at(plane));
    QCOMPARE(capture.warnings(), QStringList());
}

// Valid planes run from 0 to planeCount - 1. Outside that range the size is 0 and one warning
// names the plane and the packing: plane 1 is too high for "yuv422", plane 3 for "yuv420p", and
// plane 0 already fails where the count is 0.
void TestFrameFormat::planeWarnings()
{
    MessageCapture capture;
    FrameFormat f;
    f.setSize(FrameSize(16, 16));
    f.setPixelPacking(FF::PackingYUV422);
    QCOMPARE(f.planeStorageSize(1), 0u);
    f.setPixelPacking(FF::PackingRGB555LE);
    QCOMPARE(f.planeStorageSize(0), 0u);
    f.setPixelPacking(FF::PackingUYVY422);
    QCOMPARE(f.planeStorageSize(0), 0u);
    f.setPixelPacking(FF::PackingBayer);
    QCOMPARE(f.planeStorageSize(0), 0u);
    f.setPixelPacking(FF::PackingYUV420P);
    QCOMPARE(f.planeStorageSize(3), 0u);
    // Comparing the whole list fixes the order and number of warnings too, so a repeated or
    // additional message fails the test.
    QCOMPARE(capture.warnings(),
        QStringList({
            "FrameFormat::planeStorageSize: invalid plane for packing: 1 \"yuv422\"",
            "FrameFormat::planeStorageSize: invalid plane for packing: 0 \"rgb555le\"",
            "FrameFormat::planeStorageSize: invalid plane for packing: 0 \"uyvy422\"",
            "FrameFormat::planeStorageSize: invalid plane for packing: 0 \"bayer\"",
            "FrameFormat::planeStorageSize: invalid plane for packing: 3 \"yuv420p\"",
        }));
}

// A default format is neither progressive nor interlaced, so code must not take one as the
// opposite of the other. Its internal name is empty, unlike a format constructed from unusable
// values, which is named "invalid".
void TestFrameFormat::defaults()
{
    const FrameFormat f;
    QVERIFY(!f.isValid());
    QCOMPARE(f.id(), FF::IdNone);
    QVERIFY(f.internalName().isEmpty());
    QCOMPARE(f.toString(), QStringLiteral("Invalid"));
    QVERIFY(f.size().isNull());
    QCOMPARE(f.dominance(), FF::DominanceUndefined);
    QCOMPARE(f.physicalDominance(), FF::PhysicalDominanceUndefined);
    QCOMPARE(f.pixelPacking(), FF::PackingInvalid);
    QCOMPARE(f.orientation(), FF::NotRotated);
    QVERIFY(f.frameRate().isNull());
    QVERIFY(!f.displayAspectRatio().isValid());
    QCOMPARE(rectText(f.displayRect()), QStringLiteral("0,0,-1,-1"));
    QVERIFY(!f.isProgressive());
    QVERIFY(!f.isInterlaced());
}

// A format gets its id by matching the presets, and its name from the preset found or, failing
// that, from its own lines, scan and rate. Rows that match no preset expect id 28.
void TestFrameFormat::naming_data()
{
    QTest::addColumn<FrameFormat>("format");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("1080i@25 preset") << format(FF::DominanceTopFieldFirst, FF::PhysicalDominanceTopFieldFirst, fps25,
        1920, 1080) << 2 << "1080i@25";
    // The derived name is the same text as a preset's, but the field order differs and the id is
    // 28. A name alone therefore does not prove that a format is that preset.
    QTest::newRow("1080i@25 derived") << format(FF::DominanceBottomFieldFirst, FF::PhysicalDominanceUndefined, fps25,
        1920, 1080) << 28 << "1080i@25";
    // A match on physical dominance is enough, and the lower id is found first. The format is
    // progressive, yet it becomes preset 2 with an interlaced name; the next row leaves physical
    // dominance undefined and reaches preset 15.
    QTest::newRow("first preset wins through physical dominance")
        << format(FF::DominanceProgressive, FF::PhysicalDominanceTopFieldFirst, fps25, 1920, 1080) << 2 << "1080i@25";
    QTest::newRow("1080p@25") << format(FF::DominanceProgressive, FF::PhysicalDominanceUndefined, fps25, 1920, 1080)
                              << 15 << "1080p@25";
    // The presets hold non-drop rates, so the flag alone prevents a match. The derived name does
    // not show it and still ends in 2997.
    QTest::newRow("drop-frame rate matches no preset")
        << format(FF::DominanceTopFieldFirst, FF::PhysicalDominanceUndefined, df2997, 1920, 1080) << 28 << "1080i@2997";
    QTest::newRow("ntsc") << format(FF::DominanceBottomFieldFirst, FF::PhysicalDominanceUndefined, nd2997, 720, 486)
                          << 1 << "ntsc";
    QTest::newRow("480 lines") << format(FF::DominanceBottomFieldFirst, FF::PhysicalDominanceUndefined, nd2997, 720,
        480) << 28 << "480i@2997";
    QTest::newRow("576p@25") << format(FF::DominanceProgressive, FF::PhysicalDominanceUndefined, fps25, 720, 576) << 28
                             << "576p@25";
    // Only a progressive dominance gives a "p"; an undefined one is named with "i".
    QTest::newRow("undefined dominance") << format(FF::DominanceUndefined, FF::PhysicalDominanceUndefined, fps25, 1920,
        1080) << 28 << "1080i@25";
    QTest::newRow("2160p@24") << format(
        FF::DominanceProgressive, FF::PhysicalDominanceUndefined, FrameRate(24, 1, false), 3840, 2160)
                              << 28 << "2160p@24";
    // The decimal point is left out of the name, so 25/2 = 12.5 frames a second becomes "125".
    QTest::newRow("12.5") << format(FF::DominanceProgressive, FF::PhysicalDominanceUndefined, FrameRate(25, 2, false),
        320, 240) << 28 << "240p@125";
    // Without a usable size or a packing no name is derived, and the text is "invalid".
    QTest::newRow("zero width") << format(FF::DominanceProgressive, FF::PhysicalDominanceUndefined, fps25, 0, 1080)
                                << 28 << "invalid";
    QTest::newRow("no packing") << format(
        FF::DominanceProgressive, FF::PhysicalDominanceUndefined, fps25, 1920, 1080, FF::PackingInvalid)
                                << 28 << "invalid";
    // Uses the constructor that takes a rate code instead of a FrameRate. Packing plays no part in
    // the match: the presets are yuv422, but this yuv420p format still gets id 10.
    QTest::newRow("preset code constructor") << FrameFormat(FF::DominanceProgressive, FF::PhysicalDominanceUndefined,
        FrameRate::Rate50, 1280, 720, AspectRatio(AspectRatio::Display16_9), FF::PackingYUV420P)
                                             << 10 << "720p@50";
}

void TestFrameFormat::naming()
{
    // This local variable hides the helper function format() inside the test.
    QFETCH(FrameFormat, format);
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(int(format.id()), id);
    QCOMPARE(format.internalName(), name);
}

void TestFrameFormat::registry()
{
    // Capturing starts before the first lookup, so the successful lookups are shown to be silent
    // before the failing ones add their messages.
    MessageCapture capture;
    const FrameFormat pal = FrameFormat::fromInternalName(QStringLiteral("pal"));
    QCOMPARE(pal.id(), FF::IdPal);
    QCOMPARE(pal.size(), FrameSize::palSD());
    QCOMPARE(pal.frameRate(), fps25);
    QCOMPARE(pal.dominance(), FF::DominanceTopFieldFirst);
    QCOMPARE(pal.physicalDominance(), FF::PhysicalDominanceTopFieldFirst);
    QCOMPARE(pal.displayAspectRatio(), AspectRatio(AspectRatio::Display4_3));
    QCOMPARE(pal.pixelPacking(), FF::PackingYUV422);
    QCOMPARE(rectText(pal.displayRect()), QStringLiteral("0,0,719,575"));
    QCOMPARE(FrameFormat(QStringLiteral("ntsc")).size(), FrameSize(720, 486));
    QCOMPARE(FrameFormat::fromId(FF::Id2160p5994).internalName(), QStringLiteral("2160p@5994"));
    QCOMPARE(FrameFormat::fromId(FF::Id1080p2398).frameRate(), FrameRate(24000, 1001, false));
    QCOMPARE(capture.warnings(), QStringList());

    // Lookup is exact and knows registered names only. "PAL" differs in case, and "576p@25" is a
    // name that a format can derive for itself but that no preset carries. Both give an invalid
    // format and a warning.
    QVERIFY(!FrameFormat::fromInternalName(QStringLiteral("PAL")).isValid());
    QVERIFY(!FrameFormat::fromInternalName(QStringLiteral("576p@25")).isValid());
    QVERIFY(!FrameFormat::fromId(FF::Id(27)).isValid());
    QCOMPARE(capture.warnings(),
        QStringList({"FrameFormat::fromInternalName: can't find \"PAL\"",
            "FrameFormat::fromInternalName: can't find \"576p@25\"", "FrameFormat::fromId: can't find 27"}));

    // The two ends checked below are in text order, not id order: "1080i@2997" comes before
    // "1080i@30", and "ntsc" and "pal" come last.
    const QStringList names = FrameFormat::getAllInternalNames();
    QCOMPARE(names.size(), 27);
    QCOMPARE(names.mid(0, 4), QStringList({"1080i@25", "1080i@2997", "1080i@30", "1080p@2398"}));
    QCOMPARE(names.mid(24), QStringList({"720p@60", "ntsc", "pal"}));
    // Ids 0 to 26 have no gaps, and each preset's name leads back to its own id, so no two presets
    // share a name. A new preset means changing this bound and the counts of 27.
    for (int id = 0; id <= 26; ++id) {
        const FrameFormat preset = FrameFormat::fromId(FF::Id(id));
        QCOMPARE(int(preset.id()), id);
        QVERIFY(preset.isValid());
        QCOMPARE(preset.pixelPacking(), FF::PackingYUV422);
        QVERIFY(!preset.frameRate().isDropFrame());
        QCOMPARE(FrameFormat::fromInternalName(preset.internalName()).id(), preset.id());
    }

    // Adding replaces the entry of the same id.
    FrameFormat replacement = FrameFormat::fromId(FF::Id720p60);
    // The entry is added back unchanged, so the registry still holds the same presets for the
    // slots that run later.
    FrameFormat::add(replacement);
    QCOMPARE(FrameFormat::getAllInternalNames().size(), 27);
}

// toString() sorts formats by picture size and rate for display and is separate from
// internalName(). It keeps the decimal point, rounds to two digits, so 24000/1001 shows as 23.98,
// and prints whole rates without decimals.
void TestFrameFormat::userText_data()
{
    QTest::addColumn<FrameFormat>("format");
    QTest::addColumn<QString>("text");

    const FF::Dominance p = FF::DominanceProgressive;
    const FF::Dominance tff = FF::DominanceTopFieldFirst;
    const FF::PhysicalDominance none = FF::PhysicalDominanceUndefined;
    // A narrower 1440 x 1080 picture still counts as 1080.
    QTest::newRow("anamorphic 1080i") << format(tff, none, fps25, 1440, 1080) << "1080i25";
    QTest::newRow("720p59.94") << format(p, none, FrameRate(60000, 1001, false), 1280, 720) << "720p59.94";
    QTest::newRow("1080p29.97") << format(p, none, df2997, 1920, 1080) << "1080p29.97";
    QTest::newRow("2K") << format(p, none, FrameRate(24, 1, false), 2048, 1080) << "2Kp24";
    // Having 1080 lines is not enough; a width outside the known ones gives "Unknown".
    QTest::newRow("2560 wide") << format(p, none, fps25, 2560, 1080) << "Unknown";
    QTest::newRow("1600x900") << format(p, none, fps25, 1600, 900) << "Unknown";
    QTest::newRow("4K 23.98") << format(p, none, FrameRate(24000, 1001, false), 4096, 2160) << "4Kp23.98";
    QTest::newRow("UHD interlaced") << format(tff, none, fps25, 3840, 2160) << "UHDi25";
    QTest::newRow("8K") << format(p, none, FrameRate(50, 1, false), 7680, 4320) << "UHD8Kp50";
    QTest::newRow("4o5") << format(p, none, fps25, 5120, 2700) << "4o5p25";
    // Both 576 and 608 lines are accepted as PAL at 25 interlaced, while a progressive 720 x 576
    // picture at 50 is not.
    QTest::newRow("PAL") << format(tff, none, fps25, 720, 576) << "PAL";
    QTest::newRow("PAL 608") << format(tff, none, fps25, 720, 608) << "PAL";
    QTest::newRow("PAL at 50") << format(p, none, FrameRate(50, 1, false), 720, 576) << "Unknown";
    // NTSC accepts 480 and 486 lines, and a rate with or without drop-frame.
    QTest::newRow("NTSC drop-frame") << format(FF::DominanceBottomFieldFirst, none, df2997, 720, 480) << "NTSC";
    QTest::newRow("NTSC 486") << format(FF::DominanceBottomFieldFirst, none, nd2997, 720, 486) << "NTSC";
    // "Unknown" is for a usable format with no display name; "Invalid" in the next row is for a
    // size that cannot be used.
    QTest::newRow("small") << format(p, none, fps25, 640, 480) << "Unknown";
    QTest::newRow("invalid") << format(p, none, fps25, 0, 480) << "Invalid";
}

void TestFrameFormat::userText()
{
    QFETCH(FrameFormat, format);
    QFETCH(QString, text);
    QCOMPARE(format.toString(), text);
}

// Equality looks at size, frame rate, dominance and packing. Physical dominance, orientation,
// aspect ratio and display rectangle may differ, so equal formats are not interchangeable where
// those matter.
void TestFrameFormat::equalityIgnoresExtras()
{
    const FrameFormat a = format(FF::DominanceTopFieldFirst, FF::PhysicalDominanceTopFieldFirst, fps25, 1920, 1080);
    FrameFormat b = a;
    b.setPhysicalDominance(FF::PhysicalDominanceBottomFieldFirst);
    b.setOrientation(FF::Rotated90);
    b.setDisplayAspectRatio(AspectRatio(AspectRatio::Display4_3));
    b.setDisplayRect(QRect(8, 8, 100, 100));
    QVERIFY(a == b);
    QVERIFY(!(a != b));
    b.setPixelPacking(FF::PackingYUV420P);
    QVERIFY(a != b);
    // Starting again from a keeps each inequality down to a single changed field; here only the
    // drop-frame flag differs.
    b = a;
    b.setFrameRate(FrameRate(25, 1, true));
    QVERIFY(a != b);
    b = a;
    b.setDominance(FF::DominanceBottomFieldFirst);
    QVERIFY(a != b);
    // Sizes compare through size(): any non-positive dimension is the null size.
    FrameFormat zeroWidth = a;
    zeroWidth.setSize(FrameSize(0, 1080));
    FrameFormat zeroHeight = a;
    zeroHeight.setSize(FrameSize(1920, 0));
    QVERIFY(zeroWidth == zeroHeight);
}

// The two directions treat the unknown differently: a value without a text becomes "error", while
// a text without a value becomes the undefined or unrotated default. Reading is case-sensitive.
void TestFrameFormat::enumerationTexts()
{
    QCOMPARE(FF::dominanceAsString(FF::DominanceUndefined), QStringLiteral("undefined"));
    QCOMPARE(FF::dominanceAsString(FF::DominanceProgressive), QStringLiteral("progressive"));
    QCOMPARE(FF::dominanceAsString(FF::DominanceProgressiveUnnamed), QStringLiteral("error"));
    QCOMPARE(FF::dominanceAsString(FF::DominanceTopFieldFirst), QStringLiteral("top field first"));
    QCOMPARE(FF::dominanceAsString(FF::DominanceBottomFieldFirst), QStringLiteral("bottom field first"));
    QCOMPARE(FF::dominanceAsString(FF::Dominance(9)), QStringLiteral("error"));
    QCOMPARE(FF::dominanceFromString("progressive"), FF::DominanceProgressive);
    QCOMPARE(FF::dominanceFromString("top field first"), FF::DominanceTopFieldFirst);
    QCOMPARE(FF::dominanceFromString("bottom field first"), FF::DominanceBottomFieldFirst);
    QCOMPARE(FF::dominanceFromString("Progressive"), FF::DominanceUndefined);
    QCOMPARE(FF::dominanceFromString("error"), FF::DominanceUndefined);

    QCOMPARE(FF::physicalDominanceAsString(FF::PhysicalDominanceTopFieldFirst), QStringLiteral("top field first"));
    QCOMPARE(FF::physicalDominanceAsString(FF::PhysicalDominance(3)), QStringLiteral("error"));
    QCOMPARE(FF::physicalDominanceFromString("bottom field first"), FF::PhysicalDominanceBottomFieldFirst);
    // Physical dominance describes field order only, so "progressive", valid for the other
    // enumeration, is unknown here.
    QCOMPARE(FF::physicalDominanceFromString("progressive"), FF::PhysicalDominanceUndefined);

    // The list index is the enumeration value, so the loop checks both directions, from 0 for
    // "not_rotated" to 3 for "rotated_270".
    const QStringList orientations {"not_rotated", "rotated_90", "rotated_180", "rotated_270"};
    for (int i = 0; i < orientations.size(); ++i) {
        QCOMPARE(FF::orientationAsString(FF::Orientation(i)), orientations.at(i));
        QCOMPARE(int(FF::orientationFromString(orientations.at(i))), i);
    }
    QCOMPARE(FF::orientationAsString(FF::Orientation(4)), QStringLiteral("error"));
    QCOMPARE(FF::orientationFromString("upside down"), FF::NotRotated);

    // This dominance counts as progressive for naming but has no text. JSON stores it as "error",
    // which reads back as undefined, so the value does not survive a round trip.
    FrameFormat f = format(FF::DominanceProgressiveUnnamed, FF::PhysicalDominanceUndefined, fps25, 1920, 1080);
    QVERIFY(f.isProgressive());
    QCOMPARE(f.internalName(), QStringLiteral("1080p@25"));
    QCOMPARE(f.toJSON().toMap().value("dominance").toString(), QStringLiteral("error"));
    QCOMPARE(FrameFormat::fromJSON(f.toJSON()).dominance(), FF::DominanceUndefined);
}

void TestFrameFormat::json()
{
    FrameFormat f = FrameFormat::fromInternalName(QStringLiteral("ntsc"));
    f.setOrientation(FF::Rotated180);
    f.moveDisplayRect(0, 6);
    const QVariantMap map = f.toJSON().toMap();
    // The whole map is compared, so an added key would fail. Orientation was set above but is not
    // written, nor are id and aspect ratio. The rectangle is stored as left, top, width and
    // height.
    const QVariantMap expected {{"dominance", "bottom field first"}, {"physical_dominance", "bottom field first"},
        {"pixel_packing", "yuv422"}, {"frame_rate", "30000/1001 nd"}, {"width", 720}, {"height", 486},
        {"display_rect", "0,6,720,486"}, {"internal_name", "ntsc"}};
    QCOMPARE(map, expected);

    // An empty name is left out of the map instead of being written as empty text.
    FrameFormat unnamed;
    QVERIFY(!unnamed.toJSON().toMap().contains("internal_name"));

    // A name in the map is taken over as it stands, without a preset lookup, so the id stays
    // IdNone even for "ntsc". The lost orientation does not disturb the comparison, since equality
    // ignores it.
    const FrameFormat back = FrameFormat::fromJSON(map);
    QCOMPARE(back, f);
    QCOMPARE(back.internalName(), QStringLiteral("ntsc"));
    QCOMPARE(back.id(), FF::IdNone);
    // The stored "0,6,720,486" becomes edges here: 0 + 720 - 1 = 719 and 6 + 486 - 1 = 491.
    QCOMPARE(rectText(back.displayRect()), QStringLiteral("0,6,719,491"));
    QCOMPARE(back.orientation(), FF::NotRotated);
}

void TestFrameFormat::jsonReading_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rect");

    // Without an internal name the reader derives one from the fields and finds the preset. It
    // does not make up a display rectangle from the size: that stays null, unlike in the data
    // stream reader.
    const QVariantMap hd720 {{"dominance", "progressive"}, {"frame_rate", "50/1"}, {"pixel_packing", "yuv422"},
        {"width", 1280}, {"height", 720}};
    QTest::newRow("derived name finds the preset") << hd720 << 10 << "720p@50"
                                                   << "0,0,-1,-1";
    // A given name is kept and stops the preset match, so the same fields now end with id 28
    // instead of 10.
    QVariantMap named = hd720;
    named.insert("internal_name", "my format");
    QTest::newRow("given name is kept") << named << 28 << "my format"
                                        << "0,0,-1,-1";
    // Exactly four parts are needed; with three the rectangle stays null. It is not fitted to the
    // 1280 x 720 picture, and 3 + 480 - 1 gives the bottom edge 482.
    QVariantMap rect = hd720;
    rect.insert("display_rect", "0,3,720,480");
    QTest::newRow("four rectangle parts") << rect << 10 << "720p@50"
                                          << "0,3,719,482";
    rect.insert("display_rect", "0,3,720");
    QTest::newRow("three rectangle parts") << rect << 10 << "720p@50"
                                           << "0,0,-1,-1";
    // A part that cannot be read as a number counts as 0 and does not reject the whole rectangle.
    rect.insert("display_rect", "x,3,720,480");
    QTest::newRow("a part that is no number") << rect << 10 << "720p@50"
                                              << "0,3,719,482";
    QTest::newRow("empty object") << QVariantMap() << 28 << "invalid"
                                  << "0,0,-1,-1";
}

void TestFrameFormat::jsonReading()
{
    QFETCH(QVariantMap, json);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, rect);

    MessageCapture capture; // a missing rate reads as an empty, malformed text
    const FrameFormat f = FrameFormat::fromJSON(json);
    QCOMPARE(int(f.id()), id);
    QCOMPARE(f.internalName(), name);
    QCOMPARE(rectText(f.displayRect()), rect);
}

void TestFrameFormat::dataStreamVersioned()
{
    const FrameFormat pal = FrameFormat::fromInternalName(QStringLiteral("pal"));
    // QDataStream writes integers with the high byte first, so 000002d0 is the width 720. The
    // rectangle holds edges, which is why 000002cf, or 719, follows later.
    const QByteArray bytes = streamed(pal);
    // Version, width, height, rectangle (left, top, right, bottom), rate, dominance, packing.
    QCOMPARE(bytes.toHex(),
        QByteArray("00000001"
                   "000002d0"
                   "00000240"
                   "00000000"
                   "00000000"
                   "000002cf"
                   "0000023f"
                   "000000190000000100"
                   "03"
                   "05"));
    // The rate takes 9 bytes: two 4-byte integers and one byte for the drop-frame flag. Dominance
    // and packing take one byte each, 39 bytes in total.
    QCOMPARE(bytes.size(), 4 + 4 + 4 + 16 + 9 + 1 + 1);

    // Name and id are not part of the stream and are not worked out on reading, so a preset comes
    // back equal but nameless.
    const FrameFormat back = read(bytes);
    QCOMPARE(back, pal);
    QCOMPARE(back.id(), FF::IdNone);
    QVERIFY(back.internalName().isEmpty());
    QCOMPARE(rectText(back.displayRect()), QStringLiteral("0,0,719,575"));

    // A format without a positive size writes -1 x -1, which reading leaves alone.
    FrameFormat sizeless;
    sizeless.setFrameRate(df2997);
    sizeless.setDominance(FF::DominanceBottomFieldFirst);
    sizeless.setPixelPacking(FF::PackingYUV4444_FL32);
    const QByteArray sizelessBytes = streamed(sizeless);
    QCOMPARE(sizelessBytes.toHex(),
        QByteArray("00000001"
                   "ffffffff"
                   "ffffffff"
                   "00000000"
                   "00000000"
                   "ffffffff"
                   "ffffffff"
                   "00007530000003e901"
                   "04"
                   "24"));
    // The target starts as a preset so that kept and overwritten fields can be told apart: the
    // size must survive, while rate, dominance and packing must change.
    const FrameFormat target = read(sizelessBytes, FrameFormat::fromInternalName(QStringLiteral("1080i@25")));
    QCOMPARE(target.size(), FrameSize::fullHD());
    QCOMPARE(target.frameRate(), df2997);
    QCOMPARE(target.dominance(), FF::DominanceBottomFieldFirst);
    QCOMPARE(target.pixelPacking(), FF::PackingYUV4444_FL32);
    // Fields outside the form stay as the target held them.
    QCOMPARE(target.id(), FF::Id1080i25);
    QCOMPARE(target.internalName(), QStringLiteral("1080i@25"));
}

// The first integer decides which form is read: 1 announces the versioned one, whereas 00000500 is
// 1280 and is taken as the width.
void TestFrameFormat::dataStreamOldForm()
{
    // The older form: no version and no rectangle, the first integer is the width.
    const QByteArray bytes = QByteArray::fromHex("00000500"
                                                 "000002d0"
                                                 "000000320000000100"
                                                 "01"
                                                 "c8");
    MessageCapture capture;
    const FrameFormat f = read(bytes);
    QCOMPARE(f.size(), FrameSize(1280, 720));
    QCOMPARE(f.frameRate(), FrameRate(50, 1, false));
    QCOMPARE(f.dominance(), FF::DominanceProgressive);
    // The packing byte is read unsigned.
    QCOMPARE(int(f.pixelPacking()), 200);
    // The old form has no rectangle, so the reader covers the full picture of the size it has just
    // read.
    QCOMPARE(rectText(f.displayRect()), QStringLiteral("0,0,1279,719"));
    QVERIFY(f.internalName().isEmpty());
    QCOMPARE(capture.warnings(), QStringList());

    // A size of -1 x -1 keeps the target's size in the old form as well, while the rate is still
    // replaced, from 50 to 25.
    const QByteArray noSize = QByteArray::fromHex("ffffffff"
                                                  "ffffffff"
                                                  "000000190000000100"
                                                  "03"
                                                  "05");
    const FrameFormat kept = read(noSize, FrameFormat::fromInternalName(QStringLiteral("720p@50")));
    QCOMPARE(kept.size(), FrameSize(1280, 720));
    QCOMPARE(kept.frameRate(), fps25);

    // A width without a height is no size: nothing of it stays, and the format reads back the same.
    const QByteArray noHeight = QByteArray::fromHex("00800080"
                                                    "00000000"
                                                    "000000190000000100"
                                                    "03"
                                                    "05");
    // The first integer is the width 8388736 and the height is 0. The pair is judged as one, so
    // the width is dropped too.
    const FrameFormat once = read(noHeight);
    QVERIFY(once.size().isNull());
    QCOMPARE(rectText(once.displayRect()), rectText(FrameFormat().displayRect()));
    // Writing what was read and reading it again must give the same bytes, so no half-accepted
    // size may remain to change the next output.
    QCOMPARE(streamed(read(streamed(once))), streamed(once));
}

// A rectangle needs at least two pixels in both directions to be kept: 2 x 2 passes, while 1 x 100
// is replaced by the full 720 x 576 picture. The inverted one has width 10 - 100 + 1 = -89 and is
// replaced as well.
void TestFrameFormat::dataStreamRectangle_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("expected");

    QTest::newRow("kept") << QRect(8, 16, 704, 560) << "8,16,711,575";
    QTest::newRow("two by two") << QRect(0, 0, 2, 2) << "0,0,1,1";
    QTest::newRow("one wide") << QRect(0, 0, 1, 100) << "0,0,719,575";
    QTest::newRow("inverted") << QRect(QPoint(100, 100), QPoint(10, 10)) << "0,0,719,575";
    // Wider than an int can count: no display rectangle (and no overflow in the reader).
    QTest::newRow("span beyond int") << QRect(QPoint(-2147483644, -2147483644), QPoint(25, 119)) << "0,0,719,575";
}

// Sends the rectangle through writing and reading on a PAL format, so "0,0,719,575" in a row means
// that the full picture took its place.
void TestFrameFormat::dataStreamRectangle()
{
    QFETCH(QRect, rect);
    QFETCH(QString, expected);

    FrameFormat f = FrameFormat::fromInternalName(QStringLiteral("pal"));
    f.setDisplayRect(rect);
    QCOMPARE(rectText(read(streamed(f)).displayRect()), expected);
}

void TestFrameFormat::displayRectangle()
{
    FrameFormat f = FrameFormat::fromInternalName(QStringLiteral("pal"));
    f.setDisplayRect(QRect(QPoint(16, 0), QPoint(719, 575)));
    // The arguments are new positions, not distances, and 0 leaves that edge where it is: left
    // stays 16 while top becomes 8. Size is kept, so the bottom edge moves to 583, past the 576
    // lines of the picture.
    f.moveDisplayRect(0, 8);
    QCOMPARE(rectText(f.displayRect()), QStringLiteral("16,8,719,583"));
    // Left becomes 4, not 20, and the width of 704 puts the right edge at 707. The top keeps its 8
    // because the second argument is 0.
    f.moveDisplayRect(4, 0);
    QCOMPARE(rectText(f.displayRect()), QStringLiteral("4,8,707,583"));
    QCOMPARE(f.displaySize(), FrameSize(704, 576));

    // setSize resets the rectangle but leaves the name.
    f.setSize(FrameSize(1920, 1080));
    // The display rectangle always follows a new valid size, so a custom one has to be set after
    // setSize(). The name is not derived again and can disagree with the size.
    QCOMPARE(rectText(f.displayRect()), QStringLiteral("0,0,1919,1079"));
    QCOMPARE(f.internalName(), QStringLiteral("pal"));

    MessageCapture capture;
    // An empty FrameSize is a regular way to clear the size and gives no warning, leaving a width
    // of -1.
    f.setSize(FrameSize());
    QCOMPARE(f.width(), -1);
    QVERIFY(f.size().isNull());
    QVERIFY(!f.isValid());
    // A negative width is reported by FrameSize as it is constructed. That single message is the
    // only one expected, so building and naming the format adds none.
    const FrameFormat negative = format(FF::DominanceProgressive, FF::PhysicalDominanceUndefined, fps25, -4, 10);
    QCOMPARE(negative.internalName(), QStringLiteral("invalid"));
    QCOMPARE(capture.warnings(), QStringList {"FrameSize: constructing with bad size -4 10"});
}

void TestFrameFormat::debugAndMetaType()
{
    QString text;
    // The temporary QDebug writes its text out when it is destroyed at the end of the statement,
    // so the string is complete on the next line.
    QDebug(&text) << FrameFormat::fromInternalName(QStringLiteral("pal"));
    QVERIFY2(text.startsWith("FrameFormat: 0x"), qPrintable(text));
    // Five line breaks fix the number of lines. The searches below begin with a line break so that
    // each text must start its line, while the value after 0x is not compared.
    QCOMPARE(text.count('\n'), 5);
    QVERIFY2(text.contains("\nsize:        (720, 576)"), qPrintable(text));
    QVERIFY2(text.contains("\ndisplay: (0) (720, 576)"), qPrintable(text));
    QVERIFY2(text.contains("\ntop field first"), qPrintable(text));
    QVERIFY2(text.contains("\nyuv422"), qPrintable(text));
    QVERIFY2(text.contains("\nFrameRate [ 25 / 1 , drop: false ]"), qPrintable(text));

    QString dominance;
    QDebug(&dominance) << FF::DominanceTopFieldFirst;
    // QDebug puts quotes around a QString and a space after each item, so both belong to the
    // expected text.
    QCOMPARE(dominance, QStringLiteral("\"top field first\" "));

    // Looking a type up by name works only once it has been registered at run time, so the
    // declaration macro alone would not satisfy this check.
    QVERIFY(QMetaType::type("Media::FrameFormat") != QMetaType::UnknownType);
    const FrameFormat f = FrameFormat::fromInternalName(QStringLiteral("1080p@5994"));
    // Equality ignores name and id, so this confirms the compared fields after the trip and says
    // nothing about those two.
    QCOMPARE(streamedVariant(QVariant::fromValue(f)).value<FrameFormat>(), f);
}

// Runs without a GUI application, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFrameFormat)
#include "tst_frameformat.moc"
