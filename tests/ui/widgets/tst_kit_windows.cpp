// The sub-menu combo box, the tab widget, the dock, the frameless dialog and the server directory
// tree in real windows (run under Xvfb), driven through the window as the window system delivers
// input: a leaf picked from the real menu with the keys and an entry copied; tabs clicked with the
// right button, double clicked and closed; a dock's close called off with Escape; a dialog moved
// by its title; folders opened, chosen and activated in the tree; a live source shown in the
// ingest display; and the drag area's strips against golden pictures.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "RealWindows.h"
#include "playback/FakePreviewPlayers.h"
#include "serverfolders/MemoryDirectoryClient.h"

#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ShowFrameEvent.h"
#include "records/mediaspaces/MountPoint.h"
#include "ui/preview/Preview.h"
#include "ui/widgets/CustomTabWidget.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/DragArea.h"
#include "ui/widgets/FramelessDialog.h"
#include "ui/widgets/IngestDisplayWidget.h"
#include "ui/widgets/ServerDirTree.h"
#include "ui/widgets/SubMenuComboBox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <thread>

namespace {

// Runs the steps one after another while the menu's own loop runs, each when the popup it needs
// is shown: a step gets the popup in front and says whether it is done with it.
class MenuDriver : public QObject
{
public:
    using Step = std::function<bool(QWidget *popup)>;

    explicit MenuDriver(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *popup = QApplication::activePopupWidget();
            if (m_steps.isEmpty() || !popup || !popup->isVisible())
                return;
            if (m_steps.first()(popup))
                m_steps.removeFirst();
        });
        m_timer.start();
    }
    bool finished() const { return m_steps.isEmpty(); }

private:
    QList<Step> m_steps;
    QTimer m_timer;
};

MenuDriver::Step key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    return [key, modifiers](QWidget *popup) {
        QTest::keyClick(popup->windowHandle(), key, modifiers);
        return true;
    };
}

// Waits for the popup titled so (a sub-menu), then presses the key in it.
MenuDriver::Step keyIn(const QString &title, Qt::Key key)
{
    return [title, key](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        if (!menu || menu->title() != title)
            return false;
        QTest::keyClick(popup->windowHandle(), key);
        return true;
    };
}

Qorm::MediaSpaceData sport()
{
    Qorm::MediaSpaceData space;
    space.setName("Sport");
    return space;
}

} // namespace

class TestKitWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pickFromTheMenu();
    void copyFromTheMenu();
    void clickTabs();
    void callOffADocksClose();
    void moveAFramelessDialog();
    void chooseAFolder();
    void watchALiveSource();
    void dragAreaStrips_data();
    void dragAreaStrips();
};

void TestKitWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestKitWindows::pickFromTheMenu()
{
    QStandardItemModel model;
    auto *sports = new QStandardItem("Sports");
    auto *football = new QStandardItem("Football");
    football->appendRow(new QStandardItem("Goal"));
    football->appendRow(new QStandardItem("Corner"));
    sports->appendRow(football);
    model.appendRow(sports);
    model.appendRow(new QStandardItem("News"));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new SubMenuComboBox(&window);
    box->setAccessibleName("Category");
    box->setModel(&model);
    box->setCurrentIndex(1);
    layout->addWidget(box);
    window.resize(240, 60);
    QVERIFY(RealWindows::showActive(&window));
    QSignalSpy activated(box, QOverload<int>::of(&QComboBox::activated));

    MenuDriver driver({key(Qt::Key_Down), key(Qt::Key_Right), keyIn("Sports", Qt::Key_Right),
        keyIn("Football", Qt::Key_Down), keyIn("Football", Qt::Key_Return)});
    RealWindows::click(box);
    QTRY_COMPARE(activated.count(), 1);
    QVERIFY(driver.finished());
    QCOMPARE(box->currentText(), "Corner");
    QCOMPARE(box->rootModelIndex().data().toString(), "Football");
    QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
}

// The copy key copies the highlighted entry and keeps the menu open; Escape then closes it with
// nothing chosen.
void TestKitWindows::copyFromTheMenu()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem("Goal"));
    model.appendRow(new QStandardItem("Corner"));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new SubMenuComboBox(&window);
    box->setModel(&model);
    layout->addWidget(box);
    window.resize(240, 60);
    QVERIFY(RealWindows::showActive(&window));
    QGuiApplication::clipboard()->setText("before");
    QSignalSpy activated(box, QOverload<int>::of(&QComboBox::activated));

    bool stillOpen = false;
    MenuDriver driver({key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_C, Qt::ControlModifier),
        [&](QWidget *popup) {
            stillOpen = popup->isVisible();
            return true;
        },
        key(Qt::Key_Escape)});
    RealWindows::click(box);
    QTRY_VERIFY(driver.finished());
    QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(stillOpen);
    QCOMPARE(QGuiApplication::clipboard()->text(), "Corner");
    QCOMPARE(activated.count(), 0);
    QCOMPARE(box->currentText(), "Goal");
}

