// The window against slow services, in real windows: the program's start-up runs in a child of
// this test (as in the end-to-end test) against qorm-standin on free ports. Once the first clip
// shows, every service answers 2 s late and the files service not at all; a timer on the child's
// GUI thread ticking every 10 ms notes, step by step, the longest gap between its ticks and the
// longest time the thread slept in one (see ThreadClock) while the road types a comment,
// presses Return, changes clip, scrolls the browser and opens and closes the capture view (the
// main window has no folder tree on this road: that step is left out). A window that waited on
// a service would sleep its 2 s in one gap; busy as the machine may be, the window's own work
// and the scheduler's turns are no sleep, so the bound is half the delay. The gaps themselves
// are reported, not bounded: the figures are bench_app_mainwindow_latency's. The typed entry
// reaches the metadata stand-in once it answers. Then, with the metadata service holding its
// replies back for longer, a second entry is typed and the window closed while its request hangs
// and what the close sends is held for good: the program ends, and the entry is not lost (the
// stand-in gets it or a file in the program's home keeps it); its close time is reported. The
// whole run, from the login to the end, has the check of blocking calls on the GUI thread on, and
// is to see no warning.
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"
#include "ThreadClock.h"

#include "app/logging/Panel.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/preview/LoggingPreview.h"
#include "app/zuredi/Startup.h"
#include "model/logging/LoggingModel.h"
#include "model/preview/PreviewInterface.h"
#include "services/client/JSONClient.h"
#include "services/metadata/JSONClient.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/sessions/AdminServer.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/thread/GuiThreadCheck.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

const char ChildArgument[] = "--latency-child";
const char SpaceName[] = "Demo Media";
const char ClipName[] = "Bars and Tone";
const char SecondClipName[] = "Test Pattern";
const char LoggedText[] = "Presenter walks in";
const char ClosingText[] = "Typed before the close";
const int ReplyDelayMs = 2000;
// A window that waited on the slow services would sleep the whole delay in one gap.
const int SleepBoundMs = ReplyDelayMs / 2;
// The service that never answers: one the road asks (for the second clip's proxy and the
// entries' pictures) that the entry does not need.
const char SilentService[] = "files";
// The metadata service's replies while the entry is typed: later than the close may take.
const int HeldReplyMs = 5000;
// Its replies to what the close sends: held for good, longer than any run.
const int HeldForGoodMs = 3600 * 1000;
// How long a step waits for what it is after before it goes on and says so.
const int StepMs = 30000;
// The gaps after the last step: timers due a little later (the logging flush's) are in the road.
const int SettleMs = 3000;

// By step, the longest gap between the ticks of a 10 ms timer on the GUI thread, and the longest
// time the thread slept in one (gaps in which it used the disk left out).
class GapProbe : public QObject
{
public:
    struct Figures
    {
        QString step;
        qint64 gapMs = 0;
        qint64 sleepMs = 0;
    };

    explicit GapProbe(QObject *parent)
        : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    // On the GUI thread, whose figures the clock reads.
    void start(const QString &step)
    {
        m_step = step;
        m_clock = std::make_unique<ThreadClock>();
        m_last = m_clock->read();
        m_timer.start(10);
    }
    void setStep(const QString &step) { m_step = step; }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    QList<Figures> steps() const { return m_steps; } // in the order they came
    Figures longest(qint64 Figures::*figure) const
    {
        Figures found {QStringLiteral("none")};
        for (const Figures &step : m_steps) {
            if (step.*figure > found.*figure)
                found = step;
        }
        return found;
    }

private:
    void tick()
    {
        const ThreadClock::Reading reading = m_clock->read();
        const qint64 gap = (reading.wallNs - m_last.wallNs) / 1000000;
        const qint64 slept = ThreadClock::usedDisk(m_last, reading) ? 0 : m_clock->sleptNs(m_last, reading) / 1000000;
        m_last = reading;
        auto at
            = std::find_if(m_steps.begin(), m_steps.end(), [this](const auto &step) { return step.step == m_step; });
        if (at == m_steps.end())
            at = m_steps.insert(m_steps.end(), Figures {m_step});
        at->gapMs = qMax(at->gapMs, gap);
        at->sleepMs = qMax(at->sleepMs, slept);
    }

