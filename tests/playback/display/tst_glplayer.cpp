// What the OpenGL display does without drawing: its sizes and positions, the image it hands out,
// the repaint requests from the player thread, the texture it would upload, the shader sources
// and the start-up message. What it draws is tested in real windows (tst_glplayer_window.cpp).
#include "playback/display/GLPlayer.h"
#include "playback/display/GLTextureBuilder.h"
#include "playback/display/OpenGLRenderer.h"

#include "util/settings/Settings.h"

#include "MessageCapture.h"
#include "PicturesInTurn.h"
#include "TestFifo.h"
#include "TestPictures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using Media::AspectRatio;
using Media::FrameFormat;

namespace {

// Picks the display's own warnings out of the captured ones.
const QString displayCategory = QStringLiteral("zuredi.playback.display");

// Counts the repaint requests the display posts to itself.
class UpdateRequests : public QObject
{
public:
    // A plain int is enough: an event filter runs in the thread of the object it watches, so
    // requests posted by another thread are counted on the GUI thread.
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // An event type of the application's own, above QEvent::User (1000). It has to stay the
        // same as the one the display posts, or nothing would be counted.
        if (event->type() == QEvent::Type(1007))
            ++count;
        // Lets the event go on to the display, which still has to handle it.
        return false;
    }
};

// Stays in memory and is gone after cleanup(), which clears that store.
void setSetting(const char *key, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(key), value, Settings::MemoryStore);
}

// True only if the whole text was taken; the file is closed when the function returns.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestGLPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void targetSize_data();
    void targetSize();
    void imagePositions_data();
    void imagePositions();
    void imageAsShown();
    void pushesRequestRepaints();
    void playerThreadPicturesComeInTurn();
    void textureSizes_data();
    void textureSizes();
    void textureOfPlanarPicture();
    void textureKeepsOneField();
    void rgbTextureMatchesLibswscale();
    void textureOfOddWidths();
    void emptyPicturesGiveNoTexture();
    void shaderSources_data();
    void shaderSources();
    void shaderFifoNotWaitedOn();
    void splashMessage();
    void softwareRenderers_data();
    void softwareRenderers();

private:
    QTemporaryDir m_dir;
    // The folder of the configuration file, from which shader files may be read while debugging
    // shaders.
    QString m_settingsFolder;
    // The current folder of the process during the tests, from which shader files must not be
    // read.
    QString m_workingFolder;
};

void TestGLPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_settingsFolder = m_dir.filePath("config");
    m_workingFolder = m_dir.filePath("work");
    QVERIFY(QDir().mkpath(m_settingsFolder));
    QVERIFY(QDir().mkpath(m_workingFolder));
    Settings::setConfFile(m_settingsFolder + "/zuredi.conf");
    // A shader opened by a bare file name would now be found in this folder, which is what the
    // "working" rows of shaderSources() must show does not happen.
    QVERIFY(QDir::setCurrent(m_workingFolder));
}

void TestGLPlayer::cleanup()
{
    Settings::instance()->clear(Settings::MemoryStore);
    // The hook set in splashMessage() refers to a list on that function's stack. It has to go
    // before another test makes a GLPlayer, and here it does so even when the test has failed.
    GLPlayer::setSplashMessageHook(nullptr);
}

