// The road of choosing a thumbnail size, in a real window (run under Xvfb), driven through the
// window as the window system delivers input: the slider set up as the asset browser has it,
// between its small and large icons, dragged, clicked and stepped with the keys.
#include "FixtureResources.h"
#include "SliderTestSupport.h"

#include "ui/time/ThumbnailSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

using namespace SliderTestSupport;

class TestThumbnailSliderWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chooseASize();
};

void TestThumbnailSliderWindow::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(new ThumbStyle);
}

void TestThumbnailSliderWindow::chooseASize()
{
    QWidget browser;
    auto *layout = new QHBoxLayout(&browser);
    layout->addWidget(new QLabel(QStringLiteral("small"), &browser));
    auto *slider = new ThumbnailSlider(&browser);
    slider->setObjectName(QStringLiteral("thumbnailSlider"));
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(50, 240);
    slider->setSingleStep(10);
    slider->setMinimumSize(40, 20);
    slider->setMaximumWidth(200);
    slider->setFixedHeight(20);
    layout->addWidget(slider);
    layout->addWidget(new QLabel(QStringLiteral("large"), &browser));
    browser.resize(400, 40);
    browser.show();
    browser.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&browser));
    QCOMPARE(slider->width(), 200);
    QWindow *window = browser.windowHandle();
    auto at = [slider, &browser](int x) { return slider->mapTo(&browser, QPoint(x, 10)); };
    const QColor thumb = FixtureResources::colour(QStringLiteral(":/style/thumbnail-thumb"));
    QSignalSpy sizes(slider, &QSlider::valueChanged);

    // The smallest size: grab the thumb at the left end and drag it to the right end.
    QCOMPARE(slider->value(), 50);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(8));
    QTest::mouseMove(window, at(100));
    QCOMPARE(slider->value(), 145);
    QCOMPARE(firstColumn(render(slider), 10, thumb), 92);
    QTest::mouseMove(window, at(260));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(260));
    QCOMPARE(slider->value(), 240);
    QCOMPARE(sizes.last().at(0).toInt(), 240);
    QCOMPARE(firstColumn(render(slider), 10, thumb), 184);

    // A click on the groove left of the thumb: a page smaller; the arrow keys a step.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(40));
    QCOMPARE(slider->value(), 230);
    QTest::keyClick(window, Qt::Key_Left);
    QCOMPARE(slider->value(), 220);
    QCOMPARE(firstColumn(render(slider), 10, thumb), (220 - 50) * 184 / 190);
}

QTEST_MAIN(TestThumbnailSliderWindow)
#include "tst_thumbnail_slider_window.moc"