    QTimer m_timer;
    std::unique_ptr<ThreadClock> m_clock;
    ThreadClock::Reading m_last;
    QString m_step;
    QList<Figures> m_steps;
};

// The road in the child's main window, a step at a time as the window gets there. The test's
// "next" lines on stdin start the measured road and the close.
class LatencyRoad : public QObject
{
public:
    explicit LatencyRoad(QMainWindow *window)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
        , m_probe(new GapProbe(this))
    {
        const QString first = QLatin1String(ClipName);
        const QString second = QLatin1String(SecondClipName);
        m_steps = {
            {QString(), [this] { return chooseSpace(); }},
            {QString(),
                [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); }},
            {QString(), [this, first] { return chooseClip(first); }},
            {QString(), [this, first] { return clipShown(first); }},
            {QString(), [this] { return focusEntry(); }},
            {QString(), [this] { return ready(); }},
            // Measured from here.
            {QStringLiteral("type a comment"), [this] { return typeOneKey(QLatin1String(LoggedText)); }},
            {QStringLiteral("press Return"), [this] { return pressReturn(); }},
            {QStringLiteral("press Return"), [this] { return listedEntry(QLatin1String(LoggedText)); }},
            {QStringLiteral("change clip"), [this, second] { return chooseClip(second); }},
            {QStringLiteral("change clip"), [this, second] { return clipShown(second); }},
            {QStringLiteral("scroll the browser"), [this] { return scrollBrowser(); }},
            {QStringLiteral("open the capture view"), [this] { return openCaptureView(); }},
            {QStringLiteral("close the capture view"), [this] { return closeCaptureView(); }},
            {QStringLiteral("close the capture view"), [this, second] { return clipShown(second); }},
            {QStringLiteral("after the road"), [this] { return settled(); }},
            {QString(), [this] { return measured(); }},
            // The close while a request hangs.
            {QString(), [this] { return m_next.take(); }},
            {QString(), [this] { return focusEntry(); }},
            {QString(), [this] { return typeOneKey(QLatin1String(ClosingText)); }},
            {QString(), [this] { return pressReturn(); }},
            {QString(), [this] { return listedEntry(QLatin1String(ClosingText)); }},
            {QString(), [this] { return m_next.take(); }},
            {QString(), [this] { return close(); }},
        };
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step >= m_steps.size())
                return;
            if (!m_steps.at(m_step).first.isEmpty())
                m_probe->setStep(m_steps.at(m_step).first);
            if (m_steps.at(m_step).second()) {
                ++m_step;
                m_waiting.invalidate();
            }
        });
        m_poll.start(20);
    }

    // When the close began; invalid before.
    static QElapsedTimer &closing()
    {
        static QElapsedTimer clock;
        return clock;
    }

