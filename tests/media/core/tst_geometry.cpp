/*
 * Checks the frame size, frame geometry and aspect ratio types of Media with tables of rows, much
 * of it by turning a value into one line of text with describe() and comparing that. Sizes are the
 * base: geometries are built from a full size plus the edges of the shown rectangle, and aspect
 * ratios can be derived from a width and height. Bad input is expected to give a null or unset
 * value and, where a test captures messages, an exact warning. Stream layouts are compared byte
 * for byte after a round trip through streamed().
 */
#include "media/core/AspectRatio.h"
#include "media/core/FrameGeometry.h"
#include "media/core/FrameSize.h"

#include "util/core/Rational.h"

#include "MessageCapture.h"

#include <QDataStream>
#include <QRect>
#include <QVariant>
#include <QtTest>

using Media::AspectRatio;
using Media::FrameGeometry;
using Media::FrameSize;

// Needed before these types can be table columns or be fetched with QFETCH. The macro has to stand
// outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(Media::FrameSize)
Q_DECLARE_METATYPE(Media::FrameGeometry)

namespace {

QString describe(const FrameSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Right and bottom are edges one past the last shown pixel, so a full HD frame prints as [0-1920 x
// 0-1080]. In a null geometry the second dash is a minus sign: "-1--1" means from -1 to -1.
QString describe(const FrameGeometry &g)
{
    return describe(g.fullSize())
        + QStringLiteral(" [%1-%2 x %3-%4]")
              .arg(g.displayLeft())
              .arg(g.displayRight())
              .arg(g.displayTop())
              .arg(g.displayBottom());
}

QString describe(const AspectRatio &r)
{
    return r.toString() + (r.type() == AspectRatio::Display ? " display" : " pixel");
}

// Writes a value, reads it back and leaves the raw bytes with the caller, so one call serves both
// the round trip and the layout check. T needs a default constructor as well as both stream
// operators. The inner block ends the writer before the reader looks at the bytes.
template<typename T>
T streamed(const T &value, QByteArray *bytes)
{
    {
        QDataStream out(bytes, QIODevice::WriteOnly);
        out << value;
    }
    T read;
    QDataStream in(*bytes);
    in >> read;
    return read;
}

} // namespace

class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void frameSize_data();
    void frameSize();
    void frameSizeFaults();
    void adaptTo4K_data();
    void adaptTo4K();
    void frameSizeForms();
    void builders_data();
    void builders();
    void combine_data();
    void combine();
    void geometryForms();
    void predefinedRatios_data();
    void predefinedRatios();
    void preferredRatio_data();
    void preferredRatio();
    void ratioFromString_data();
    void ratioFromString();
    void ratioTexts_data();
    void ratioTexts();
    void ratioForms();
};

void TestGeometry::frameSize_data()
{
    QTest::addColumn<FrameSize>("size");
    QTest::addColumn<QString>("classes");

    // One letter per classifier: H isHD, U isUltraHD, 4 is4Kplus, 1 is1080HD, 7 is720HD, P isPalSD, N isNtscSD.
    QTest::newRow("PAL SD") << FrameSize::palSD() << "P";
    // Frames stored with extra lines on top keep their class: 608 is 576 + 32 and still PAL, and
    // 512 is 480 + 32 and still NTSC.
    QTest::newRow("PAL SD with VBI") << FrameSize(720, 608) << "P";
    QTest::newRow("NTSC SD") << FrameSize::ntscSD() << "N";
    QTest::newRow("NTSC SD 486") << FrameSize(720, 486) << "N";
    QTest::newRow("NTSC SD 512") << FrameSize(720, 512) << "N";
    QTest::newRow("full HD") << FrameSize::fullHD() << "H1";
    // Narrow stored widths keep the class as well: 1440x1080 counts as 1080 HD, and 960x720 below
    // as 720 HD.
    QTest::newRow("anamorphic HD") << FrameSize(1440, 1080) << "H1";
    QTest::newRow("720") << FrameSize::hd720() << "H7";
    QTest::newRow("anamorphic 720") << FrameSize(960, 720) << "H7";
    QTest::newRow("UHD") << FrameSize::ultraHD() << "HU";
    QTest::newRow("4K DCI") << FrameSize(4096, 2160) << "HU";
    // is4Kplus() begins beyond 4096x2160, which gets just H and U. The classes overlap, so a size
    // that is U is also H in these rows.
    QTest::newRow("5K") << FrameSize(5120, 2700) << "HU4";
    // 0x0 belongs to no class but is still a valid size; null is a separate state.
    QTest::newRow("zero") << FrameSize(0, 0) << "";
}

void TestGeometry::frameSize()
{
    QFETCH(FrameSize, size);
    QFETCH(QString, classes);

    // The letters are appended in the fixed order H, U, 4, 1, 7, P, N, and the strings in the
    // table must follow it. Comparing the whole string also proves that the classifiers not named
    // in a row answer false.
    QString found;
    if (size.isHD())
        found += 'H';
    if (size.isUltraHD())
        found += 'U';
    if (size.is4Kplus())
        found += '4';
    if (size.is1080HD())
        found += '1';
    if (size.is720HD())
        found += '7';
    if (size.isPalSD())
        found += 'P';
    if (size.isNtscSD())
        found += 'N';
    QCOMPARE(found, classes);
    QVERIFY(size.isValid());
    QVERIFY(!size.isNull());
}

void TestGeometry::frameSizeFaults()
{
    MessageCapture capture;
    // A default size is null and silent, whereas a negative side makes the whole size null and
    // warns with the values that were passed.
    QVERIFY(FrameSize().isNull());
    QVERIFY(!FrameSize().isValid());
    QVERIFY(FrameSize(0, 0).isValid());
    QVERIFY(FrameSize(-5, 10).isNull());
    QCOMPARE(capture.warnings(), QStringList {"FrameSize: constructing with bad size -5 10"});
    // The capture keeps collecting, so it is cleared before the next group of expected warnings.
    capture.clear();

    // A null size stays null when one side is set, because the other side would still be missing.
    // The warning names the method that was called.
    QVERIFY(FrameSize().withHeight(10).isNull());
    QVERIFY(FrameSize().withWidth(10).isNull());
    QCOMPARE(capture.warnings(), QStringList({"FrameSize::withHeight on null", "FrameSize::withWidth on null"}));
    capture.clear();

    QCOMPARE(describe(FrameSize(720, 576).withWidth(1024)), QStringLiteral("1024x576"));
    QCOMPARE(describe(FrameSize(720, 576).withHeight(608)), QStringLiteral("720x608"));
    // A bad height does not leave a half-valid 720x-1: both sides become -1, and the warning comes
    // from the constructor.
    QCOMPARE(describe(FrameSize(720, 576).withHeight(-1)), QStringLiteral("-1x-1"));
    QCOMPARE(capture.warnings(), QStringList {"FrameSize: constructing with bad size 720 -1"});
    QVERIFY(FrameSize(720, 576) == FrameSize::palSD());
    QVERIFY(FrameSize(720, 576) != FrameSize(576, 720));
}

void TestGeometry::adaptTo4K_data()
{
    QTest::addColumn<FrameSize>("camera");
    QTest::addColumn<QString>("working");

    QTest::newRow("8K UHD") << FrameSize(7680, 4320) << "3840x2160";
    // For a width of 7680 some heights have a fixed answer. Scaling 4080 by 4096/7680 would give
    // 2176, but the expected height is 2160.
    QTest::newRow("8K 4080") << FrameSize(7680, 4080) << "4096x2160";
    QTest::newRow("8K 3840") << FrameSize(7680, 3840) << "4096x2048";
    QTest::newRow("8K 3240") << FrameSize(7680, 3240) << "4096x1728";
    QTest::newRow("8K 1920") << FrameSize(7680, 1920) << "4096x1024";
    // Scaling 680 by 4096/7680 would give about 363, so 512 is a chosen height too. The heights
    // 3840, 3240 and 1920 in between do follow the scale, as in 3240 * 4096 / 7680 = 1728.
    QTest::newRow("8K 680") << FrameSize(7680, 680) << "4096x512";
    // An 8K height without an entry of its own is simply halved: 7680x4000 becomes 3840x2000.
    QTest::newRow("8K other") << FrameSize(7680, 4000) << "3840x2000";
    QTest::newRow("full HD") << FrameSize(1920, 1080) << "3840x2160";
    // The working width is 3840 or 4096, and the height follows the same factor: 960 * 4 is 3840,
    // and 540 * 4 is 2160. 2048 in the next row doubles to 4096 instead.
    QTest::newRow("960x540") << FrameSize(960, 540) << "3840x2160";
    QTest::newRow("2K") << FrameSize(2048, 1080) << "4096x2160";
    QTest::newRow("4K DCI") << FrameSize(4096, 2160) << "4096x2160";
    QTest::newRow("720, a multiple of neither") << FrameSize(1280, 720) << "3840x2160";
    // A width of 0 is a multiple of everything but gives no scale: the default working size.
    QTest::newRow("zero width") << FrameSize(0, 1080) << "3840x2160";
    // A null camera size gets the default working size too, so the result is usable without a
    // check beforehand.
    QTest::newRow("null") << FrameSize() << "3840x2160";
}

void TestGeometry::adaptTo4K()
{
    QFETCH(FrameSize, camera);
    QFETCH(QString, working);
    QCOMPARE(describe(FrameSize::adaptTo4K(camera)), working);
}

void TestGeometry::frameSizeForms()
{
    QString text;
    QDebug(&text) << FrameSize(720, 576);
    QCOMPARE(text, QStringLiteral("720x576 "));

    QByteArray bytes;
    QCOMPARE(describe(streamed(FrameSize(1920, 1080), &bytes)), QStringLiteral("1920x1080"));
    // Width then height as big-endian 32-bit integers: 0x780 is 1920 and 0x438 is 1080.
    QCOMPARE(bytes.toHex(), QByteArray("0000078000000438"));

    MessageCapture capture;
    // The null size is a regular value in a stream, so reading it back must not raise the warning
    // for bad sizes.
    QVERIFY(streamed(FrameSize(), &bytes).isNull());
    QCOMPARE(capture.warnings(), QStringList());

    QByteArray bad;
    {
        QDataStream out(&bad, QIODevice::WriteOnly);
        // Written by hand, since a FrameSize cannot hold -2x5. Reading goes through the same check
        // as constructing, and the target starts as a valid 1x1 so that a null result can only
        // come from the read.
        out << qint32(-2) << qint32(5);
    }
    FrameSize read(1, 1);
    QDataStream in(bad);
    in >> read;
    QVERIFY(read.isNull());
    QCOMPARE(capture.warnings(), QStringList {"FrameSize: constructing with bad size -2 5"});
}

void TestGeometry::builders_data()
{
    QTest::addColumn<FrameGeometry>("geometry");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("displaySize");
    QTest::addColumn<bool>("cropped");
    QTest::addColumn<QRect>("displayRect");

    const FrameSize hd = FrameSize::fullHD();
    // The display size is the difference of the edges, -1 - -1 = 0 both ways, which differs from
    // the full size of -1x-1 and so counts as cropped. QRect stores its last pixel, so an empty
    // rectangle at -1 ends at -2.
    QTest::newRow("default") << FrameGeometry() << "-1x-1 [-1--1 x -1--1]"
                             << "0x0" << true << QRect(QPoint(-1, -1), QPoint(-2, -2));
    QTest::newRow("simple") << FrameGeometry::simple(hd) << "1920x1080 [0-1920 x 0-1080]"
                            << "1920x1080" << false << QRect(0, 0, 1920, 1080);
    QTest::newRow("simple from ints") << FrameGeometry::simple(720, 576) << "720x576 [0-720 x 0-576]"
                                      << "720x576" << false << QRect(0, 0, 720, 576);
    QTest::newRow("plus top padding") << FrameGeometry::plusTopPadding(hd, 8) << "1920x1088 [0-1920 x 8-1088]"
                                      << "1920x1080" << true << QRect(0, 8, 1920, 1080);
    // Here the size passed is already the full frame and the padding is taken out of it: 512 - 32
    // leaves 480 shown lines. Mixing up the plus and minus forms shifts the full height by the
    // padding.
    QTest::newRow("minus top padding") << FrameGeometry::minusTopPadding(FrameSize(720, 512), 32)
                                       << "720x512 [0-720 x 32-512]"
                                       << "720x480" << true << QRect(0, 32, 720, 480);
    QTest::newRow("plus right padding") << FrameGeometry::plusRightPadding(FrameSize(1916, 1080), 4)
                                        << "1920x1080 [0-1916 x 0-1080]"
                                        << "1916x1080" << true << QRect(0, 0, 1916, 1080);
    QTest::newRow("plus padding") << FrameGeometry::plusPadding(FrameSize(720, 608), QRect(0, 32, 720, 576))
                                  << "720x608 [0-720 x 32-608]"
                                  << "720x576" << true << QRect(0, 32, 720, 576);
    // The far edges are origin plus size, 8 + 704 = 712 and 16 + 576 = 592. QRect::right() would
    // give 711, one less.
    QTest::newRow("rect constructor") << FrameGeometry(FrameSize(720, 608), QRect(8, 16, 704, 576))
                                      << "720x608 [8-712 x 16-592]"
                                      << "704x576" << true << QRect(8, 16, 704, 576);
    // Halving covers the full height and both vertical edges, so the padding shrinks with the
    // picture: 1088 becomes 544 and 8 becomes 4. Horizontal values stay as they are.
    QTest::newRow("half height") << FrameGeometry::plusTopPadding(hd, 8).withHalfHeight() << "1920x544 [0-1920 x 4-544]"
                                 << "1920x540" << true << QRect(0, 4, 1920, 540);
    QTest::newRow("double height") << FrameGeometry::plusTopPadding(FrameSize(1920, 540), 4).withDoubleHeight()
                                   << "1920x1088 [0-1920 x 8-1088]"
                                   << "1920x1080" << true << QRect(0, 8, 1920, 1080);
    // The edges are kept when the full size is replaced, so an uncropped geometry becomes cropped
    // as soon as the new frame is larger.
    QTest::newRow("with full size") << FrameGeometry::simple(hd).withFullSize(FrameSize(1920, 1088))
                                    << "1920x1088 [0-1920 x 0-1080]"
                                    << "1920x1080" << true << QRect(0, 0, 1920, 1080);
}

void TestGeometry::builders()
{
    QFETCH(FrameGeometry, geometry);
    QFETCH(QString, expected);
    QFETCH(QString, displaySize);
    QFETCH(bool, cropped);
    QFETCH(QRect, displayRect);

    MessageCapture capture;
    QCOMPARE(describe(geometry), expected);
    QCOMPARE(describe(geometry.displaySize()), displaySize);
    QCOMPARE(geometry.isDisplayCropped(), cropped);
    QCOMPARE(geometry.displayRect(), displayRect);
    // A geometry is null exactly when its full size is; the edges have no say.
    QCOMPARE(geometry.isNull(), geometry.fullSize().isNull());
}

void TestGeometry::combine_data()
{
    QTest::addColumn<FrameGeometry>("geometry");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("expected");

    // In the first row the rectangle runs from 10,10 to 1919,1087 inclusive, so it is 1910x1078.
    // Offset by the shown origin 0,8 it starts at 10,18 and ends at 1920,1096, although the frame
    // has just 1088 lines.
    const FrameGeometry padded = FrameGeometry::plusTopPadding(FrameSize::fullHD(), 8);
    // Tested against the full frame but offset from the shown rectangle: may reach past the frame.
    QTest::newRow("offset from the shown rectangle")
        << padded << QRect(QPoint(10, 10), QPoint(1919, 1087)) << "1920x1088 [10-1920 x 18-1096]";
    // A rectangle covering the full frame changes nothing. Offsetting it would have moved the
    // bottom edge to 8 + 1088 = 1096.
    QTest::newRow("whole frame") << padded << QRect(0, 0, 1920, 1088) << "1920x1088 [0-1920 x 8-1088]";
    QTest::newRow("smaller") << FrameGeometry::simple(720, 576) << QRect(8, 0, 704, 576) << "720x576 [8-712 x 0-576]";
    // One column too many, or a negative origin as in the next row, and the rectangle is ignored:
    // the geometry comes back unchanged, not clipped.
    QTest::newRow("beyond the full frame") << padded << QRect(0, 0, 1921, 1088) << "1920x1088 [0-1920 x 8-1088]";
    QTest::newRow("negative origin") << padded << QRect(-1, 0, 100, 100) << "1920x1088 [0-1920 x 8-1088]";
}

void TestGeometry::combine()
{
    QFETCH(FrameGeometry, geometry);
    QFETCH(QRect, rect);
    QFETCH(QString, expected);
    QCOMPARE(describe(FrameGeometry::combine(geometry, rect)), expected);
}

void TestGeometry::geometryForms()
{
    FrameGeometry g = FrameGeometry::plusTopPadding(FrameSize::fullHD(), 8);
    // The edges are passed as left, right, top, bottom, not as left, top, right, bottom. The
    // stream uses the same order.
    QVERIFY(g == FrameGeometry(FrameSize(1920, 1088), 0, 1920, 8, 1088));
    g.setDisplayLeft(2);
    g.setDisplayRight(1918);
    g.setDisplayTop(10);
    g.setDisplayBottom(1086);
    QVERIFY(g != FrameGeometry::plusTopPadding(FrameSize::fullHD(), 8));
    QCOMPARE(describe(g), QStringLiteral("1920x1088 [2-1918 x 10-1086]"));
    // Replacing the full size leaves the four edges alone, as the streamed bytes further down
    // confirm.
    g.setFullSize(FrameSize(1920, 1090));
    QCOMPARE(g.fullSize(), FrameSize(1920, 1090));

    QString text;
    QDebug(&text) << FrameGeometry::plusTopPadding(FrameSize::fullHD(), 8);
    QCOMPARE(text, QStringLiteral("1920x1088 [0-1920 x 8-1088] "));

    QByteArray bytes;
    QCOMPARE(streamed(g, &bytes), g);
    // Six 32-bit integers: the full size 1920x1090, then left 2, right 0x77e = 1918, top 10 and
    // bottom 0x43e = 1086.
    QCOMPARE(bytes.toHex(),
        QByteArray("0000078000000442"
                   "000000020000077e0000000a0000043e"));

    // Edges so far out that their differences or doubled heights leave int are refused, and the
    // geometry read into stays as it was.
    const QByteArray far = QByteArray::fromHex("0000078000000442"
                                               "00000000"
                                               "7fffffff"
                                               "00000000"
                                               "00000438");
    // Starts as a copy of g, whose edges differ from those in the stream, so even a partly applied
    // read would be noticed. The refusal is reported through the stream status, which a reader has
    // to check because the value still looks fine.
    FrameGeometry kept = g;
    QDataStream in(far);
    in >> kept;
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QCOMPARE(kept, g);
}

void TestGeometry::predefinedRatios_data()
{
    // An int column lets a row hold 8, which is past the last entry. Entries 0 to 3 are display
    // ratios and 4 to 7 pixel ratios, with 0 and 1 giving the same result.
    QTest::addColumn<int>("predefined");
    QTest::addColumn<QString>("expected");

    QTest::newRow("square") << 0 << "1:1 display";
    QTest::newRow("1:1") << 1 << "1:1 display";
    QTest::newRow("16:9") << 2 << "16:9 display";
    QTest::newRow("4:3") << 3 << "4:3 display";
    QTest::newRow("118:81") << 4 << "118:81 pixel";
    QTest::newRow("40:33") << 5 << "40:33 pixel";
    QTest::newRow("59:54") << 6 << "59:54 pixel";
    QTest::newRow("10:11") << 7 << "10:11 pixel";
    QTest::newRow("outside the table") << 8 << "-1:-1 display";
}

void TestGeometry::predefinedRatios()
{
    QFETCH(int, predefined);
    QFETCH(QString, expected);
    QCOMPARE(describe(AspectRatio(AspectRatio::Predefined(predefined))), expected);

    // In place, a value outside the table keeps the terms and sets the type Display.
    AspectRatio ratio(10, 11, AspectRatio::Pixel);
    // The constructor has no earlier terms to keep, so 8 gives -1:-1 there, while init() on an
    // existing ratio leaves 10:11 in place.
    ratio.init(AspectRatio::Predefined(predefined));
    QCOMPARE(describe(ratio), predefined > 7 ? QStringLiteral("10:11 display") : expected);
}

void TestGeometry::preferredRatio_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1080") << 1920 << 1080 << "16:9 display";
    // 960x720 is 4:3 by its numbers but is answered with 16:9. In the same way 720x486 and 720x576
    // are answered with 4:3, since their pixels are not square.
    QTest::newRow("720 anamorphic") << 960 << 720 << "16:9 display";
    QTest::newRow("NTSC 486") << 720 << 486 << "4:3 display";
    QTest::newRow("PAL") << 720 << 576 << "4:3 display";
    // Other sizes are reduced to lowest terms: 2048 and 1080 share the factor 8, giving 256:135,
    // and 1998 and 1080 share 54, giving 37:20.
    QTest::newRow("2K") << 2048 << 1080 << "256:135 display";
    QTest::newRow("UHD") << 3840 << 2160 << "16:9 display";
    QTest::newRow("flat") << 1998 << 1080 << "37:20 display";
    QTest::newRow("zero width") << 0 << 1080 << "-1:-1 display";
}

