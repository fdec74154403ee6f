// The program end to end in real windows, against qorm-standin on 127.0.0.1: the start-up's own
// run, in a child process of this test with a home of its own, where QTest drives the real login
// dialog and main window. The stand-in listens on free ports (it runs beside a user's stand-in on
// the program's own ports, or another copy of this test), which the child hands to the program's
// clients in place of their built-in ones. Logging in as the demo user opens the main window,
// whose picture is kept in the build folder; Cancel ends the run with 0 before any splash screen;
// "-reset" ends it with 0 before any login dialog. The logging road goes on from the main window:
// a clip of the sample media space opens in the preview, a typed text and Return make a log
// entry, a marker is set and the entry's in point moved, and the metadata stand-in's request log
// and store show each while the window is still open.
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "StandInPorts.h"

#include "app/logging/Panel.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/preview/LoggingPreview.h"
#include "app/zuredi/Startup.h"
#include "app/zuredi/ZurediLoginDialog.h"
#include "media/core/TimecodePeriod.h"
#include "media/core/TimecodeUtil.h"
#include "playback/players/PreviewInterface.h"
#include "services/client/JSONClient.h"
#include "services/metadata/JSONClient.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/sessions/AdminServer.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/style/SplashScreen.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const char ChildArgument[] = "--endtoend-child";

// Whether a splash screen was ever shown in this run.
bool splashShown = false;

class SplashWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<SplashScreen *>(watched))
            splashShown = true;
        return false;
    }
};

const char SpaceName[] = "Demo Media";
const char ClipName[] = "Bars and Tone";
const char LoggedText[] = "Presenter walks in";

QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// The logging road in the child's main window, one step after another as the window gets there:
// each step says what it did on stdout; the steps after the log entry wait for the test's "next"
// on stdin, so that the test sees the stand-in between them.
class LoggingRoad : public QObject
{
public:
    LoggingRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
        , m_screenshot(screenshot)
        , m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_input, &QSocketNotifier::activated, this, [this] {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                m_input.setEnabled(false);
                return;
            }
            m_nextLines += int(QByteArray(buffer, int(got)).count('\n'));
        });
        m_steps = {
            [this] { return chooseSpace(); },
            [this] { return chooseClip(); },
            [this] { return clipShown(); },
            [this] { return focusEntry(); },
            [this] { return typeEntry(); },
            [this] { return entryLogged(); },
            [this] { return takeNext() && setMarker(); },
            [this] { return markerAdded(); },
            [this] { return moveInPoint(); },
            [this] { return takeNext() && close(); },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step < m_steps.size() && m_steps.at(m_step)())
                ++m_step;
        });
        m_poll.start(20);
    }

