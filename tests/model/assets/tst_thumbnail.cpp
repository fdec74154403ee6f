#include "FixtureResources.h"
#include "GoldenImage.h"
#include "model/assets/Thumbnail.h"
#include "util/filetypes/FileType.h"
#include "util/images/UtilPixmap.h"

#include <QPainter>
#include <QtTest>

using namespace MediaMetaData;

namespace {

const QColor Background(40, 44, 50);

// Four flat quarters, so a stretched or kept shape shows in the render.
QPixmap quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(200, 60, 60));
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(60, 200, 60));
    painter.fillRect(0, height / 2, width / 2, height - height / 2, QColor(60, 60, 200));
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(220, 220, 220));
    painter.end();
    return QPixmap::fromImage(image);
}

QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Background);
    return image;
}

bool near(QRgb actual, const QColor &expected)
{
    return qAbs(qRed(actual) - expected.red()) <= 2 && qAbs(qGreen(actual) - expected.green()) <= 2
        && qAbs(qBlue(actual) - expected.blue()) <= 2;
}

} // namespace

class TestThumbnail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FixtureResources::install(); }

    void adjustForAspectRatio_data();
    void adjustForAspectRatio();
    void scaleToDrawInSize_data();
    void scaleToDrawInSize();
    void paintIntoRectCentres();
    void statusColumn_data();
    void statusColumn();
    void decorations_data();
    void decorations();
    void addStatusIconsWidens();
    void subClipHandles();
    void iconsAndBlank();
    void golden_data();
    void golden();
};

void TestThumbnail::adjustForAspectRatio_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<Media::AspectRatio>("ratio");
    QTest::addColumn<QSize>("expected");
    const auto display = Media::AspectRatio::Display;
    QTest::newRow("16:9 in 184x100") << QSize(184, 100) << Media::AspectRatio(16, 9, display) << QSize(177, 100);
    QTest::newRow("16:9 width bound") << QSize(100, 100) << Media::AspectRatio(16, 9, display) << QSize(100, 56);
    QTest::newRow("4:3") << QSize(184, 100) << Media::AspectRatio(4, 3, display) << QSize(133, 100);
    QTest::newRow("1:1 unchanged") << QSize(184, 100) << Media::AspectRatio(1, 1, display) << QSize(184, 100);
    QTest::newRow("invalid unchanged") << QSize(184, 100) << Media::AspectRatio(-1, -1, display) << QSize(184, 100);
    QTest::newRow("empty area") << QSize(0, 0) << Media::AspectRatio(16, 9, display) << QSize(0, 0);
    QTest::newRow("wider than an int spans")
        << QSize(184, 100) << Media::AspectRatio(2147483647, 1, display) << QSize(184, 0);
    QTest::newRow("taller than an int spans")
        << QSize(184, 100) << Media::AspectRatio(1, 2147483647, display) << QSize(0, 100);
}

void TestThumbnail::adjustForAspectRatio()
{
    QFETCH(QSize, available);
    QFETCH(Media::AspectRatio, ratio);
    QFETCH(QSize, expected);
    QCOMPARE(Thumbnail::adjustForAspectRatio(available, ratio), expected);
}

void TestThumbnail::scaleToDrawInSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("small kept without force") << QSize(40, 30) << QSize(177, 100) << false << QSize(40, 30);
    QTest::newRow("small enlarged with force") << QSize(40, 30) << QSize(177, 100) << true << QSize(177, 100);
    QTest::newRow("as high is scaled") << QSize(40, 100) << QSize(177, 100) << false << QSize(40, 100);
    QTest::newRow("4:3 stretched") << QSize(320, 240) << QSize(177, 100) << true << QSize(177, 100);
    QTest::newRow("2:1 stretched") << QSize(200, 100) << QSize(177, 100) << true << QSize(177, 100);
    QTest::newRow("3:1 panorama keeps shape") << QSize(300, 100) << QSize(177, 100) << true << QSize(177, 59);
    QTest::newRow("portrait keeps shape") << QSize(100, 200) << QSize(177, 100) << true << QSize(50, 100);
    QTest::newRow("square keeps shape") << QSize(200, 200) << QSize(177, 100) << true << QSize(100, 100);
}

void TestThumbnail::scaleToDrawInSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, target);
    QFETCH(bool, force);
    QFETCH(QSize, expected);
    QCOMPARE(Thumbnail::scaleToDrawInSize(quarters(picture.width(), picture.height()), target, force).size(), expected);
    QVERIFY(Thumbnail::scaleToDrawInSize(QPixmap(), target, force).isNull());
}

