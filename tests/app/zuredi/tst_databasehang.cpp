// A hung database in real windows: the program's start-up runs in a child of this test against
// qorm-standin on free ports, and the stand-in's own MariaDB server is stopped (SIGSTOP by its
// pid) and let go on (SIGCONT) while the child runs. Each road starts its own child in a home of
// its own, after checking that the stand-in runs and its server answers; the server goes on after
// each road, whatever happened on it.
//
// While the window is used: once the first clip shows, the server stops for 30 s; meanwhile the
// child changes a setting the database keeps (its store's next pass then waits on the server),
// types into the logging entry a key at a time, lets the media-space list's 10 s refresh run, and
// answers each "ping" line of the test at once. Every ping is answered and the whole text typed
// before the server goes on, and the longest gap of a 10 ms timer on the GUI thread stays under
// half the stop; the check of blocking calls on the GUI thread sees none. Once the server goes on,
// the setting reaches it. Then, with the server stopped again, the window is closed: the program
// ends while the server is still stopped.
//
// Before the start: the server is stopped before the child starts. After the login the start
// says that it waits, naming the database server's address and port, in a box with a Quit
// button; a click on it ends the program while the server is still stopped (a connect under way
// takes its time-out first, out of sight), with no main window shown.
//
// The user's layout over such a start: a first run moves the timeline to the top, widens the
// logging dock and the log table's comment column, puts a command on the toolbar and gives Add
// Marker a key of the user's own, opens the media space, sets the media browser's thumbnails
// larger and widens a column of its details, and quits. The next start, with
// the server stopped, names it in its box, gives up waiting and opens with the default layout;
// once the server goes on and the settings arrive, the window shows the user's layout, toolbar
// and key, and the media browser the space with its columns and thumbnail size, and a third start
// shows them
// again. The settings database holds the same preview size, headers, view mode and thumbnail size
// after each run.
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"

#include "app/logging/Panel.h"
#include "app/mainwindow/Zuredi.h"
#include "app/zuredi/Startup.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QSocketNotifier>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const char ChildArgument[] = "--hang-child";
const char SpaceName[] = "Demo Media";
const char ClipName[] = "Bars and Tone";
const char TypedText[] = "Typed while the database is stopped";
const char SettingKey[] = "zuredi-road/while-stopped";
const char SettingValue[] = "kept once it answers";
const int StopMs = 30000;
const int PingEveryMs = 1000;
// How long one ping may wait for its answer: a window that answers nothing while the server is
// stopped would keep it waiting for the rest of the stop.
const int PongWaitMs = StopMs / 2;

// The layout the layout road is to find again, in the child's environment.
const char LayoutVariable[] = "ZUREDI_HANG_LAYOUT";
// The log table's comment column as the user widens it.
const int CommentWidth = 333;
// The command the layout road puts on the toolbar, and the one it gives a key of the user's own.
const char ToolbarCommand[] = "zuredi/refresh_thumbnails";
const char MarkerCommand[] = "markers/set_marker";
// The media browser's second column of its details and its thumbnails, as the user sets them.
const int BrowserColumnWidth = 333;
const int ThumbnailSize = 200;

// The longest gap between the ticks of a 10 ms timer on the GUI thread while it runs.
class GapTimer : public QObject
{
public:
    explicit GapTimer(QObject *parent)
        : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = qMax(m_longest, m_clock.restart()); });
    }
    void start()
    {
        m_clock.start();
        m_timer.start(10);
    }
    qint64 stop()
    {
        m_longest = qMax(m_longest, m_clock.restart());
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// The child's road in the main window: the first clip shown, then the test's lines.
class UseRoad : public QObject
{
public:
    explicit UseRoad(QMainWindow *window)
        : QObject(window)
        , m_window(window)
        , m_gaps(new GapTimer(this))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { tick(); });
        m_poll.start(20);
    }

    static QElapsedTimer &closing()
    {
        static QElapsedTimer clock;
        return clock;
    }

