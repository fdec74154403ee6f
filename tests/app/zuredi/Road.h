#pragma once

// What the roads in the child's main window share (the end-to-end test's and the latency
// test's), and the test's side of such a child: the stand-in's ports handed to the program, the
// test's "next" lines on stdin, the steps both roads take, and what the child says.
#include "LoginDriver.h"
#include "RealWindows.h"
#include "StandInPortHolds.h"
#include "StandInPorts.h"

#include "services/client/JSONClient.h"
#include "services/metadata/JSONClient.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/sessions/AdminServer.h"
#include "ui/widgets/HighlightedTreeView.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/settings/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace Road {

// A process of the test's that ends with it: a test ended by its time-out, which runs no
// destructor, still stops the stand-in's servers (the stack stops them at SIGTERM) and its
// program children.
class ChildProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test may have gone before the call.
        if (::getppid() != m_test)
            ::raise(SIGTERM);
    }

private:
    const pid_t m_test = ::getpid();
};

// The ingest server's ports go to the settings the proxies and the REST clients read; they hold
// once the program has opened its settings, so the login dialog's hook applies them.
inline StandInPorts &standInIngestPorts()
{
    static StandInPorts ports = StandInPorts::freePorts();
    return ports;
}

inline void applyStandInIngestPorts()
{
    const StandInPorts &ports = standInIngestPorts();
    if (ports.ingestRpc == 0 || ports.ingestRest == 0)
        return;
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), ports.ingestRpc, Settings::MemoryStore);
    Settings::instance()->setValue(Settings::Key("ingest-rest-port"), ports.ingestRest, Settings::MemoryStore);
}

// The stand-in's ports in place of the built-in ones. The program knows the services' ports only
// as constants (only the hosts come from the admin server and the service monitor), so its test
// hooks carry them: the admin session's RPC and daemon ports, the REST clients' ports by service
// kind and the files service's port for resources. The proxies' files service is the one the
// admin server names, port included.
inline void useStandInPorts(const StandInPorts &ports)
{
    Admin::Server::setPortForTesting(ports.adminRpc);
    Admin::Server::setDaemonPortForTesting(ports.daemon);
    Qorm::JSONClient::setServicePortForTesting(Qorm::AdminService, ports.adminRest);
    Qorm::JSONClient::setServicePortForTesting(Qorm::DaemonService, ports.daemon);
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, ports.metadata);
    Qorm::JSONClient::setServicePortForTesting(Qorm::SearchService, ports.search);
    Metadata::JSONClient::setFilesHttpPortForTesting(ports.files);
    standInIngestPorts() = ports;
}

