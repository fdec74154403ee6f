// The time widgets in real windows (run under Xvfb): the user's road of clicking the current
// time, typing a timecode and seeing it reported; the two bar layouts and the display on its
// parent against golden screenshots.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "TimeDisplayOracle.h"
#include "TimeTestSupport.h"

#include "ui/time/TimeDisplayWidget.h"
#include "ui/time/TimecodeEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace TimeTest;

namespace {

bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Light digits on the dark bar, as the program's style sheet has them.
void lightText(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe6, 0xec));
    widget->setPalette(palette);
}

} // namespace

class TestTimeWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void clickTypeAndGoTo();
    void barLooks_data();
    void barLooks();
    void displayOnItsParent();
};

void TestTimeWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    QVERIFY(useTestFont());
    FixtureResources::install();
}

// The preview's road: a click on the current time opens the editor, the user types a timecode
// and presses Return, the display reports it; the player's answer moves the display, and Escape
// puts the plain display back.
void TestTimeWindows::clickTypeAndGoTo()
{
    QWidget window;
    window.resize(320, 120);
    auto *layout = new QVBoxLayout(&window);
    auto *display = new TimeDisplayWidget(&window, TimeDisplayWidget::PLAYBACK);
    display->setObjectName(QStringLiteral("timeDisplay"));
    display->setMode(TimeDisplayWidget::DISPLAY);
    display->setFixedSize(200, 40);
    display->setCurrentTimecodeEditorEnabled(true);
    layout->addWidget(display);
    layout->addWidget(new QLineEdit(&window));
    display->setCurrentTimecode(tc(QStringLiteral("10:00:00:00"), rate2997df()));
    QVERIFY(showActive(&window));
    QSignalSpy edited(display, &TimeDisplayWidget::currentTimecodeEdited);

    const QRect current = DisplayLayout(display->font(), display->size(), display->mode()).current;
    QTest::mouseClick(display, Qt::LeftButton, {}, current.center());
    auto *editor = display->findChild<TimecodeEdit *>(QStringLiteral("currentTimecodeEditor"));
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->timecode(), tc(QStringLiteral("10:00:00:00"), rate2997df()));

    editor->setCurrentSectionIndex(0);
    editor->setSelectedSection(QDateTimeEdit::HourSection);
    // Frame 0 of a minute does not exist at 29.97 drop-frame: the entry takes frame 2.
    QTest::keyClicks(editor, QStringLiteral("01230000"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).value<Media::Timecode>(), tc(QStringLiteral("01:23:00:02"), rate2997df()));
    QCOMPARE(editor->text(), QStringLiteral("01:23:00:02"));

    // The player seeks and reports its position back.
    display->setCurrentTimecode(edited.at(0).at(0).value<Media::Timecode>());
    QCOMPARE(display->currentTimecode(), tc(QStringLiteral("01:23:00:02"), rate2997df()));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!editor->isVisible());
    QCOMPARE(edited.count(), 1);
}

void TestTimeWindows::barLooks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("golden");
    QTest::newRow("ingest") << int(TimeDisplayWidget::INGEST) << "ui/time/golden/bar-ingest.png";
    QTest::newRow("playback") << int(TimeDisplayWidget::PLAYBACK) << "ui/time/golden/bar-playback.png";
}

void TestTimeWindows::barLooks()
{
    QFETCH(int, mode);
    QFETCH(QString, golden);
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::Mode(mode));
    lightText(&display);
    display.setInTime(tc(QStringLiteral("10:00:00:00"), rate2997df()));
    display.setOutTime(tc(QStringLiteral("10:01:00:02"), rate2997df()));
    display.setCurrentTimecode(tc(QStringLiteral("10:00:10:15"), rate2997df()));
    display.setFixedSize(display.sizeHint() + QSize(20, 0));
    QVERIFY(showActive(&display));
    QCoreApplication::processEvents();
    QString why;
    QVERIFY2(GoldenImage::matches(display.grab().toImage(), golden, &why), qPrintable(why));
}

void TestTimeWindows::displayOnItsParent()
{
    QWidget parent;
    parent.setFixedSize(260, 70);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0x2a, 0x4d, 0x6e));
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    auto *display = new TimeDisplayWidget(&parent, TimeDisplayWidget::DISPLAY);
    lightText(display);
    display->setGeometry(30, 15, 200, 40);
    display->setCurrentTimecode(tc(QStringLiteral("23:59:59:49"), rate50()));
    QVERIFY(showActive(&parent));
    QCoreApplication::processEvents();
    QString why;
    QVERIFY2(
        GoldenImage::matches(parent.grab().toImage(), QStringLiteral("ui/time/golden/display-on-parent.png"), &why),
        qPrintable(why));
}

QTEST_MAIN(TestTimeWindows)
#include "tst_windows.moc"
