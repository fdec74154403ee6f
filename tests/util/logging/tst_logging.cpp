/*
 * Exercises the logging classes end to end: message prefixes and levels, the switch that opens and
 * closes the log, the user signals that flip it, and what a fatal message or a crash leaves
 * behind. Cases that end the process run this same executable again with an environment variable
 * set, and main branches on that variable before any test starts. The other tests share one
 * temporary folder, a fixed clock and the process-wide message handler. Each test therefore starts
 * with an emptied log folder and ends with the test handler put back.
 */
#include "LogTestSupport.h"
#include "MessageCapture.h"

#include "util/locations/StandardLocation.h"
#include "util/logging/Log.h"
#include "util/logging/LogWriter.h"
#include "util/logging/Logging.h"
#include "util/logging/LoggingObject.h"
#include "util/settings/Settings.h"
#include "util/unix/SignalHandler.h"
#include "util/unix/SignalHandlerPrivate.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LogTest;

namespace {

// Counts the calls that reach the overrides.
class Probe : public LoggingObject
{
public:
    Probe()
        : LoggingObject("Ingest")
    {
    }

    // Counts first and then hands on to the base, so the prefix still changes and a test can check
    // both.
    void setModuleAndInstance(const QString &module, const QString &instance) override
    {
        ++overrideCalls;
        LoggingObject::setModuleAndInstance(module, instance);
    }
    // Records without calling the base, so a message that arrives here is not logged. The using
    // declaration below keeps the other overloads of error visible, which this override would
    // otherwise hide.
    void error(const QString &message, int errorCode) const override
    {
        errors.append(QPair<QString, int>(message, errorCode));
    }
    using LoggingObject::error;

    int overrideCalls = 0;
    // Mutable because error is const.
    mutable QList<QPair<QString, int>> errors;
};

// Setting either variable turns a run of this executable into a child. The fatal one is a mere
// flag, while the crash one also carries the path of the parent's temporary folder.
const char *const FatalChildVariable = "ZUREDI_LOGGING_FATAL_CHILD";
const char *const CrashChildVariable = "ZUREDI_LOGGING_CRASH_CHILD";

// The child of crashWritesBacktraceToLog: logs a line, then aborts with the backtrace handler
// installed.
int crashWithLogOpen()
{
    ::prctl(PR_SET_DUMPABLE, 0); // no core file: the test ends this process on purpose
    // The name becomes a folder in the log path that crashWritesBacktraceToLog reads:
    // velmorant/logs/QormZurediServer.
    QCoreApplication::setApplicationName("QormZurediServer");
    Settings::setConfFile(qEnvironmentVariable(CrashChildVariable) + "/settings.conf");
    // Must come before createLog, because the parent compares the header and the line with the
    // fixed time.
    LogClock::setNowFunction(fakeNow);
    createLog("auto", LogMode::File, 0);
    qWarning("before the crash");
    // Exit code 2 is a normal exit, so the parent's check for CrashExit fails if the handler could
    // not be installed.
    if (!Util::installBacktraceHandler(Util::errorSignals()))
        return 2;
    // The log is deliberately still open here: the backtrace has to land in it.
    std::abort();
}

// What the message watch saw, in order.
QStringList &watched()
{
    // One list for the whole process, so a test has to clear it before use.
    static QStringList seen;
    return seen;
}

void watch(QtMsgType, const QMessageLogContext &, const QString &message)
{
    watched() << message;
}

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void prefixes_data();
    void prefixes();
    void setInstanceGoesThroughOverride();
    void messageLines_data();
    void messageLines();
    void traceWritesNothing();
    void streams();
    void criticalReachesOverride();
    void fatalEndsProcess();

    void switchOnAndOff();
    void switchOnTwice();
    void userSignalsFlipTheSwitch_data();
    void userSignalsFlipTheSwitch();
    void crashWritesBacktraceToLog();
    void existingLogFolderIsMadeOwnerOnly();
    void destroyingSwitchClosesLog();
    void watchStaysInFrontOfTheLog();

private:
    // The name the log has while it is open. A closed log is found under a name with the time in
    // it instead.
    QString logPath() const { return logDirs("qorm").first().filePath("qorm-zuredi.log"); }
    Util::Logging *makeSwitch(QObject *parent);

    // Lives as long as the test object; the child of the crash test keeps its files in here too.
    QTemporaryDir m_root;
    // The handler that setUpLogTests returned. Tests put it back before their final comparisons,
    // and cleanup does so again.
    QtMessageHandler m_testHandler = nullptr;
};