private:
    bool takeNext()
    {
        if (m_nextLines == 0)
            return false;
        --m_nextLines;
        return true;
    }

    bool chooseSpace()
    {
        QListWidget *list = m_window->findChild<MediaSpaceBrowser *>(QStringLiteral("media_space_page"))->list();
        const QList<QListWidgetItem *> found = list->findItems(QLatin1String(SpaceName), Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        list->scrollToItem(found.first());
        RealWindows::doubleClick(list->viewport(), list->visualItemRect(found.first()).center());
        LoginDriver::say(QStringLiteral("space: %1").arg(found.first()->text()));
        return true;
    }

    bool chooseClip()
    {
        auto *view = m_window->findChild<QListView *>(QStringLiteral("assetView"));
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
            QLatin1String(ClipName) + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
        if (found.isEmpty())
            return false;
        view->scrollTo(found.first());
        RealWindows::doubleClick(view->viewport(), view->visualRect(found.first()).center());
        // The list shows the name above the clip's location, size and format.
        LoginDriver::say(
            QStringLiteral("clip: %1").arg(found.first().data().toString().section(QLatin1Char('\n'), 0, 0)));
        return true;
    }

    bool clipShown()
    {
        Logging::Preview *preview = m_zuredi->preview();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        Timeline *timeline = m_zuredi->timeline();
        if (!preview || !panel || !timeline || !preview->previewInterface() || !panel->sequence()
            || preview->currentTime().isNull() || timeline->shownPeriod().isNull())
            return false;
        const Media::TimecodePeriod shown = timeline->shownPeriod();
        LoginDriver::say(
            QStringLiteral("preview: %1 at %2").arg(panel->sequence()->name(), timecodeText(preview->currentTime())));
        LoginDriver::say(
            QStringLiteral("timeline: %1 - %2").arg(timecodeText(shown.start()), timecodeText(shown.end())));
        return true;
    }

    // A click into the text entry of the active window, as a user starts: the hint goes.
    bool focusEntry()
    {
        if (!m_window->isActiveWindow()) {
            m_window->raise();
            m_window->activateWindow();
            return false;
        }
        auto *text = m_window->findChild<WrappingTextEdit *>(QStringLiteral("loggingText"));
        if (!text->hasFocus()) {
            RealWindows::click(text);
            return false;
        }
        return true;
    }

    // The first key sets the in point at the preview's time; the preview then moves on 2 s,
    // where Return sets the out point. Keys go through the window to the focused entry.
    bool typeEntry()
    {
        Logging::Preview *preview = m_zuredi->preview();
        if (m_outTime.isNull()) {
            RealWindows::type(m_window, QLatin1String(LoggedText));
            m_outTime = TimecodeUtil::addSecs(preview->currentTime(), 2);
            preview->previewInterface()->seek(m_outTime);
            return false;
        }
        if (preview->currentTime() != m_outTime)
            return false;
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
        return true;
    }

    bool entryLogged()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        if (panel->count() != 1 || panel->at(0).out().isNull())
            return false;
        const Logging::LogListEntry entry = panel->at(0);
        m_entryId = entry.id();
        LoginDriver::say(QStringLiteral("logged: %1 | %2 | %3")
                             .arg(entry.comments(), timecodeText(entry.in()), timecodeText(entry.out())));
        return true;
    }

    // The marker's key, through the window as the window system delivers it.
    bool setMarker()
    {
        QTest::keyClick(m_window->windowHandle(), Qt::Key_M, Qt::ControlModifier);
        return true;
    }

    bool markerAdded()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        for (int row = 0; row < panel->count(); ++row) {
            const Logging::LogListEntry entry = panel->at(static_cast<unsigned int>(row));
            if (entry.id() != m_entryId) {
                LoginDriver::say(QStringLiteral("marked: %1 | %2")
                                     .arg(timecodeText(entry.in()),
                                         entry.out().isNull() ? QStringLiteral("no out") : timecodeText(entry.out())));
                return true;
            }
        }
        return false;
    }

    // The move has no key of its own until the user gives it one: its action, on the entry
    // selected in the logging panel.
    bool moveInPoint()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        panel->selectEntryByID(m_entryId);
        ShortCuts::instance()->getAction(QStringLiteral("zuredi/move_in_point_forward"))->trigger();
        LoginDriver::say(
            QStringLiteral("moved: %1").arg(timecodeText(panel->byID(static_cast<unsigned int>(m_entryId)).in())));
        return true;
    }

    bool close()
    {
        m_poll.stop();
        LoginDriver::keepPictureAndClose(m_window, m_screenshot);
        return true;
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    const QString m_screenshot;
    QSocketNotifier m_input;
    int m_nextLines = 0;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QTimer m_poll;
    Media::Timecode m_outTime;
    int m_entryId = -1;
};

// The stand-in's ports in place of the built-in ones. The program knows the services' ports only
// as constants (only the hosts come from the admin server and the service monitor), so its test
// hooks carry them: the admin session's RPC and daemon ports, the REST clients' ports by service
// kind and the files service's port for resources. The proxies' files service is the one the
// admin server names, port included.
void useStandInPorts(const StandInPorts &ports)
{
    Admin::Server::setPortForTesting(ports.adminRpc);
    Admin::Server::setDaemonPortForTesting(ports.daemon);
    Qorm::JSONClient::setServicePortForTesting(Qorm::AdminService, ports.adminRest);
    Qorm::JSONClient::setServicePortForTesting(Qorm::DaemonService, ports.daemon);
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, ports.metadata);
    Qorm::JSONClient::setServicePortForTesting(Qorm::SearchService, ports.search);
    Metadata::JSONClient::setFilesHttpPortForTesting(ports.files);
}