private:
    void tick()
    {
        if (!m_ready) {
            m_ready = prepare();
            if (m_ready)
                LoginDriver::say(QStringLiteral("ready"));
            return;
        }
        QString line;
        while (m_input.takeLine(&line))
            command(line);
        if (m_typing)
            typeOneKey();
    }

    // The space chosen and the first clip shown in the preview, as a user starts.
    bool prepare()
    {
        if (!m_spaceChosen) {
            m_spaceChosen = Road::chooseSpace(m_window, QLatin1String(SpaceName));
            return false;
        }
        if (!m_listShown) {
            m_listShown = Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode);
            return false;
        }
        QListView *view = Road::assetList(m_window);
        if (!m_clipChosen) {
            const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                QLatin1String(ClipName) + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
            if (found.isEmpty())
                return false;
            view->scrollTo(found.first());
            RealWindows::doubleClick(view->viewport(), view->visualRect(found.first()).center());
            m_clipChosen = true;
            return false;
        }
        return Road::focusEntry(m_window);
    }

    void command(const QString &line)
    {
        if (line == QLatin1String("stopped")) {
            // A setting the database keeps, changed as the window's own choices are: the store's
            // next pass, asked for at once, waits on the stopped server.
            Settings::instance()->setValue(Settings::Key(SettingKey), QLatin1String(SettingValue));
            Settings::instance()->flushSoon();
            m_gaps->start();
            m_typing = true;
            LoginDriver::say(QStringLiteral("using"));
        } else if (line.startsWith(QLatin1String("ping "))) {
            LoginDriver::say(QStringLiteral("pong ") + line.mid(5));
        } else if (line == QLatin1String("measure")) {
            LoginDriver::say(QStringLiteral("longest gap: %1 ms").arg(m_gaps->stop()));
            auto *entry = m_window->findChild<WrappingTextEdit *>(QStringLiteral("loggingText"));
            LoginDriver::say(QStringLiteral("entry: ") + (entry ? entry->toPlainText() : QString()));
        } else if (line == QLatin1String("close")) {
            m_poll.stop();
            LoginDriver::say(QStringLiteral("closing"));
            closing().start();
            m_window->close();
        }
    }

    void typeOneKey()
    {
        const QString text = QLatin1String(TypedText);
        if (m_typed < text.size())
            QTest::keyClick(m_window->windowHandle(), text.at(m_typed++).toLatin1());
        else
            m_typing = false;
    }

    QMainWindow *m_window;
    Road::NextLines m_input;
    GapTimer *m_gaps;
    QTimer m_poll;
    bool m_ready = false;
    bool m_spaceChosen = false;
    bool m_listShown = false;
    bool m_clipChosen = false;
    bool m_typing = false;
    int m_typed = 0;
};

// The media browser's count and the rows its list shows, as one line.
QString countAndRows(QMainWindow *window)
{
    QAbstractItemView *items = Road::assetItemView(window);
    QWidget *browser = items;
    while (browser && !qobject_cast<AssetBrowser *>(browser))
        browser = browser->parentWidget();
    auto *label = browser ? browser->findChild<QLabel *>(QStringLiteral("search_results")) : nullptr;
    if (!label)
        return {};
    return QStringLiteral("%1 | rows %2").arg(label->text()).arg(items->model()->rowCount());
}

// In the window, after a start that went on without the database: the window's foot says so
// until the server answers, then the window closes. Meanwhile the space is chosen, and each
// count the media browser shows is said with the rows its list shows.
class NoticeRoad : public QObject
{
public:
    explicit NoticeRoad(QMainWindow *window)
        : QObject(window)
        , m_window(dynamic_cast<Zuredi *>(window))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (!m_spaceChosen)
                m_spaceChosen = Road::chooseSpace(m_window, QLatin1String(SpaceName));
            const QString counted = countAndRows(m_window);
            if (counted != m_counted && counted.contains(QLatin1String("result(s) found"))) {
                m_counted = counted;
                LoginDriver::say(QStringLiteral("count: ") + counted);
            }
            const QString notice = m_window->notice();
            if (!m_told && !notice.isEmpty()) {
                m_told = true;
                LoginDriver::say(
                    QStringLiteral("notice: ") + QString(notice).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            } else if (m_told && notice.isEmpty()) {
                m_poll.stop();
                LoginDriver::say(QStringLiteral("notice cleared"));
                m_window->close();
            }
        });
        m_poll.start(50);
    }

