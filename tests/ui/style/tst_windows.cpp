// The application style and the splash screen in real windows (run under Xvfb): a window of the
// style as a user meets it (a tree opened by its plus picture, a check box clicked without a focus
// rectangle, a splitter's invisible handle dragged), and the start-up's road through the splash
// screen, its composition against a golden screenshot.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "WidgetEvents.h"

#include "ui/style/SplashScreen.h"
#include "ui/style/VelmorantStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

} // namespace

class TestStyleWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void styledWindow();
    void splashThroughStartUp();
};

void TestStyleWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(new VelmorantStyle);
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/style/fonts/helvetica"));
    QVERIFY(id >= 0);
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void TestStyleWindows::styledWindow()
{
    QStandardItemModel model;
    for (const char *name : {"Archive", "Ingest"})
        model.appendRow(new QStandardItem(QString::fromLatin1(name)));
    model.item(0)->appendRow(new QStandardItem(QStringLiteral("2023")));

    QWidget window;
    window.resize(420, 260);
    auto *layout = new QVBoxLayout(&window);
    auto *splitter = new QSplitter(&window);
    auto *tree = new QTreeView(splitter);
    tree->setHeaderHidden(true);
    tree->setModel(&model);
    auto *side = new QLabel(QStringLiteral("Details"), splitter);
    side->setAutoFillBackground(true);
    splitter->addWidget(tree);
    splitter->addWidget(side);
    layout->addWidget(splitter);
    auto *box = new QCheckBox(QStringLiteral("Lock"), &window);
    layout->addWidget(box);
    auto *twin = new QCheckBox(QStringLiteral("Lock"), &window);
    twin->setChecked(true);
    twin->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(twin);
    QVERIFY(showActive(&window));

    // The window and the views in the program's own colours.
    QCOMPARE(window.palette().color(QPalette::Window), QColor(0x26, 0x2b, 0x32));
    QCOMPARE(tree->viewport()->palette().color(QPalette::Base), QColor(0x0e, 0x12, 0x16));
    QCOMPARE(tree->indentation(), 12);

    // A click on the plus picture opens the row; the minus picture shows instead.
    const QRect archive = tree->visualRect(model.index(0, 0));
    const QRect branch(0, archive.top(), tree->indentation(), archive.height());
    const int cx = (branch.left() + branch.right()) / 2;
    const int cy = (branch.top() + branch.bottom()) / 2;
    QCOMPARE(tree->viewport()->grab().toImage().pixelColor(cx - 3, cy - 5),
        FixtureResources::colour(QStringLiteral(":/tree/plus")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(cx, cy));
    QTRY_VERIFY(tree->isExpanded(model.index(0, 0)));
    QTRY_COMPARE(tree->viewport()->grab().toImage().pixelColor(cx - 3, cy - 5),
        FixtureResources::colour(QStringLiteral(":/tree/minus")));

    // Tab to the check box and Space: it has the keyboard's focus, and its label looks like its
    // twin's without it, no focus rectangle (the base style's indicator shows focus itself).
    QTRY_VERIFY(tree->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(window.testAttribute(Qt::WA_KeyboardFocusChange));
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(box->isChecked());
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, box).adjusted(-1, -1, 1, 1);
    QCOMPARE(box->grab().toImage().copy(label), twin->grab().toImage().copy(label));

    // The splitter's handle takes 3 pixels, draws nothing and still moves the split.
    // (Qt widens a thin handle's grab area with margins beside it.)
    QSplitterHandle *handle = splitter->handle(1);
    QCOMPARE(side->geometry().left() - tree->geometry().right() - 1, 3);
    QCOMPARE(handle->contentsRect().width(), 3);
    const QImage handleImage = handle->grab(handle->contentsRect()).toImage();
    for (int y = 0; y < handleImage.height(); y += 7) {
        for (int x = 0; x < handleImage.width(); ++x)
            QCOMPARE(handleImage.pixelColor(x, y), QColor(0x26, 0x2b, 0x32));
    }
    const int before = splitter->sizes().value(0);
    WidgetEvents::press(handle, QPoint(1, 20));
    WidgetEvents::drag(handle, QPoint(-39, 20));
    WidgetEvents::release(handle, QPoint(-39, 20));
    // Give or take the grab area's margin.
    QTRY_VERIFY(qAbs(splitter->sizes().value(0) - (before - 40)) <= 1);
}

// Filled and started as the start-up does, with panels posting progress and a warning passed
// on; its look at half the expected launch time; finished once the main window shows.
void TestStyleWindows::splashThroughStartUp()
{
    qint64 now = 0;
    QPointer<SplashScreen> splash = SplashScreen::instance();
    QVERIFY(splash);
    splash->setClock([&now] { return now; });
    splash->setUpperTextColor(QColor(0x1d, 0x1d, 0x1d));
    splash->setLowerTextColor(QColor(0xbc, 0xbc, 0xbc));
    splash->setProgressColors(QColor(0x9d, 0x00, 0x11), QColor(0xfb, 0x00, 0x00));
    splash->setVersion(QStringLiteral("2023.1.0"));
    splash->setBuild(4711);
    splash->setWaterMark(QStringLiteral("Development Build"));
    splash->setTimeToLaunch(3000);
    splash->start();
    QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
    splash->setWarning(QStringLiteral("The proxy server did not answer"));
    now = 600;
    splash->setMessage(QStringLiteral("Loading the logging panel"));
    now = 1500;
    splash->setMessage(QStringLiteral("Opening the media-space browser"));
    QString why;
    GoldenImage::Tolerance tolerance;
    tolerance.channel = 24;
    tolerance.share = 0.01;
    QVERIFY2(
        GoldenImage::matches(splash->grab().toImage(), QStringLiteral("ui/style/golden/splash.png"), &why, tolerance),
        qPrintable(why));

    QWidget mainWindow;
    mainWindow.resize(300, 200);
    QVERIFY(showActive(&mainWindow));
    now = 2750;
    splash->finish();
    QCOMPARE(SplashScreen::instance(), nullptr);
    QCOMPARE(SplashScreen::launchTime(), 2750);
    QCOMPARE(SplashScreen::modifiers(), Qt::KeyboardModifiers());
    QTRY_VERIFY(splash.isNull());
}

QTEST_MAIN(TestStyleWindows)
#include "tst_windows.moc"
