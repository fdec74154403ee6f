#pragma once

// What the roads in the child's main window share (the end-to-end test's and the latency
// test's), and the test's side of such a child: the stand-in's ports handed to the program, the
// test's "next" lines on stdin, the steps both roads take, and what the child says.
#include "LoginDriver.h"
#include "RealWindows.h"
#include "StandInPorts.h"

#include "services/client/JSONClient.h"
#include "services/metadata/JSONClient.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/sessions/AdminServer.h"
#include "ui/widgets/HighlightedTreeView.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/settings/Settings.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace Road {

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

// The test's "next" lines on the child's stdin, counted as they come.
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
            m_lines += int(QByteArray(buffer, int(got)).count('\n'));
        });
    }

    // One line taken; false while none is there.
    bool take()
    {
        if (m_lines == 0)
            return false;
        --m_lines;
        return true;
    }

private:
    QSocketNotifier m_input;
    int m_lines = 0;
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

// A child on a road the test follows as it goes: what it says, and its warnings for a failure's
// report. A child still running at the end is killed.
struct DrivenChild
{
    QProcess process;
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
    QByteArray report()
    {
        errors += QString::fromUtf8(process.readAllStandardError());
        QStringList warnings;
        for (const QString &text : errors.split(QLatin1Char('\n'))) {
            if (text.startsWith(QLatin1String("(W)")) || text.startsWith(QLatin1String("(C)")))
                warnings << text.left(300);
        }
        return (output + warnings.join(QLatin1Char('\n')).right(6000)).toLocal8Bit();
    }
};

} // namespace Road
