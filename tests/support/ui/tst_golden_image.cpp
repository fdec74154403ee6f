// The golden screenshot comparison the widget tests rely on: what counts as a difference, and
// what a mismatch leaves behind to look at.
#include "GoldenImage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives all pixels one ARGB value, so a single setPixel on a copy makes a difference of exactly
// one pixel.
QImage flat(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestGoldenImage : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void matchesWritesAndReads();
};

// Each row changes one pixel against grey 100 with a tolerance of 8 that is itself still within:
// 108 differs by 8 and counts no pixel, 109 by 9 and counts one. The largest difference is
// reported even when no pixel counts, and alpha takes part like a colour channel (255 - 200 = 55).
void TestGoldenImage::compare_data()
{
    QTest::addColumn<QRgb>("changed");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("largest");
    const QRgb base = qRgba(100, 100, 100, 255);
    QTest::newRow("same") << base << 0 << 0;
    QTest::newRow("red within") << qRgba(108, 100, 100, 255) << 0 << 8;
    QTest::newRow("red beyond") << qRgba(109, 100, 100, 255) << 1 << 9;
    QTest::newRow("blue below") << qRgba(100, 100, 80, 255) << 1 << 20;
    QTest::newRow("alpha") << qRgba(100, 100, 100, 200) << 1 << 55;
}

void TestGoldenImage::compare()
{
    QFETCH(QRgb, changed);
    QFETCH(int, pixels);
    QFETCH(int, largest);
    const QImage expected = flat(4, 3, qRgba(100, 100, 100, 255));
    QImage actual = expected;
    actual.setPixel(2, 1, changed);
    const GoldenImage::Difference difference = GoldenImage::compare(expected, actual, 8);
    QVERIFY(difference.sameSize);
    QCOMPARE(difference.pixels, pixels);
    QCOMPARE(difference.largest, largest);
    QCOMPARE(difference.map.pixel(2, 1) == qRgb(255, 0, 0), pixels == 1);
    QVERIFY(!GoldenImage::compare(expected, flat(4, 4, 0), 8).sameSize);
}

void TestGoldenImage::matchesWritesAndReads()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray sources = qgetenv("ZUREDI_TEST_SOURCE_DIR");
    const QString current = QDir::currentPath();
    // The source folder and the working folder both point at the temporary folder, so the golden
    // picture and the pictures of a mismatch are written there.
    qputenv("ZUREDI_TEST_SOURCE_DIR", QFile::encodeName(folder.path()));
    QDir::setCurrent(folder.path());
    const QImage image = flat(10, 10, qRgb(10, 20, 30));
    QString why;

    // Three steps build on each other: without a golden picture the match fails and names the
    // variable to set, with the variable set the picture is written, and with it unset again the
    // picture is read back.
    QVERIFY(!GoldenImage::matches(image, QStringLiteral("golden/picture.png"), &why));
    QVERIFY(why.contains(QStringLiteral("ZUREDI_UPDATE_GOLDEN=1")));
    qputenv("ZUREDI_UPDATE_GOLDEN", "1");
    QVERIFY(GoldenImage::matches(image, QStringLiteral("golden/picture.png"), &why));
    qunsetenv("ZUREDI_UPDATE_GOLDEN");
    QVERIFY(GoldenImage::matches(image, QStringLiteral("golden/picture.png"), &why));

    QImage changed = image;
    changed.setPixel(0, 0, qRgb(200, 20, 30));
    QVERIFY(!GoldenImage::matches(changed, QStringLiteral("golden/picture.png"), &why));
    // Red goes from 10 to 200, hence 190.
    QVERIFY2(why.contains(QStringLiteral("1 pixels differ by up to 190")), qPrintable(why));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("picture.actual.png"))));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("picture.difference.png"))));
    // One pixel in a hundred may differ when the tolerance allows it.
    GoldenImage::Tolerance tolerance;
    // The picture has 100 pixels, so one changed pixel is a share of exactly 0.01: the limit
    // itself passes.
    tolerance.share = 0.01;
    QVERIFY(GoldenImage::matches(changed, QStringLiteral("golden/picture.png"), &why, tolerance));

    QDir::setCurrent(current);
    qputenv("ZUREDI_TEST_SOURCE_DIR", sources);
}

QTEST_MAIN(TestGoldenImage)
#include "tst_golden_image.moc"