private:
    // Whether the step has waited long enough for what it is after; it says what it gave up on.
    bool gaveUp(const QString &what)
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        if (!m_waiting.hasExpired(StepMs))
            return false;
        LoginDriver::say(QStringLiteral("gave up: %1").arg(what));
        return true;
    }

    bool chooseSpace() { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); }

    QListView *assetView() const { return Road::assetList(m_window); }

    bool chooseClip(const QString &name)
    {
        QListView *view = assetView();
        const QModelIndexList found = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, name + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
        if (found.isEmpty())
            return gaveUp(QStringLiteral("no clip %1 in the browser").arg(name));
        view->scrollTo(found.first());
        RealWindows::doubleClick(view->viewport(), view->visualRect(found.first()).center());
        return true;
    }

    bool clipShown(const QString &name)
    {
        Logging::Preview *preview = m_zuredi->preview();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        const bool shown = preview && panel && preview->previewInterface() && panel->sequence()
            && panel->sequence()->name() == name && !preview->currentTime().isNull();
        if (shown)
            LoginDriver::say(QStringLiteral("shown: %1").arg(name));
        return shown || gaveUp(QStringLiteral("%1 not shown").arg(name));
    }

    // A click into the text entry of the active window, as a user starts.
    bool focusEntry()
    {
        if (!Road::focusEntry(m_window))
            return false;
        m_typed = 0;
        return true;
    }

    bool ready()
    {
        LoginDriver::say(QStringLiteral("ready"));
        return true;
    }

    // One key a tick, as a user types: the event loop runs between them.
    bool typeOneKey(const QString &text)
    {
        if (m_step > 0 && !m_probeStarted) {
            if (!m_next.take())
                return false;
            m_probeStarted = true;
            m_probe->start(m_steps.at(m_step).first);
        }
        if (m_typed < text.size())
            QTest::keyClick(m_window->windowHandle(), text.at(m_typed++).toLatin1());
        return m_typed == text.size();
    }

    bool pressReturn()
    {
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
        return true;
    }

    bool listedEntry(const QString &comment)
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        for (int row = 0; panel && row < panel->count(); ++row) {
            if (panel->at(static_cast<unsigned int>(row)).comments() == comment) {
                LoginDriver::say(QStringLiteral("typed: %1").arg(comment));
                return true;
            }
        }
        return gaveUp(QStringLiteral("%1 not listed").arg(comment));
    }

    // Wheel turns over the clips, down then up, a turn a tick.
    bool scrollBrowser()
    {
        QListView *view = assetView();
        const int delta = m_scrolls < 5 ? -120 : 120;
        const QPoint at = view->viewport()->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        view->verticalScrollBar()->setValue(m_scrolls < 5 ? view->verticalScrollBar()->maximum() : 0);
        return ++m_scrolls == 10;
    }

    QDockWidget *captureViewDock() const
    {
        for (QDockWidget *dock : m_window->findChildren<QDockWidget *>()) {
            if (dock->windowTitle() == QLatin1String("Capture view"))
                return dock;
        }
        return nullptr;
    }

    // Live logging shows the capture view, file logging closes it again.
    bool openCaptureView()
    {
        if (!m_switched) {
            ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_live_logging"))->trigger();
            m_switched = true;
        }
        QDockWidget *dock = captureViewDock();
        if (!(dock && dock->isVisible()) && !gaveUp(QStringLiteral("no capture view")))
            return false;
        m_switched = false;
        return true;
    }

    bool closeCaptureView()
    {
        ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_file_logging"))->trigger();
        QDockWidget *dock = captureViewDock();
        LoginDriver::say(QStringLiteral("capture view: %1")
                             .arg(dock && !dock->isVisible() ? QStringLiteral("closed") : QStringLiteral("open")));
        return true;
    }

    bool settled()
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        return m_waiting.hasExpired(SettleMs);
    }

    bool measured()
    {
        m_probe->stop();
        for (const GapProbe::Figures &step : m_probe->steps())
            LoginDriver::say(
                QStringLiteral("gap: %1 ms, slept %2 ms in %3").arg(step.gapMs).arg(step.sleepMs).arg(step.step));
        const GapProbe::Figures gap = m_probe->longest(&GapProbe::Figures::gapMs);
        LoginDriver::say(QStringLiteral("longest gap: %1 ms in %2").arg(gap.gapMs).arg(gap.step));
        const GapProbe::Figures sleep = m_probe->longest(&GapProbe::Figures::sleepMs);
        LoginDriver::say(QStringLiteral("longest sleep: %1 ms in %2").arg(sleep.sleepMs).arg(sleep.step));
        LoginDriver::say(QStringLiteral("measured"));
        return true;
    }

    bool close()
    {
        m_poll.stop();
        LoginDriver::say(QStringLiteral("closing"));
        closing().start();
        // A close that leaves the entry unsent says so once the close's moment for it has passed:
        // answered with Close, as a user who is done does.
        auto *answer = new QTimer(this);
        connect(answer, &QTimer::timeout, this, [answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->button(QMessageBox::Close))
                return;
            answer->stop();
            LoginDriver::say(QStringLiteral("close question: %1").arg(box->text()));
            box->button(QMessageBox::Close)->click();
        });
        answer->start(20);
        m_window->close();
        return true;
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    Road::NextLines m_next;
    GapProbe *m_probe;
    QList<std::pair<QString, std::function<bool()>>> m_steps;
    int m_step = 0;
    QTimer m_poll;
    QElapsedTimer m_waiting;
    int m_typed = 0;
    int m_scrolls = 0;
    bool m_switched = false;
    bool m_probeStarted = false;
};