void TestGeometry::preferredRatio()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, expected);
    QCOMPARE(describe(AspectRatio::preferredDisplayAspectRatioFromSize(width, height)), expected);
}

void TestGeometry::ratioFromString_data()
{
    QTest::addColumn<QString>("text");
    // 1 stands for Display and 0 for Pixel, cast back to the enum in the test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("16:9 display") << "16:9" << 1 << "16:9 display" << false;
    QTest::newRow("pixel") << "40:33" << 0 << "40:33 pixel" << false;
    // This is the text that an unset ratio prints, so it is read without a warning. The result is
    // a plain unset ratio of type Display, even though Pixel was asked for.
    QTest::newRow("unset") << "-1:-1" << 0 << "-1:-1 display" << false;
    // Refused texts also end as the unset ratio and drop the requested type, so the warning is the
    // one thing that tells them from "-1:-1".
    QTest::newRow("zero denominator") << "16:0" << 1 << "-1:-1 display" << true;
    QTest::newRow("one part") << "16" << 1 << "-1:-1 display" << true;
    QTest::newRow("letters") << "a:b" << 0 << "-1:-1 display" << true;
    QTest::newRow("negative") << "-4:3" << 1 << "-1:-1 display" << true;
}

void TestGeometry::ratioFromString()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, expected);
    QFETCH(bool, warns);

    MessageCapture capture;
    QCOMPARE(describe(AspectRatio::fromString(text, AspectRatio::Type(type))), expected);
    const QStringList warning {QStringLiteral("AspectRatio::fromString: could not parse: \"%1\"").arg(text)};
    QCOMPARE(capture.warnings(), warns ? warning : QStringList());
}