void TestGLPlayer::targetSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<AspectRatio>("pictureRatio");
    // An AspectRatio made without arguments states no ratio and leaves the choice to the others.
    QTest::addColumn<AspectRatio>("forced");
    QTest::addColumn<bool>("scaling");
    QTest::addColumn<QSize>("expected");

    const AspectRatio none;
    const AspectRatio wide(AspectRatio::Display16_9);
    const AspectRatio narrow(AspectRatio::Display4_3);
    // The width limits: 1000 × 1080 / 1920 is 562.5, and the fraction is dropped.
    QTest::newRow("1080 in 1000 x 600") << QSize(1000, 600) << QSize(1920, 1080) << none << none << false
                                        << QSize(1000, 562);
    // A ratio changes the width and keeps the lines: 576 × 16 / 9 is 1024. The box would hold
    // more, but without scaling the picture is not enlarged.
    QTest::newRow("forced 16:9, unscaled")
        << QSize(2000, 1000) << QSize(720, 576) << none << wide << false << QSize(1024, 576);
    QTest::newRow("picture's 16:9") << QSize(2000, 1000) << QSize(720, 576) << wide << none << false
                                    << QSize(1024, 576);
    QTest::newRow("forced over the picture's")
        << QSize(2000, 1000) << QSize(720, 576) << wide << narrow << false << QSize(768, 576);
    // A forced square ratio counts as no choice, so the picture's own 16:9 still applies.
    QTest::newRow("square forced: the picture's") << QSize(2000, 1000) << QSize(720, 576) << wide
                                                  << AspectRatio(AspectRatio::Square) << false << QSize(1024, 576);
    QTest::newRow("no ratio: the display size's")
        << QSize(2000, 1000) << QSize(720, 576) << none << none << false << QSize(720, 576);
    // With scaling on, the picture grows until it meets the box, here to twice its size in both
    // directions.
    QTest::newRow("scaling enlarges") << QSize(704, 576) << QSize(352, 288) << none << none << true << QSize(704, 576);
    // The height limits: 720 / 576 is 1.25, so 400 lines give a width of 500. Shrinking to fit
    // does not need the scaling option.
    QTest::newRow("too tall") << QSize(2000, 400) << QSize(720, 576) << none << none << false << QSize(500, 400);
    // Without a picture the whole box is the target.
    QTest::newRow("no picture") << QSize(640, 480) << QSize() << none << none << false << QSize(640, 480);
    // Ratios as media state them, any pair of 32-bit terms: the fitted size stays in the box.
    const AspectRatio widest(2147483647, 1, AspectRatio::Display);
    const AspectRatio tallest(1, 2147483647, AspectRatio::Display);
    // A height of 400 / 2147483647 rounds down to 0: the size may become empty but must not leave
    // the box.
    QTest::newRow("picture's 2147483647:1")
        << QSize(400, 300) << QSize(720, 576) << widest << none << false << QSize(400, 0);
    QTest::newRow("forced 2147483647:1, scaling")
        << QSize(400, 300) << QSize(720, 576) << none << widest << true << QSize(400, 0);
    QTest::newRow("picture's 1:2147483647")
        << QSize(400, 300) << QSize(720, 576) << tallest << none << false << QSize(0, 300);
    QTest::newRow("forced 1:2147483647, scaling")
        << QSize(400, 300) << QSize(720, 576) << none << tallest << true << QSize(0, 300);
    // The lines times the ratio, 576 × 2147483647, go far beyond 32 bits, so this row fails if the
    // steps in between are worked out in int.
    QTest::newRow("2147483647:1 in a box of ints' end")
        << QSize(2147483647, 2147483647) << QSize(720, 576) << widest << none << false << QSize(2147483647, 1);
    // Both terms are tried as zero, the second of which would otherwise be a divisor.
    QTest::newRow("zero ratio: the display size's")
        << QSize(2000, 1000) << QSize(720, 576) << AspectRatio(0, 1, AspectRatio::Display)
        << AspectRatio(1, 0, AspectRatio::Display) << false << QSize(720, 576);
    QTest::newRow("negative ratio: the display size's")
        << QSize(2000, 1000) << QSize(720, 576) << AspectRatio(-16, 9, AspectRatio::Display)
        << AspectRatio(4, -3, AspectRatio::Display) << false << QSize(720, 576);
    // A negative width ends as 0 and does not turn the result negative; the height still fills the
    // box.
    QTest::newRow("display of negative width")
        << QSize(400, 300) << QSize(-720, 576) << none << none << true << QSize(0, 300);
    QTest::newRow("an empty box") << QSize(0, 0) << QSize(720, 576) << widest << none << false << QSize(0, 0);
}