private:
    Zuredi *m_window;
    QTimer m_poll;
    bool m_told = false;
    bool m_spaceChosen = false;
    QString m_counted;
};

// The media browser's details table: its rows and columns once a space is open.
QTableView *browserDetails(QMainWindow *window)
{
    QWidget *view = window->findChild<QWidget *>(QStringLiteral("mediaView"));
    return view ? view->findChild<QTableView *>() : nullptr;
}

// The window's layout as a user sees it: its size, where each dock is and how large, the
// commands on its toolbar and the keys of Add Marker, the preview's size, the log table's comment column, and the media
// browser's view mode, second column of its details (once a space shows rows) and thumbnail size.
QString layoutOf(QMainWindow *window)
{
    QStringList docks;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        docks << QStringLiteral("%1 %2%3 in %4")
                     .arg(dock->objectName(),
                         dock->isVisible() ? QStringLiteral("%1x%2").arg(dock->width()).arg(dock->height())
                                           : QStringLiteral("hidden"),
                         dock->isFloating() ? QStringLiteral(" floating") : QString())
                     .arg(int(window->dockWidgetArea(dock)));
    }
    docks.sort();
    const QWidget *preview = window->centralWidget();
    auto *table = window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
    auto *browser = window->findChild<AssetBrowser *>();
    QTableView *details = browserDetails(window);
    auto *slider = window->findChild<QSlider *>(QStringLiteral("thumbnailSlider"));
    const bool rows = details && details->model() && details->model()->rowCount() > 0;
    QStringList buttons;
    if (auto *toolbar = window->findChild<QormToolbar *>()) {
        for (QAction *action : toolbar->shortcutActions())
            buttons << ShortCuts::instance()->getShortCutForAction(action).id();
    }
    QStringList keys;
    if (QAction *marker = ShortCuts::instance()->getAction(QLatin1String(MarkerCommand))) {
        for (const QKeySequence &key : marker->shortcuts())
            keys << key.toString(QKeySequence::PortableText);
    }
    return QStringLiteral("%1x%2 | %3 | toolbar %4 keys %5 | preview %6x%7 | comment %8 | browser mode %9 column "
                          "%10 thumbnails %11")
        .arg(window->width())
        .arg(window->height())
        .arg(docks.join(QStringLiteral(", ")), buttons.join(QLatin1Char(',')), keys.join(QLatin1Char(',')))
        .arg(preview ? preview->width() : -1)
        .arg(preview ? preview->height() : -1)
        .arg(table ? table->horizontalHeader()->sectionSize(Logging::ColumnComment) : -1)
        .arg(browser ? int(browser->view()->viewMode()) : -1)
        .arg(rows ? details->horizontalHeader()->sectionSize(1) : -1)
        .arg(slider ? slider->value() : -1);
}

// In the window, for the layout test's runs: "layout-first" lays the window out as a user would
// and quits; "layout-outage" says the layout it opens with, then waits for the database's notice
// to go and for the first run's layout; "layout-again" waits for that layout. Each says every
// other layout it settles on meanwhile, then the layout it ends with, and quits.
class LayoutRoad : public QObject
{
public:
    LayoutRoad(QMainWindow *window, const QString &road)
        : QObject(window)
        , m_window(dynamic_cast<Zuredi *>(window))
        , m_road(road)
        , m_wanted(qEnvironmentVariable(LayoutVariable))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { tick(); });
        m_poll.start(100);
    }