void TestKitWindows::clickTabs()
{
    CustomTabWidget tabs;
    for (const char *title : {"Media", "Logging", "Markers"})
        tabs.addTab(new QWidget, title);
    tabs.showCloseButton(2, true);
    tabs.setMessage("Offline");
    tabs.resize(480, 200);
    QVERIFY(RealWindows::showActive(&tabs));
    QTabBar *bar = tabs.tabBar();
    QSignalSpy menu(&tabs, &CustomTabWidget::tabContextMenu);
    QSignalSpy activated(&tabs, &CustomTabWidget::tabActivated);
    QSignalSpy closing(&tabs, &QTabWidget::tabCloseRequested);

    const QPoint onLogging = RealWindows::inWindow(bar, bar->tabRect(1).center());
    QTest::mouseClick(tabs.windowHandle(), Qt::RightButton, {}, onLogging);
    QTRY_COMPARE(menu.count(), 1);
    QCOMPARE(menu.at(0).at(1).toInt(), 1);
    QCOMPARE(menu.at(0).at(0).toPoint(), tabs.mapToGlobal(onLogging));

    QTest::mouseDClick(tabs.windowHandle(), Qt::LeftButton, {}, RealWindows::inWindow(bar, bar->tabRect(0).center()));
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);

    QWidget *close = bar->tabButton(2, QTabBar::RightSide);
    QVERIFY(close);
    QVERIFY(!bar->tabButton(0, QTabBar::RightSide));
    RealWindows::click(close);
    QTRY_COMPARE(closing.count(), 1);
    QCOMPARE(closing.at(0).at(0).toInt(), 2);

    // The corner shows the message right of the tabs.
    QVERIFY(tabs.cornerFrame()->isVisible());
    QVERIFY(tabs.cornerFrame()->geometry().left() >= bar->geometry().right());
}

void TestKitWindows::callOffADocksClose()
{
    QMainWindow window;
    window.setCentralWidget(new QLabel("Preview"));
    auto *dock = new DockWidget("Logging", &window);
    auto *field = new QLineEdit;
    field->setAccessibleName("Log text");
    dock->setWidget(field);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    window.resize(400, 300);
    QVERIFY(RealWindows::showActive(&window));
    auto *closeButton = dock->findChild<QAbstractButton *>("qt_dockwidget_closebutton");
    QVERIFY(closeButton);

    RealWindows::click(field);
    QTRY_VERIFY(field->hasFocus());
    RealWindows::click(closeButton);
    QTRY_VERIFY(dock->closeTimer()->isActive());
    QVERIFY(dock->isVisible());
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!dock->closeTimer()->isActive());
    QVERIFY(dock->isVisible());

    RealWindows::click(closeButton);
    QTRY_VERIFY(!dock->isVisible());
}

void TestKitWindows::moveAFramelessDialog()
{
    QWidget owner;
    FramelessDialog dialog(&owner);
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = new QLabel(&dialog);
    title->setMinimumHeight(24);
    layout->addWidget(title);
    layout->addWidget(new QLineEdit(&dialog));
    dialog.setTitleUI(title);
    dialog.setWindowTitle("Add Project");
    dialog.resize(300, 120);
    dialog.move(200, 200);
    QVERIFY(RealWindows::showActive(&dialog));
    QCOMPARE(title->text(), "Add Project");
    QTRY_COMPARE(dialog.pos(), QPoint(200, 200));

    const QPoint from = RealWindows::inWindow(title, QPoint(20, 10));
    QTest::mousePress(dialog.windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(dialog.windowHandle(), from + QPoint(30, 0));
    QTRY_COMPARE(dialog.pos(), QPoint(230, 200));
    // The window moved under the pointer: the pointer is where it was pressed in the window.
    QTest::mouseRelease(dialog.windowHandle(), Qt::LeftButton, {}, from);
    QCOMPARE(dialog.pos(), QPoint(230, 200));
}

// A double click opens a folder and chooses it; a click makes another the selected folder, and
// Return chooses it.
void TestKitWindows::chooseAFolder()
{
    MemoryDirectoryServers servers;
    const QString key = Util::MountPoint::mountPointKey(sport());
    servers.add("10.0.0.1", key, "Matches/Final");
    servers.add("10.0.0.1", key, "Matches/Semi");
    servers.add("10.0.0.1", key, "Training");

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tree = new ServerDirTree(&window);
    layout->addWidget(tree);
    tree->setMediaSpace(sport());
    tree->setServer(QHostAddress("10.0.0.1"));
    window.resize(300, 300);
    QVERIFY(RealWindows::showActive(&window));
    QSignalSpy chosen(tree, &ServerDirTree::dirChosen);
    QAbstractItemModel *model = tree->model();
    // The server's folders come from the event loop.
    QTRY_COMPARE(model->rowCount(model->index(0, 0)), 2);
    const QModelIndex matches = model->index(0, 0, model->index(0, 0));
    QCOMPARE(matches.data().toString(), "Matches");

    const auto at = [&](const QModelIndex &index) {
        return RealWindows::inWindow(tree->viewport(), tree->visualRect(index).center());
    };
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at(matches));
    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), "/Matches");
    QTRY_VERIFY(tree->isExpanded(matches));
    QTRY_COMPARE(model->rowCount(matches), 2);

    const QModelIndex semi = model->index(1, 0, matches);
    QCOMPARE(semi.data().toString(), "Semi");
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at(semi));
    QTRY_COMPARE(tree->currentDir(), "/Matches/Semi");
    QCOMPARE(chosen.count(), 1);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(1).at(0).toString(), "/Matches/Semi");
}

