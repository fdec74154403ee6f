#include "MessageCapture.h"
#include "util/process/SyncSubprocess.h"

#include <QtTest>

#include <cerrno>
#include <signal.h>

static const QString helper = QStringLiteral(SUBPROCESS_HELPER);

static QString exitedWithError(const QStringList &arguments, int code)
{
    QString text;
    QDebug(&text) << "subprocess exited with error:" << helper << arguments << "exit status" << QProcess::NormalExit
                  << "exit code" << code;
    return text;
}

class TestSyncSubprocess : public QObject
{
    Q_OBJECT

private slots:
    void successKeepsBothOutputs()
    {
        const QStringList arguments = {"out", "hello\n", "err", "note\n"};
        SyncSubprocess process(helper, arguments);
        MessageCapture log;
        QVERIFY(process.exec(30000));
        QCOMPARE(log.all(), QStringList());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.allStandardOutput(), QByteArray("hello\n"));
        QCOMPARE(process.allStandardError(), QByteArray("note\n"));
        // Taken out by the first read.
        QCOMPARE(process.allStandardOutput(), QByteArray());
        QCOMPARE(process.allStandardError(), QByteArray());
    }

    void argumentsReachTheProgramUnchanged()
    {
        // One argument holding blanks and shell characters stays one argument.
        const QString odd = QStringLiteral("a b; echo injected $(id) 'q' \"d\" *");
        SyncSubprocess process(helper, {"out", odd});
        QVERIFY(process.exec(30000));
        QCOMPARE(QString::fromUtf8(process.allStandardOutput()), odd);
    }

    void nonZeroExitReadsStandardError()
    {
        const QStringList arguments = {"err", "broken pipe\n", "exit", "3"};
        SyncSubprocess process(helper, arguments);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(exitedWithError(arguments, 3)));
        QTest::ignoreMessage(QtWarningMsg, "subprocess stderr \"broken pipe\\n\"");
        QVERIFY(!process.exec(30000));
        QCOMPARE(process.exitCode(), 3);
        QCOMPARE(process.allStandardError(), QByteArray());
    }

    void standardErrorTextEndsAtZeroByte()
    {
        const QStringList arguments = {"err", "before", "zero", "err", "after", "exit", "1"};
        SyncSubprocess process(helper, arguments);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(exitedWithError(arguments, 1)));
        QTest::ignoreMessage(QtWarningMsg, "subprocess stderr \"before\"");
        QVERIFY(!process.exec(30000));
    }

    void crashIsFailure()
    {
        SyncSubprocess process(helper, {"crash"});
        process.setLogLevel(QtCriticalMsg);
        QVERIFY(!process.exec(30000));
    }

    void crashIsLoggedAsCrash()
    {
        SyncSubprocess process(helper, {"crash"});
        MessageCapture log;
        QVERIFY(!process.exec(30000));
        QCOMPARE(log.all().size(), 2);
        QVERIFY2(log.all().at(0).contains(QLatin1String("QProcess::CrashExit")), qPrintable(log.all().at(0)));
    }

    void logLevelGatesWarnings_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("logs");
        QTest::newRow("debug") << int(QtDebugMsg) << true;
        QTest::newRow("warning") << int(QtWarningMsg) << true;
        QTest::newRow("critical") << int(QtCriticalMsg) << false;
        QTest::newRow("fatal") << int(QtFatalMsg) << false;
        QTest::newRow("info") << int(QtInfoMsg) << false;
    }

    void logLevelGatesWarnings()
    {
        QFETCH(int, level);
        QFETCH(bool, logs);
        SyncSubprocess failing(helper, {"err", "x", "exit", "2"});
        failing.setLogLevel(QtMsgType(level));
        SyncSubprocess missing(QStringLiteral("/nonexistent/zuredi-no-such-program"), {});
        missing.setLogLevel(QtMsgType(level));
        MessageCapture log;
        QVERIFY(!failing.exec(30000));
        QVERIFY(!missing.exec(30000));
        QCOMPARE(log.all().size(), logs ? 3 : 0);
        // Standard error is read for the warning whatever the level.
        QCOMPARE(failing.allStandardError(), QByteArray());
    }

    void missingProgramFailsToStart()
    {
        const QString program = QStringLiteral("/nonexistent/zuredi-no-such-program");
        SyncSubprocess process(program, {"a"});
        QString expected;
        QDebug(&expected) << "subprocess failed to start:" << program << QStringList {"a"} << QProcess::FailedToStart;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
        QVERIFY(!process.exec(30000));
    }

    void programWithBlankIsNotSplit()
    {
        const QString program = helper + QStringLiteral(" exit 0");
        QString expected;
        QDebug(&expected)
            << "SycnSubprocess: looks like supplied command has arguments. These should be passed separately"
            << program;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
        SyncSubprocess process(program, {});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^subprocess failed to start:")));
        QVERIFY(!process.exec(30000));
    }

    void timeoutKillsTheProgram()
    {
        const QStringList arguments = {"pid", "sleep", "600000"};
        SyncSubprocess process(helper, arguments);
        QString expected;
        QDebug(&expected) << "subprocess failed to finish:" << helper << arguments << QProcess::Timedout;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
        // Long enough for a sanitizer build to start and print its pid on a loaded machine; the
        // program itself would sleep for ten minutes.
        QVERIFY(!process.exec(3000));

        // The program has gone already, before the runner is destroyed.
        bool ok = false;
        const qint64 pid = process.allStandardOutput().trimmed().toLongLong(&ok);
        QVERIFY(ok);
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    void inputEndsInsteadOfBlocking()
    {
        SyncSubprocess process(helper, {"stdin"});
        QVERIFY(process.exec(30000));
        QCOMPARE(process.bracketedOutput(), QStringLiteral("0"));
    }

    void bracketedOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "noise[[BEGIN]]answer[[END]]more"
                               << "answer";
        QTest::newRow("across lines") << "log\n[[BEGIN]]line 1\nline 2\n[[END]]\n"
                                      << "line 1\nline 2\n";
        QTest::newRow("two end markers") << "[[BEGIN]]a[[END]]b[[END]]c"
                                         << "a[[END]]b";
        QTest::newRow("two begin markers") << "[[BEGIN]]a[[BEGIN]]b[[END]]"
                                           << "a[[BEGIN]]b";
        QTest::newRow("utf-8") << QString::fromUtf8("[[BEGIN]]Gr\xc3\xbc\xc3\x9f\x65[[END]]")
                               << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f\x65");
        QTest::newRow("no begin") << "answer[[END]]" << QString();
        QTest::newRow("end before begin") << "[[END]]answer[[BEGIN]]" << QString();
        QTest::newRow("lower case") << "[[begin]]answer[[end]]" << QString();
        QTest::newRow("nothing") << "" << QString();
    }

    void bracketedOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        SyncSubprocess process(helper, {"out", output, "err", output});
        QVERIFY(process.exec(30000));
        const QString fromOutput = process.bracketedOutput();
        const QString fromError = process.bracketedErrorOutput();
        QCOMPARE(fromOutput, expected);
        QCOMPARE(fromOutput.isNull(), expected.isNull());
        QCOMPARE(fromError, expected);
        QCOMPARE(fromError.isNull(), expected.isNull());
    }

    void emptyBracketsAreNotNull()
    {
        SyncSubprocess process(helper, {"out", "[[BEGIN]][[END]]"});
        QVERIFY(process.exec(30000));
        const QString text = process.bracketedOutput();
        QVERIFY(!text.isNull());
        QVERIFY(text.isEmpty());
    }

    void bracketedOutputReadsOnce()
    {
        SyncSubprocess process(helper, {"out", "[[BEGIN]]x[[END]]"});
        QVERIFY(process.exec(30000));
        QCOMPARE(process.bracketedOutput(), QStringLiteral("x"));
        QVERIFY(process.bracketedOutput().isNull());
        QCOMPARE(process.allStandardOutput(), QByteArray());
    }

    void largeOutputIsComplete()
    {
        // More than a pipe holds, so the runner must keep reading while it waits.
        const QString chunk(4096, QLatin1Char('x'));
        QStringList arguments;
        for (int i = 0; i < 64; ++i)
            arguments << QStringLiteral("out") << chunk;
        SyncSubprocess process(helper, arguments);
        QVERIFY(process.exec(30000));
        QCOMPARE(process.allStandardOutput().size(), 64 * 4096);
    }

    void destroyingUnusedRunnerIsQuiet()
    {
        MessageCapture log;
        {
            SyncSubprocess process(helper, {});
        }
        QCOMPARE(log.all(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSyncSubprocess)
#include "tst_syncsubprocess.moc"