void TestLogging::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_testHandler = setUpLogTests(m_root, m_root.path());
    // Log folders left open to all by an earlier run, found by the first logDirs call.
    const QString state = m_root.filePath("state");
    const QString logs = StandardLocation::Log::baseDirectoryPath("qorm");
    QVERIFY(logs.startsWith(state + "/"));
    QVERIFY(QDir().mkpath(logs));
    // Walks up from the log folder to the state folder, both included. Comparing lengths is enough
    // to stop the walk, because logs was just checked to lie under state and each parent path is
    // shorter. The mode is set with chmod since the umask limits what mkpath can give.
    for (QString folder = logs; folder.size() >= state.size(); folder = QFileInfo(folder).path())
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
}

// Runs before each test and each data row. The clock stands still, so every closed log gets the
// same name, and a file left by one test would be taken for the result of the next.
void TestLogging::init()
{
    emptyFolder(logDirs("qorm").first());
}

// Also runs when a failed check has returned early from a test, so a log handler left installed
// does not leak into the next one.
void TestLogging::cleanup()
{
    qInstallMessageHandler(m_testHandler);
}

// With a null parent the caller owns the result; otherwise the parent deletes it, unless it is
// deleted first.
Util::Logging *TestLogging::makeSwitch(QObject *parent)
{
    return new Util::Logging(parent);
}

// An empty instance is not the same as none: the form with two arguments gives "Ingest: " with a
// trailing space, the form with one gives "Ingest:".
void TestLogging::prefixes_data()
{
    QTest::addColumn<bool>("withInstance");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("module") << false << "Ingest"
                            << ""
                            << "Ingest:";
    QTest::newRow("module and empty instance") << true << "Ingest"
                                               << ""
                                               << "Ingest: ";
    QTest::newRow("module and instance") << true << "Ingest"
                                         << "cam1"
                                         << "Ingest: cam1:";
}

void TestLogging::prefixes()
{
    QFETCH(bool, withInstance);
    QFETCH(QString, module);
    QFETCH(QString, instance);
    QFETCH(QString, prefix);

    LoggingObject object;
    QCOMPARE(object.currentPrefix(), QString());
    if (withInstance)
        object.setModuleAndInstance(module, instance);
    else
        object.setModule(module);
    QCOMPARE(object.currentPrefix(), prefix);
    QCOMPARE(object.module(), module);
    QCOMPARE(object.instance(), instance);

    // The constructors must build the same prefix as the setters above, and a copy must keep it.
    const LoggingObject built = withInstance ? LoggingObject(module, instance) : LoggingObject(module);
    QCOMPARE(built.currentPrefix(), prefix);
    const LoggingObject copy = built;
    QCOMPARE(copy.currentPrefix(), prefix);
}

// setInstance has to go through the virtual setModuleAndInstance, or a subclass would miss the
// change. setModule clears the instance without reaching the override, so the count stays at 1.
void TestLogging::setInstanceGoesThroughOverride()
{
    Probe probe;
    QCOMPARE(probe.currentPrefix(), QString("Ingest:"));
    probe.setInstance("ch 1");
    QCOMPARE(probe.overrideCalls, 1);
    QCOMPARE(probe.currentPrefix(), QString("Ingest: ch 1:"));
    probe.setModule("Other");
    QCOMPARE(probe.instance(), QString());
    QCOMPARE(probe.overrideCalls, 1);
}

// A code of 0 means no error part, which leaves the space after the text at the end of the line.
// Other codes appear as eight hex digits: 16 gives 0x00000010 and -1 gives 0xffffffff. Error and
// critical share one Qt type.
void TestLogging::messageLines_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("debug without code") << 0 << 0 << int(QtDebugMsg) << "Ingest: cam1: lost signal ";
    QTest::newRow("debug code -1") << 0 << -1 << int(QtDebugMsg) << "Ingest: cam1: lost signal (error=0xffffffff)";
    QTest::newRow("info") << 1 << 16 << int(QtInfoMsg) << "Ingest: cam1: lost signal (error=0x00000010)";
    QTest::newRow("warning") << 2 << 5 << int(QtWarningMsg) << "Ingest: cam1: lost signal (error=0x00000005)";
    QTest::newRow("error") << 3 << 0 << int(QtCriticalMsg) << "Ingest: cam1: lost signal ";
    QTest::newRow("critical") << 4 << 0 << int(QtCriticalMsg) << "Ingest: cam1: lost signal ";
}

