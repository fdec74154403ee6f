#include "tst_util_unix.h"
#include "util/unix/SignalHandler.h"
#include "util/unix/SignalHandlerPrivate.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <unistd.h>

using Util::SignalHandler;

void TestSignalHandler::deliversWrittenNumbers_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("one") << QList<int> {SIGUSR1};
    QTest::newRow("two pending, in order") << QList<int> {SIGUSR2, SIGHUP};
    QTest::newRow("zero") << QList<int> {0};
}

void TestSignalHandler::deliversWrittenNumbers()
{
    QFETCH(QList<int>, numbers);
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

    QTRY_COMPARE(received.count(), numbers.size());
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(received.at(i).at(0).toInt(), numbers.at(i));
    QCOMPARE(user.count(), 0);
    QCOMPARE(kill.count(), 0);
    QCOMPARE(error.count(), 0);
}

void TestSignalHandler::deliversRaisedSignal()
{
    SignalHandler *handler = SignalHandler::instance();
    QSignalSpy received(handler, &SignalHandler::unixSignalReceived);

    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_sigaction = &SignalHandler::handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    QCOMPARE(::sigaction(SIGUSR1, &action, &previous), 0);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Received an installed signal %1").arg(SIGUSR1)));
    errno = EINTR;
    ::raise(SIGUSR1);
    QCOMPARE(errno, EINTR); // the handler leaves errno as it found it
    ::sigaction(SIGUSR1, &previous, nullptr);

    QVERIFY(received.wait());
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), SIGUSR1);
}

void TestSignalHandler::installFunctionsWarn_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("warning");
    QTest::newRow("install") << 0 << "installSignalHandler is invalid on windows; this method should not be called";
    QTest::newRow("uninstall") << 1 << "uninstallSignalHandler is invalid on windows; this method should not be called";
    QTest::newRow("backtrace")
        << 2 << "installBacktraceHandler is invalid on windows/OS X; this method should not be called";
}

void TestSignalHandler::installFunctionsWarn()
{
    QFETCH(int, which);
    QFETCH(QString, warning);
    const Util::SignalSet signalNumbers {SIGUSR1, SIGUSR2};
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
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

    // Nothing was installed.
    struct sigaction current = {};
    QCOMPARE(::sigaction(SIGUSR1, nullptr, &current), 0);
    QVERIFY(!(current.sa_flags & SA_SIGINFO) || current.sa_sigaction != &SignalHandler::handler);
}

void TestSignalHandler::groupsAreEmpty()
{
    QVERIFY(Util::allSignals().empty());
    QVERIFY(Util::userSignals().empty());
    QVERIFY(Util::killSignals().empty());
    QVERIFY(Util::errorSignals().empty());
}