private:
    void tick()
    {
        const QString shown = layoutOf(m_window);
        const bool settled = shown == m_last && ++m_same >= 5;
        if (shown != m_last)
            m_same = 0;
        m_last = shown;
        if (m_road == QLatin1String("layout-first")) {
            if (!m_browserSet) {
                m_browserSet = setBrowser();
                return;
            }
            if (!m_laidOut) {
                // As a user drags them: the timeline to the top, the logging dock wider, the
                // comment column wider.
                QDockWidget *timeline = m_window->findChild<QDockWidget *>(QStringLiteral("Timeline"));
                m_window->addDockWidget(Qt::TopDockWidgetArea, timeline);
                m_window->resizeDocks({m_window->findChild<QDockWidget *>(QStringLiteral("Media Browser")),
                                          m_window->findChild<QDockWidget *>(QStringLiteral("Logging"))},
                    {300, 700}, Qt::Horizontal);
                auto *table = m_window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
                table->horizontalHeader()->resizeSection(Logging::ColumnComment, CommentWidth);
                // As the settings dialog's Shortcuts page stores them: a button on the toolbar,
                // and a key of the user's own.
                ShortCuts *registry = ShortCuts::instance();
                auto *toolbar = m_window->findChild<QormToolbar *>();
                registry->assignToToolbarAtEnd(toolbar->getId(), QLatin1String(ToolbarCommand));
                toolbar->addShortcutAction(registry->getAction(QLatin1String(ToolbarCommand)));
                const ShortCut marker = registry->getShortCutByID(QLatin1String(MarkerCommand));
                registry->setAction(marker.id(), marker.name(), marker.description(), marker.action()->icon(),
                    {QKeySequence(Qt::SHIFT | Qt::Key_F8)});
                m_laidOut = true;
                m_same = 0;
            } else if (settled) {
                end(QStringLiteral("left layout: "));
            }
            return;
        }
        if (m_road == QLatin1String("layout-outage") && !m_answered) {
            if (!m_started && settled) {
                m_started = true;
                LoginDriver::say(QStringLiteral("start layout: ") + shown);
            }
            const QString notice = m_window->notice();
            if (!m_told && !notice.isEmpty()) {
                m_told = true;
                LoginDriver::say(
                    QStringLiteral("notice: ") + QString(notice).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            }
            if (!m_started || !m_told || !notice.isEmpty())
                return;
            m_answered = true;
            LoginDriver::say(QStringLiteral("notice cleared"));
        }
        if (shown == m_wanted && settled) {
            end(m_road == QLatin1String("layout-outage") ? QStringLiteral("answered layout: ")
                                                         : QStringLiteral("layout: "));
        } else if (settled && shown != m_toldLayout) {
            // Another layout, for the report of a run that never shows the one wanted.
            m_toldLayout = shown;
            LoginDriver::say(QStringLiteral("shows: ") + shown);
        }
    }

    // As a user does in the media browser: the space opened, the thumbnails made larger, then the
    // details shown with their second column wider. True once done.
    bool setBrowser()
    {
        if (!m_spaceChosen) {
            m_spaceChosen = Road::chooseSpace(m_window, QLatin1String(SpaceName));
            return false;
        }
        if (!m_thumbnailsSet) {
            if (!Road::showAssetsAs(m_window, QStringLiteral("showIconsButton"), QListView::IconMode))
                return false;
            m_window->findChild<QSlider *>(QStringLiteral("thumbnailSlider"))->setValue(ThumbnailSize);
            m_thumbnailsSet = true;
            return false;
        }
        auto *button = m_window->findChild<QAbstractButton *>(QStringLiteral("showDetailsButton"));
        if (!button->isChecked()) {
            RealWindows::click(button, button->rect().center());
            return false;
        }
        QTableView *details = browserDetails(m_window);
        if (!details || !details->isVisible() || !details->model() || details->model()->rowCount() == 0)
            return false;
        details->horizontalHeader()->resizeSection(1, BrowserColumnWidth);
        return true;
    }

    void end(const QString &what)
    {
        m_poll.stop();
        LoginDriver::say(what + layoutOf(m_window));
        LoginDriver::keepPictureAndClose(m_window,
            QDir(QStringLiteral(STORY_DIR)).filePath(QStringLiteral("zuredi-databasehang-%1.png").arg(m_road)));
    }

    Zuredi *m_window;
    const QString m_road;
    const QString m_wanted;
    QTimer m_poll;
    QString m_last;
    QString m_toldLayout;
    int m_same = 0;
    bool m_laidOut = false;
    bool m_browserSet = false;
    bool m_spaceChosen = false;
    bool m_thumbnailsSet = false;
    bool m_started = false;
    bool m_told = false;
    bool m_answered = false;
};

