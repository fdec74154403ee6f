/*
 * Checks that pixmaps survive encoding to bytes and back, are tinted by strength, and take a
 * border or a cross. Pictures are built as a QImage or a filled QPixmap, passed through
 * UtilPixmap, and read back pixel by pixel as unpremultiplied ARGB. Colours are compared exactly
 * except where premultiplied storage may round them. Where input is empty, broken or null, a
 * MessageCapture made before the calls also shows what was logged.
 */
#include "MessageCapture.h"

#include "util/images/UtilPixmap.h"

#include <QBitmap>
#include <QColor>
#include <QPen>
#include <QtTest>

namespace {

QPixmap onePixel(QRgb argb)
{
    // An opaque colour goes into a format without alpha, so both kinds of pixmap can be made here.
    QImage image(1, 1, qAlpha(argb) == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.setPixel(0, 0, argb);
    return QPixmap::fromImage(image);
}

QRgb pixelOf(const QPixmap &pixmap, int x = 0, int y = 0)
{
    // Unpremultiplied ARGB32 gives each pixel the colour it was set with, apart from rounding,
    // whatever format the pixmap holds.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The tolerance covers the three colour channels only; alpha must match exactly.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
        && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance && qAlpha(actual) == qAlpha(expected);
}

// Spells out all four channels, so equal texts mean equal pixels and a failed comparison is
// readable.
QString argbText(QRgb value)
{
    return QStringLiteral("(%1, %2, %3, a=%4)")
        .arg(qRed(value))
        .arg(qGreen(value))
        .arg(qBlue(value))
        .arg(qAlpha(value));
}

} // namespace

class TestPixmap : public QObject
{
    Q_OBJECT

private slots:
    void pngRoundTrip();
    void emptyOrBadBytesGiveNullPixmap();

    // QtTest pairs this with colorize() by the _data suffix, so both must be renamed together.
    void colorize_data();
    void colorize();
    void colorizeKeepsAlpha();
    void colorizeTintsColourTable();
    void colorizeLeavesInputAlone();

    void borderOutlinesWholePixmap();
    void crossDrawsBothDiagonals();
    void drawingOnNothingDoesNothing();
};

void TestPixmap::pngRoundTrip()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(12, 34, 56));
    // The last pixel differs from the rest, so a flipped or shifted picture would show.
    image.setPixel(5, 3, qRgb(250, 0, 9));
    const QPixmap pixmap = QPixmap::fromImage(image);

    const QByteArray bytes = UtilPixmap::pixmapToByteArray(pixmap);
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    const QPixmap decoded = UtilPixmap::byteArrayToPixmap(bytes);
    QCOMPARE(decoded.size(), QSize(6, 4));
    QCOMPARE(pixelOf(decoded, 0, 0), qRgb(12, 34, 56));
    QCOMPARE(pixelOf(decoded, 5, 3), qRgb(250, 0, 9));
}

void TestPixmap::emptyOrBadBytesGiveNullPixmap()
{
    MessageCapture capture;
    QVERIFY(UtilPixmap::byteArrayToPixmap(QByteArray()).isNull());
    QVERIFY(capture.all().isEmpty());
    // Messages add up in the capture, so this call must follow the check that empty input logs
    // nothing at all. Here only warnings are ruled out.
    QVERIFY(UtilPixmap::byteArrayToPixmap(QByteArray("no picture in here")).isNull());
    QVERIFY(capture.warnings().isEmpty());
}

