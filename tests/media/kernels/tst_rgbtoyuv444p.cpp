/*
 * Checks kernels that turn RGB, palette and one-bit pixels into full-size Y, Cb and Cr planes,
 * byte for byte against values worked out pixel by pixel. The table from forms() pairs a kernel
 * with a reader that knows the same byte layout, so one test body can serve many layouts: fill a
 * guarded source with random bytes, convert it, rebuild the planes with the reader and the
 * reference formulas, then compare. Planar 16-bit, palette and mono sources do not fit that table
 * and have tests of their own. Tests that loop over availablePaths() force one kernel path per
 * round, so a fault in a single path is reported under its name.
 */
#include "media/kernels/RgbToYuv444p.h"
#include "media/pictures/ColorTable.h"

#include "KernelTestSupport.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QtTest>

using Media::ColorTable;
using Media::FrameSize;
using Media::KernelPath;
using Media::ScopedKernelPath;
using namespace KernelTest;

namespace {

using Convert = std::function<void(const FrameSize &, const quint8 *, int, quint8 *, quint8 *, quint8 *)>;
using ReadRgb = std::function<void(const quint8 *, int &, int &, int &)>;

// One interleaved source form: its pixel size, whether the kernel takes a stride, the kernel,
// and how the reference reads a pixel's colour (from the source-layout table).
struct RgbForm
{
    // Serves both as the test row's name and as the key formNamed() looks up, so a renamed entry
    // must also be renamed in sourceLayouts_data() and sourceLayouts().
    const char *name;
    int bytesPerPixel;
    // When false, the wrapper in the table drops the stride argument, and the tests must pass
    // lines without padding and whole pictures only.
    bool takesStride;
    Convert convert;
    // Must describe the same layout as the kernel beside it. It yields 8-bit values, so for deeper
    // samples it picks the byte or bits that hold the top eight.
    ReadRgb read;
};

// Builds a reader for colours that sit in whole bytes at fixed offsets. The offsets are captured
// by value because the reader outlives this call inside the static table.
ReadRgb bytesAt(int r, int g, int b)
{
    return [=](const quint8 *p, int &red, int &green, int &blue) {
        red = p[r];
        green = p[g];
        blue = p[b];
    };
}

// The table is built once, on the first call, and lives until the program ends. That lets
// formNamed() and the tests hold references into it.
const QVector<RgbForm> &forms()
{
    static const QVector<RgbForm> table = {
        {"rgb", 3, true, Media::convert_rgb_to_yuv444p, bytesAt(0, 1, 2)},
        {"bgr", 3, true, Media::convert_bgr_to_yuv444p, bytesAt(2, 1, 0)},
        {"bgra", 4, true, Media::convert_bgra_to_yuv444p, bytesAt(2, 1, 0)},
        {"rgba", 4, false,
            [](const FrameSize &s, const quint8 *src, int, quint8 *y, quint8 *cb, quint8 *cr) {
                // This kernel has no stride parameter, so the wrapper leaves its unnamed int
                // unused to fit the common Convert signature.
                Media::convert_rgba_to_yuv444p(s, src, y, cb, cr);
            },
            bytesAt(0, 1, 2)},
        {"argb", 4, false,
            [](const FrameSize &s, const quint8 *src, int, quint8 *y, quint8 *cb, quint8 *cr) {
                Media::convert_argb_to_yuv444p(s, src, y, cb, cr);
            },
            bytesAt(1, 2, 3)},
        {"general 4 bytes, red and green on one byte", 4, true,
            [](const FrameSize &s, const quint8 *src, int stride, quint8 *y, quint8 *cb, quint8 *cr) {
                // Red and green both come from byte 3 and blue from byte 0 of a 4-byte pixel.
                // Offsets that coincide or run backwards show that the kernel really uses its
                // arguments and not a fixed order.
                Media::convert_general_rgba_to_yuv444p(s, src, stride, y, cb, cr, 3, 3, 0, 4);
            },
            bytesAt(3, 3, 0)},
        {"general 5 bytes", 5, true,
            [](const FrameSize &s, const quint8 *src, int stride, quint8 *y, quint8 *cb, quint8 *cr) {
                // A 5-byte pixel with colours at 4, 0 and 2 leaves bytes 1 and 3 unused. The step
                // between pixels therefore has to come from the last argument.
                Media::convert_general_rgba_to_yuv444p(s, src, stride, y, cb, cr, 4, 0, 2, 5);
            },
            bytesAt(4, 0, 2)},
        {"rgb16", 6, true, Media::convert_rgb_16bit_to_yuv444p, bytesAt(1, 3, 5)},
        {"rgb10_6 and rgb12_4", 6, true, Media::convert_rgb_high_bit_to_yuv444p, bytesAt(1, 3, 5)},
        {"general 16-bit, 8 bytes", 8, true,
            [](const FrameSize &s, const quint8 *src, int stride, quint8 *y, quint8 *cb, quint8 *cr) {
                // The kernel is given the offset where each 16-bit sample starts, while the reader
                // gets the offset of its second, more significant byte: 2, 4, 6 here against 3, 5,
                // 7 there.
                Media::convert_general_rgba16_to_yuv444p(s, src, stride, y, cb, cr, 2, 4, 6, 8);
            },
            bytesAt(3, 5, 7)},
        {"general 16-bit, odd offsets", 6, true,
            [](const FrameSize &s, const quint8 *src, int stride, quint8 *y, quint8 *cb, quint8 *cr) {
                // Samples starting at bytes 1 and 3 are not aligned to two bytes, so a kernel that
                // assumed aligned 16-bit loads would not fit this row.
                Media::convert_general_rgba16_to_yuv444p(s, src, stride, y, cb, cr, 1, 3, 4, 6);
            },
            bytesAt(2, 4, 5)},
        {"rgbaja10", 4, true, Media::convert_aja_rgb_10bit_to_yuv444p,
            [](const quint8 *p, int &red, int &green, int &blue) {
                // The four bytes form a big-endian word with 10-bit red, green and blue from the
                // top down and two spare bits at the bottom. The shifts by 24, 14 and 4 keep the
                // upper eight bits of each colour. For bytes ff c0 00 00, red is 255 and green is
                // (word >> 14) & 0xFF = 0, since the c0 bits are only the low end of red.
                const quint32 word = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
                red = int(word >> 24);
                green = int((word >> 14) & 0xFF);
                blue = int((word >> 4) & 0xFF);
            }},
        {"rgb555le", 2, true, Media::convert_rgb555le_to_yuv444p,
            [](const quint8 *p, int &red, int &green, int &blue) {
                // A little-endian word with five bits per colour. Multiplying by 8 leaves the low
                // three bits zero, so the largest component is 31 * 8 = 248 and not 255.
                const int word = p[0] + 256 * p[1];
                red = ((word >> 10) & 31) * 8;
                green = ((word >> 5) & 31) * 8;
                blue = (word & 31) * 8;
            }},
    };
    return table;
}

// Destination of one conversion. Each plane is a single run of width × height bytes without line
// padding, so output line n starts at n × width.
struct Planes
{
    explicit Planes(qint64 pixels)
        : y(pixels, 1)
        , cb(pixels, 1)
        , cr(pixels, 1)
    {
    }
    // True only while the bytes around all three planes are untouched; call it after the kernel
    // has run.
    bool guardsIntact() const { return y.guardsIntact() && cb.guardsIntact() && cr.guardsIntact(); }

