/*
 * Checks ImageMagick::loadImage and loadPreview, first with the real convert tool and then with
 * shell scripts put in its place through setImageMagickBinary. The tool makes rose.png once,
 * before the first test, and its picture in m_rose is what later results are compared with. The
 * binary and the time-out are settings that outlive a test, so cleanup resets both after each one.
 * The scripts report back through files in the temporary folder, which the tests then read or look
 * for.
 */
#include "HostileSvg.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "media/containers/ImageMagick.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real tool makes and converts small images; fake tools written here fail, hang, print garbage
// or record how they were called.
namespace {

const QString realTool = QStringLiteral("/usr/bin/convert");

// A tool that cannot start, runs past 60 seconds or ends with a non-zero code gives false, so
// callers can put the call inside QVERIFY.
bool run(const QStringList &arguments)
{
    QProcess process;
    process.start(realTool, arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// Returns the path so that the result can go straight into setImageMagickBinary, or a null string
// when the file cannot be written. A script of the same name is replaced, as opening for writing
// truncates it.
QString writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
        return QString();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Walks the pixels of the first image and reads the same places in the second, so callers compare
// the sizes first. Colours (200, 10, 10) and (190, 12, 10) give 10, the worst channel of the worst
// pixel; alpha is not looked at.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = qMax(largest, qAbs(qRed(p) - qRed(q)));
            largest = qMax(largest, qAbs(qGreen(p) - qGreen(q)));
            largest = qMax(largest, qAbs(qBlue(p) - qBlue(q)));
        }
    }
    return largest;
}

} // namespace

class TestImageMagick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void readsRasterFormats_data();
    void readsRasterFormats();
    void firstFrameOnly();
    void preview();
    void policyRefusesOtherCoders();
    void refusedPaths_data();
    void refusedPaths();
    void argumentsAndEnvironment();
    void failingTools_data();
    void failingTools();
    void answersAreReadAsAskedFor_data();
    void answersAreReadAsAskedFor();
    void missingTool();

private:
    QTemporaryDir m_dir;
    QImage m_rose;
};

// rose: is a picture built into ImageMagick, so no input file is needed. When a check fails here,
// Qt Test runs none of the tests.
void TestImageMagick::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(realTool));
    QVERIFY(run({"rose:", m_dir.filePath("rose.png")}));
    QVERIFY(m_rose.load(m_dir.filePath("rose.png")));
}

void TestImageMagick::cleanup()
{
    ImageMagick::setImageMagickBinary(QString());
    ImageMagick::setImageMagickTimeout(0);
}

void TestImageMagick::readsRasterFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("png") << "rose.png" << 0;
    QTest::newRow("tiff") << "rose.tif" << 0;
    // JPEG 2000 loses detail here, so a channel may be off by up to 24 levels; the lossless
    // formats must match exactly.
    QTest::newRow("JPEG 2000") << "rose.jp2" << 24;
    QTest::newRow("JPEG 2000 code stream") << "rose.j2k" << 24;
    QTest::newRow("bmp") << "rose.bmp" << 0;
}

void TestImageMagick::readsRasterFormats()
{
    QFETCH(QString, name);
    QFETCH(int, tolerance);
    const QString path = m_dir.filePath(name);
    QVERIFY(QFile::exists(path) || run({m_dir.filePath("rose.png"), path}));
    const QImage image = ImageMagick::loadImage(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), m_rose.size());
    const int difference = largestDifference(image, m_rose);
    QVERIFY2(difference <= tolerance, qPrintable(QString("largest difference %1").arg(difference)));
}

void TestImageMagick::firstFrameOnly()
{
    // Two pages of different sizes: only the first is read.
    const QString path = m_dir.filePath("pages.tif");
    QVERIFY(run({m_dir.filePath("rose.png"), "-size", "8x4", "xc:blue", path}));
    const QImage image = ImageMagick::loadImage(path);
    QCOMPARE(image.size(), m_rose.size());
    // The sizes alone would not show a second page laid over the first by -flatten: the canvas
    // would keep the first page's size, with a blue 8x4 corner.
    QCOMPARE(largestDifference(image, m_rose), 0);
}

