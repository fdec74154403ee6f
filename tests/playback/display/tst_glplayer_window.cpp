// What the OpenGL display draws, in real windows on Mesa's software renderer: pictures against
// libswscale's RGB of the same frame on both colour paths, the two paths against each other, one
// field of tall pictures, power-of-two textures, the border frame, blanking, and shaders rebuilt
// by a double click.
#include "playback/display/GLPlayer.h"
#include "playback/display/OpenGLRenderer.h"

#include "util/settings/Settings.h"

#include "GoldenImage.h"
#include "MessageCapture.h"
#include "RealWindows.h"
#include "TestPictures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Media::AspectRatio;
using Media::FrameFormat;

namespace {

// Steps of 8 bits a shown colour may be off its oracle: libswscale's RGB for the CPU path, the
// shader's own formula on the same Y'CbCr for the shader path. The shader takes Y' as full range
// where the CPU path and libswscale take studio range, so the two paths differ by up to 40 steps
// on 75% colour bars.
constexpr int cpuTolerance = 6;
constexpr int shaderTolerance = 3;
constexpr int pathsTolerance = 40;

// The fragment shader's conversion, in doubles.
QRgb shaderColour(int y, int cb, int cr)
{
    const double yy = y / 255.0;
    const double u = cb / 255.0 - 0.5;
    const double v = cr / 255.0 - 0.5;
    const auto channel = [](double value) { return qBound(0, qRound(value * 255), 255); };
    return qRgb(channel(yy + 1.13983 * v), channel(yy - 0.39465 * u - 0.58060 * v), channel(yy + 2.03211 * u));
}

// What each path should show for a planar picture, at its size.
QImage expectedImage(const Media::Picture &picture, bool shader)
{
    if (!shader)
        return TestPictures::swscaleRgb(picture);
    const QSize size(picture.displaySize().width(), picture.displaySize().height());
    QImage image(size, QImage::Format_RGB32);
    const int divisor = picture.pixelPacking() == Media::FrameFormat::PackingYUV422P ? 2 : 1;
    for (int line = 0; line < size.height(); ++line) {
        const quint8 *y = picture.yPlane().line(line).constQuint8Ptr();
        const quint8 *cb = picture.uPlane().line(line).constQuint8Ptr();
        const quint8 *cr = picture.vPlane().line(line).constQuint8Ptr();
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, line, shaderColour(y[x], cb[x / divisor], cr[x / divisor]));
    }
    return image;
}

enum class Path { Shader, Cpu };

// As on a context without non-power-of-two textures.
class PowerOfTwoPlayer : public GLPlayer
{
protected:
    bool npotTexturesSupported() const override { return false; }
};

void setSetting(const char *key, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(key), value, Settings::MemoryStore);
}

// "disable-shader" stored true selects the shader path.
void choosePath(Path path)
{
    setSetting("disable-shader", path == Path::Shader);
}

bool showDisplay(GLPlayer &player, const QSize &size)
{
    player.setBorderColor(QColor());
    player.resize(size);
    return RealWindows::showActive(&player);
}

QRgb opaque(QRgb colour)
{
    return colour | 0xff000000u;
}

QString at(const QPoint &point)
{
    return QString("%1,%2").arg(point.x()).arg(point.y());
}

} // namespace

Q_DECLARE_METATYPE(Path)

class TestGLPlayerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shownPictures_data();
    void shownPictures();
    void shaderAndCpuPathsAgree();
    void oneFieldOfTallPictures();
    void powerOfTwoTextures();
    void borderFrame_data();
    void borderFrame();
    void nullPictureBlanks();
    void doubleClickRebuildsTheShader();
    void doubleClickOnTheCpuPathRepaints();
    void golden_data();
    void golden();
    void softwareRendererIsNotHardware();

private:
    // One window per colour path, shared by the tests that need no display of their own (a
    // context costs seconds on the software renderer under the sanitizers); each use starts
    // from the defaults with nothing shown.
    GLPlayer *sharedDisplay(Path path, const QSize &size);

    QTemporaryDir m_dir;
    QString m_settingsFolder;
    std::unique_ptr<GLPlayer> m_shared[2];
};

GLPlayer *TestGLPlayerWindow::sharedDisplay(Path path, const QSize &size)
{
    std::unique_ptr<GLPlayer> &player = m_shared[int(path)];
    if (!player) {
        choosePath(path);
        player = std::make_unique<GLPlayer>();
        if (!showDisplay(*player, size))
            return nullptr;
    }
    player->setBorderColor(QColor());
    player->setAspectRatio(AspectRatio());
    player->setImageScaling(false);
    player->push(Media::Picture());
    player->resize(size);
    if (!QTest::qWaitFor([&] { return player->size() == size; }))
        return nullptr;
    return player.get();
}

void TestGLPlayerWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_settingsFolder = m_dir.filePath("config");
    QVERIFY(QDir().mkpath(m_settingsFolder));
    Settings::setConfFile(m_settingsFolder + "/zuredi.conf");
}

void TestGLPlayerWindow::cleanupTestCase()
{
    for (auto &player : m_shared)
        player.reset();
}

void TestGLPlayerWindow::cleanup()
{
    Settings::instance()->clear(Settings::MemoryStore);
    QFile::remove(m_settingsFolder + "/FragmentShader.txt");
}

void TestGLPlayerWindow::shownPictures_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("shader") << Path::Shader << shaderTolerance;
    QTest::newRow("cpu") << Path::Cpu << cpuTolerance;
}

void TestGLPlayerWindow::shownPictures()
{
    QFETCH(Path, path);
    QFETCH(int, tolerance);
    GLPlayer *player = sharedDisplay(path, QSize(400, 300));
    QVERIFY(player);
    QCOMPARE(player->usesShaders(), path == Path::Shader);
    const Media::OwnedPicture bars = TestPictures::bars(QSize(320, 240));
    player->push(bars.picture());
    // Grabbing paints.
    const QImage shown = player->grabFramebuffer();
    QCOMPARE(player->textureSize(), QSize(320, 240));
    const QImage expected = expectedImage(bars.picture(), path == Path::Shader);
    // Centred at (40, 30), pixel for pixel; bar by bar away from the edges where chroma mixes.
    for (int bar = 0; bar < 8; ++bar) {
        const int x = bar * 40 + 20;
        for (int y : {5, 120, 234}) {
            const QRgb ours = shown.pixel(40 + x, 30 + y);
            QVERIFY2(TestPictures::channelDifference(ours, expected.pixel(x, y)) <= tolerance,
                qPrintable(QString("bar %1 line %2: %3 against %4")
                               .arg(bar)
                               .arg(y)
                               .arg(ours, 0, 16)
                               .arg(expected.pixel(x, y), 0, 16)));
        }
    }
    // The area around is cleared.
    for (const QPoint &point : {QPoint(39, 150), QPoint(200, 29), QPoint(360, 150), QPoint(200, 270)})
        QVERIFY2(opaque(shown.pixel(point)) == qRgb(0, 0, 0), qPrintable(at(point)));
}

void TestGLPlayerWindow::shaderAndCpuPathsAgree()
{
    const Media::OwnedPicture picture = TestPictures::drawn(QSize(256, 128), FrameFormat::PackingYUV444P,
        [](int x, int y) { return qRgb(40 + x * 3 / 4, 30 + y, 220 - x / 2); });
    QImage images[2];
    for (Path path : {Path::Shader, Path::Cpu}) {
        GLPlayer *player = sharedDisplay(path, QSize(256, 128));
        QVERIFY(player);
        player->push(picture.picture());
        images[int(path)] = player->grabFramebuffer();
        QCOMPARE(player->textureSize(), QSize(256, 128));
    }
    QCOMPARE(images[0].size(), images[1].size());
    // Apart from the range of Y' the two paths compute the same colours.
    const GoldenImage::Difference difference = GoldenImage::compare(images[1], images[0], pathsTolerance);
    QVERIFY2(difference.pixels == 0,
        qPrintable(QString("%1 pixels, largest %2").arg(difference.pixels).arg(difference.largest)));
}

void TestGLPlayerWindow::oneFieldOfTallPictures()
{
    // Even lines red, odd lines blue: only the even lines reach the screen.
    const QRgb red = qRgb(200, 30, 30);
    const QRgb blue = qRgb(30, 30, 200);
    const Media::OwnedPicture picture = TestPictures::drawn(
        QSize(128, 480), FrameFormat::PackingYUV422P, [&](int, int y) { return y % 2 ? blue : red; },
        FrameFormat::DominanceTopFieldFirst);
    choosePath(Path::Cpu);
    GLPlayer player;
    QVERIFY(showDisplay(player, QSize(200, 500)));
    player.push(picture.picture());
    QTRY_COMPARE(player.textureSize(), QSize(128, 240));
    const QImage shown = player.grabFramebuffer();
    // Shown at (36, 10), 128 × 480, stretched from the one field.
    for (int y = 12; y < 488; y += 7) {
        const QRgb colour = shown.pixel(100, y);
        QVERIFY2(TestPictures::channelDifference(colour, red) <= cpuTolerance + 8,
            qPrintable(QString("line %1: %2").arg(y).arg(colour, 0, 16)));
    }
}