    GuardedPlane y;
    GuardedPlane cb;
    GuardedPlane cr;
};

// The three planes the reference rule gives for a source read pixel by pixel.
void expectedPlanes(
    const RgbForm &form, const GuardedPlane &source, int width, QByteArray &y, QByteArray &cb, QByteArray &cr)
{
    // The caller's arrays are emptied first because the loops below only append.
    y.clear();
    cb.clear();
    cr.clear();
    for (int line = 0; line < source.lines(); ++line) {
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            // The source advances by its own stride, which may include padding, while the results
            // are appended without gaps. That matches the layout of Planes.
            form.read(source.data() + line * source.stride() + x * form.bytesPerPixel, r, g, b);
            y.append(char(referenceY(r, g, b)));
            cb.append(char(referenceCb(r, g, b)));
            cr.append(char(referenceCr(r, g, b)));
        }
    }
}

QByteArray triple(int y, int cb, int cr)
{
    // The empty array at the front makes every + an append. Without it the chars would be added up
    // as integers.
    return QByteArray() + char(y) + char(cb) + char(cr);
}

QByteArray convertOne(const Convert &convert, const QByteArray &pixel)
{
    // Left uninitialised: the kernel has to write all three values for a 1×1 picture. The pixel
    // array must hold one whole pixel of the form, and its length doubles as the stride.
    quint8 y, cb, cr;
    convert(FrameSize(1, 1), reinterpret_cast<const quint8 *>(pixel.constData()), pixel.size(), &y, &cb, &cr);
    return triple(y, cb, cr);
}