void TestLogging::messageLines()
{
    QFETCH(int, level);
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(QString, text);
    const LoggingObject object("Ingest", "cam1");
    MessageCapture recorder;
    switch (level) {
    case 0:
        object.debug("lost signal", code);
        break;
    case 1:
        object.info("lost signal", code);
        break;
    case 2:
        object.warning("lost signal", code);
        break;
    case 3:
        object.error("lost signal", code);
        break;
    default:
        object.critical("lost signal", code);
        break;
    }
    QCOMPARE(recorder.messages().size(), 1);
    QCOMPARE(int(recorder.messages().at(0).first), type);
    QCOMPARE(recorder.messages().at(0).second, text);
}

// The two forms differ: trace with a text and a code is silent, while the stream form writes at
// debug level. The stream writes its line when the temporary dies at the end of the statement, so
// it can be checked right after.
void TestLogging::traceWritesNothing()
{
    const LoggingObject object("Ingest", "cam1");
    MessageCapture recorder;
    object.trace("never", 3);
    QCOMPARE(recorder.messages().size(), 0);
    object.trace() << "traced" << 7;
    QCOMPARE(recorder.messages().size(), 1);
    QCOMPARE(recorder.messages().at(0).first, QtDebugMsg);
    QCOMPARE(recorder.messages().at(0).second, QString("Ingest: cam1: traced 7"));
}

void TestLogging::streams()
{
    const LoggingObject object("Ingest");
    MessageCapture recorder;
    object.debug() << "a";
    object.info() << "b";
    object.warning() << "c";
    object.error() << "d";
    object.critical() << "e";
    // QDebug puts quotes around a QString by default; the expected text has none, so the streams
    // must switch that off.
    object.warning() << QString("quoted?");
    const QList<QPair<QtMsgType, QString>> expected {{QtDebugMsg, "Ingest: a"}, {QtInfoMsg, "Ingest: b"},
        {QtWarningMsg, "Ingest: c"}, {QtCriticalMsg, "Ingest: d"}, {QtCriticalMsg, "Ingest: e"},
        {QtWarningMsg, "Ingest: quoted?"}};
    QCOMPARE(recorder.messages(), expected);
}

// critical with a code is routed through the virtual error. The probe swallows it there, which is
// why nothing is captured.
void TestLogging::criticalReachesOverride()
{
    Probe probe;
    MessageCapture recorder;
    probe.critical("bad", 9);
    QCOMPARE(recorder.messages().size(), 0);
    QCOMPARE(probe.errors.size(), 1);
    QCOMPARE(probe.errors.at(0), (QPair<QString, int>("bad", 9)));
}

void TestLogging::fatalEndsProcess()
{
    // A process that already has the variable never starts a child of its own.
    if (qEnvironmentVariableIsSet(FatalChildVariable))
        return;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(FatalChildVariable, "1");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // False after 60 seconds or if the child could not start, so a hanging child fails the test
    // instead of blocking it.
    QVERIFY(child.waitForFinished(60000));
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(errors.contains("Ingest: cam1: boom (error=0x00000005)"), errors.constData());
    // main prints this text right after the fatal call, so finding it would mean that the call
    // returned.
    QVERIFY(!child.readAllStandardOutput().contains("not reached"));
}

// The line about enabling is logged before the log takes over and reaches the test handler. The
// line about disabling is logged while the log is still open, so it appears both on stderr and in
// the file, just before the footer.
void TestLogging::switchOnAndOff()
{
    std::unique_ptr<Util::Logging> logging(makeSwitch(nullptr));
    QVERIFY(!logging->isEnabled());
    // Has to be registered before the call that logs it; the test fails if the message never
    // comes.
    QTest::ignoreMessage(QtInfoMsg, "Enable logging ( \"auto\" )");
    LogTest::StdCapture err(stderr);
    LogTest::StdCapture out(stdout);
    logging->setEnabled(true, "auto");
    QVERIFY(logging->isEnabled());
    qWarning("logged");
    logging->setEnabled(false, "auto");
    out.take();
    const QByteArray echoed = err.take();
    qInstallMessageHandler(m_testHandler);
    QVERIFY(!logging->isEnabled());
    QCOMPARE(echoed,
        QByteArray("(W) 2024-05-02 14:03:07.250: logged\n(I) 2024-05-02 14:03:07.250: zuredi.util.logging: Disable "
                   "logging ( \"auto\" )\n"));
    // The name holds the fixed time: 2024-05-02 14:03:07.250 becomes 20240502.140307250.
    const QString archive = logDirs("qorm").first().filePath("qorm-zuredi-20240502.140307250.000.log");
    QCOMPARE(readFile(archive),
        header(0)
            + "(W) 2024-05-02 14:03:07.250: logged\n"
              "(I) 2024-05-02 14:03:07.250: zuredi.util.logging: Disable logging ( \"auto\" )\n"
            + Footer);
}