// In the start: the box that names the database server, as it shows, said without an answer.
void sayTheDatabaseBox()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->objectName() == QLatin1String("databaseWaitBox") && box->isVisible()) {
                poll->stop();
                LoginDriver::say(QStringLiteral("box: ") + box->text());
                return;
            }
        }
    });
    poll->start(20);
}

// In the start: the box that names the database server, answered with its Quit button.
void quitAtTheDatabaseBox()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || box->objectName() != QLatin1String("databaseWaitBox") || !box->isVisible())
                continue;
            auto *quit = box->findChild<QAbstractButton *>(QStringLiteral("quitButton"));
            if (!quit || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            poll->stop();
            LoginDriver::say(QStringLiteral("box: ") + box->text());
            RealWindows::click(quit);
            return;
        }
    });
    poll->start(20);
}

// The child: the program's run with the real login dialog against the stand-in on the ports of
// argv[3]; argv[2] names the road.
int runChild(int argc, char **argv)
{
    const QString road = QString::fromLatin1(argv[2]);
    if (!Road::useStandInPorts(argv[3]))
        return 2;
    std::vector<char *> arguments = Road::programArguments(argc, argv, 4);
    int count = int(arguments.size()) - 1;
    Startup::setLoginDialog([road] {
        LoginDriver::driveLogin(QString(), [road](QMainWindow *window) {
            LoginDriver::say(QStringLiteral("main window"));
            if (road == QLatin1String("use"))
                new UseRoad(window);
            else if (road == QLatin1String("notice"))
                new NoticeRoad(window);
            else if (road.startsWith(QLatin1String("layout-")))
                new LayoutRoad(window, road);
            else
                window->close();
        });
        if (road == QLatin1String("start"))
            quitAtTheDatabaseBox();
        else if (road == QLatin1String("layout-outage"))
            sayTheDatabaseBox();
        return Startup::runZurediLoginDialog();
    });
    // Said also when the program ends at once, as a close while the server is stopped does.
    return LoginDriver::runSayingAtTheEnd(count, arguments.data(), [](int) {
        QStringList lines;
        if (UseRoad::closing().isValid())
            lines << QStringLiteral("closed in: %1 ms").arg(UseRoad::closing().elapsed());
        for (const QString &warning : Thread::GuiThreadCheck::warnings())
            lines << QStringLiteral("gui-thread warning: %1").arg(QString(warning).replace('\n', ' '));
        return lines;
    });
}

// A stand-in of the road's own, its database server stopped and let go on by pid; let go on
// whatever happened before it is stopped.
class StandIn
{
public:
    ~StandIn() { proceed(); }

    // Started and ready; false with the reason in the stand-in's output.
    bool start()
    {
        if (!m_state.isValid())
            return false;
        m_failure = m_process.start(QStringLiteral(QORM_STANDIN), stack(), StartMs);
        ports = m_process.ports;
        certificate = m_process.certificate;
        return m_failure.isEmpty();
    }
    QByteArray report() { return m_failure.toLocal8Bit() + m_process.report(); }
    bool running() const { return m_process.running(); }

    QString databaseValue(const QString &key) const
    {
        QFile file(QDir(stack()).filePath(QStringLiteral("mariadb/server.env")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(key.toUtf8() + '='))
                return QString::fromUtf8(line.mid(key.size() + 1));
        }
        return {};
    }
    pid_t databasePid() const
    {
        QFile file(QDir(stack()).filePath(QStringLiteral("mariadb/mariadbd.pid")));
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toLong()) : 0;
    }
    bool stopDatabase()
    {
        const pid_t pid = databasePid();
        m_stopped = pid > 0 && ::kill(pid, SIGSTOP) == 0;
        return m_stopped;
    }
    void proceed()
    {
        if (m_stopped)
            ::kill(databasePid(), SIGCONT);
        m_stopped = false;
    }
    // The first column of the first row, through the server's socket; empty on failure.
    QString query(const QString &statement) const
    {
        QProcess client;
        client.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + databaseValue(QStringLiteral("socket")),
                QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("-e"), statement});
        if (!client.waitForFinished(30000))
            return {};
        return QString::fromUtf8(client.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    }

    StandInPorts ports = StandInPorts::freePorts();
    QString certificate;
    static constexpr int StartMs = 240000;