// The child: the program's run with the real login dialog, then the road, against the stand-in
// on the ports of argv[2].
int runChild(int argc, char **argv)
{
    if (!Road::useStandInPorts(argv[2]))
        return 2;
    std::vector<char *> arguments = Road::programArguments(argc, argv, 3);
    int count = int(arguments.size()) - 1;

    Startup::setLoginDialog([] {
        LoginDriver::driveLogin(QString(), [](QMainWindow *window) { new LatencyRoad(window); });
        return Startup::runZurediLoginDialog();
    });
    LoginDriver::say(QStringLiteral("gui-thread check: %1")
                         .arg(Thread::GuiThreadCheck::enabled() ? QStringLiteral("on") : QStringLiteral("off")));
    // Said also when the program ends at once, as a close that outlasts the end clock does.
    return LoginDriver::runSayingAtTheEnd(count, arguments.data(), [](int) {
        QStringList lines;
        if (LatencyRoad::closing().isValid())
            lines << QStringLiteral("closed in: %1 ms").arg(LatencyRoad::closing().elapsed());
        for (const QString &warning : Thread::GuiThreadCheck::warnings())
            lines << QStringLiteral("gui-thread warning: %1").arg(QString(warning).replace('\n', ' '));
        lines << QStringLiteral("gui-thread calls: %1").arg(Thread::GuiThreadCheck::blockingCalls());
        return lines;
    });
}

} // namespace

class TestLatency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roadNeverFreezesTheWindow();
    void closeWhileARequestHangs();
    void noBlockingCallOnTheGuiThread();

private:
    QVariantList inspect(const QString &path);
    bool setFaults(const QString &query);
    // The stand-in's log entries by comment.
    QVariantMap storedEntries();
    // Whether the metadata stand-in was asked to store an entry of that comment.
    bool entrySent(const QString &comment);

    QTemporaryDir m_state;
    QProcess m_standin;
    QByteArray m_standinOutput;
    StandInPorts m_ports = StandInPorts::freePorts();
    QString m_certificate;
    QString m_inspection;
    QNetworkAccessManager m_network;
    QTemporaryDir m_home;
    Road::DrivenChild m_child;
};