void TestImageMagick::preview()
{
    const QImage image = ImageMagick::loadPreview(m_dir.filePath("rose.png"));
    // rose: measures 70x46, so the preview is 35x23.
    QCOMPARE(image.size(), m_rose.size() / 2);
}

void TestImageMagick::policyRefusesOtherCoders()
{
    // A vector drawing and a text file would be rendered by coders that read other files and fonts.
    const QString drawing = m_dir.filePath("drawing.mvg");
    QVERIFY(writeFile(drawing, "viewbox 0 0 8 8\nfill red\nrectangle 0 0 8 8\n"));
    const QString text = m_dir.filePath("words.txt");
    QVERIFY(writeFile(text, "hello\n"));
    MessageCapture capture;
    QVERIFY(ImageMagick::loadImage(drawing).isNull());
    QVERIFY(ImageMagick::loadImage(text).isNull());
}

void TestImageMagick::refusedPaths_data()
{
    // To the tool a leading dash reads as an option, png: as a format, the wildcards as a pattern,
    // [1-3] as a choice of frames and %03d as a frame number, so such a path could reach other
    // files than the one named.
    QTest::addColumn<QString>("path");
    QTest::newRow("relative") << "rose.png";
    QTest::newRow("option") << "-write";
    QTest::newRow("format prefix") << "png:/tmp/rose.png";
    QTest::newRow("star") << "/tmp/*.png";
    QTest::newRow("question mark") << "/tmp/ros?.png";
    QTest::newRow("brackets") << "/tmp/rose[1-3].png";
    QTest::newRow("percent") << "/tmp/rose%03d.png";
}

void TestImageMagick::refusedPaths()
{
    QFETCH(QString, path);
    const QString marker = m_dir.filePath("ran");
    // A marker left by an earlier row would look like a run of the tool in this one.
    QFile::remove(marker);
    ImageMagick::setImageMagickBinary(writeScript(m_dir.filePath("recorder"), "touch '" + marker.toUtf8() + "'\n"));
    MessageCapture capture;
    QVERIFY(ImageMagick::loadImage(path).isNull());
    QVERIFY(capture.mentions("ImageMagick::getImage: refusing path"));
    // The script's one act is to touch the marker, so its absence shows that the path was refused
    // before a process was started.
    QVERIFY(!QFile::exists(marker));
}

void TestImageMagick::argumentsAndEnvironment()
{
    const QString out = m_dir.filePath("calls");
    // The tool answers in the format asked for.
    QVERIFY(m_rose.save(m_dir.filePath("rose.bmp"), "BMP"));
    // The script writes its arguments one to a line, then the configuration path, and ends as cat,
    // whose output is the picture the caller reads.
    ImageMagick::setImageMagickBinary(writeScript(m_dir.filePath("recorder"),
        "printf '%s\\n' \"$@\" > '" + out.toUtf8() + "'\nprintf '%s' \"$MAGICK_CONFIGURE_PATH\" > '" + out.toUtf8()
            + ".env'\nexec cat '" + m_dir.filePath("rose.bmp").toUtf8() + "'\n"));
    // No such file exists, and the script does not look for it. The name would fall apart in a
    // shell; it has to arrive as one argument.
    const QString path = m_dir.filePath("any name with blanks; and $quotes'.png");
    const QImage image = ImageMagick::loadImage(path);
    QCOMPARE(image.size(), m_rose.size());

    QFile calls(out);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
    // The limits stand before the input because convert takes its arguments in order. The [0]
    // picks the first frame and bmp:- sends a BMP to standard output.
    const QStringList expected = {"-limit", "memory", "256MiB", "-limit", "map", "512MiB", "-limit", "area", "128MP",
        "-limit", "disk", "1GiB", "-limit", "time", "30", "-flatten", path + "[0]", "bmp:-"};
    QCOMPARE(arguments, expected);

    QFile env(out + ".env");
    QVERIFY(env.open(QIODevice::ReadOnly));
    QFile policy(QString::fromUtf8(env.readAll()) + "/policy.xml");
    QVERIFY(policy.open(QIODevice::ReadOnly));
    const QByteArray rules = policy.readAll();
    // Both wildcard rules take all rights away, so the formats read by the other tests need
    // narrower rules that give them back.
    QVERIFY(rules.contains("<policy domain=\"coder\" rights=\"none\" pattern=\"*\" />"));
    QVERIFY(rules.contains("<policy domain=\"delegate\" rights=\"none\" pattern=\"*\" />"));
}