void TestPixmap::colorize_data()
{
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<QColor>("color");
    // Rows must stream exactly this type: 0.0 and not 0, as QtTest does not convert between column
    // types.
    QTest::addColumn<double>("strength");
    QTest::addColumn<QRgb>("expected");

    const QColor tint(255, 0, 100);
    QTest::newRow("strength 0 keeps colours") << qRgb(12, 200, 77) << tint << 0.0 << qRgb(12, 200, 77);
    QTest::newRow("negative acts as 0") << qRgb(12, 200, 77) << tint << -0.5 << qRgb(12, 200, 77);
    // Every ordered comparison with NaN is false, so a plain range clamp can let it through.
    QTest::newRow("NaN acts as 0") << qRgb(12, 200, 77) << tint << qQNaN() << qRgb(12, 200, 77);
    QTest::newRow("gray 128 takes the colour") << qRgb(128, 128, 128) << tint << 1.0 << qRgb(255, 0, 100);
    QTest::newRow("black stays black") << qRgb(0, 0, 0) << tint << 1.0 << qRgb(0, 0, 0);
    QTest::newRow("white stays near white") << qRgb(255, 255, 255) << tint << 1.0 << qRgb(254, 253, 253);
    QTest::newRow("above 1 acts as 1") << qRgb(255, 255, 255) << tint << 7.5 << qRgb(254, 253, 253);
    // Below gray 128 the tint is scaled by gray / 128: 255 * 64 / 128 = 127 and 100 * 64 / 128 =
    // 50, rounded down.
    QTest::newRow("dark gray scales the colour") << qRgb(64, 64, 64) << tint << 1.0 << qRgb(127, 0, 50);
    QTest::newRow("light gray lifts the colour") << qRgb(200, 200, 200) << tint << 1.0 << qRgb(254, 143, 186);
    // gray = (11 * 255 + 16 * 0 + 5 * 0) / 32 = 87
    QTest::newRow("gray from weighted channels") << qRgb(255, 0, 0) << QColor(0, 0, 255) << 1.0 << qRgb(0, 0, 173);
    // Halfway between source and full tint: (128 + 255) / 2 = 191, 128 / 2 = 64, (128 + 100) / 2 =
    // 114.
    QTest::newRow("half strength mixes") << qRgb(128, 128, 128) << tint << 0.5 << qRgb(191, 64, 114);
    // Black at 0.4 leaves 0.6 of the source: 255 * 0.6 = 153.
    QTest::newRow("audio meter grey-out") << qRgb(0, 255, 0) << QColor(Qt::black) << 0.4 << qRgb(0, 153, 0);
}

void TestPixmap::colorize()
{
    QFETCH(QRgb, source);
    QFETCH(QColor, color);
    QFETCH(double, strength);
    QFETCH(QRgb, expected);

    const QPixmap result = UtilPixmap::colorize(onePixel(source), color, strength);
    QCOMPARE(result.size(), QSize(1, 1));
    QCOMPARE(argbText(pixelOf(result)), argbText(expected));
}

void TestPixmap::colorizeKeepsAlpha()
{
    // Semi-transparent pixels tint like opaque ones of the same colour, not by their
    // premultiplied values.
    QImage image(3, 1, QImage::Format_ARGB32);
    // Premultiplied, this white is stored as 200 per channel. Tinting that value would give about
    // (254, 143, 186), as in the light gray row, not (254, 253, 253).
    image.setPixel(0, 0, qRgba(255, 255, 255, 200));
    image.setPixel(1, 0, qRgba(128, 128, 128, 255));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));

    const QPixmap result = UtilPixmap::colorize(QPixmap::fromImage(image), QColor(255, 0, 100), 1.0);
    QVERIFY(result.hasAlphaChannel());
    // Premultiplied storage rounds: allow a step or two in the colour, none in the alpha.
    QVERIFY2(near(pixelOf(result, 0), qRgba(254, 253, 253, 200), 2), qPrintable(argbText(pixelOf(result, 0))));
    QCOMPARE(argbText(pixelOf(result, 1)), argbText(qRgba(255, 0, 100, 255)));
    QCOMPARE(qAlpha(pixelOf(result, 2)), 0);
}