void TestLogging::switchOnTwice()
{
    std::unique_ptr<Util::Logging> logging(makeSwitch(nullptr));
    QTest::ignoreMessage(QtInfoMsg, "Enable logging ( \"auto\" )");
    LogTest::StdCapture err(stderr);
    LogTest::StdCapture out(stdout);
    logging->setEnabled(true, "auto");
    logging->setEnabled(true, "other"); // changes nothing, not even the name
    logging->setEnabled(false, "auto");
    const QByteArray opened = out.take();
    const QByteArray echoed = err.take();
    qInstallMessageHandler(m_testHandler);
    // A second opening would show up here as a count of 2, and below as another file in the
    // folder.
    QCOMPARE(opened.count("tryOpen: opened file for writing: "), 1);
    QCOMPARE(echoed, QByteArray("(I) 2024-05-02 14:03:07.250: zuredi.util.logging: Disable logging ( \"auto\" )\n"));
    QCOMPARE(LogTest::fileNames(logDirs("qorm").first()), QStringList("qorm-zuredi-20240502.140307250.000.log"));
}

// The first row writes the number straight into the socket pair; the second also covers the real
// Unix handler.
void TestLogging::userSignalsFlipTheSwitch_data()
{
    QTest::addColumn<bool>("raised");
    QTest::newRow("numbers written as the handler writes them") << false;
    QTest::newRow("signals raised") << true;
}

void TestLogging::userSignalsFlipTheSwitch()
{
    QFETCH(bool, raised);
    std::unique_ptr<Util::Logging> logging(makeSwitch(nullptr));
    for (int signalNumber : {SIGUSR1, SIGUSR2}) {
        struct sigaction current = {};
        // With a null new action, sigaction only reads the current one. SA_SIGINFO is checked
        // first, because sa_sigaction is the valid member only when that flag is set.
        QCOMPARE(::sigaction(signalNumber, nullptr, &current), 0);
        QVERIFY(current.sa_flags & SA_SIGINFO);
        QVERIFY(current.sa_sigaction == &Util::SignalHandler::handler);
    }
    // What the Unix signal handler does: the number goes into the socket pair.
    const int fd = Util::SignalHandler::SignalHandlerPrivate::signalFD[0];
    QVERIFY(fd >= 0);
    // Returns whether the signal was sent. The raised row uses raise for SIGUSR1 and kill for
    // SIGUSR2, so both a signal to the thread and one to the process are tried. The other row must
    // write a whole int.
    const auto deliver = [fd, raised](int signalNumber) {
        if (raised)
            return signalNumber == SIGUSR1 ? ::raise(signalNumber) == 0 : ::kill(::getpid(), signalNumber) == 0;
        return ::write(fd, &signalNumber, sizeof signalNumber) == ssize_t(sizeof signalNumber);
    };
    QTest::ignoreMessage(QtInfoMsg, "Enable logging ( \"auto\" )");
    LogTest::StdCapture err(stderr);
    LogTest::StdCapture out(stdout);
    if (!raised)
        QVERIFY(deliver(SIGHUP)); // another signal's number changes nothing
    QVERIFY(deliver(SIGUSR1));
    // QTRY_VERIFY runs the event loop while it waits, so the switch may flip some time after the
    // signal was delivered.
    QTRY_VERIFY(logging->isEnabled());
    qWarning("between");
    QVERIFY(deliver(SIGUSR2));
    QTRY_VERIFY(!logging->isEnabled());
    out.take();
    err.take();
    qInstallMessageHandler(m_testHandler);
    const QByteArray text = readFile(logDirs("qorm").first().filePath("qorm-zuredi-20240502.140307250.000.log"));
    QVERIFY(text.contains("(W) 2024-05-02 14:03:07.250: between\n"));
    QVERIFY(text.endsWith("Disable logging ( \"auto\" )\n" + Footer));
}