// qorm-standin run for a test's roads on free ports (or on given ones), with its state in a folder
// of the test: its output read as it comes, and once it is ready the ports, certificate and
// inspection service its lines name; read back and given faults through that service. The stack
// stops with the object.
class StandInRun
{
public:
    StandInRun()
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(
            &m_process, &QProcess::readyReadStandardOutput, [this] { m_output += m_process.readAllStandardOutput(); });
    }
    ~StandInRun() { stop(); }
    StandInRun(const StandInRun &) = delete;
    StandInRun &operator=(const StandInRun &) = delete;

    // Starts the program with those arguments (-free-ports, or -ports and a list) and waits (up to
    // timeoutMs) until the stack is ready and has named everything; what went wrong when it did
    // not.
    QString start(const QString &program, const QString &state, int timeoutMs,
        const QStringList &arguments = {QStringLiteral("-free-ports")})
    {
        m_output.clear();
        m_process.start(program, QStringList {QStringLiteral("-state"), state} + arguments);
        if (!m_process.waitForStarted())
            return m_process.errorString();
        const auto named = [this] {
            return m_output.contains("qorm-standin: ready") && StandInPorts::fromOutput(m_output).allChosen()
                && m_output.contains("certificate: ") && m_output.contains("inspection: ") && m_output.endsWith('\n');
        };
        // What came is told below, whether or not the wait ran out.
        (void)QTest::qWaitFor([&] { return named() || m_process.state() == QProcess::NotRunning; }, timeoutMs);
        if (!named())
            return QString::fromLocal8Bit(m_output + m_process.readAllStandardError());
        m_holds.release();
        ports = StandInPorts::fromOutput(m_output);
        const QString text = QString::fromUtf8(m_output);
        certificate = text.section(QStringLiteral("certificate: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
        inspection = text.section(QStringLiteral("inspection: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
        return QFileInfo::exists(certificate) ? QString() : QStringLiteral("no certificate at %1").arg(certificate);
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // What it said on both channels so far.
    QByteArray report() { return m_output + m_process.readAllStandardError(); }

    // A JSON list the inspection service answers, empty when it does not answer.
    QVariantList inspect(const QString &path)
    {
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(inspection + path))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        return QJsonDocument::fromJson(reply->readAll()).toVariant().toList();
    }

    // "delay=<ms>&silent=<service>&refused=<service>"; false when the stack does not take them.
    bool setFaults(const QString &query)
    {
        std::unique_ptr<QNetworkReply> reply(
            m_network.put(QNetworkRequest(QUrl(inspection + QStringLiteral("/faults?") + query)), QByteArray()));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return false;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    }

    // Its ports are held until it is started again (on them, or on others).
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (m_process.waitForFinished(120000) && ports.allChosen())
            (void)m_holds.hold(ports);
    }

    StandInPorts ports = StandInPorts::freePorts();
    QString certificate;
    QString inspection;

private:
    ChildProcess m_process;
    QByteArray m_output;
    QNetworkAccessManager m_network;
    StandInPortHolds m_holds;
};

// An X server of the test's own (Xvfb) for a child's windows, on a display number the server picks
// itself (-displayfd), so that the test can end it under a running program by its pid. Stopped
// with the object.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(
            &m_process, &QProcess::readyReadStandardOutput, [this] { m_output += m_process.readAllStandardOutput(); });
    }
    ~PrivateDisplay() { end(); }
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // Starts the server and waits until it listens; what went wrong when it does not.
    QString start()
    {
        m_process.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset")});
        if (!m_process.waitForStarted())
            return m_process.errorString();
        // The number comes on the descriptor once the server listens.
        (void)QTest::qWaitFor(
            [this] { return m_output.endsWith('\n') || m_process.state() == QProcess::NotRunning; }, 60000);
        bool number = false;
        m_output.trimmed().toUInt(&number);
        if (!number)
            return QStringLiteral("Xvfb named no display: %1 %2")
                .arg(QString::fromLocal8Bit(m_output), QString::fromLocal8Bit(m_process.readAllStandardError()));
        name = QLatin1Char(':') + QString::fromLatin1(m_output.trimmed());
        return QString();
    }

    // The environment of a program on this display, in real windows as tests/support/ui/run-under-xvfb
    // gives them.
    QProcessEnvironment environment(QProcessEnvironment base) const
    {
        base.insert(QStringLiteral("DISPLAY"), name);
        base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const QString sanitizer = base.value(QStringLiteral("ASAN_OPTIONS"));
        if (!sanitizer.isEmpty() && !sanitizer.contains(QLatin1String("fast_unwind_on_malloc"))) {
            base.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral(":fast_unwind_on_malloc=0"));
            if (!base.contains(QStringLiteral("GALLIUM_DRIVER")))
                base.insert(QStringLiteral("GALLIUM_DRIVER"), QStringLiteral("softpipe"));
        }
        return base;
    }

    // Ended as a server that goes away: SIGTERM to its pid, and waited for.
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString name;

private:
    ChildProcess m_process;
    QByteArray m_output;
};

// The ports the test hands over (StandInPorts::toList()) in place of the built-in ones; false,
// said on standard error, when they are not all there.
inline bool useStandInPorts(const char *list)
{
    StandInPorts ports;
    if (!StandInPorts::fromList(QString::fromLocal8Bit(list), &ports) || !ports.allChosen()) {
        std::fprintf(stderr, "no stand-in ports: %s\n", list);
        return false;
    }
    useStandInPorts(ports);
    return true;
}

// The program sees its own arguments only: argv[0], then those from `first` on; null-ended.
inline std::vector<char *> programArguments(int argc, char **argv, int first)
{
    std::vector<char *> arguments {argv[0]};
    for (int i = first; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return arguments;
}

// A road's child as the test starts it: its mode (argv[2]), the path of the window's picture
// (argv[3]), the stand-in's ports (argv[4], handed to the program's clients at once) and the
// program's own arguments (argv[0], then those from argv[5] on, null-ended).
struct Child
{
    QByteArray mode;
    QString screenshot;
    std::vector<char *> arguments;

    // False, told on standard error, when the ports are not all there.
    bool read(int argc, char **argv)
    {
        mode = argv[2];
        screenshot = QString::fromLocal8Bit(argv[3]);
        if (!useStandInPorts(argv[4]))
            return false;
        arguments = programArguments(argc, argv, 5);
        return true;
    }
    int count() const { return int(arguments.size()) - 1; }
};

// The test's lines on the child's stdin, as they come: "next" lines only counted, or each taken
// with its words.
class NextLines
{
public:
    NextLines()
        : m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_input, &QSocketNotifier::activated, &m_input, [this] {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                m_input.setEnabled(false);
                return;
            }
            m_pending += QByteArray(buffer, int(got));
        });
    }

    // One line taken; false while none is there.
    bool take()
    {
        QString ignored;
        return takeLine(&ignored);
    }

    // The next whole line, without its end; false while none is there.
    bool takeLine(QString *line)
    {
        const int end = m_pending.indexOf('\n');
        if (end < 0)
            return false;
        *line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        return true;
    }