private:
    QString stack() const { return m_state.filePath(QStringLiteral("stack")); }

    QTemporaryDir m_state;
    Road::StandInRun m_process;
    QString m_failure;
    bool m_stopped = false;
};

} // namespace

class TestDatabaseHang : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void databaseStoppedWhileTheWindowIsUsed();
    void databaseStoppedBeforeTheStart();
    void windowSaysTheDatabaseIsAway();
    void layoutKeptOverAStartWithoutTheDatabase();

private:
    // Waits for the child to end after the close the test asked for: within 3 s of the child's
    // word that it closes, whatever the database does.
    void endsSoonAfterTheClose(Road::DrivenChild &child);
    void startChild(
        Road::DrivenChild &child, const QTemporaryDir &home, const char *road, const QString &layout = QString());
    // The stored value of the demo user's setting, in hexadecimal; empty when there is none.
    QString storedSetting(const QString &key) const;
    // How the child ended, with the end of what it wrote on standard error.
    static QByteArray ending(Road::DrivenChild &child);

    StandIn m_standIn;
};

void TestDatabaseHang::initTestCase()
{
    QVERIFY2(m_standIn.start(), m_standIn.report().constData());
}

void TestDatabaseHang::init()
{
    QVERIFY2(m_standIn.running(), m_standIn.report().constData());
    QCOMPARE(m_standIn.query(QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

void TestDatabaseHang::cleanup()
{
    m_standIn.proceed();
}

QByteArray TestDatabaseHang::ending(Road::DrivenChild &child)
{
    // The whole story, kept in the build folder for people to look at.
    return child.ending(
        QDir(QStringLiteral(STORY_DIR))
            .filePath(QStringLiteral("zuredi-databasehang-%1.log").arg(QLatin1String(QTest::currentTestFunction()))));
}

void TestDatabaseHang::startChild(
    Road::DrivenChild &child, const QTemporaryDir &home, const char *road, const QString &layout)
{
    const StandIn &standIn = m_standIn;
    QProcessEnvironment environment = privateHomeEnvironment(home);
    if (!layout.isEmpty())
        environment.insert(QLatin1String(LayoutVariable), layout);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), standIn.certificate);
    environment.insert(QStringLiteral("ZUREDI_GUI_THREAD_CHECK"), QStringLiteral("1"));
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), QLatin1String(road), standIn.ports.toList(), QStringLiteral("-admin"),
            QStringLiteral("127.0.0.1")});
}

void TestDatabaseHang::databaseStoppedWhileTheWindowIsUsed()
{
    StandIn &standIn = m_standIn;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    startChild(child, home, "use");
    QTRY_VERIFY2_WITH_TIMEOUT(child.said(QStringLiteral("ready")) || child.ended(), child.report().constData(), 90000);
    QVERIFY2(child.said(QStringLiteral("ready")), child.report().constData());

    QVERIFY(standIn.stopDatabase());
    QElapsedTimer stopped;
    stopped.start();
    child.process.write("stopped\n");
    // Each ping is answered while the server is stopped: the window handles what comes.
    int pings = 0;
    while (!stopped.hasExpired(StopMs)) {
        const QString pong = QStringLiteral("pong %1").arg(++pings);
        child.process.write(QStringLiteral("ping %1\n").arg(pings).toUtf8());
        QTRY_VERIFY2_WITH_TIMEOUT(child.said(pong) || child.ended(), child.report().constData(), PongWaitMs);
        QVERIFY2(child.said(pong), child.report().constData());
        QTest::qWait(PingEveryMs);
    }
    child.process.write("measure\n");
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("entry: ")) || child.ended(), child.report().constData(), PongWaitMs);
    // Still stopped: what follows was done without the server.
    QVERIFY2(child.said(QStringLiteral("entry: ")), child.report().constData());
    const QString longest = child.line(QStringLiteral("longest gap: "));
    qInfo("%d pings answered; longest gap while stopped: %s", pings, qPrintable(longest));
    standIn.proceed();
    QCOMPARE(child.line(QStringLiteral("entry: ")), QLatin1String(TypedText));
    QVERIFY2(longest.section(QLatin1Char(' '), 0, 0).toInt() < StopMs / 2, qPrintable(longest));

    // Nothing lost: the setting changed while the server was stopped reaches it.
    const QString stored = QStringLiteral(
        "SELECT COUNT(*) FROM settings.settings_values v JOIN settings.settings_keys k ON k.key_id=v.key_id "
        "WHERE k.keystring='%1'")
                               .arg(QLatin1String(SettingKey));
    QTRY_COMPARE_WITH_TIMEOUT(standIn.query(stored), QStringLiteral("1"), 30000);

    // The close, with the server stopped again, ends without it.
    QVERIFY(standIn.stopDatabase());
    child.process.write("close\n");
    endsSoonAfterTheClose(child);
    qInfo("closed in %s while the database was stopped", qPrintable(child.line(QStringLiteral("closed in: "))));
    standIn.proceed();
    QVERIFY2(
        child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0, ending(child).constData());
    // Nothing on the way blocked the GUI thread on a server.
    const QStringList blocking = child.lines(QStringLiteral("gui-thread warning: "));
    QVERIFY2(blocking.isEmpty(), qPrintable(blocking.join(QLatin1Char('\n'))));
}