// Returns a reference into the static table, so it stays valid after the call.
const Convert &formNamed(const char *name)
{
    for (const RgbForm &form : forms()) {
        if (qstrcmp(form.name, name) == 0)
            return form.convert;
    }
    // A misspelt name ends the test program here, as there is no kernel to return; qFatal() does
    // not come back, which is why no return follows.
    qFatal("no form %s", name);
}

} // namespace

// Qt Test calls the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending, which then runs once per row.
class TestRgbToYuv444p : public QObject
{
    Q_OBJECT

private slots:
    void matrix_data();
    void matrix();
    void sourceLayouts_data();
    void sourceLayouts();
    void everyFormMatchesTheReference_data();
    void everyFormMatchesTheReference();
    void bandsGiveTheSameBytes_data();
    void bandsGiveTheSameBytes();
    void planar16();
    void singlePixelReaders();
    void palette();
    void missingPaletteEntries();
    void monoBytes();
    void monoMatchesTheReference();
    void emptySizesWriteNothing();
};

void TestRgbToYuv444p::matrix_data()
{
    QTest::addColumn<QByteArray>("rgb");
    QTest::addColumn<QByteArray>("yuv");

    // These expected values are written out by hand and do not come from the reference functions,
    // so they also pin the absolute scale: white is Y 234, black is Y 16, and greys have both
    // chroma values at 128.
    QTest::newRow("white") << QByteArray::fromHex("ffffff") << triple(234, 128, 128);
    QTest::newRow("black") << QByteArray::fromHex("000000") << triple(16, 128, 128);
    QTest::newRow("red") << QByteArray::fromHex("ff0000") << triple(81, 90, 240);
    QTest::newRow("green") << QByteArray::fromHex("00ff00") << triple(144, 53, 34);
    QTest::newRow("blue") << QByteArray::fromHex("0000ff") << triple(40, 240, 109);
}