private:
    QSocketNotifier m_input;
    QByteArray m_pending;
};

// How long a road's step waits for what it is after: once it has waited that long, it says what
// it gave up on and the road goes on (the test reads the line).
class Patience
{
public:
    explicit Patience(int milliseconds)
        : m_milliseconds(milliseconds)
    {
    }

    bool gaveUp(const QString &what)
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        if (!m_waiting.hasExpired(m_milliseconds))
            return false;
        LoginDriver::say(QStringLiteral("gave up: %1").arg(what));
        return true;
    }
    // The next step waits afresh.
    void reset() { m_waiting.invalidate(); }

private:
    QElapsedTimer m_waiting;
    const int m_milliseconds;
};

// The space double-clicked in the media space tree, its group opened first; false while it is
// not listed or the tree does not take choices yet.
inline bool chooseSpace(QMainWindow *window, const QString &name)
{
    auto *browser = window->findChild<MediaSpaceBrowser *>(QStringLiteral("media_space_page"));
    HighlightedTreeView *tree = browser->treeView();
    if (!browser->model()->enabled)
        return false;
    const QModelIndex found
        = tree->model()
              ->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly)
              .value(0);
    if (!found.isValid())
        return false;
    tree->scrollTo(found);
    const QRect rect = tree->visualRect(found);
    if (!rect.isValid() || !tree->viewport()->rect().contains(rect.center()))
        return false;
    RealWindows::doubleClick(tree->viewport(), rect.center());
    return true;
}

// The asset view's list (its thumbnail and list modes) in the media browser.
inline QListView *assetList(QMainWindow *window)
{
    QWidget *view = window->findChild<QWidget *>(QStringLiteral("mediaView"));
    return view ? view->findChild<QListView *>(QStringLiteral("listView")) : nullptr;
}

// The item view the asset view shows its rows in, in whichever mode it is.
inline QAbstractItemView *assetItemView(QMainWindow *window)
{
    QWidget *view = window->findChild<QWidget *>(QStringLiteral("mediaView"));
    if (!view)
        return nullptr;
    for (QAbstractItemView *items : view->findChildren<QAbstractItemView *>()) {
        if (items->isVisibleTo(view) && items->model())
            return items;
    }
    return nullptr;
}

// Clicks the asset browser's view-mode button as a user does; true once the list shows the mode
// with the space's rows.
inline bool showAssetsAs(QMainWindow *window, const QString &buttonName, QListView::ViewMode mode)
{
    auto *button = window->findChild<QAbstractButton *>(buttonName);
    QListView *list = assetList(window);
    if (!button || !list)
        return false;
    if (!button->isChecked()) {
        RealWindows::click(button, button->rect().center());
        return false;
    }
    return list->isVisible() && list->viewMode() == mode && list->model() && list->model()->rowCount() > 0;
}

// "none", "black WxH" (the picture of a thumbnail the files service did not have) or "picture WxH".
inline QString pictureText(const QImage &picture)
{
    if (picture.isNull())
        return QStringLiteral("none");
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    bool black = true;
    for (int y = 0; black && y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; black && x < pixels.width(); ++x)
            black = qGray(line[x]) == 0;
    }
    return QStringLiteral("%1 %2x%3")
        .arg(black ? QStringLiteral("black") : QStringLiteral("picture"))
        .arg(picture.width())
        .arg(picture.height());
}