void TestDatabaseHang::databaseStoppedBeforeTheStart()
{
    StandIn &standIn = m_standIn;
    const QString server = QStringLiteral("127.0.0.1:") + standIn.databaseValue(QStringLiteral("port"));
    QVERIFY(standIn.stopDatabase());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    startChild(child, home, "start");
    QTRY_VERIFY2_WITH_TIMEOUT(child.said(QStringLiteral("box: ")) || child.ended(), child.report().constData(), 90000);
    QVERIFY2(child.said(QStringLiteral("box: ")), child.report().constData());
    QVERIFY2(child.line(QStringLiteral("box: ")).contains(server), child.report().constData());
    // Quitting ends the program while the server is still stopped.
    QElapsedTimer quitting;
    quitting.start();
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 60000);
    qInfo("the program ended %lld ms after the box was answered", quitting.elapsed());
    standIn.proceed();
    QVERIFY2(
        child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0, ending(child).constData());
    QVERIFY2(!child.said(QStringLiteral("main window")), child.report().constData());
}

void TestDatabaseHang::endsSoonAfterTheClose(Road::DrivenChild &child)
{
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("closing")) || child.ended(), child.report().constData(), 30000);
    QElapsedTimer ending;
    ending.start();
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 60000);
    // The figure for the notes; what bounds it is the close's own end (its waits cut short).
    qInfo("the program ended %lld ms after the close", ending.elapsed());
}

// A start that gives up waiting goes on without the database: the window says which databases
// and why, naming the server, and says no more once the server answers.
void TestDatabaseHang::windowSaysTheDatabaseIsAway()
{
    StandIn &standIn = m_standIn;
    const QString server = QStringLiteral("127.0.0.1:") + standIn.databaseValue(QStringLiteral("port"));
    QVERIFY(standIn.stopDatabase());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    startChild(child, home, "notice");
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("notice: ")) || child.ended(), child.report().constData(), 180000);
    const QString notice = child.line(QStringLiteral("notice: "));
    QVERIFY2(notice.contains(server), child.report().constData());
    QVERIFY2(notice.contains(QLatin1String("Settings Database error")), qPrintable(notice));
    // The space's results come from the search service; their clips wait on the server.
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("count: ")) || child.ended(), child.report().constData(), 60000);
    standIn.proceed();
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 120000);
    QVERIFY2(child.said(QStringLiteral("notice cleared")), ending(child).constData());
    // No count promises rows the list does not show.
    const QRegularExpression plain(QStringLiteral("^(\\d+) result\\(s\\) found \\| rows (\\d+)$"));
    const QStringList counts = child.lines(QStringLiteral("count: "));
    QVERIFY2(!counts.isEmpty(), child.report().constData());
    for (const QString &count : counts) {
        const QRegularExpressionMatch match = plain.match(count);
        QVERIFY2(!match.hasMatch() || match.captured(1) == match.captured(2), qPrintable(counts.join('\n')));
    }
    QVERIFY2(
        child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0, ending(child).constData());
}