// A source shown live: the frames that the player thread posts give the time and the levels, the
// picture fills the frame, and closing the window announces the end.
void TestKitWindows::watchALiveSource()
{
    FakePlayers::Script script;
    FakePlayers::Makers makers(&script);
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    auto *display = new IngestDisplayWidget(window);
    display->preview()->setPlayers(&makers);
    layout->addWidget(display);
    window->resize(320, 200);
    QVERIFY(RealWindows::showActive(window));
    QSignalSpy time(display, &IngestDisplayWidget::currentTimeChanged);
    QSignalSpy levels(display, &IngestDisplayWidget::audioLevelsChanged);

    alignas(8) static char server[8];
    display->setIngest(reinterpret_cast<Ingest::Server *>(server), QUuid::createUuid());
    QCOMPARE(display->playerWidget()->controlInterface(), makers.qorm.data());
    QVERIFY(display->playerWidget()->isMuted());
    // The preview's own report, then the player thread's report of the new control's start.
    QTRY_COMPARE(time.count(), 2);

    const Media::Timecode at(10, 0, 0, 0, Media::FrameRate(25, 1, false));
    std::thread player([widget = display->playerWidget(), at] {
        QCoreApplication::postEvent(widget, new ShowFrameEvent(at, Media::AudioLevels(2, 0.25)));
    });
    player.join();
    QTRY_COMPARE(time.count(), 3);
    QCOMPARE(time.at(2).at(0).value<Media::Timecode>(), at);
    QCOMPARE(levels.at(2).at(0).value<Media::AudioLevels>().channel(1), 0.25);

    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(QColor("#2080c0"));
    display->playerWidget()->push(picture);
    QTRY_COMPARE(display->playerWidget()->grab().toImage().pixelColor(display->playerWidget()->rect().center()),
        QColor("#2080c0"));

    delete window;
    QCOMPARE(time.count(), 4);
    QVERIFY(time.at(3).at(0).value<Media::Timecode>().isNull());
    QVERIFY(makers.qorm.isNull());
}

void TestKitWindows::dragAreaStrips_data()
{
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<QString>("golden");
    QTest::newRow("under the selection") << true << "ui/widgets/golden/drag-area-selection.png";
    QTest::newRow("under every item") << false << "ui/widgets/golden/drag-area-all.png";
}

// Plain coloured items, so that only the strips' painting is compared.
void TestKitWindows::dragAreaStrips()
{
    QFETCH(bool, selectable);
    QFETCH(QString, golden);
    DragArea area;
    for (const char *colour : {"#405060", "#506070", "#607080"}) {
        // The item keeps its bottom margin free for the strip, as a chip does.
        auto *item = new QWidget;
        item->setFixedSize(50, 40);
        auto *face = new QWidget(item);
        face->setAutoFillBackground(true);
        QPalette palette = face->palette();
        palette.setColor(QPalette::Window, QColor(colour));
        face->setPalette(palette);
        auto *faceLayout = new QVBoxLayout(item);
        faceLayout->setContentsMargins(0, 0, 0, 0);
        faceLayout->addWidget(face);
        area.addItem(item);
    }
    area.resize(220, 60);
    area.setSelectable(selectable);
    area.setCurrentIndex(1);
    QVERIFY(RealWindows::showActive(&area));
    QString why;
    QVERIFY2(GoldenImage::matches(area.grab().toImage(), golden, &why), qPrintable(why));
}

QTEST_MAIN(TestKitWindows)
#include "tst_kit_windows.moc"