void TestGLPlayer::targetSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, display);
    QFETCH(AspectRatio, pictureRatio);
    QFETCH(AspectRatio, forced);
    QFETCH(bool, scaling);
    QFETCH(QSize, expected);
    // A static function, so the arithmetic is checked without making a display.
    QCOMPARE(GLPlayer::targetSize(available, display, pictureRatio, forced, scaling), expected);
}

void TestGLPlayer::imagePositions_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPointF>("expected");

    // A 720 × 576 picture in a 1000 × 800 display lies at (140, 112).
    QTest::newRow("centre") << true << QPoint(500, 400) << QPointF(0.5, 0.5);
    // The margins are (1000 - 720) / 2 = 140 and (800 - 576) / 2 = 112.
    QTest::newRow("top-left corner") << true << QPoint(140, 112) << QPointF(0, 0);
    // 140 + 720 and 112 + 576: the far edge still counts as part of the picture and gives exactly
    // 1.
    QTest::newRow("bottom-right corner") << true << QPoint(860, 688) << QPointF(1, 1);
    // A point outside gives (0, 0), the same as the top-left corner, so the result alone does not
    // tell the two apart.
    QTest::newRow("one left of it") << true << QPoint(139, 400) << QPointF(0, 0);
    QTest::newRow("one below it") << true << QPoint(500, 689) << QPointF(0, 0);
    // Without a picture the target is the whole display.
    QTest::newRow("no picture, centre") << false << QPoint(500, 400) << QPointF(0.5, 0.5);
    QTest::newRow("no picture, corner") << false << QPoint(1000, 800) << QPointF(1, 1);
}

void TestGLPlayer::imagePositions()
{
    QFETCH(bool, picture);
    QFETCH(QPoint, point);
    QFETCH(QPointF, expected);
    GLPlayer player;
    player.resize(1000, 800);
    // Pushed on the GUI thread, the picture counts at once; no events have to be processed before
    // the position is asked.
    if (picture)
        player.push(TestPictures::bars(QSize(720, 576)).picture());
    QCOMPARE(player.getImagePos(point), expected);
}

void TestGLPlayer::imageAsShown()
{
    GLPlayer player;
    player.resize(1000, 600);
    QVERIFY(player.getImage().isNull());
    const Media::OwnedPicture bars = TestPictures::bars(QSize(1920, 1080));
    player.push(bars.picture());
    QImage image = player.getImage();
    // The image comes in the size it has on the display, not in that of the picture: 1000 × 562 as
    // in the first row of targetSize_data().
    QCOMPARE(image.size(), QSize(1000, 562));
    const QImage expected = TestPictures::swscaleRgb(bars.picture(), QSize(1000, 562));
    for (int bar = 0; bar < 8; ++bar) {
        // The eight bars are 125 pixels wide here and are sampled near their middle, bar 3 at 437,
        // because scaling blends the colours at their edges.
        const int x = bar * 125 + 62;
        // A small difference is allowed, since the two conversions may round differently; the
        // bar's number is shown on failure.
        QVERIFY2(TestPictures::channelDifference(image.pixel(x, 281), expected.pixel(x, 281)) <= 6,
            qPrintable(QString::number(bar)));
    }
    // A forced ratio changes the shape only.
    player.setAspectRatio(AspectRatio(AspectRatio::Display4_3));
    // 4:3 at the full height of 600 gives a width of 800. The picture does not have to be pushed
    // again for this.
    QCOMPARE(player.getImage().size(), QSize(800, 600));
    // A null picture blanks the display.
    player.push(Media::Picture());
    QVERIFY(player.getImage().isNull());
}