void TestRgbToYuv444p::matrix()
{
    QFETCH(QByteArray, rgb);
    QFETCH(QByteArray, yuv);
    for (KernelPath path : availablePaths()) {
        // Lives for one round of the loop, so the next round starts by forcing its own path.
        const ScopedKernelPath forced(path);
        // One pixel, and a run long enough for the vector blocks.
        QCOMPARE(convertOne(Media::convert_rgb_to_yuv444p, rgb), yuv);
        const int count = 80;
        const QByteArray source = rgb.repeated(count);
        QByteArray y(count, 0), cb(count, 0), cr(count, 0);
        Media::convert_rgb_to_yuv444p(FrameSize(count, 1), reinterpret_cast<const quint8 *>(source.constData()),
            3 * count, reinterpret_cast<quint8 *>(y.data()), reinterpret_cast<quint8 *>(cb.data()),
            reinterpret_cast<quint8 *>(cr.data()));
        // Every pixel had the same colour, so each plane must be one repeated byte; a vector block
        // and a scalar tail that round differently would show up here.
        QCOMPARE(y, QByteArray(count, yuv.at(0)));
        QCOMPARE(cb, QByteArray(count, yuv.at(1)));
        QCOMPARE(cr, QByteArray(count, yuv.at(2)));
    }
    // Palette entries are built by separate code. Its Y is held to the same table, so that a
    // palette picture and an RGB picture of one colour agree.
    QCOMPARE(Media::ColorTable::Entry::fromRgb(quint8(rgb.at(0)), quint8(rgb.at(1)), quint8(rgb.at(2))).y,
        quint8(yuv.at(0)));
}

void TestRgbToYuv444p::sourceLayouts_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("pixel");
    QTest::addColumn<QByteArray>("other"); // the same colour with the ignored bits changed

    // Both pixels are pure red and differ only in byte 0, so the Y, Cb and Cr values must be
    // equal.
    QTest::newRow("argb ignores byte 0") << "argb" << QByteArray::fromHex("00ff0000")
                                         << QByteArray::fromHex("ffff0000");
    QTest::newRow("bgra ignores byte 3") << "bgra" << QByteArray::fromHex("0000ff00")
                                         << QByteArray::fromHex("0000ffff");
    QTest::newRow("rgba ignores byte 3") << "rgba" << QByteArray::fromHex("ff000000")
                                         << QByteArray::fromHex("ff0000ff");
    // Only the second byte of each sample counts: 0xFF00 is red 255, 0x00FF red 0.
    QTest::newRow("rgb16 high bytes") << "rgb16" << QByteArray::fromHex("00ff00000000")
                                      << QByteArray::fromHex("ffffff00ff00");
    // Both words have ff in red's upper eight bits. The first also sets red's two low bits and the
    // second sets the two spare bits at the bottom; neither may change the result.
    QTest::newRow("rgbaja10 red") << "rgbaja10" << QByteArray::fromHex("ffc00000") << QByteArray::fromHex("ff000003");
    // The words are 0x7FFF and 0xFFFF, which differ only in bit 15, above the three 5-bit colours.
    QTest::newRow("rgb555le bit 15") << "rgb555le" << QByteArray::fromHex("ff7f") << QByteArray::fromHex("ffff");
}

void TestRgbToYuv444p::sourceLayouts()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, pixel);
    QFETCH(QByteArray, other);

    const Convert &convert = formNamed(qPrintable(form));
    const QByteArray yuv = convertOne(convert, pixel);
    // Equality alone would also hold for a kernel that ignored its input, so the checks after this
    // one compare with fixed values.
    QCOMPARE(convertOne(convert, other), yuv);
    if (form == "rgb555le")
        QCOMPARE(yuv, triple(228, 128, 128)); // 248 in every component
    else
        QCOMPARE(yuv, triple(81, 90, 240)); // red 255
    // The reverse case: red's first byte is ff but its second is 00, so the sample counts as 0 and
    // the pixel is black.
    QCOMPARE(convertOne(formNamed("rgb16"), QByteArray::fromHex("ff0000000000")), triple(16, 128, 128));
}

void TestRgbToYuv444p::everyFormMatchesTheReference_data()
{
    // Rows carry an index into forms() and not the form itself, so only a plain int has to pass
    // through the test table.
    QTest::addColumn<int>("form");
    for (int index = 0; index < forms().size(); ++index)
        QTest::newRow(forms().at(index).name) << index;
}