void TestGLPlayerWindow::powerOfTwoTextures()
{
    choosePath(Path::Cpu);
    PowerOfTwoPlayer player;
    QVERIFY(showDisplay(player, QSize(400, 300)));
    const Media::OwnedPicture bars = TestPictures::bars(QSize(320, 240));
    player.push(bars.picture());
    QTRY_COMPARE(player.textureSize(), QSize(512, 256));
    // The whole texture still maps onto the picture's place.
    const QImage shown = player.grabFramebuffer();
    for (int bar = 0; bar < 8; ++bar) {
        const QRgb ours = shown.pixel(40 + bar * 40 + 20, 150);
        QVERIFY2(TestPictures::channelDifference(ours, TestPictures::barColour(bar)) <= cpuTolerance + 4,
            qPrintable(QString("bar %1: %2").arg(bar).arg(ours, 0, 16)));
    }
    QCOMPARE(opaque(shown.pixel(39, 150)), qRgb(0, 0, 0));
}

void TestGLPlayerWindow::borderFrame_data()
{
    QTest::addColumn<bool>("scaling");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QRect>("picture"); // where the picture's pixels are
    QTest::addColumn<QRect>("frame"); // the frame's outer edge; null: none

    // 320 × 240 in 400 × 300: unscaled at (40, 30), the frame one pixel around it.
    QTest::newRow("framed") << false << QColor(Qt::red) << QRect(40, 30, 320, 240) << QRect(39, 29, 322, 242);
    // Filling the height: 4 pixels smaller each way, inside its frame.
    QTest::newRow("filling the height") << true << QColor(Qt::red) << QRect(2, 2, 396, 296) << QRect(1, 1, 398, 298);
    QTest::newRow("no frame") << false << QColor() << QRect(40, 30, 320, 240) << QRect();
    QTest::newRow("no frame, filling the height") << true << QColor() << QRect(0, 0, 400, 300) << QRect();
}

void TestGLPlayerWindow::borderFrame()
{
    QFETCH(bool, scaling);
    QFETCH(QColor, colour);
    QFETCH(QRect, picture);
    QFETCH(QRect, frame);
    GLPlayer *player = sharedDisplay(Path::Cpu, QSize(400, 300));
    QVERIFY(player);
    player->setImageScaling(scaling);
    player->setBorderColor(colour);
    // One flat colour, so that every pixel of the picture is known.
    const QRgb grey = qRgb(128, 128, 128);
    const Media::OwnedPicture flat
        = TestPictures::drawn(QSize(320, 240), FrameFormat::PackingYUV444P, [&](int, int) { return grey; });
    player->push(flat.picture());
    const QImage shown = player->grabFramebuffer();
    const auto isPicture
        = [&](const QPoint &p) { return TestPictures::channelDifference(shown.pixel(p), grey) <= cpuTolerance; };
    for (const QPoint &corner : {picture.topLeft(), picture.topRight(), picture.bottomLeft(), picture.bottomRight()})
        QVERIFY2(isPicture(corner), qPrintable(at(corner)));
    if (frame.isNull()) {
        if (picture.left() > 0)
            QCOMPARE(opaque(shown.pixel(picture.left() - 1, 150)), qRgb(0, 0, 0));
        return;
    }
    for (const QPoint &point :
        {QPoint(frame.left(), 150), QPoint(frame.right(), 150), QPoint(200, frame.top()), QPoint(200, frame.bottom())})
        QVERIFY2(opaque(shown.pixel(point)) == colour.rgb(), qPrintable(at(point)));
    // One pixel wide: outside it the cleared background.
    for (const QPoint &point : {QPoint(frame.left() - 1, 150), QPoint(frame.right() + 1, 150),
             QPoint(200, frame.top() - 1), QPoint(200, frame.bottom() + 1)}) {
        if (QRect(0, 0, 400, 300).contains(point))
            QVERIFY2(opaque(shown.pixel(point)) == qRgb(0, 0, 0), qPrintable(at(point)));
    }
}