void TestGLPlayer::pushesRequestRepaints()
{
    GLPlayer player;
    UpdateRequests requests;
    // Installed before the thread starts, so that no request can slip by uncounted.
    player.installEventFilter(&requests);
    const Media::OwnedPicture picture = TestPictures::bars(QSize(64, 48));
    std::thread playerThread([&] {
        // Three pushes, of which the null picture in the middle counts as well: each asks for a
        // repaint of its own and they are not merged into one.
        player.push(picture.picture());
        player.push(Media::Picture());
        player.push(picture.picture());
    });
    playerThread.join();
    // The requests wait in the GUI thread's queue after the join; this macro runs the event loop
    // until they have arrived.
    QTRY_COMPARE(requests.count, 3);
    // The last picture pushed is the one shown, not the null one before it.
    QCOMPARE(player.getImage().size(), QSize(64, 48));
}

void TestGLPlayer::playerThreadPicturesComeInTurn()
{
    GLPlayer player;
    // Large enough for the pictures that the shared check compares by size; in a smaller display
    // they would be shrunk and the sizes would differ.
    player.resize(400, 300);
    // The GUI thread pushes a null picture here. The invalid size returned tells the check to
    // expect no image, and true that nothing is handed out until the GUI thread has taken a
    // picture.
    checkPicturesComeInTurn(player, true, [&player] {
        player.push(Media::Picture());
        return QSize();
    });
}

void TestGLPlayer::textureSizes_data()
{
    QTest::addColumn<QSize>("display");
    QTest::addColumn<bool>("npot");
    QTest::addColumn<QSize>("expected");

    // One field from 480 lines on; powers of two without such textures or for widths that are no
    // multiple of 4.
    QTest::newRow("1080, any size") << QSize(1920, 1080) << true << QSize(1920, 540);
    // One field has 540 lines; both sides then go up to the next power of two, 1920 to 2048 and
    // 540 to 1024.
    QTest::newRow("1080, powers of two") << QSize(1920, 1080) << false << QSize(2048, 1024);
    QTest::newRow("576, any size") << QSize(720, 576) << true << QSize(720, 288);
    QTest::newRow("576, powers of two") << QSize(720, 576) << false << QSize(1024, 512);
    QTest::newRow("480 lines halved") << QSize(640, 480) << true << QSize(640, 240);
    // One line below the limit, so no field is dropped.
    QTest::newRow("479 lines kept") << QSize(640, 479) << true << QSize(640, 479);
    // 718 leaves 2 when divided by 4, so powers of two are used although any size is allowed: 718
    // becomes 1024, and 288 lines become 512.
    QTest::newRow("718 wide") << QSize(718, 576) << true << QSize(1024, 512);
    // Rounded up in both directions but not halved, as 240 lines are below the limit.
    QTest::newRow("width 2 short of 4") << QSize(322, 240) << true << QSize(512, 256);
    // The smallest side is 2, not 1.
    QTest::newRow("small, powers of two") << QSize(1, 1) << false << QSize(2, 2);
    // Sides that are powers of two already stay as they are.
    QTest::newRow("exact powers") << QSize(256, 128) << false << QSize(256, 128);
}

void TestGLPlayer::textureSizes()
{
    QFETCH(QSize, display);
    QFETCH(bool, npot);
    QFETCH(QSize, expected);
    QCOMPARE(GLTextureBuilder::textureSize(display, npot), expected);
}