void TestThumbnail::paintIntoRectCentres()
{
    QImage image = canvas(QSize(60, 40));
    QPainter painter(&image);
    QPixmap red(10, 6);
    red.fill(Qt::red);
    // Rectangle 0..59 x 0..39: the picture starts at 29 - 4 = 25 and 19 - 2 = 17.
    Thumbnail::paintIntoRect(&painter, QRect(0, 0, 60, 40), red, false);
    Thumbnail::paintIntoRect(&painter, QRect(0, 0, 60, 40), QPixmap(), true);
    painter.end();
    QVERIFY(near(image.pixel(25, 17), Qt::red));
    QVERIFY(near(image.pixel(34, 22), Qt::red));
    QVERIFY(near(image.pixel(24, 17), Background));
    QVERIFY(near(image.pixel(35, 22), Background));
    QVERIFY(near(image.pixel(25, 23), Background));
}

// The icon column beside a picture area at (0, 0): which icon sits at which step.
void TestThumbnail::statusColumn_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("icons");
    QTest::newRow("subclips, local") << 60 << (0x80 | 4)
                                     << QStringList {":/icons/status/subclip", ":/icons/status/offline",
                                            ":/icons/status/archived"};
    QTest::newRow("nothing: lit offline on top")
        << 60 << 0 << QStringList {":/icons/status/offline_on", ":/icons/status/archived"};
    QTest::newRow("online subclip, archived")
        << 60 << (0x100 | 0x80 | 1 | 2)
        << QStringList {":/icons/status/subclip_on", ":/icons/status/offline", ":/icons/status/archived_on"};
    QTest::newRow("44 high: small icons")
        << 44 << (0x80 | 1)
        << QStringList {":/icons/status/subclip_8", ":/icons/status/offline_8", ":/icons/status/archived_8"};
    QTest::newRow("45 high: normal icons")
        << 45 << (0x80 | 1)
        << QStringList {":/icons/status/subclip", ":/icons/status/offline", ":/icons/status/archived"};
    QTest::newRow("small, offline, archived")
        << 30 << 2 << QStringList {":/icons/status/offline_on_8", ":/icons/status/archived_on_8"};
}

void TestThumbnail::statusColumn()
{
    QFETCH(int, height);
    QFETCH(int, flags);
    QFETCH(QStringList, icons);
    const int width = 80;
    QImage image = canvas(QSize(width + 16, height + 40));
    QPainter painter(&image);
    Thumbnail::paintStatusIcons(&painter, QPoint(0, 0), QSize(width, height), flags, QColor(), false, false, 0);
    painter.end();
    const int step = height < 45 ? 8 : 15;
    for (int i = 0; i < icons.size(); ++i) {
        const QColor expected = FixtureResources::colour(icons.at(i));
        QVERIFY2(expected.isValid(), qPrintable(icons.at(i)));
        QVERIFY2(near(image.pixel(width + 1, i * step + 1), expected), qPrintable(icons.at(i)));
    }
    // Nothing below the last icon.
    const int small = height < 45 ? 8 : 14;
    QVERIFY(near(image.pixel(width + 1, (icons.size() - 1) * step + small + 1), Background));
}

// Badge, padlock, handles and marker handle of a picture area at (10, 10).
void TestThumbnail::decorations_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<bool>("handles");
    QTest::addColumn<bool>("sequence");
    QTest::addColumn<int>("lockKind");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QPoint>("badgeAt");
    QTest::addColumn<QPoint>("lockAt");
    // Normal: badge at +4, padlock 10x13 at w - 14, h - 17.
    QTest::newRow("locked by other") << QSize(100, 60) << false << true << 1 << ":/sequences/sequence"
                                     << ":/padlock/red" << QPoint(14, 14) << QPoint(10 + 100 - 14, 10 + 60 - 17);
    QTest::newRow("locked by me") << QSize(100, 60) << false << true << 2 << ":/sequences/sequence"
                                  << ":/padlock/green" << QPoint(14, 14) << QPoint(96, 53);
    QTest::newRow("unlocked") << QSize(100, 60) << true << true << 0 << ":/sequences/sequence"
                              << ":/padlock/yellow" << QPoint(14, 14) << QPoint(96, 53);
    QTest::newRow("other lock value") << QSize(100, 60) << false << true << 7 << ":/sequences/sequence"
                                      << ":/padlock/yellow" << QPoint(14, 14) << QPoint(96, 53);
    // 40 wide: small badge at +1, small padlock 7x9 at w - 8, h - 10.
    QTest::newRow("narrow") << QSize(40, 30) << false << true << 1 << ":/sequences/sequence_small"
                            << ":/padlock/red_small" << QPoint(11, 11) << QPoint(10 + 40 - 8, 10 + 30 - 10);
    QTest::newRow("no sequence") << QSize(100, 60) << true << false << 1 << QString() << QString() << QPoint()
                                 << QPoint();
}