void TestGeometry::ratioTexts_data()
{
    QTest::addColumn<AspectRatio>("ratio");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("rational");

    QTest::newRow("16:9") << AspectRatio(16, 9, AspectRatio::Display) << "16:9"
                          << "16:9" << 16.0 / 9 << "16/9";
    QTest::newRow("9:16") << AspectRatio(9, 16, AspectRatio::Display) << "9:16"
                          << "9:16" << 9.0 / 16 << "9/16";
    QTest::newRow("4:3") << AspectRatio(4, 3, AspectRatio::Display) << "4:3"
                         << "4:3" << 4.0 / 3 << "4/3";
    // toString() and toRational() differ on purpose: the stored 185:100 is printed as it is, while
    // the rational is reduced by 5 to 37/20. The display text keeps familiar ratios such as 16:9
    // and writes others with one decimal against 1, so 1.85 becomes 1.9:1.
    QTest::newRow("1.85") << AspectRatio(185, 100, AspectRatio::Display) << "185:100"
                          << "1.9:1" << 1.85 << "37/20";
    QTest::newRow("pixel 118:81") << AspectRatio(118, 81, AspectRatio::Pixel) << "118:81"
                                  << "1.5:1" << 118.0 / 81 << "118/81";
    // An unset ratio yields 1 in its numeric and display forms because -1 / -1 is 1. isValid() is
    // needed to tell it from a true 1:1.
    QTest::newRow("unset") << AspectRatio() << "-1:-1"
                           << "1:1" << 1.0 << "1/1";
}