void TestGLPlayer::textureOfPlanarPicture()
{
    // A planar 4:4:4 picture is only interleaved: Y', Cb, Cr of each pixel in turn.
    const Media::OwnedPicture picture = TestPictures::drawn(
        QSize(64, 32), FrameFormat::PackingYUV444P, [](int x, int y) { return qRgb(x * 4, y * 8, 255 - x * 2); });
    // The colours change along both x and y, so swapped planes, rows or columns would show in the
    // comparison.
    GLTextureBuilder builder;
    QVERIFY(builder.build(picture.picture(), true, GLTextureBuilder::Packing::YCbCr));
    QCOMPARE(builder.size(), QSize(64, 32));
    // Three bytes a pixel and no padding at the end of a row, which the index below relies on.
    QCOMPARE(builder.bytes().size(), 64 * 32 * 3);
    const Media::Picture &p = picture.picture();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Pixel (5, 2) starts at byte (2 × 64 + 5) × 3 = 399.
            const int at = (y * 64 + x) * 3;
            QCOMPARE(quint8(builder.bytes().at(at)), p.yPlane().line(y).constQuint8Ptr()[x]);
            QCOMPARE(quint8(builder.bytes().at(at + 1)), p.uPlane().line(y).constQuint8Ptr()[x]);
            QCOMPARE(quint8(builder.bytes().at(at + 2)), p.vPlane().line(y).constQuint8Ptr()[x]);
        }
    }
}

void TestGLPlayer::textureKeepsOneField()
{
    // Even lines one colour, odd lines another: only the even ones reach the texture, in order.
    const QRgb even = qRgb(200, 40, 40);
    const QRgb odd = qRgb(20, 40, 220);
    // 480 lines are the fewest at which a field is dropped. On the even lines green rises by one
    // from each to the next, starting again after 100, so lines in a wrong order do not pass.
    const Media::OwnedPicture picture = TestPictures::drawn(
        QSize(64, 480), FrameFormat::PackingYUV422P,
        [&](int x, int y) { return y % 2 ? odd : qRgb(200, 40 + (y / 2) % 100, 40 + x); },
        FrameFormat::DominanceTopFieldFirst);
    GLTextureBuilder builder;
    QVERIFY(builder.build(picture.picture(), true, GLTextureBuilder::Packing::YCbCr));
    QCOMPARE(builder.size(), QSize(64, 240));
    const Media::Picture &p = picture.picture();
    for (int line = 0; line < 240; ++line) {
        // The first, a middle and the last pixel of a line stand for the rest; only the brightness
        // is compared.
        for (int x : {0, 31, 63}) {
            const int at = (line * 64 + x) * 3;
            QCOMPARE(quint8(builder.bytes().at(at)), p.yPlane().line(2 * line).constQuint8Ptr()[x]);
        }
    }
    Q_UNUSED(even);
}

void TestGLPlayer::rgbTextureMatchesLibswscale()
{
    const Media::OwnedPicture bars = TestPictures::bars(QSize(320, 240));
    GLTextureBuilder builder;
    QVERIFY(builder.build(bars.picture(), true, GLTextureBuilder::Packing::Rgb));
    QCOMPARE(builder.size(), QSize(320, 240));
    const QImage expected = TestPictures::swscaleRgb(bars.picture());
    // The image uses the builder's bytes without copying them, so the builder has to live on and
    // must not build again while it is read. The row length is given because QImage would
    // otherwise assume rows aligned to 32 bits.
    const QImage ours(
        reinterpret_cast<const uchar *>(builder.bytes().constData()), 320, 240, 320 * 3, QImage::Format_RGB888);
    for (int bar = 0; bar < 8; ++bar) {
        // The middle of a bar 40 pixels wide, bar 3 at 140, away from the blended edges.
        const int x = bar * 40 + 20;
        QVERIFY2(TestPictures::channelDifference(ours.pixel(x, 120), expected.pixel(x, 120)) <= 3,
            qPrintable(QString::number(bar)));
    }
}

