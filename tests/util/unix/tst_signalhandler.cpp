/*
 * Checks the way from a Unix signal to the Qt signals, the installing and removing of handlers,
 * and the backtrace written at a crash. A signal number goes into a descriptor, either by hand or
 * from the handler after raise(), and the event loop later makes SignalHandler emit it, once for
 * all signals and once for its group. Crash scenarios end their process, so
 * backtraceBeforeDefaultAction() starts this program again, main() calls runCrashScenario(), and
 * the parent reads the log and the error output. Installed handlers belong to the whole process,
 * so tests that install them here take them out again.
 */
#include "tst_util_unix.h"
#include "util/unix/SignalHandler.h"
#include "util/unix/SignalHandlerPrivate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using Util::SignalHandler;

namespace {

bool handlerInstalled(int signalNumber)
{
    struct sigaction current = {};
    // A null new action makes sigaction() report the current one without changing it. The flag is
    // checked first because the two handler fields may share storage, and SA_SIGINFO says which of
    // them is valid.
    return ::sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO)
        && current.sa_sigaction == &SignalHandler::handler;
}

bool defaultAction(int signalNumber)
{
    struct sigaction current = {};
    // Without SA_SIGINFO it is sa_handler that is valid, so the flag is checked before it is read.
    return ::sigaction(signalNumber, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
        && current.sa_handler == SIG_DFL;
}

} // namespace

void TestSignalHandler::deliversWrittenNumbers_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("groupCounts"); // user, kill, error
    QTest::newRow("user signal") << QList<int> {SIGUSR1} << QList<int> {1, 0, 0};
    // Both numbers are written before the event loop runs. SIGUSR2 counts as user and SIGHUP as
    // kill, which gives {1, 1, 0}.
    QTest::newRow("two pending, in order") << QList<int> {SIGUSR2, SIGHUP} << QList<int> {1, 1, 0};
    QTest::newRow("error signal") << QList<int> {SIGBUS} << QList<int> {0, 0, 1};
    // A signal outside the groups still reaches unixSignalReceived; only the three group counts
    // stay at 0.
    QTest::newRow("in no group") << QList<int> {SIGCHLD} << QList<int> {0, 0, 0};
    // Zero is passed on like any other number, not taken as a sign that nothing was read.
    QTest::newRow("zero") << QList<int> {0} << QList<int> {0, 0, 0};
}

void TestSignalHandler::deliversWrittenNumbers()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, groupCounts);
    SignalHandler *handler = SignalHandler::instance();
    QSignalSpy received(handler, &SignalHandler::unixSignalReceived);
    QSignalSpy user(handler, &SignalHandler::userUnixSignalReceived);
    QSignalSpy kill(handler, &SignalHandler::killUnixSignalReceived);
    QSignalSpy error(handler, &SignalHandler::errorUnixSignalReceived);

    for (int number : numbers) {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Received an installed signal %1").arg(number)));
        // Written by hand, as the Unix handler would.
        QCOMPARE(::write(SignalHandler::SignalHandlerPrivate::signalFD[0], &number, sizeof(number)),
            ssize_t(sizeof(number)));
    }
    QCOMPARE(received.count(), 0); // delivered from the event loop, never at once

    // Runs the event loop until the count fits or the time is up, so the numbers written above are
    // delivered here.
    QTRY_COMPARE(received.count(), numbers.size());
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(received.at(i).at(0).toInt(), numbers.at(i));
    QCOMPARE(user.count(), groupCounts.at(0));
    QCOMPARE(kill.count(), groupCounts.at(1));
    QCOMPARE(error.count(), groupCounts.at(2));
}

void TestSignalHandler::deliversRaisedSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGUSR1") << int(SIGUSR1);
    QTest::newRow("SIGUSR2") << int(SIGUSR2);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestSignalHandler::deliversRaisedSignal()
{
    QFETCH(int, signalNumber);
    SignalHandler *handler = SignalHandler::instance();
    QSignalSpy received(handler, &SignalHandler::unixSignalReceived);

    // Installed one at a time, so a failing row names the signal concerned.
    QVERIFY(Util::installSignalHandler({signalNumber}, &SignalHandler::handler));
    QVERIFY(handlerInstalled(signalNumber));
    struct sigaction current = {};
    QCOMPARE(::sigaction(signalNumber, nullptr, &current), 0);
    QVERIFY(current.sa_flags & SA_RESTART); // a signal does not break the calls it interrupts

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Received an installed signal %1").arg(signalNumber)));
    // Gives errno a known value for the check after raise(). In the same thread raise() returns
    // only when the handler has finished, so anything the handler left in errno would show there.
    errno = EINTR;
    ::raise(signalNumber);
    QCOMPARE(errno, EINTR); // the handler leaves errno as it found it
    // wait() needs an emission that happens after it is called. That holds because the handler
    // only passes the number on and the event loop, run by wait(), does the emitting.
    QVERIFY(received.wait());
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), signalNumber);

    // Puts the default action back so that the next row does not start with this handler in place.
    QVERIFY(Util::uninstallSignalHandler({signalNumber}));
    QVERIFY(defaultAction(signalNumber));
}

// The same round trip for a whole set: every member must change on install and again on uninstall.
void TestSignalHandler::uninstallRestoresDefault()
{
    const Util::SignalSet user = Util::userSignals();
    QVERIFY(Util::installSignalHandler(user, &SignalHandler::handler));
    for (int signalNumber : user)
        QVERIFY(handlerInstalled(signalNumber));
    QVERIFY(Util::uninstallSignalHandler(user));
    for (int signalNumber : user)
        QVERIFY(defaultAction(signalNumber));
}