// Double-clicks the clip's row of the asset list once the list has held still for a poll (the
// rows come in as their assets load, each in its place), so the row clicked is still the clip's.
// listed keeps the row count and the clip's row of the last poll.
inline bool chooseListedClip(QMainWindow *window, const QString &name, QPair<int, int> &listed)
{
    // The list shows the name above the clip's location, size and format; the table the name alone.
    QAbstractItemView *view = assetItemView(window);
    if (!view)
        return false;
    QModelIndexList found = view->model()->match(
        view->model()->index(0, 0), Qt::DisplayRole, name + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
    if (found.isEmpty())
        found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    const QPair<int, int> now(view->model()->rowCount(), found.first().row());
    if (now != listed) {
        listed = now;
        return false;
    }
    listed = {-1, -1};
    view->scrollTo(found.first());
    const QString shown = found.first().data().toString().section(QLatin1Char('\n'), 0, 0);
    RealWindows::doubleClick(view->viewport(), view->visualRect(found.first()).center());
    LoginDriver::say(QStringLiteral("clip: %1").arg(shown));
    return true;
}

// A context menu a road opens and picks rows of as a user does: the right button pressed on a
// point (from an event of its own, since the menu runs its own event loop), let go where it was
// pressed once the menu shows, then a click on a row of the menu on top (a submenu once its row
// was clicked).
class MenuDriver
{
public:
    explicit MenuDriver(QMainWindow *window)
        : m_window(window)
    {
    }

    void pressAt(QWidget *widget, const QPoint &point)
    {
        m_point = RealWindows::inWindow(widget, point);
        m_released = false;
        QWindow *window = m_window->windowHandle();
        const QPoint at = m_point;
        QTimer::singleShot(0, widget, [window, at] { QTest::mousePress(window, Qt::RightButton, {}, at); });
    }

    // The menu open on top; null while none shows.
    QMenu *shown()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return nullptr;
        if (!m_released) {
            QTest::mouseRelease(m_window->windowHandle(), Qt::RightButton, {}, m_point);
            m_released = true;
        }
        return menu;
    }

    // The rows of the menu on top, separators left out.
    QStringList rows()
    {
        QStringList texts;
        if (QMenu *menu = shown()) {
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    texts << action->text();
            }
        }
        return texts;
    }

    // False while the menu or its row is not there.
    bool click(const QString &text)
    {
        QMenu *menu = shown();
        if (!menu)
            return false;
        for (QAction *action : menu->actions()) {
            if (action->text() != text || !action->isEnabled())
                continue;
            const QPoint point = menu->actionGeometry(action).center();
            LoginDriver::say(QStringLiteral("chose: %1").arg(text));
            QTimer::singleShot(
                0, menu, [menu, point] { QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, point); });
            return true;
        }
        return false;
    }

private:
    QMainWindow *m_window;
    QPoint m_point;
    bool m_released = true;
};

// A click into the text entry of the active window, as a user starts; true once it has the focus.
inline bool focusEntry(QMainWindow *window)
{
    if (!window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
        return false;
    }
    auto *text = window->findChild<WrappingTextEdit *>(QStringLiteral("loggingText"));
    if (!text->hasFocus()) {
        RealWindows::click(text);
        return false;
    }
    return true;
}

// The time of one test function, well inside QTest's watchdog (300 s per function): every wait
// of the function takes at most what is left of it, so that a road that hangs fails with the
// child's story instead of the watchdog ending the whole program. Unlike a QTRY wait, which
// waits twice as long again before it fails, a wait here ends at its limit.
class Deadline
{
public:
    static constexpr int functionMs = 200000;

    explicit Deadline(int ms = functionMs)
        : m_left(ms)
    {
        m_clock.start();
    }
    // Whether the condition came true in time; at most atMostMs of what is left.
    template<typename Condition>
    bool waitFor(Condition condition, int atMostMs = functionMs)
    {
        const qint64 left = std::min<qint64>(atMostMs, m_left.remainingTime());
        return QTest::qWaitFor(condition, int(std::max<qint64>(left, 0))) || condition();
    }
    QByteArray failure(const char *what, const QByteArray &story) const
    {
        return QByteArray("gave up after ") + QByteArray::number(m_clock.elapsed() / 1000) + " s waiting for " + what
            + "\n" + story;
    }

private:
    QDeadlineTimer m_left;
    QElapsedTimer m_clock;
};