void TestLatency::initTestCase()
{
    Road::Deadline deadline;
    QVERIFY(m_state.isValid() && m_home.isValid());
    m_standin.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_standin, &QProcess::readyReadStandardOutput, this,
        [this] { m_standinOutput += m_standin.readAllStandardOutput(); });
    m_standin.start(QStringLiteral(QORM_STANDIN),
        {QStringLiteral("-state"), m_state.filePath(QStringLiteral("stack")), QStringLiteral("-free-ports")});
    QVERIFY(m_standin.waitForStarted());
    ROAD_WAIT(deadline, m_standinOutput.contains("  inspection: ") || m_standin.state() == QProcess::NotRunning,
        m_standinOutput + m_standin.readAllStandardError());
    QVERIFY2(m_standinOutput.contains("qorm-standin: ready"), m_standin.readAllStandardError().constData());
    ROAD_WAIT(deadline, m_standinOutput.endsWith('\n'), m_standinOutput);
    m_ports = StandInPorts::fromOutput(m_standinOutput);
    QVERIFY(m_ports.allChosen());
    const QString output = QString::fromUtf8(m_standinOutput);
    m_certificate = output.section(QStringLiteral("certificate: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    m_inspection = output.section(QStringLiteral("inspection: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    QVERIFY2(QFileInfo::exists(m_certificate), qPrintable(m_certificate));

    // The login and the first clip at the services' own pace; the road against slow ones.
    QProcessEnvironment environment = privateHomeEnvironment(m_home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_certificate);
    environment.insert(QStringLiteral("ZUREDI_GUI_THREAD_CHECK"), QStringLiteral("1"));
    m_child.process.setProcessEnvironment(environment);
    m_child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), m_ports.toList(), QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    ROAD_WAIT(deadline, m_child.said(QStringLiteral("ready")) || m_child.ended(), m_child.report());
    QVERIFY2(m_child.said(QStringLiteral("ready")), m_child.report().constData());
    QCOMPARE(m_child.line(QStringLiteral("shown: ")), QLatin1String(ClipName));
}

void TestLatency::cleanupTestCase()
{
    // What the child said and warned, kept in the build folder for people to look at.
    QFile kept(QDir(QStringLiteral(STORY_DIR)).filePath(QStringLiteral("zuredi-latency-child.log")));
    if (kept.open(QIODevice::WriteOnly)) {
        m_child.errors += QString::fromUtf8(m_child.process.readAllStandardError());
        kept.write(m_child.output.toUtf8() + "\n---- standard error\n" + m_child.errors.toUtf8());
    }
    if (m_standin.state() != QProcess::NotRunning) {
        m_standin.terminate();
        m_standin.waitForFinished(120000);
    }
}

QVariantList TestLatency::inspect(const QString &path)
{
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(m_inspection + path))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).toVariant().toList();
}