void TestSignalHandler::uncatchableSignalsAreRefused_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("function");
    QTest::newRow("install") << 0 << "installSignalHandler";
    QTest::newRow("uninstall") << 1 << "uninstallSignalHandler";
    QTest::newRow("backtrace") << 2 << "installBacktraceHandler";
}

void TestSignalHandler::uncatchableSignalsAreRefused()
{
    QFETCH(int, which);
    QFETCH(QString, function);
    // The system lets no process change the action for these two, so each call is sure to fail.
    const Util::SignalSet signalNumbers {SIGKILL, SIGSTOP};
    // One warning is expected for each signal, so the function must go on to the second after the
    // first has failed. The pattern is open at the end, where the reason follows.
    for (int signalNumber : signalNumbers)
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^%1: cannot handle signal %2: ").arg(function).arg(signalNumber)));
    // Starts as true so that only a false returned by the chosen function can pass the final
    // check.
    bool result = true;
    switch (which) {
    case 0:
        result = Util::installSignalHandler(signalNumbers, &SignalHandler::handler);
        break;
    case 1:
        result = Util::uninstallSignalHandler(signalNumbers);
        break;
    default:
        result = Util::installBacktraceHandler(signalNumbers);
    }
    QVERIFY(!result);
}

void TestSignalHandler::groups_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("members");
    QTest::newRow("user") << 0 << QList<int> {SIGUSR1, SIGUSR2};
    QTest::newRow("kill") << 1 << QList<int> {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    QTest::newRow("error") << 2 << QList<int> {SIGSEGV, SIGBUS, SIGABRT};
    // The three groups together: 2 user, 4 kill and 3 error signals make 9.
    QTest::newRow("all") << 3
                         << QList<int> {SIGUSR1, SIGUSR2, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGBUS, SIGABRT};
}

void TestSignalHandler::groups()
{
    QFETCH(int, group);
    QFETCH(QList<int>, members);
    // The group column is the index into this array, so the order here must stay in step with the
    // rows of groups_data().
    const Util::SignalSet sets[] = {Util::userSignals(), Util::killSignals(), Util::errorSignals(), Util::allSignals()};
    const Util::SignalSet expected(members.begin(), members.end());
    QVERIFY(sets[group] == expected);
}

void TestSignalHandler::backtraceBeforeDefaultAction_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGSEGV") << "SIGSEGV" << int(SIGSEGV) << "SIGSEGV";
    QTest::newRow("SIGBUS") << "SIGBUS" << int(SIGBUS) << "SIGBUS";
    QTest::newRow("SIGABRT") << "SIGABRT" << int(SIGABRT) << "SIGABRT";
    // Ends with the same signal as the row above but through std::abort(), which ends the process
    // even if a handler returns.
    QTest::newRow("abort()") << "abort" << int(SIGABRT) << "SIGABRT";
}

void TestSignalHandler::backtraceBeforeDefaultAction()
{
    QFETCH(QString, scenario);
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logFile = dir.filePath("crash.log");

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--crash-scenario", scenario, logFile});
    QVERIFY(child.waitForFinished(60000));
    // The default action followed: the child ended through the signal itself.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // After a crash exit on Unix, QProcess gives the number of the signal that ended the child as
    // its exit code, so this tells the expected signal from any other crash.
    QCOMPARE(child.exitCode(), signalNumber);

    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // For SIGABRT, number 6 on Linux, the heading line reads "(F) SIGABRT (6), backtrace:".
    const QByteArray heading = QStringLiteral("\n(F) %1 (%2), backtrace:\n").arg(name).arg(signalNumber).toLatin1();
    // The line written before the crash must still come first, so the backtrace is added to the
    // log and does not replace it.
    QVERIFY2(log.startsWith("before the signal\n" + heading), log.constData());
    const QList<QByteArray> frames = log.mid(log.indexOf(heading) + heading.size()).split('\n');
    // If the log ends in a newline, split() leaves an empty last entry, so more than two entries
    // means at least two frames. The first must show an address.
    QVERIFY2(frames.size() > 2 && frames.first().contains("[0x"), log.constData());
    const QByteArray errors = child.readAllStandardError();
    // The backtrace goes to the error output as well as to the log. Other text may come before it
    // there, so its place is not checked.
    QVERIFY2(errors.contains(heading), errors.constData());
}

// Runs in the child, before any application object exists. A return value of 2 means that the
// preparation failed and 3 that no signal ended the process; both are normal exits, which the
// parent's check for a crash exit turns down.
int runCrashScenario(const QString &signalName, const QString &logFile)
{
    // No core file: the test ends this process on purpose.
    ::prctl(PR_SET_DUMPABLE, 0);
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    // With O_APPEND every write goes to the end of the file, so the backtrace lands after the line
    // written below.
    const int fd = ::open(QFile::encodeName(logFile).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return 2;
    const char before[] = "before the signal\n";
    // The text has 18 characters and the array 19, so the 1 taken off keeps the closing null byte
    // out of the log.
    if (::write(fd, before, sizeof before - 1) != ssize_t(sizeof before - 1))
        return 2;
    // The file is opened ahead and handed over as a descriptor, so nothing has to be opened during
    // the crash. It stays open here because the backtrace is still to be written to it.
    Util::setBacktraceLogFile(fd);
    if (!Util::installBacktraceHandler(Util::errorSignals()))
        return 2;

    // The names match the scenario column of backtraceBeforeDefaultAction_data(). A name without a
    // branch falls through to the return below.
    if (signalName == QLatin1String("abort"))
        std::abort();
    else if (signalName == QLatin1String("SIGSEGV"))
        ::raise(SIGSEGV);
    else if (signalName == QLatin1String("SIGBUS"))
        ::raise(SIGBUS);
    else if (signalName == QLatin1String("SIGABRT"))
        ::raise(SIGABRT);
    return 3; // not reached
}