void TestThumbnail::decorations()
{
    QFETCH(QSize, area);
    QFETCH(bool, handles);
    QFETCH(bool, sequence);
    QFETCH(int, lockKind);
    QFETCH(QString, badge);
    QFETCH(QString, lock);
    QFETCH(QPoint, badgeAt);
    QFETCH(QPoint, lockAt);
    QImage image = canvas(area + QSize(40, 40));
    QPainter painter(&image);
    const QColor marker(255, 0, 255);
    Thumbnail::paintStatusIcons(&painter, QPoint(10, 10), area, 1, marker, handles, sequence, lockKind);
    painter.end();

    const QColor grey(135, 135, 135);
    QVERIFY(near(image.pixel(10, 30), grey));
    // The 1-pixel outline of the rectangle to (x + w - 2, y + h - 2) covers the area exactly.
    QVERIFY(near(image.pixel(10 + area.width() - 1, 30), grey));
    QVERIFY(near(image.pixel(20, 10 + area.height() - 1), grey));
    QVERIFY(near(image.pixel(20, 10 + area.height()), Background));
    if (sequence) {
        QVERIFY(near(image.pixel(badgeAt), FixtureResources::colour(badge)));
        QVERIFY(!near(image.pixel(badgeAt - QPoint(1, 1)), FixtureResources::colour(badge)));
        QVERIFY(near(image.pixel(lockAt + QPoint(1, 1)), FixtureResources::colour(lock)));
    }
    // In handle 6x10 at (x + 2, y + h - 12), out handle at (x + w - 8, the same).
    const QPoint in(12, 10 + area.height() - 12);
    const QPoint out(10 + area.width() - 8, in.y());
    QCOMPARE(near(image.pixel(in + QPoint(1, 5)), FixtureResources::colour(":/style/in-handle")), handles);
    QCOMPARE(near(image.pixel(out + QPoint(4, 5)), FixtureResources::colour(":/style/out-handle")), handles);
    // The marker handle (10x6) is tinted fully towards the colour, centred at the bottom.
    const QPoint markerAt(10 + (area.width() - 10) / 2 + 5, 10 + area.height() - 6 - 2 + 3);
    const QImage tinted = UtilPixmap::colorize(QPixmap(QStringLiteral(":/style/marker-handle")), marker, 1.0).toImage();
    QVERIFY(near(image.pixel(markerAt), tinted.pixel(5, 3)));
    QVERIFY(!near(image.pixel(markerAt), FixtureResources::colour(":/style/marker-handle")));
}

void TestThumbnail::addStatusIconsWidens()
{
    const QPixmap icon = Thumbnail::addStatusIcons(quarters(33, 21), 0x20, QColor(), false, false, 0);
    QCOMPARE(icon.size(), QSize(49, 21));
    const QImage image = icon.toImage();
    // The recording frame is red over the grey one; the column starts at 33, small icons.
    QVERIFY(near(image.pixel(0, 10), Qt::red));
    QVERIFY(near(image.pixel(34, 1), FixtureResources::colour(":/icons/status/offline_on_8")));
    QCOMPARE(qAlpha(image.pixel(48, 20)), 0);
}

void TestThumbnail::subClipHandles()
{
    QPixmap pixmap(60, 40);
    pixmap.fill(Qt::black);
    Thumbnail::addSubClipHandles(&pixmap, 1.0);
    Thumbnail::addSubClipHandles(nullptr, 1.0);
    QPixmap none;
    Thumbnail::addSubClipHandles(&none, 1.0);
    QVERIFY(none.isNull());
    QImage image = pixmap.toImage();
    QVERIFY(near(image.pixel(3, 40 - 12 + 5), FixtureResources::colour(":/style/in-handle")));
    QVERIFY(near(image.pixel(60 - 8 + 4, 40 - 12 + 5), FixtureResources::colour(":/style/out-handle")));

    QPixmap doubled(60, 40);
    doubled.fill(Qt::black);
    Thumbnail::addSubClipHandles(&doubled, 0.5);
    image = doubled.toImage();
    // Handles at twice their size: 12 x 20 at (2, 18).
    QVERIFY(near(image.pixel(13, 19), FixtureResources::colour(":/style/in-handle")));
}