void TestImageMagick::failingTools_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("exit code 1") << QByteArray("cat \"$ROSE\"\nexit 1\n");
    QTest::newRow("garbage output") << QByteArray("echo 'convert: no decode delegate'\n");
    QTest::newRow("no output") << QByteArray("exit 0\n");
    QTest::newRow("killed") << QByteArray("kill -9 $$\n");
    // Had the call waited for the tool, the tool would have left its mark.
    QTest::newRow("hangs past the time-out") << QByteArray("sleep 30\ntouch \"$ROSE.finished\"\n");
}

void TestImageMagick::failingTools()
{
    QFETCH(QByteArray, script);
    // The tool inherits this variable, which lets a fixed script text find the picture in a folder
    // whose name changes from run to run.
    qputenv("ROSE", m_dir.filePath("rose.png").toUtf8());
    ImageMagick::setImageMagickBinary(writeScript(m_dir.filePath("failing"), script));
    ImageMagick::setImageMagickTimeout(500);
    MessageCapture capture;
    QVERIFY(ImageMagick::loadImage(m_dir.filePath("rose.png")).isNull());
    QVERIFY(!QFile::exists(m_dir.filePath("rose.png.finished")));
    qunsetenv("ROSE");
}

// The tool is asked for BMP (a first image) or PNG (a preview), and its answer is read as that:
// an answer in another format, an SVG above all, is no picture.
void TestImageMagick::answersAreReadAsAskedFor_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("read");
    const QByteArray svg = HostileSvg::blueUnder(QByteArray());
    QTest::newRow("BMP for a first image") << HostileSvg::red(QSize(4, 3), "BMP") << false << true;
    QTest::newRow("PNG for a preview") << HostileSvg::red(QSize(4, 3), "PNG") << true << true;
    QTest::newRow("PNG for a first image") << HostileSvg::red(QSize(4, 3), "PNG") << false << false;
    QTest::newRow("BMP for a preview") << HostileSvg::red(QSize(4, 3), "BMP") << true << false;
    QTest::newRow("SVG for a first image") << svg << false << false;
    QTest::newRow("SVG for a preview") << svg << true << false;
    QTest::newRow("SVG holding a huge SVG, for a first image") << HostileSvg::embeddingHugeSvg() << false << false;
}

void TestImageMagick::answersAreReadAsAskedFor()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, preview);
    QFETCH(bool, read);
    QFile file(m_dir.filePath("answer"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(answer), qint64(answer.size()));
    file.close();
    qputenv("ANSWER", QFile::encodeName(file.fileName()));
    ImageMagick::setImageMagickBinary(writeScript(m_dir.filePath("answering"), "cat \"$ANSWER\"\n"));
    MessageCapture capture;
    // This file is never made: the script ignores its arguments, and its answer alone decides the
    // result.
    const QString path = m_dir.filePath("picture.psd");
    const QImage image = preview ? ImageMagick::loadPreview(path) : ImageMagick::loadImage(path);
    // Cleared before the comparison, because a failing QCOMPARE leaves the function at once.
    qunsetenv("ANSWER");
    // A null QImage has the size 0x0 while QSize() is -1x-1, so a null image is mapped to QSize()
    // first.
    QCOMPARE(image.isNull() ? QSize() : image.size(), read ? QSize(4, 3) : QSize());
}

void TestImageMagick::missingTool()
{
    ImageMagick::setImageMagickBinary(m_dir.filePath("no-such-tool"));
    MessageCapture capture;
    QVERIFY(!ImageMagick::imageMagickIsAvailable());
    QVERIFY(capture.mentions("ImageScan: utility is not available:"));
    QVERIFY(ImageMagick::loadImage(m_dir.filePath("rose.png")).isNull());
    // The earlier answer must not stick: with the default path back, the tool is found again.
    ImageMagick::setImageMagickBinary(QString());
    QCOMPARE(ImageMagick::imageMagickBinary(), realTool);
    QVERIFY(ImageMagick::imageMagickIsAvailable());
}

QTEST_GUILESS_MAIN(TestImageMagick)
#include "tst_imagemagick.moc"