void TestGLPlayer::textureOfOddWidths()
{
    // 718 is no multiple of 4: the picture is scaled into 1024 × 512, the bars keep their order.
    const Media::OwnedPicture bars = TestPictures::bars(QSize(718, 576));
    GLTextureBuilder builder;
    QVERIFY(builder.build(bars.picture(), true, GLTextureBuilder::Packing::Rgb));
    QCOMPARE(builder.size(), QSize(1024, 512));
    QCOMPARE(builder.bytes().size(), 1024 * 512 * 3);
    const QImage ours(
        reinterpret_cast<const uchar *>(builder.bytes().constData()), 1024, 512, 1024 * 3, QImage::Format_RGB888);
    for (int bar = 0; bar < 8; ++bar) {
        // The bars are stretched with the picture to 128 pixels each, so bar 5 is sampled at 704.
        const int x = bar * 128 + 64;
        // Lines near the top, in the middle and near the bottom, so that a texture filled only in
        // part is noticed.
        for (int y : {20, 256, 490})
            QVERIFY2(TestPictures::channelDifference(ours.pixel(x, y), TestPictures::barColour(bar)) <= 8,
                qPrintable(QString("bar %1 line %2").arg(bar).arg(y)));
    }
    // The next picture of the same size reuses the working pictures and gives the same bytes.
    const QByteArray first = builder.bytes();
    // The bytes of the first build are kept in a QByteArray of their own, which the second build
    // does not change.
    QVERIFY(builder.build(bars.picture(), true, GLTextureBuilder::Packing::Rgb));
    QCOMPARE(builder.bytes(), first);
}

void TestGLPlayer::emptyPicturesGiveNoTexture()
{
    GLTextureBuilder builder;
    // A null picture is refused by the return value, and the size stays empty as well.
    QVERIFY(!builder.build(Media::Picture(), true, GLTextureBuilder::Packing::Rgb));
    QVERIFY(builder.size().isEmpty());
}

void TestGLPlayer::shaderSources_data()
{
    QTest::addColumn<bool>("debugShader");
    QTest::addColumn<QString>("fileIn"); // "settings", "working" or ""
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // "file", "resource" or ""

    QTest::newRow("built in") << false << ""
                              << "FragmentShader"
                              << "resource";
    QTest::newRow("built in vertex shader") << false << ""
                                            << "VertexShader"
                                            << "resource";
    // Files replace the built-in shaders only while debugging them, and only from the user's
    // settings folder.
    QTest::newRow("file in the working folder") << false << "working"
                                                << "FragmentShader"
                                                << "resource";
    QTest::newRow("file in the working folder, debugging") << true << "working"
                                                           << "FragmentShader"
                                                           << "resource";
    QTest::newRow("file in the settings folder") << false << "settings"
                                                 << "FragmentShader"
                                                 << "resource";
    QTest::newRow("file in the settings folder, debugging") << true << "settings"
                                                            << "FragmentShader"
                                                            << "file";
    // A file may also bring a shader that has no built-in counterpart.
    QTest::newRow("a name of its own, debugging") << true << "settings"
                                                  << "Tinted"
                                                  << "file";
    // The two folders lie side by side, so this path would lead from the settings folder to a file
    // that does exist. The name is refused, and no built-in shader takes its place.
    QTest::newRow("a name reaching out of the folder") << true << "working"
                                                       << "../work/FragmentShader"
                                                       << "";
    QTest::newRow("neither file nor resource") << true << ""
                                               << "Nowhere"
                                               << "";
}