// Every width from 1 to 17 (and around the vector blocks), odd heights, unpadded and padded
// source lines, on every code path: byte for byte the reference, nothing written outside the
// planes and nothing read outside the source (the padding would show).
void TestRgbToYuv444p::everyFormMatchesTheReference()
{
    QFETCH(int, form);
    const RgbForm &rgb = forms().at(form);
    // Raised before each fill and never reset between paths. Every combination gets its own bytes,
    // and the same ones on each run, so a failure can be repeated.
    quint32 seed = 1;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                for (int padding : {0, 5}) {
                    // A form without a stride parameter has no way to learn where padded lines
                    // begin, so only the unpadded case applies.
                    if (padding != 0 && !rgb.takesStride)
                        continue;
                    const qint64 lineBytes = qint64(rgb.bytesPerPixel) * width;
                    GuardedPlane source = GuardedPlane::source(lineBytes, height, lineBytes + padding);
                    source.fillRandom(++seed);
                    Planes planes(qint64(width) * height);
                    rgb.convert(FrameSize(width, height), source.data(), int(source.stride()), planes.y.data(),
                        planes.cb.data(), planes.cr.data());
                    QByteArray y, cb, cr;
                    expectedPlanes(rgb, source, width, y, cb, cr);
                    // Names the path, size and padding in the failure message; the row name alone
                    // gives only the form.
                    const QString where
                        = QStringLiteral("%1 %2x%3 padding %4").arg(pathName(path)).arg(width).arg(height).arg(padding);
                    QVERIFY2(planes.y.content() == y, qPrintable(where));
                    QVERIFY2(planes.cb.content() == cb, qPrintable(where));
                    QVERIFY2(planes.cr.content() == cr, qPrintable(where));
                    QVERIFY2(planes.guardsIntact(), qPrintable(where));
                    // The source is guarded too, which catches a kernel that writes through or
                    // around its input.
                    QVERIFY2(source.guardsIntact(), qPrintable(where));
                }
            }
        }
    }
}

void TestRgbToYuv444p::bandsGiveTheSameBytes_data()
{
    // Shares the rows of the other test, so a form added to the table is covered by both.
    everyFormMatchesTheReference_data();
}

void TestRgbToYuv444p::bandsGiveTheSameBytes()
{
    QFETCH(int, form);
    const RgbForm &rgb = forms().at(form);
    if (!rgb.takesStride)
        QSKIP("no stride: the kernel converts whole pictures only");
    // The height is prime, so none of the band counts from 2 to 8 divides it and the bands cannot
    // all be equally high. The odd width leaves each line with a tail after the vector blocks.
    const int width = 45;
    const int height = 37;
    const qint64 stride = qint64(rgb.bytesPerPixel) * width + 3;
    GuardedPlane source = GuardedPlane::source(stride - 3, height, stride);
    source.fillRandom(7);
    // The picture converted in one call is the yardstick here; whether that call is right is the
    // business of everyFormMatchesTheReference().
    Planes whole(qint64(width) * height);
    rgb.convert(FrameSize(width, height), source.data(), int(stride), whole.y.data(), whole.cb.data(), whole.cr.data());
    for (int bands = 1; bands <= 8; ++bands) {
        Planes banded(qint64(width) * height);
        runInBands(height, bands, [&](int first, int count) {
            const qint64 to = qint64(first) * width;
            rgb.convert(FrameSize(width, count), source.data() + first * stride, int(stride), banded.y.data() + to,
                banded.cb.data() + to, banded.cr.data() + to);
        });
        QCOMPARE(banded.y.content(), whole.y.content());
        QCOMPARE(banded.cb.content(), whole.cb.content());
        QCOMPARE(banded.cr.content(), whole.cr.content());
        QVERIFY(banded.guardsIntact());
    }
}