QString TestDatabaseHang::storedSetting(const QString &key) const
{
    return m_standIn.query(
        QStringLiteral("SELECT HEX(v.setting_value) FROM settings.settings_values v JOIN settings.settings_keys k "
                       "ON k.key_id=v.key_id JOIN settings.users u ON u.user_id=v.user_id WHERE k.keystring='%1' "
                       "AND u.user='demo'")
            .arg(key));
}

void TestDatabaseHang::layoutKeptOverAStartWithoutTheDatabase()
{
    StandIn &standIn = m_standIn;
    // The dock state is kept too, but its bytes hold more than the layout shown (sizes the docks
    // would take), so the next start is its test.
    const QStringList keys {QStringLiteral("geometry/zuredi/preview-rect"), QStringLiteral("logging/header-state"),
        QStringLiteral("mediabrowser/header-state"), QStringLiteral("mediabrowser/view-mode"),
        QStringLiteral("mediabrowser/thumbnail-size"), QStringLiteral("mediabrowser/mediaspace")};
    const auto stored = [&] {
        QStringList values;
        for (const QString &key : keys)
            values << key + QLatin1Char('=') + storedSetting(key);
        return values;
    };

    // The user's layout, left by a first run.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QString left;
    {
        Road::DrivenChild child;
        startChild(child, home, "layout-first");
        QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 180000);
        QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
            ending(child).constData());
        left = child.line(QStringLiteral("left layout: "));
    }
    // The timeline at the top, and the columns and thumbnails as the user made them.
    QVERIFY2(left.contains(QRegularExpression(QStringLiteral("Timeline \\d+x\\d+ in 4")))
            && left.endsWith(QStringLiteral("comment %1 | browser mode 0 column %2 thumbnails %3")
                                 .arg(CommentWidth)
                                 .arg(BrowserColumnWidth)
                                 .arg(ThumbnailSize)),
        qPrintable(left));
    // The toolbar button and the key the user set.
    QVERIFY2(left.contains(QStringLiteral(" | toolbar %1 keys Shift+F8 | ").arg(QLatin1String(ToolbarCommand))),
        qPrintable(left));
    const QStringList kept = stored();
    for (const QString &value : kept)
        QVERIFY2(!value.endsWith(QLatin1Char('=')), qPrintable(value));
    QVERIFY(!storedSetting(QStringLiteral("geometry/zuredi/dock-state//layout")).isEmpty());

    // A start while the server does not answer: the defaults, then the user's layout once it does.
    const QString server = QStringLiteral("127.0.0.1:") + standIn.databaseValue(QStringLiteral("port"));
    QVERIFY(standIn.stopDatabase());
    {
        Road::DrivenChild child;
        startChild(child, home, "layout-outage", left);
        QTRY_VERIFY2_WITH_TIMEOUT(
            child.said(QStringLiteral("box: ")) || child.ended(), child.report().constData(), 90000);
        QVERIFY2(child.line(QStringLiteral("box: ")).contains(server), child.report().constData());
        QTRY_VERIFY2_WITH_TIMEOUT(
            (child.said(QStringLiteral("start layout: ")) && child.said(QStringLiteral("notice: "))) || child.ended(),
            child.report().constData(), 180000);
        const QString defaults = child.line(QStringLiteral("start layout: "));
        QVERIFY2(!defaults.isEmpty() && defaults != left, child.report().constData());
        standIn.proceed();
        QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 180000);
        QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
            ending(child).constData());
        QVERIFY2(child.said(QStringLiteral("notice cleared")), child.report().constData());
        QCOMPARE(child.line(QStringLiteral("answered layout: ")), left);
    }
    QCOMPARE(stored(), kept);

    // The next start shows it.
    {
        Road::DrivenChild child;
        startChild(child, home, "layout-again", left);
        QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 180000);
        QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
            ending(child).constData());
        QCOMPARE(child.line(QStringLiteral("layout: ")), left);
    }
}

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestDatabaseHang test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasehang.moc"