// Waits for the condition within the function's deadline (and at most atMostMs of it), failing
// the function with the story (a QByteArray, made only once the wait is over) when it does not
// come.
#define ROAD_WAIT_AT_MOST(deadline, condition, story, atMostMs)                                                        \
    do {                                                                                                               \
        if (!(deadline).waitFor([&] { return bool(condition); }, (atMostMs)))                                          \
            QFAIL((deadline).failure(#condition, (story)).constData());                                                \
    } while (false)
#define ROAD_WAIT(deadline, condition, story) ROAD_WAIT_AT_MOST(deadline, condition, story, Road::Deadline::functionMs)

// A box's text and informative text as one line of what a child says ("text | informative"),
// their line breaks as " / ": a box that tells of several things puts each on a line of its own,
// and a road reads the line whole.
inline QString boxWords(const QMessageBox *box)
{
    QString words = box->text() + QStringLiteral(" | ") + box->informativeText();
    return words.replace(QChar(u'\n'), QStringLiteral(" / "));
}

// A child on a road the test follows as it goes: what it says, and its warnings for a failure's
// report. A child still running at the end is killed.
// What the child's windows show, for a road that gives up at a step: the active window, a modal
// dialog or popup, and the widget with the focus, each by class, name and title or text.
inline QString whatIsShown()
{
    const auto named = [](const QWidget *widget) {
        if (!widget)
            return QStringLiteral("none");
        QString text = widget->windowTitle();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        if (text.isEmpty())
            text = widget->accessibleName();
        return QStringLiteral("%1 \"%2\" (%3)")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(120));
    };
    return QStringLiteral("active window %1, modal %2, popup %3, focus %4")
        .arg(named(QApplication::activeWindow()), named(QApplication::activeModalWidget()),
            named(QApplication::activePopupWidget()), named(QApplication::focusWidget()));
}

// Said by a road that gives up at a step, before the child ends: the test's report puts it first.
inline void sayStuckStep(int step, int steps, qint64 waitedMs)
{
    LoginDriver::say(QStringLiteral("road failed: step %1 of %2 not done after %3 s (after \"%4\"); %5")
                         .arg(step + 1)
                         .arg(steps)
                         .arg(waitedMs / 1000)
                         .arg(LoginDriver::lastSaid().left(200), whatIsShown()));
}

struct DrivenChild
{
    ChildProcess process;
    QString output;
    QString errors;

    DrivenChild()
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
            [this] { output += QString::fromUtf8(process.readAllStandardOutput()); });
    }
    ~DrivenChild()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool said(const QString &start) const { return !lines(start).isEmpty(); }
    bool ended() const { return process.state() == QProcess::NotRunning; }
    // The rest of the first line that begins so, and of each.
    QString line(const QString &start) const { return lines(start).value(0); }
    QStringList lines(const QString &start) const
    {
        QStringList found;
        for (const QString &text : output.split(QLatin1Char('\n'))) {
            if (text.startsWith(start))
                found << text.mid(start.size());
        }
        return found;
    }
    // Why the road failed, first (QtTest cuts a long message, and the story before it pushed the
    // step out), then what the child said, then its warnings.
    QByteArray report()
    {
        errors += QString::fromUtf8(process.readAllStandardError());
        QStringList warnings;
        for (const QString &text : errors.split(QLatin1Char('\n'))) {
            if (text.startsWith(QLatin1String("(W)")) || text.startsWith(QLatin1String("(C)")))
                warnings << text.left(300);
        }
        return (failureFirst() + QStringLiteral("\n---- what the child said:\n") + output
            + warnings.join(QLatin1Char('\n')).right(6000))
            .toLocal8Bit();
    }
    // The step a road gave up at and what it saw ("road failed: " lines, as sayStuckStep() says
    // them), else how the child ended and its last line.
    QString failureFirst() const
    {
        const QStringList failed = lines(QLatin1String(FailedStepPrefix));
        if (!failed.isEmpty())
            return QLatin1String(FailedStepPrefix) + failed.join(QStringLiteral("; "));
        const QStringList said = lines(QString());
        QString last;
        for (auto line = said.crbegin(); line != said.crend() && last.isEmpty(); ++line)
            last = line->trimmed();
        QString end;
        if (!ended())
            end = QStringLiteral("the child had not ended");
        else if (process.exitStatus() != QProcess::NormalExit)
            end = QStringLiteral("the child crashed or was killed");
        else
            end = QStringLiteral("the child ended with code %1").arg(process.exitCode());
        return QStringLiteral("%1, naming no failed step; its last line: %2").arg(end, last.left(300));
    }
    static constexpr const char *FailedStepPrefix = "road failed: ";
    // Why a road failed: how the child ended and the end of its standard error. The whole story,
    // what it said and then its standard error, is kept at storyPath for people to look at.
    QByteArray ending(const QString &storyPath)
    {
        report();
        QFile kept(storyPath);
        if (kept.open(QIODevice::WriteOnly))
            kept.write(output.toUtf8() + "\n---- standard error\n" + errors.toUtf8());
        return QStringLiteral("exit status %1, code %2; standard error ends: %3")
            .arg(int(process.exitStatus()))
            .arg(process.exitCode())
            .arg(errors.right(2000))
            .toUtf8();
    }
};

} // namespace Road