void TestGeometry::ratioTexts()
{
    QFETCH(AspectRatio, ratio);
    QFETCH(QString, text);
    QFETCH(QString, display);
    QFETCH(double, value);
    QFETCH(QString, rational);

    QCOMPARE(ratio.toString(), text);
    QCOMPARE(ratio.toDisplayString(), display);
    QCOMPARE(ratio.ratio(), value);
    const Rational r = ratio.toRational();
    QCOMPARE(QStringLiteral("%1/%2").arg(r.numerator()).arg(r.denominator()), rational);
    QCOMPARE(ratio.isValid(), text != QLatin1String("-1:-1"));
}

void TestGeometry::ratioForms()
{
    // The type is part of equality, so the same 16:9 as display and as pixel ratio are different
    // values.
    QVERIFY(AspectRatio(16, 9, AspectRatio::Display) != AspectRatio(16, 9, AspectRatio::Pixel));
    QVERIFY(AspectRatio(16, 9, AspectRatio::Display) == AspectRatio(AspectRatio::Display16_9));

    const AspectRatio ratio(40, 33, AspectRatio::Pixel);
    QString text;
    QDebug(&text) << ratio;
    // The debug text contains the address of the object, so the expected string has to be built at
    // run time from this very object.
    const QString address = QString::number(quintptr(&ratio), 16);
    QCOMPARE(text, QStringLiteral("AspectRatio @0x%1 : 40 33 pixel ").arg(address));

    QByteArray bytes;
    QCOMPARE(streamed(ratio, &bytes), ratio);
    // 0x28 is 40, 0x21 is 33, and the final byte 00 is the type Pixel.
    QCOMPARE(bytes.toHex(), QByteArray("000000280000002100"));

    QVERIFY(QMetaType::type("Media::AspectRatio") != QMetaType::UnknownType);
    QByteArray variantBytes;
    // Inside a QVariant the type is stored by name, so this works only while that name and the
    // stream operators are registered.
    QCOMPARE(streamed(QVariant::fromValue(ratio), &variantBytes).value<AspectRatio>(), ratio);
}

QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
