/*
 * Paints one thumbnail cell into a small widget, shows it in a real window, and compares a grab of
 * that widget with a stored golden image, allowing a channel tolerance of 8.
 */
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "model/assets/Thumbnail.h"

#include <QPainter>
#include <QWidget>
#include <QtTest>

namespace {

// A browser cell as a view paints it: one thumbnail with its decorations.
class Cell : public QWidget
{
public:
    Cell()
    {
        // Leaves a margin of 4 pixels around the 200 by 100 target rectangle that paintEvent uses.
        setFixedSize(208, 108);
        // Qt does not erase the background for an opaque widget, so paintEvent has to fill the
        // whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 44, 50));
        // A new QImage holds undefined pixels; the four 160 by 90 fills cover all 320 by 180 of
        // them.
        QImage picture(320, 180, QImage::Format_ARGB32);
        QPainter quarters(&picture);
        quarters.fillRect(0, 0, 160, 90, QColor(200, 60, 60));
        quarters.fillRect(160, 0, 160, 90, QColor(60, 200, 60));
        quarters.fillRect(0, 90, 160, 90, QColor(60, 60, 200));
        quarters.fillRect(160, 90, 160, 90, QColor(220, 220, 220));
        // The painter ends before the image is converted, so the pixmap is made from finished
        // pixels.
        quarters.end();
        MediaMetaData::Thumbnail::paint(&painter, QRect(4, 4, 200, 100),
            Media::AspectRatio(16, 9, Media::AspectRatio::Display), QPixmap::fromImage(picture), QString(),
            0x100 | 0x80 | 1 | 2, QColor(255, 160, 0), true, true, 1);
    }
};

} // namespace

// The thumbnail of a sequence in a real window looks as it does offscreen.
class TestThumbnailWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FixtureResources::install(); }
    void cellInAWindow();
};

void TestThumbnailWindow::cellInAWindow()
{
    Cell cell;
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    QString why;
    GoldenImage::Tolerance tolerance;
    tolerance.channel = 8;
    QVERIFY2(GoldenImage::matches(cell.grab().toImage(),
                 QStringLiteral("model/assets/golden/thumbnail_sequence_locked_marker_handles.png"), &why, tolerance),
        qPrintable(why));
}

QTEST_MAIN(TestThumbnailWindow)
#include "tst_thumbnail_window.moc"