// The child: the program's run with the real dialog, driven as the mode says, against the
// stand-in on the ports of argv[4].
int runChild(int argc, char **argv)
{
    const QByteArray mode = argv[2];
    const QString screenshot = QString::fromLocal8Bit(argv[3]);
    StandInPorts ports;
    if (!StandInPorts::fromList(QString::fromLocal8Bit(argv[4]), &ports) || !ports.allChosen()) {
        std::fprintf(stderr, "no stand-in ports: %s\n", argv[4]);
        return 2;
    }
    useStandInPorts(ports);
    // The program sees its own arguments only.
    std::vector<char *> arguments {argv[0]};
    for (int i = 5; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = int(arguments.size());
    arguments.push_back(nullptr);

    Startup::setLoginDialog([mode, screenshot] {
        LoginDriver::say(QStringLiteral("login dialog"));
        qApp->installEventFilter(new SplashWatch(qApp));
        if (mode == "login")
            LoginDriver::driveLogin(screenshot);
        else if (mode == "logging")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new LoggingRoad(window, screenshot); });
        else
            LoginDriver::driveCancel();
        return Startup::runZurediLoginDialog();
    });
    const int result = Startup::run(count, arguments.data());
    LoginDriver::say(QStringLiteral("splash: %1").arg(splashShown ? QStringLiteral("shown") : QStringLiteral("none")));
    return result;
}

struct Run
{
    int exitCode = -1;
    QString output;
    QString errors;
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginOpensMainWindow();
    void cancelEndsWithZero();
    void resetEndsBeforeLogin();
    void loggingReachesTheStandIn();

private:
    void startChild(QProcess &child, const QTemporaryDir &home, const QString &mode, const QStringList &arguments);
    // The child's picture of the window, in this run's own folder (copies of the test running at
    // once each check their own).
    QString picture(const QString &name) const;
    // The picture kept in the build folder for people to look at; a run without one leaves none.
    static void keepPicture(const QString &picture);
    Run runChild(const QString &mode, const QStringList &arguments);
    // A JSON list the stand-in's inspection service answers, empty when it does not answer.
    QVariantList inspect(const QString &path);
    // The metadata service's log-entry writes in order (reads left out), each as "METHOD path"
    // with its body.
    QList<QPair<QString, QVariantMap>> logEntryRequests();

    QTemporaryDir m_state;
    QProcess m_standin;
    QByteArray m_standinOutput;
    StandInPorts m_ports = StandInPorts::freePorts();
    QString m_certificate;
    QString m_inspection;
    QNetworkAccessManager m_network;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_state.isValid());
    m_standin.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_standin, &QProcess::readyReadStandardOutput, this,
        [this] { m_standinOutput += m_standin.readAllStandardOutput(); });
    m_standin.start(QStringLiteral(QORM_STANDIN),
        {QStringLiteral("-state"), m_state.filePath(QStringLiteral("stack")), QStringLiteral("-free-ports")});
    QVERIFY(m_standin.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        m_standinOutput.contains("qorm-standin: ready") || m_standin.state() == QProcess::NotRunning, 300000);
    QVERIFY2(m_standinOutput.contains("qorm-standin: ready"), m_standin.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(StandInPorts::fromOutput(m_standinOutput).allChosen(), 10000);
    m_ports = StandInPorts::fromOutput(m_standinOutput);
    QTRY_VERIFY_WITH_TIMEOUT(m_standinOutput.contains("certificate: "), 10000);
    const QString output = QString::fromUtf8(m_standinOutput);
    m_certificate = output.mid(output.indexOf(QStringLiteral("certificate: ")) + 13).section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(QFileInfo::exists(m_certificate), qPrintable(m_certificate));
    QTRY_VERIFY_WITH_TIMEOUT(m_standinOutput.contains("inspection: "), 10000);
    m_inspection = QString::fromUtf8(m_standinOutput)
                       .section(QStringLiteral("inspection: "), 1)
                       .section(QLatin1Char('\n'), 0, 0)
                       .trimmed();
}

void TestEndToEnd::cleanupTestCase()
{
    if (m_standin.state() != QProcess::NotRunning) {
        m_standin.terminate();
        m_standin.waitForFinished(120000);
    }
}

void TestEndToEnd::startChild(
    QProcess &child, const QTemporaryDir &home, const QString &mode, const QStringList &arguments)
{
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_certificate);
    child.setProcessEnvironment(environment);
    const QString screenshot = picture(mode == QLatin1String("logging") ? mode : QStringLiteral("main-window"));
    child.start(QCoreApplication::applicationFilePath(),
        QStringList {QLatin1String(ChildArgument), mode, screenshot, m_ports.toList()} + arguments);
}

QString TestEndToEnd::picture(const QString &name) const
{
    return m_state.filePath(QStringLiteral("zuredi-%1.png").arg(name));
}

void TestEndToEnd::keepPicture(const QString &picture)
{
    const QString kept = QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QFileInfo(picture).fileName());
    QFile::remove(kept);
    QFile::copy(picture, kept);
}

QVariantList TestEndToEnd::inspect(const QString &path)
{
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(m_inspection + path))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).toVariant().toList();
}