void TestRgbToYuv444p::planar16()
{
    quint32 seed = 100;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                for (int padding : {0, 6}) {
                    const qint64 lineBytes = 2 * qint64(width);
                    // The three planes have equal line length and padding because the kernels take
                    // a single stride for all of them.
                    GuardedPlane red = GuardedPlane::source(lineBytes, height, lineBytes + padding);
                    GuardedPlane green = GuardedPlane::source(lineBytes, height, lineBytes + padding);
                    GuardedPlane blue = GuardedPlane::source(lineBytes, height, lineBytes + padding);
                    // Each plane gets a different seed, so planes passed or read in the wrong
                    // order change the result.
                    red.fillRandom(++seed);
                    green.fillRandom(++seed);
                    blue.fillRandom(++seed);
                    Planes general(qint64(width) * height);
                    Planes forwarded(qint64(width) * height);
                    // Both kernels are held to the same expected planes although the numbers after
                    // the stride differ, 11 and 12 here against 13 and 14 below. The reference
                    // uses none of them, so they must not affect the output.
                    Media::convert_general_rgba16p_to_yuv444p(FrameSize(width, height), red.data(), green.data(),
                        blue.data(), int(red.stride()), 11, 12, general.y.data(), general.cb.data(), general.cr.data());
                    Media::convert_rgb_16bitp_to_yuv444p(FrameSize(width, height), red.data(), green.data(),
                        blue.data(), int(red.stride()), 13, 14, forwarded.y.data(), forwarded.cb.data(),
                        forwarded.cr.data(), true);
                    QByteArray y, cb, cr;
                    for (int line = 0; line < height; ++line) {
                        for (int x = 0; x < width; ++x) {
                            // The + 1 selects the second byte of the little-endian sample. Pixel 3
                            // of the first line is read from byte 2 * 3 + 1 = 7.
                            const qint64 at = line * red.stride() + 2 * x + 1;
                            const int r = red.data()[at], g = green.data()[at], b = blue.data()[at];
                            y.append(char(referenceY(r, g, b)));
                            cb.append(char(referenceCb(r, g, b)));
                            cr.append(char(referenceCr(r, g, b)));
                        }
                    }
                    const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                    QVERIFY2(general.y.content() == y && general.cb.content() == cb && general.cr.content() == cr,
                        qPrintable(where));
                    QVERIFY2(forwarded.y.content() == y && forwarded.cb.content() == cb && forwarded.cr.content() == cr,
                        qPrintable(where));
                    QVERIFY2(general.guardsIntact() && forwarded.guardsIntact(), qPrintable(where));
                }
            }
        }
    }
}

void TestRgbToYuv444p::singlePixelReaders()
{
    quint8 y, cb, cr;
    // The word 0x7FFF has all three colours at 31, read as 248, which gives Y 228 and not the 234
    // of full white.
    const quint8 white555[] = {0xFF, 0x7F};
    Media::read_rgb555le_to_yuv444p(white555, &y, &cb, &cr);
    QCOMPARE(triple(y, cb, cr), triple(228, 128, 128));

    // The highest bit is the leftmost pixel, and a set bit means black. So 0x80 gives one pixel of
    // 16 (hex 10) followed by seven of 234 (hex ea).
    const quint8 bits = 0x80;
    quint8 ys[8], cbs[8], crs[8];
    Media::read_mono_to_yuv444p(&bits, ys, cbs, crs);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(ys), 8), QByteArray::fromHex("10eaeaeaeaeaeaea"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(cbs), 8), QByteArray(8, char(128)));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(crs), 8), QByteArray(8, char(128)));
}