bool TestLatency::setFaults(const QString &query)
{
    std::unique_ptr<QNetworkReply> reply(
        m_network.put(QNetworkRequest(QUrl(m_inspection + QStringLiteral("/faults?") + query)), QByteArray()));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return false;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

QVariantMap TestLatency::storedEntries()
{
    QVariantMap byComment;
    for (const QVariant &record : inspect(QStringLiteral("/metadata/records/log_entries")))
        byComment.insert(record.toMap().value(QStringLiteral("comment")).toString(), record);
    return byComment;
}

bool TestLatency::entrySent(const QString &comment)
{
    for (const QVariant &item : inspect(QStringLiteral("/metadata/requests"))) {
        const QVariantMap request = item.toMap();
        if (request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/log_entries"))
            && request.value(QStringLiteral("method")).toString() != QLatin1String("GET")
            && request.value(QStringLiteral("body")).toString().contains(comment))
            return true;
    }
    return false;
}

void TestLatency::roadNeverFreezesTheWindow()
{
    Road::Deadline deadline;
    const QString silentLog = QStringLiteral("/%1/requests").arg(QLatin1String(SilentService));
    const int silentBefore = inspect(silentLog).size();
    QVERIFY(setFaults(QStringLiteral("delay=%1&silent=%2").arg(ReplyDelayMs).arg(QLatin1String(SilentService))));
    m_child.process.write("next\n");
    ROAD_WAIT(deadline, m_child.said(QStringLiteral("measured")) || m_child.ended(), m_child.report());
    QVERIFY2(m_child.said(QStringLiteral("measured")), m_child.report().constData());
    for (const QString &gap : m_child.lines(QStringLiteral("gap: ")))
        qInfo("gap: %s", qPrintable(gap));
    for (const QString &what : m_child.lines(QStringLiteral("gave up: ")))
        qInfo("gave up: %s", qPrintable(what));
    qInfo("longest gap: %s", qPrintable(m_child.line(QStringLiteral("longest gap: "))));
    const QString longest = m_child.line(QStringLiteral("longest sleep: "));
    qInfo("longest sleep: %s", qPrintable(longest));
    qInfo("requests the silent %s service left unanswered: %d", SilentService,
        int(inspect(silentLog).size()) - silentBefore);
    QVERIFY2(m_child.lines(QStringLiteral("gave up: ")).isEmpty(), m_child.report().constData());
    QCOMPARE(m_child.lines(QStringLiteral("shown: ")).value(1), QLatin1String(SecondClipName));
    QCOMPARE(m_child.line(QStringLiteral("capture view: ")), QStringLiteral("closed"));

    // The entry reaches the metadata stand-in once it answers.
    ROAD_WAIT(deadline, storedEntries().contains(QLatin1String(LoggedText)), m_child.report());
    QVERIFY2(!longest.isEmpty(), m_child.report().constData());
    const int slept = longest.section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY2(slept < SleepBoundMs, qPrintable(QStringLiteral("%1 (bound %2 ms)").arg(longest).arg(SleepBoundMs)));
}

void TestLatency::closeWhileARequestHangs()
{
    Road::Deadline deadline;
    QVERIFY2(m_child.said(QStringLiteral("measured")), "the road did not get to its end");
    // The entry's request is held back past the close, and what the close sends for good; the
    // files service still says nothing. A close that waited for the last would not end.
    QVERIFY(setFaults(QStringLiteral("delay=%1&silent=%2").arg(HeldReplyMs).arg(QLatin1String(SilentService))));
    m_child.process.write("next\n");
    const QString typed = QStringLiteral("typed: ") + QLatin1String(ClosingText);
    ROAD_WAIT(deadline, m_child.said(typed) || m_child.ended(), m_child.report());
    QVERIFY2(m_child.said(typed), m_child.report().constData());
    ROAD_WAIT(deadline, entrySent(QLatin1String(ClosingText)), m_child.report());
    QVERIFY(setFaults(QStringLiteral("delay=%1&silent=%2").arg(HeldForGoodMs).arg(QLatin1String(SilentService))));
    QElapsedTimer ending;
    ending.start();
    m_child.process.write("next\n");
    ROAD_WAIT(deadline, m_child.ended(), m_child.report());
    const qint64 ended = ending.elapsed();
    QVERIFY2(m_child.process.exitStatus() == QProcess::NormalExit, m_child.report().constData());
    const QString closed = m_child.line(QStringLiteral("closed in: "));
    qInfo("closed in %s (the process ended %lld ms after the test asked)", qPrintable(closed), ended);
    QVERIFY2(!closed.isEmpty(), m_child.report().constData());

    // Not lost: the stand-in holds it without an answer, or a file of the program's home keeps
    // it (its own log files left out, which may quote what was sent).
    // The text as it is, or as a data stream writes it (big-endian UTF-16).
    QByteArray streamed;
    for (const QChar c : QString::fromLatin1(ClosingText))
        streamed.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    const auto kept = [this, streamed] {
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.fileName().endsWith(QLatin1String(".log")))
                continue;
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (bytes.contains(ClosingText) || bytes.contains(streamed)) {
                qInfo("kept in %s", qPrintable(file.fileName()));
                return true;
            }
        }
        return false;
    };
    ROAD_WAIT(deadline, kept() || storedEntries().contains(QLatin1String(ClosingText)), m_child.report());
}

void TestLatency::noBlockingCallOnTheGuiThread()
{
    QVERIFY2(m_child.ended(), "the run did not end");
    QCOMPARE(m_child.line(QStringLiteral("gui-thread check: ")), QStringLiteral("on"));
    const QStringList warnings = m_child.lines(QStringLiteral("gui-thread warning: "));
    for (const QString &warning : warnings)
        qInfo("%s", qPrintable(warning));
    qInfo("blocking calls on the GUI thread: %s", qPrintable(m_child.line(QStringLiteral("gui-thread calls: "))));
    QVERIFY2(warnings.isEmpty(), qPrintable(QString::number(warnings.size())));
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestLatency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_latency.moc"