QList<QPair<QString, QVariantMap>> TestEndToEnd::logEntryRequests()
{
    QList<QPair<QString, QVariantMap>> requests;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/requests"))) {
        const QVariantMap request = item.toMap();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (path.startsWith(QLatin1String("/log_entries"))
            && request.value(QStringLiteral("method")).toString() != QLatin1String("GET"))
            requests.append({request.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + path,
                QJsonDocument::fromJson(request.value(QStringLiteral("body")).toByteArray()).toVariant().toMap()});
    }
    return requests;
}

Run TestEndToEnd::runChild(const QString &mode, const QStringList &arguments)
{
    Run run;
    QTemporaryDir home;
    QProcess child;
    startChild(child, home, mode, arguments);
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        run.errors = QString::fromUtf8(child.readAllStandardError());
        run.output = QString::fromUtf8(child.readAllStandardOutput());
        return run;
    }
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    run.errors = QString::fromUtf8(child.readAllStandardError());
    return run;
}

void TestEndToEnd::loginOpensMainWindow()
{
    const QString screenshot = picture(QStringLiteral("main-window"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    const Run run = runChild(QStringLiteral("login"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.output.contains(QStringLiteral("login: ok")), report.constData());
    QVERIFY2(run.output.contains(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), report.constData());
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY(run.output.contains(QStringLiteral("splash: shown")));
    QImage image(screenshot);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 300 && image.height() > 200);
}

void TestEndToEnd::cancelEndsWithZero()
{
    const Run run = runChild(QStringLiteral("cancel"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.output.contains(QStringLiteral("login: cancel")), report.constData());
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY2(run.output.contains(QStringLiteral("splash: none")), report.constData());
    QVERIFY(!run.output.contains(QStringLiteral("shown:")));
}

void TestEndToEnd::resetEndsBeforeLogin()
{
    const Run run = runChild(QStringLiteral("cancel"), {QStringLiteral("-reset")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY2(!run.output.contains(QStringLiteral("login dialog")), report.constData());
    QVERIFY(run.output.contains(QStringLiteral("splash: none")));
}

// The logging road, checked on the stand-in while the window is still open: the entry reaches
// it through the logging model's own hand-over, not through the flush of the close.
void TestEndToEnd::loggingReachesTheStandIn()
{
    const QString screenshot = picture(QStringLiteral("logging"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QTemporaryDir home;
    QProcess child;
    QString output;
    connect(&child, &QProcess::readyReadStandardOutput, this,
        [&] { output += QString::fromUtf8(child.readAllStandardOutput()); });
    const auto guard = qScopeGuard([&] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
    });
    startChild(child, home, QStringLiteral("logging"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    // A failure's story: what the child said and its warnings. A failed run also keeps the whole
    // of the child's standard error, with the stand-ins' request logs, beside its picture.
    QString errors;
    const auto keepStory = qScopeGuard([&] {
        if (!QTest::currentTestFailed())
            return;
        errors += QString::fromUtf8(child.readAllStandardError());
        QFile kept(QStringLiteral(SCREENSHOT_DIR "/zuredi-logging-stderr.log"));
        if (kept.open(QIODevice::WriteOnly)) {
            kept.write(errors.toUtf8());
            kept.write(QJsonDocument::fromVariant(inspect(QStringLiteral("/search/requests"))).toJson());
            kept.write(QJsonDocument::fromVariant(inspect(QStringLiteral("/metadata/requests"))).toJson());
        }
    });
    const auto report = [&] {
        errors += QString::fromUtf8(child.readAllStandardError());
        QStringList warnings;
        for (const QString &text : errors.split(QLatin1Char('\n'))) {
            if (text.startsWith(QLatin1String("(W)")) || text.startsWith(QLatin1String("(C)")))
                warnings << text.left(300);
        }
        return (output + warnings.join(QLatin1Char('\n')).right(6000)).toLocal8Bit();
    };
    const auto line = [&](const QString &start) {
        return output.section(QLatin1Char('\n') + start, 1).section(QLatin1Char('\n'), 0, 0);
    };

    // Login, the space, the clip in the preview over its range, the typed entry.
    QTest::qWaitFor(
        [&] { return output.contains(QStringLiteral("\nclip: ")) || child.state() == QProcess::NotRunning; }, 60000);
    QVERIFY2(output.contains(QStringLiteral("\nclip: ")), report().constData());
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains(QStringLiteral("\nlogged: ")) || child.state() == QProcess::NotRunning,
        report().constData(), 60000);
    QVERIFY2(output.contains(QStringLiteral("\nlogged: ")), report().constData());
    QCOMPARE(line(QStringLiteral("space: ")), QStringLiteral("Demo Media"));
    QCOMPARE(line(QStringLiteral("clip: ")), QStringLiteral("Bars and Tone"));
    QCOMPARE(line(QStringLiteral("preview: ")), QStringLiteral("Bars and Tone at 00:00:00:00:25/1"));
    QCOMPARE(line(QStringLiteral("timeline: ")), QStringLiteral("00:00:00:00:25/1 - 00:00:04:24:25/1"));
    const QString in = QStringLiteral("00:00:00:00:25/1");
    const QString out = QStringLiteral("00:00:02:00:25/1");
    QCOMPARE(line(QStringLiteral("logged: ")), QStringLiteral("Presenter walks in | %1 | %2").arg(in, out));

    // The stand-in's store holds it, and its request log shows how it came.
    const auto stored = [&] {
        QVariantMap byComment;
        for (const QVariant &record : inspect(QStringLiteral("/metadata/records/log_entries")))
            byComment.insert(record.toMap().value(QStringLiteral("comment")).toString(), record);
        return byComment;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(stored().contains(QStringLiteral("Presenter walks in")), report().constData(), 20000);
    QVariantMap entry = stored().value(QStringLiteral("Presenter walks in")).toMap();
    QCOMPARE(entry.value(QStringLiteral("in_time")).toString(), in);
    QCOMPARE(entry.value(QStringLiteral("out_time")).toString(), out);
    const int entryId = entry.value(QStringLiteral("log_entry_id")).toInt();
    QVERIFY(entryId > 0);
    QVariantMap sent;
    for (const auto &[request, body] : logEntryRequests()) {
        QVERIFY2(request == QLatin1String("POST /log_entries")
                || request == QStringLiteral("PUT /log_entries/%1").arg(entryId),
            qPrintable(request));
        for (auto key = body.cbegin(); key != body.cend(); ++key)
            sent.insert(key.key(), key.value());
    }
    QCOMPARE(logEntryRequests().value(0).first, QStringLiteral("POST /log_entries"));
    QCOMPARE(sent.value(QStringLiteral("comment")).toString(), QStringLiteral("Presenter walks in"));
    QCOMPARE(sent.value(QStringLiteral("in_time")).toString(), in);
    QCOMPARE(sent.value(QStringLiteral("out_time")).toString(), out);

    // A marker at the preview's time (stopped: no reaction offset), then the entry's in point
    // 1 s on.
    const int before = logEntryRequests().size();
    child.write("next\n");
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains(QStringLiteral("\nmoved: ")) || child.state() == QProcess::NotRunning,
        report().constData(), 60000);
    QCOMPARE(line(QStringLiteral("marked: ")), QStringLiteral("%1 | no out").arg(out));
    const QString moved = QStringLiteral("00:00:01:00:25/1");
    QCOMPARE(line(QStringLiteral("moved: ")), moved);
    QTRY_VERIFY_WITH_TIMEOUT(stored().size() == 2
            && stored().value(QStringLiteral("Presenter walks in")).toMap().value(QStringLiteral("in_time")) == moved,
        20000);
    entry = stored().value(QStringLiteral("Presenter walks in")).toMap();
    QCOMPARE(entry.value(QStringLiteral("out_time")).toString(), out);
    QVariantMap marker;
    for (const QVariant &record : stored()) {
        if (record.toMap().value(QStringLiteral("log_entry_id")).toInt() != entryId)
            marker = record.toMap();
    }
    QCOMPARE(marker.value(QStringLiteral("in_time")).toString(), out);
    QVERIFY(marker.value(QStringLiteral("out_time")).toString().isEmpty());
    const QList<QPair<QString, QVariantMap>> later = logEntryRequests().mid(before);
    QStringList requests;
    for (const auto &[request, body] : later)
        requests << request;
    QVERIFY2(requests.contains(QStringLiteral("POST /log_entries")), qPrintable(requests.join(", ")));
    bool moveSent = false;
    for (const auto &[request, body] : later)
        moveSent = moveSent
            || (request == QStringLiteral("PUT /log_entries/%1").arg(entryId)
                && body.value(QStringLiteral("in_time")).toString() == moved);
    QVERIFY2(moveSent, qPrintable(requests.join(", ")));

    // The picture, then the close ends the run.
    child.write("next\n");
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 60000);
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, report().constData());
    QVERIFY2(output.contains(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), report().constData());
    QImage image(screenshot);
    QVERIFY(!image.isNull());
}

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