// The kernel copies each entry's YCbCr and never looks at its colour.
void TestRgbToYuv444p::palette()
{
    QVector<ColorTable::Entry> entries;
    for (int i = 0; i < 256; ++i) {
        ColorTable::Entry entry;
        // Red runs against Y on purpose: a kernel that recomputed Y from the colour would not
        // return the index.
        entry.red = quint8(255 - i);
        entry.y = quint8(i);
        // Cb and Cr are bitwise complements, since 0x55 ^ 0xAA is 0xFF, and neither can equal Y.
        // Index 0 gives 0, 0x55 and 0xAA, so two swapped outputs are noticed for every index.
        entry.cb = quint8(i ^ 0x55);
        entry.cr = quint8(i ^ 0xAA);
        entries << entry;
    }
    const ColorTable table(8, 0, 0, entries);
    for (int width : guardWidths()) {
        for (int padding : {0, 3}) {
            GuardedPlane source = GuardedPlane::source(width, 3, width + padding);
            source.fillRandom(quint32(width));
            Planes planes(3 * width);
            Media::convert_rgb_pal8_to_yuv444p(FrameSize(width, 3), source.data(), int(source.stride()), table,
                planes.y.data(), planes.cb.data(), planes.cr.data());
            const QByteArray indices = source.content();
            QByteArray cb, cr;
            for (char index : indices) {
                cb.append(char(quint8(index) ^ 0x55));
                cr.append(char(quint8(index) ^ 0xAA));
            }
            // Entry i has Y = i, so the Y plane has to repeat the source indices, without their
            // line padding.
            QCOMPARE(planes.y.content(), indices);
            QCOMPARE(planes.cb.content(), cb);
            QCOMPARE(planes.cr.content(), cr);
            QVERIFY(planes.guardsIntact());
        }
    }
}

void TestRgbToYuv444p::missingPaletteEntries()
{
    QVector<ColorTable::Entry> entries;
    for (int i = 0; i < 16; ++i)
        entries << ColorTable::Entry::fromRgb(quint8(i * 16), 0, 0);
    const ColorTable table(4, 0, 0, entries);
    // Index 20 lies beyond the 16 entries. Its neighbours are valid, 15 being the last entry, and
    // show that one bad index does not disturb the pixels around it.
    const quint8 source[] = {3, 20, 15};
    quint8 y[3], cb[3], cr[3];
    // Has to exist before the kernel runs, so that the warnings are there to compare afterwards.
    MessageCapture capture;
    Media::convert_rgb_pal8_to_yuv444p(FrameSize(3, 1), source, 3, table, y, cb, cr);
    // A single pixel with a missing entry is expected to give the same warning three times.
    QCOMPARE(capture.warnings(), repeated(3, "no palette entry for: 20"));
    // The pixel is still written, with zeros in all three planes. That is not the black used
    // elsewhere, which is 16, 128, 128.
    QCOMPARE(triple(y[1], cb[1], cr[1]), triple(0, 0, 0));
    QCOMPARE(triple(y[0], cb[0], cr[0]), triple(entries[3].y, entries[3].cb, entries[3].cr));
    QCOMPARE(triple(y[2], cb[2], cr[2]), triple(entries[15].y, entries[15].cb, entries[15].cr));
}

void TestRgbToYuv444p::monoBytes()
{
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        const int width = 8 * 40;
        QByteArray source(width / 8, char(0x80));
        // Byte 1 has only its lowest bit set, which puts the black pixel last in its group of
        // eight. Together with the 0x80 bytes this fixes the bit order at both ends.
        source[1] = char(0x01);
        QByteArray y(width, 0), cb(width, 0), cr(width, 0);
        Media::convert_mono_to_yuv444p(FrameSize(width, 1), reinterpret_cast<const quint8 *>(source.constData()),
            width / 8, reinterpret_cast<quint8 *>(y.data()), reinterpret_cast<quint8 *>(cb.data()),
            reinterpret_cast<quint8 *>(cr.data()));
        QCOMPARE(y.left(8), QByteArray::fromHex("10eaeaeaeaeaeaea"));
        QCOMPARE(y.mid(8, 8), QByteArray::fromHex("eaeaeaeaeaeaea10"));
        QCOMPARE(y.mid(16, 8), QByteArray::fromHex("10eaeaeaeaeaeaea"));
        QCOMPARE(cb, QByteArray(width, char(128)));
        QCOMPARE(cr, QByteArray(width, char(128)));
    }
}

