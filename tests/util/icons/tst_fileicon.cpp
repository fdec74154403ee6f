/*
 * Drives FileIcon with a fake icon source that logs the extensions it is asked for, so the log
 * shows which thumbnail calls reached the source and which were answered from the cache. The tests
 * that build their own FileIcon keep the log on the stack and hand its address to the source. The
 * last test uses the shared instance and whatever icons the desktop offers, so it accepts either
 * outcome.
 */
#include "MessageCapture.h"

#include "util/icons/FileIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

class TestFileIcon : public QObject
{
    Q_OBJECT

private slots:
    void sizesRoundDownToPowersOfTwo_data();
    void sizesRoundDownToPowersOfTwo();
    void extensionsShareOneEntryWhateverTheCase();
    void missingIconIsCachedAsNull();
    void iconIsDrawnAtTheAskedSize();
    void desktopIcons();
};

namespace {

// Answers every extension with a plain red icon and remembers what it was asked.
struct FakeSource
{
    // A pointer, so that a copy of this functor still appends to the list the test reads. The list
    // has to outlive the FileIcon that holds the functor.
    QStringList *asked;
    bool hasIcon = true;

    QIcon operator()(const QString &extension) const
    {
        asked->append(extension);
        if (!hasIcon)
            return QIcon();
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
};

} // namespace

void TestFileIcon::sizesRoundDownToPowersOfTwo_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rounded");

    QTest::newRow("100") << 100 << 64;
    QTest::newRow("64") << 64 << 64;
    QTest::newRow("63") << 63 << 32;
    QTest::newRow("21") << 21 << 16;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("1") << 1 << 1;
    // No power of two lies at or below zero, so the smallest size, 1 x 1, is expected rather than
    // a null image.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("negative") << -40 << 1;
}

void TestFileIcon::sizesRoundDownToPowersOfTwo()
{
    QFETCH(int, size);
    QFETCH(int, rounded);

    QStringList asked;
    FileIcon icons(FakeSource {&asked});
    const QImage image = icons.thumbnail(QStringLiteral("mov"), size);
    QCOMPARE(image.size(), QSize(rounded, rounded));
    QCOMPARE(asked, QStringList {"mov"});
}

void TestFileIcon::extensionsShareOneEntryWhateverTheCase()
{
    QStringList asked;
    FileIcon icons(FakeSource {&asked});

    const QImage first = icons.thumbnail(QStringLiteral("MOV"), 21);
    // 21 rounds down to 16, so this call finds the entry the upper-case one made. The source is
    // asked once, with the extension in lower case.
    const QImage second = icons.thumbnail(QStringLiteral("mov"), 16);
    QCOMPARE(asked, QStringList {"mov"});
    QCOMPARE(first, second);
    QCOMPARE(first.size(), QSize(16, 16));

    // Another size or extension is another entry.
    icons.thumbnail(QStringLiteral("mov"), 32);
    icons.thumbnail(QStringLiteral("Mxf"), 16);
    QCOMPARE(asked, (QStringList {"mov", "mov", "mxf"}));
}

void TestFileIcon::missingIconIsCachedAsNull()
{
    QStringList asked;
    FileIcon icons(FakeSource {&asked, false});

    {
        MessageCapture capture;
        QVERIFY(icons.thumbnail(QStringLiteral("xyz"), 32).isNull());
        QCOMPARE(capture.warnings(), QStringList {"FileIcon::innerThumbnail: no icon for extension \"xyz\""});
    }
    MessageCapture capture;
    // 40 rounds down to 32, the size already cached as null, so neither the source nor the warning
    // is reached a second time.
    QVERIFY(icons.thumbnail(QStringLiteral("XYZ"), 40).isNull());
    QCOMPARE(asked, QStringList {"xyz"});
    QCOMPARE(capture.all(), QStringList());
}

void TestFileIcon::iconIsDrawnAtTheAskedSize()
{
    QStringList asked;
    FileIcon icons(FakeSource {&asked});

    // Not rounded and not cached.
    const QImage image = icons.innerThumbnail(QStringLiteral("wav"), 24);
    QCOMPARE(image.size(), QSize(24, 24));
    QCOMPARE(QColor(image.pixel(12, 12)), QColor(Qt::red));
    // A corner as well as the middle: the icon has to fill the whole square.
    QCOMPARE(QColor(image.pixel(0, 23)), QColor(Qt::red));
    icons.innerThumbnail(QStringLiteral("wav"), 24);
    QCOMPARE(asked, (QStringList {"wav", "wav"}));
}

void TestFileIcon::desktopIcons()
{
    QVERIFY(FileIcon::instance());
    QCOMPARE(FileIcon::instance(), FileIcon::instance());

    // Which icon the desktop has depends on the machine; it is drawn at the size when there is one.
    MessageCapture capture;
    // 48 rounds down to 32, which is the size expected below when the desktop has an icon.
    const QImage image = FileIcon::instance()->thumbnail(QStringLiteral("txt"), 48);
    if (image.isNull())
        QCOMPARE(capture.warnings(), QStringList {"FileIcon::innerThumbnail: no icon for extension \"txt\""});
    else
        QCOMPARE(image.size(), QSize(32, 32));
}

QTEST_MAIN(TestFileIcon)
#include "tst_fileicon.moc"