void TestPixmap::colorizeTintsColourTable()
{
    QImage mono(4, 2, QImage::Format_MonoLSB);
    mono.setColorTable({qRgba(255, 0, 0, 100), qRgb(0, 0, 0)});
    mono.fill(0);
    // In an indexed image the last argument is an index into the colour table, not a colour.
    mono.setPixel(3, 1, 1);
    const QBitmap bitmap = QBitmap::fromImage(mono);
    // Makes sure the input still has a colour table; otherwise the test would not reach that case.
    QCOMPARE(bitmap.toImage().colorCount(), 2);

    const QPixmap result = UtilPixmap::colorize(bitmap, QColor(0, 0, 255), 1.0);
    QCOMPARE(result.size(), QSize(4, 2));
    // Entry 0: gray 87 gives blue 173, its alpha 100 kept; entry 1 stays opaque black.
    const QImage table = bitmap.toImage();
    const QRgb first = table.color(table.pixelIndex(0, 0));
    const QRgb tinted = pixelOf(result, 0, 0);
    QCOMPARE(qAlpha(tinted), qAlpha(first));
    QVERIFY2(near(tinted, qRgba(0, 0, 173, qAlpha(first)), 2), qPrintable(argbText(tinted)));
    const QRgb other = table.color(table.pixelIndex(3, 1));
    QCOMPARE(qAlpha(pixelOf(result, 3, 1)), qAlpha(other));
}

void TestPixmap::colorizeLeavesInputAlone()
{
    const QPixmap source = onePixel(qRgb(200, 200, 200));
    const QPixmap result = UtilPixmap::colorize(source, QColor(Qt::red), 1.0);
    QCOMPARE(pixelOf(source), qRgb(200, 200, 200));
    // Shows that the tint did change something, without which the check on the source would prove
    // nothing.
    QVERIFY(pixelOf(result) != qRgb(200, 200, 200));
}

void TestPixmap::borderOutlinesWholePixmap()
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::white);
    UtilPixmap::addBorder(&pixmap, QPen(QColor(Qt::black), 1.0));

    const QImage image = pixmap.toImage();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The right and bottom lines belong at 9. A rectangle drawn with the full width and
            // height would put them at 10, outside the pixmap.
            const bool edge = x == 0 || y == 0 || x == 9 || y == 9;
            const QRgb expected = edge ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            QVERIFY2(image.pixel(x, y) == expected, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

void TestPixmap::crossDrawsBothDiagonals()
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::white);
    UtilPixmap::addCross(&pixmap, QPen(QColor(Qt::black), 1.0));

    const QImage image = pixmap.toImage();
    const QRgb white = qRgb(255, 255, 255);
    // Two points lie on x = y, two on or beside the other diagonal. Anything but white counts, so
    // the exact shade is left open.
    const QPoint inked[] = {{2, 2}, {7, 7}, {6, 2}, {2, 6}};
    for (const QPoint &p : inked)
        QVERIFY2(image.pixel(p) != white, qPrintable(QStringLiteral("pixel %1,%2").arg(p.x()).arg(p.y())));
    // Points near the middle of each side, far from both diagonals; a frame drawn around the cross
    // would ink them.
    const QPoint clear[] = {{0, 5}, {5, 0}, {9, 4}, {4, 9}};
    for (const QPoint &p : clear)
        QVERIFY2(image.pixel(p) == white, qPrintable(QStringLiteral("pixel %1,%2").arg(p.x()).arg(p.y())));
}

void TestPixmap::drawingOnNothingDoesNothing()
{
    MessageCapture capture;
    UtilPixmap::addBorder(nullptr, QPen(Qt::black));
    UtilPixmap::addCross(nullptr, QPen(Qt::black));
    // A default-constructed pixmap is null. QPainter warns when begun on one, so the empty capture
    // below also shows that no painter was started.
    QPixmap null;
    UtilPixmap::addBorder(&null, QPen(Qt::black));
    UtilPixmap::addCross(&null, QPen(Qt::black));
    QVERIFY(null.isNull());
    QVERIFY(capture.all().isEmpty());
}

// Pixmaps need a running GUI application, which this macro creates before the tests run.
QTEST_MAIN(TestPixmap)
#include "tst_pixmap.moc"