void TestGLPlayerWindow::nullPictureBlanks()
{
    choosePath(Path::Shader);
    GLPlayer player;
    QVERIFY(showDisplay(player, QSize(200, 150)));
    // Before any picture only the clear happens.
    QImage shown = player.grabFramebuffer();
    QCOMPARE(opaque(shown.pixel(100, 75)), qRgb(0, 0, 0));
    QVERIFY(player.textureSize().isEmpty());
    player.push(TestPictures::bars(QSize(160, 120)).picture());
    QTRY_VERIFY(!player.textureSize().isEmpty());
    shown = player.grabFramebuffer();
    QVERIFY(opaque(shown.pixel(30, 75)) != qRgb(0, 0, 0));
    player.push(Media::Picture());
    shown = player.grabFramebuffer();
    for (const QPoint &point : {QPoint(30, 75), QPoint(100, 75), QPoint(170, 75)})
        QCOMPARE(opaque(shown.pixel(point)), qRgb(0, 0, 0));
}

void TestGLPlayerWindow::doubleClickRebuildsTheShader()
{
    choosePath(Path::Shader);
    setSetting("debug-shader", true);
    GLPlayer player;
    QVERIFY(showDisplay(player, QSize(200, 150)));
    QVERIFY(player.usesShaders());
    player.push(TestPictures::bars(QSize(160, 120)).picture());
    QTRY_VERIFY(!player.textureSize().isEmpty());
    const QRgb before = player.grabFramebuffer().pixel(30, 75);
    QVERIFY(TestPictures::channelDifference(before, TestPictures::barColour(0)) <= pathsTolerance);

    // An edited shader in the user's settings folder takes effect at the next double click.
    QFile file(m_settingsFolder + "/FragmentShader.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n");
    file.close();
    QCOMPARE(player.grabFramebuffer().pixel(30, 75), before);
    RealWindows::doubleClick(&player, QPoint(100, 75));
    QTRY_COMPARE(opaque(player.grabFramebuffer().pixel(30, 75)), qRgb(255, 0, 255));
    QCOMPARE(opaque(player.grabFramebuffer().pixel(100, 75)), qRgb(255, 0, 255));

    // A shader that does not compile is only logged; the display goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("void main() { this is no GLSL }\n");
    file.close();
    MessageCapture capture;
    RealWindows::doubleClick(&player, QPoint(100, 75));
    QTRY_VERIFY(capture.mentions("Failed to compile the fragment shader"));
    QVERIFY(capture.mentions("Failed to link program"));
    player.grabFramebuffer();
}

void TestGLPlayerWindow::doubleClickOnTheCpuPathRepaints()
{
    choosePath(Path::Cpu);
    setSetting("debug-shader", true);
    QFile file(m_settingsFolder + "/FragmentShader.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n");
    file.close();
    GLPlayer player;
    QVERIFY(showDisplay(player, QSize(200, 150)));
    QVERIFY(!player.usesShaders());
    player.push(TestPictures::bars(QSize(160, 120)).picture());
    QTRY_VERIFY(!player.textureSize().isEmpty());
    RealWindows::doubleClick(&player, QPoint(100, 75));
    QCoreApplication::processEvents();
    const QRgb shown = player.grabFramebuffer().pixel(30, 75);
    QVERIFY(TestPictures::channelDifference(shown, TestPictures::barColour(0)) <= cpuTolerance);
}

void TestGLPlayerWindow::golden_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("golden");
    QTest::newRow("shader") << Path::Shader << "playback/display/golden/glplayer_bars_framed_shader.png";
    QTest::newRow("cpu") << Path::Cpu << "playback/display/golden/glplayer_bars_framed_cpu.png";
}

void TestGLPlayerWindow::golden()
{
    // 75% bars, 16:9 forced on a 4:3 picture, in a green frame.
    QFETCH(Path, path);
    QFETCH(QString, golden);
    GLPlayer *player = sharedDisplay(path, QSize(240, 160));
    QVERIFY(player);
    player->setBorderColor(Qt::green);
    player->setAspectRatio(AspectRatio(AspectRatio::Display16_9));
    player->push(TestPictures::bars(QSize(160, 120)).picture());
    QImage shown = player->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QString why;
    GoldenImage::Tolerance tolerance;
    tolerance.channel = 8;
    QVERIFY2(GoldenImage::matches(shown, golden, &why, tolerance), qPrintable(why));
}

// Xvfb renders in Mesa's software: its renderer is named, and not taken for hardware.
void TestGLPlayerWindow::softwareRendererIsNotHardware()
{
    const QString renderer = OpenGLRenderer::name();
    QVERIFY(!renderer.isEmpty());
    QVERIFY2(OpenGLRenderer::isSoftware(renderer), qPrintable(renderer));
    QVERIFY(!OpenGLRenderer::hardwareRendered());
    QCOMPARE(OpenGLRenderer::name(), renderer);
}

QTEST_MAIN(TestGLPlayerWindow)
#include "tst_glplayer_window.moc"