void TestLogging::crashWritesBacktraceToLog()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(CrashChildVariable, m_root.path());
    // A state folder of its own keeps the child's log apart from the files the other tests read
    // and empty.
    environment.insert("XDG_STATE_HOME", m_root.filePath("child-state"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    // The process must still die of SIGABRT after the backtrace is written; a handler that merely
    // exited would hide the crash from whoever started the program.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), int(SIGABRT));

    // The log stays where it was open, with the backtrace after the last line.
    const QByteArray text = readFile(m_root.filePath("child-state/velmorant/logs/QormZurediServer/qorm-zuredi.log"));
    const QByteArray expected
        = header(0) + "(W) 2024-05-02 14:03:07.250: before the crash\n\n(F) SIGABRT (6), backtrace:\n";
    QVERIFY2(text.startsWith(expected), text.constData());
    // Addresses and depth vary between builds, so only the number of frames is checked: at least
    // three.
    QVERIFY2(text.mid(expected.size()).count("[0x") > 2, text.constData());
}

// Depends on initTestCase having opened the folders to 0755 before init made the first logDirs
// call.
void TestLogging::existingLogFolderIsMadeOwnerOnly()
{
    // The application's own log folder is tightened; the folders above it keep their mode.
    const auto modeOf = [](const QString &path) {
        // Yields -1 when stat fails, which matches no mode, so a missing folder fails the
        // comparison.
        struct stat status = {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
    };
    QString folder = logDirs("qorm").first().path();
    QCOMPARE(modeOf(folder), 0700);
    // Starts at the parent, as the log folder itself was checked above, and ends with the state
    // folder.
    for (folder = QFileInfo(folder).path(); folder.size() >= m_root.filePath("state").size();
         folder = QFileInfo(folder).path())
        QCOMPARE(modeOf(folder), 0755);
}

void TestLogging::destroyingSwitchClosesLog()
{
    QObject parent;
    Util::Logging *logging = makeSwitch(&parent);
    QTest::ignoreMessage(QtInfoMsg, "Enable logging ( \"auto\" )");
    LogTest::StdCapture err(stderr);
    LogTest::StdCapture out(stdout);
    logging->setEnabled(true, "auto");
    qWarning("last words");
    // No setEnabled(false) came first, so the file has no line about disabling. It must still get
    // its footer and its final name, and the open name must be gone. Deleting the child also takes
    // it off its parent, which then does not delete it again.
    delete logging;
    out.take();
    err.take();
    qInstallMessageHandler(m_testHandler);
    const QString archive = logDirs("qorm").first().filePath("qorm-zuredi-20240502.140307250.000.log");
    QCOMPARE(readFile(archive), header(0) + "(W) 2024-05-02 14:03:07.250: last words\n" + Footer);
    QVERIFY(!QFileInfo::exists(logPath()));
}

// The watch sees every message before the log's handler or Qt's own writes it, with the log off,
// on and off again, and the log still gets its lines.
void TestLogging::watchStaysInFrontOfTheLog()
{
    watched().clear();
    setMessageWatch(watch);
    QTest::ignoreMessage(QtWarningMsg, "before the log");
    qWarning("before the log");
    LogTest::StdCapture err(stderr);
    LogTest::StdCapture out(stdout);
    createLog("auto", LogMode::File, 0);
    qWarning("in the log");
    closeLog();
    qWarning("after the log");
    // A null watch removes it, so the next message must not be added to the list.
    setMessageWatch(nullptr);
    qWarning("unwatched");
    out.take();
    err.take();
    qInstallMessageHandler(m_testHandler);
    QCOMPARE(watched(), QStringList({"before the log", "in the log", "after the log"}));
    const QString archive = logDirs("qorm").first().filePath("qorm-zuredi-20240502.140307250.000.log");
    QCOMPARE(readFile(archive), header(0) + "(W) 2024-05-02 14:03:07.250: in the log\n" + Footer);
}

// The child modes are handled before a test object exists, so a child never runs the tests.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(CrashChildVariable))
        return crashWithLogOpen();
    if (qEnvironmentVariableIsSet(FatalChildVariable)) {
        const LoggingObject object("Ingest", "cam1");
        object.fatal("boom", 5);
        std::puts("not reached");
        // Reached only if fatal returns. Exit code 0 is then exactly what fatalEndsProcess
        // rejects.
        return 0;
    }
    TestLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logging.moc"