void TestThumbnail::iconsAndBlank()
{
    const QPixmap empty = Thumbnail::forFileType(Util::FileType());
    QCOMPARE(empty.size(), QSize(33, 21));
    QCOMPARE(qAlpha(empty.toImage().pixel(16, 10)), 0);
    QCOMPARE(Thumbnail::scaleForIcon(quarters(320, 180)).size(), QSize(33, 21));
    QCOMPARE(Thumbnail::forFileType(Util::FileType::mov()).size(), QSize(33, 21));
    // A small picture is centred, not enlarged.
    QPixmap red(5, 5);
    red.fill(Qt::red);
    const QImage small = Thumbnail::scaleForIcon(red.toImage()).toImage();
    QVERIFY(near(small.pixel(14, 8), Qt::red));
    QCOMPARE(qAlpha(small.pixel(13, 8)), 0);
    QCOMPARE(qAlpha(small.pixel(19, 8)), 0);

    const QImage blank = Thumbnail::blank();
    QCOMPARE(blank.size(), QSize(177, 100));
    QCOMPARE(blank.format(), QImage::Format_ARGB32);
    QCOMPARE(blank.pixel(88, 50), qRgb(0, 0, 0));
}

// Whole cells, as the browser paints them.
void TestThumbnail::golden_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<Media::AspectRatio>("ratio");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QColor>("marker");
    QTest::addColumn<bool>("handles");
    QTest::addColumn<bool>("sequence");
    QTest::addColumn<int>("lockKind");
    const auto display = Media::AspectRatio::Display;
    const Media::AspectRatio wide(16, 9, display);
    QTest::newRow("wide_status") << QSize(200, 100) << wide << QSize(320, 180) << (0x80 | 4) << QColor() << false
                                 << false << 0;
    QTest::newRow("square_ratio_fills") << QSize(200, 100) << Media::AspectRatio(1, 1, display) << QSize(320, 180) << 1
                                        << QColor() << false << false << 0;
    QTest::newRow("four_three_stretched")
        << QSize(200, 100) << wide << QSize(320, 240) << 0 << QColor() << false << false << 0;
    QTest::newRow("panorama_kept") << QSize(200, 100) << wide << QSize(600, 200) << 1 << QColor() << false << false
                                   << 0;
    QTest::newRow("small_enlarged") << QSize(200, 100) << wide << QSize(32, 18) << 1 << QColor() << false << false << 0;
    QTest::newRow("own_ratio") << QSize(200, 100) << Media::AspectRatio(-1, -1, display) << QSize(300, 100) << 1
                               << QColor() << false << false << 0;
    QTest::newRow("sequence_locked_marker_handles")
        << QSize(200, 100) << wide << QSize(320, 180) << (0x100 | 0x80 | 1 | 2) << QColor(255, 160, 0) << true << true
        << 1;
    QTest::newRow("recording") << QSize(200, 100) << wide << QSize(320, 180) << (0x20 | 1) << QColor() << false << false
                               << 0;
    QTest::newRow("small_44") << QSize(100, 44) << wide << QSize(320, 180) << (0x80 | 1) << QColor() << false << true
                              << 2;
    QTest::newRow("normal_45") << QSize(100, 45) << wide << QSize(320, 180) << (0x80 | 1) << QColor() << false << true
                               << 2;
    QTest::newRow("no_marker_invalid_colour")
        << QSize(200, 100) << wide << QSize(320, 180) << 1 << QColor() << true << false << 0;
    QTest::newRow("negative_flags") << QSize(200, 100) << wide << QSize(320, 180) << -1 << QColor(255, 0, 0) << true
                                    << true << 1;
}

void TestThumbnail::golden()
{
    QFETCH(QSize, cell);
    QFETCH(Media::AspectRatio, ratio);
    QFETCH(QSize, picture);
    QFETCH(int, flags);
    QFETCH(QColor, marker);
    QFETCH(bool, handles);
    QFETCH(bool, sequence);
    QFETCH(int, lockKind);
    QImage image = canvas(cell + QSize(8, 8));
    QPainter painter(&image);
    Thumbnail::paint(&painter, QRect(QPoint(4, 4), cell), ratio, quarters(picture.width(), picture.height()), QString(),
        flags, marker, handles, sequence, lockKind);
    painter.end();
    QString why;
    const QString golden = QStringLiteral("model/assets/golden/thumbnail_%1.png").arg(QTest::currentDataTag());
    QVERIFY2(GoldenImage::matches(image, golden, &why), qPrintable(why));
}

QTEST_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