void TestGLPlayer::shaderSources()
{
    QFETCH(bool, debugShader);
    QFETCH(QString, fileIn);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    // The file is written under the last part of the name, so "../work/FragmentShader" gives
    // "FragmentShader.txt" in the chosen folder.
    const QString fileName = QFileInfo(name).fileName() + QStringLiteral(".txt");
    const QString folder = fileIn == "settings" ? m_settingsFolder : m_workingFolder;
    QString filePath;
    if (!fileIn.isEmpty()) {
        filePath = folder + "/" + fileName;
        // Up to the first zero byte.
        static const char text[] = "// from a file\nvoid main() {}\n\0ignored";
        // The size less one leaves out only the zero that ends the literal. The one inside the
        // text is written to the file, as the length is given and not searched for.
        QVERIFY(writeText(filePath, QByteArray(text, sizeof text - 1)));
    }
    setSetting("debug-shader", debugShader);
    MessageCapture capture;
    const QString source = GLPlayer::readShader(name);
    // Removed before the first comparison: a failing one leaves the function at once, and the file
    // would then be found by the rows that follow.
    if (!filePath.isEmpty())
        QFile::remove(filePath);

    if (expected == "file") {
        QCOMPARE(source, QStringLiteral("// from a file\nvoid main() {}\n"));
        // The log tells where a shader came from, so taking a file must be reported and taking a
        // resource must not.
        QVERIFY(capture.mentions("readShader: reading shader information from file:"));
    } else if (expected == "resource") {
        // The text of the test file contains void main() as well, so its comment line has to be
        // absent too.
        QVERIFY2(source.contains("void main()") && !source.contains("from a file"), qPrintable(source));
        if (name == "FragmentShader") {
            for (const char *uniform :
                {"uniform float R;", "uniform float G;", "uniform float B;", "uniform float Brightness;"})
                QVERIFY(source.contains(QLatin1String(uniform)));
            QVERIFY(!source.contains("#version"));
        }
        QVERIFY(!capture.mentions("readShader: reading shader information from file:"));
    } else {
        QVERIFY(source.isEmpty());
        // The quotes around the name are those QDebug puts around a QString.
        QCOMPARE(capture.warnings(displayCategory), QStringList {"Could not read shader: \"" + name + "\""});
    }
}

// A FIFO nobody writes where a shader's file would be, while debugging shaders: it is not waited
// on (the GUI thread reads shaders), and the built-in shader is taken.
void TestGLPlayer::shaderFifoNotWaitedOn()
{
    TestFifo fifo(m_settingsFolder + "/FragmentShader.txt", TestFifo::Left);
    QVERIFY(fifo.made());
    // Without this the settings folder is not looked at, and the FIFO would prove nothing.
    setSetting("debug-shader", true);
    QString source;
    // Opening a FIFO for reading normally blocks until someone opens it for writing. The time
    // limit turns such a wait into a failed test.
    QVERIFY(returnsWithin<QString>(
        30000, [] { return GLPlayer::readShader(QStringLiteral("FragmentShader")); }, &source));
    QVERIFY2(source.contains("uniform float Brightness;"), qPrintable(source));
}

void TestGLPlayer::splashMessage()
{
    QStringList messages;
    {
        // Made while no hook is set: its message goes nowhere and is not kept for a hook set
        // later, as the list below has one entry.
        GLPlayer quiet;
    }
    // The list is captured by reference and is declared before the player, so it outlives it.
    GLPlayer::setSplashMessageHook([&messages](const QString &message) { messages << message; });
    GLPlayer player;
    QCOMPARE(messages, QStringList {"Initializing OpenGL..."});
}

// Mesa's and others' names of renderers in software, and hardware ones that only look alike.
void TestGLPlayer::softwareRenderers_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    QTest::newRow("swrast") << "Mesa DRI swrast" << true;
    QTest::newRow("classic software") << "Software Rasterizer" << true;
    QTest::newRow("swiftshader") << "Google SwiftShader" << true;
    QTest::newRow("intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    // Hardware drivers may name LLVM too, so that word alone must not mark a renderer as software.
    QTest::newRow("amd") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)" << false;
    QTest::newRow("nvidia") << "NVIDIA GeForce GTX 1080/PCIe/SSE2" << false;
    QTest::newRow("virgl") << "virgl (AMD Radeon RX 6600)" << false;
    // An empty name counts as hardware, so a driver that tells nothing is not taken for a slow
    // one.
    QTest::newRow("unknown") << "" << false;
}

void TestGLPlayer::softwareRenderers()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(OpenGLRenderer::isSoftware(renderer), software);
}

// Unlike the cache tests these make widgets, which need the full application object that this
// macro sets up.
QTEST_MAIN(TestGLPlayer)
#include "tst_glplayer.moc"