// Widths that are not a multiple of 8 have no whole byte behind their last pixels: those are
// written white, nothing is read for them, and the lines still start at y × width.
void TestRgbToYuv444p::monoMatchesTheReference()
{
    quint32 seed = 500;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        // The added widths fill 32 whole source bytes and leave 0, 1 and 7 pixels over.
        for (int width : guardWidths() + QVector<int> {256, 257, 263}) {
            for (int height : oddHeights()) {
                for (int padding : {0, 2}) {
                    // Rounded down on purpose: the source holds only whole bytes. A width of 5
                    // gives 0 bytes per line, and every pixel of the picture is then expected
                    // white.
                    const int lineBytes = width / 8;
                    GuardedPlane source = GuardedPlane::source(lineBytes, height, lineBytes + padding);
                    source.fillRandom(++seed);
                    Planes planes(qint64(width) * height);
                    Media::convert_mono_to_yuv444p(FrameSize(width, height), source.data(), int(source.stride()),
                        planes.y.data(), planes.cb.data(), planes.cr.data());
                    QByteArray y;
                    for (int line = 0; line < height; ++line) {
                        for (int x = 0; x < width; ++x) {
                            // False for the leftover pixels at the end of a line. The && below
                            // then skips the read, which would otherwise land in the padding or
                            // past the source.
                            const bool whole = x < 8 * lineBytes;
                            // Pixel 10 is in byte 1, shifted right by 7 - 2 = 5. The & binds
                            // tighter than the &&, so the bit is isolated before the two are
                            // joined.
                            const bool set
                                = whole && (source.data()[line * source.stride() + x / 8] >> (7 - x % 8)) & 1;
                            y.append(char(set ? 16 : 234));
                        }
                    }
                    const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                    QVERIFY2(planes.y.content() == y, qPrintable(where));
                    QVERIFY2(planes.cb.content() == QByteArray(width * height, char(128)), qPrintable(where));
                    QVERIFY2(planes.cr.content() == QByteArray(width * height, char(128)), qPrintable(where));
                    QVERIFY2(planes.guardsIntact(), qPrintable(where));
                }
            }
        }
    }
}

void TestRgbToYuv444p::emptySizesWriteNothing()
{
    const QByteArray source(64, char(0x7F));
    const auto *bytes = reinterpret_cast<const quint8 *>(source.constData());
    // Zero width, zero height, both, and a default-constructed size have to be treated alike.
    for (const FrameSize &size : {FrameSize(0, 4), FrameSize(4, 0), FrameSize(0, 0), FrameSize()}) {
        Planes planes(16);
        for (const RgbForm &form : forms())
            form.convert(size, bytes, 12, planes.y.data(), planes.cb.data(), planes.cr.data());
        Media::convert_mono_to_yuv444p(size, bytes, 1, planes.y.data(), planes.cb.data(), planes.cr.data());
        // The table is empty, which must not matter because there is no pixel to look up.
        Media::convert_rgb_pal8_to_yuv444p(
            size, bytes, 4, ColorTable(), planes.y.data(), planes.cb.data(), planes.cr.data());
        Media::convert_general_rgba16p_to_yuv444p(
            size, bytes, bytes, bytes, 8, 0, 0, planes.y.data(), planes.cb.data(), planes.cr.data());
        // Relies on a new GuardedPlane being filled with GuardByte: content that still equals it
        // was never written to.
        QCOMPARE(planes.y.content(), QByteArray(16, char(GuardedPlane::GuardByte)));
        QCOMPARE(planes.cb.content(), QByteArray(16, char(GuardedPlane::GuardByte)));
        QVERIFY(planes.guardsIntact());
    }
}

// Supplies main() with a QCoreApplication and no GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRgbToYuv444p)

#include "tst_rgbtoyuv444p.moc"
