// The end at a broken display connection: which of Qt's words say so, and a child that does what
// Qt's X11 platform does at the break (the warning, then exit(1)) with a static of its own and a
// thread still running, its log on or off.
#include "FatalChild.h"

#include "util/logging/Log.h"
#include "util/settings/Settings.h"
#include "util/startup/DisplayBreak.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

// Qt's own words: its look at the connection in the event dispatcher, and its handler of Xlib's
// fatal I/O error.
const char QtLookWords[] = "The X11 connection broke (error 1). Did the X11 server die?";
const char XlibErrorWords[] = "The X11 connection broke: I/O error (code 1)";
const char ChildName[] = "DisplayBreakChild";
const char StateVariable[] = "ZUREDI_DISPLAYBREAK_STATE";

// Made after the end is set up, as the program's statics are: exit() would destroy it.
struct SaysWhenDestroyed
{
    ~SaysWhenDestroyed() { std::fputs("static destroyed\n", stderr); }
};

void sayTold(int result)
{
    std::printf("told: %d\n", result);
    std::fflush(stdout);
}

// What the child does: its log on or off, the end set up, a static made and a thread running,
// then Qt's words and its exit(1).
void breakDisplay(const char *words, bool logOn)
{
    const QString state = qEnvironmentVariable(StateVariable);
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    QCoreApplication::setApplicationName(QLatin1String(ChildName));
    Settings::setConfFile(QDir(state).filePath(QStringLiteral("settings.conf")));
    if (logOn)
        createLog(QStringLiteral("auto"), LogMode::File, 0);
    Util::endAtOnceWhenDisplayBreaks(sayTold, 10000);
    static SaysWhenDestroyed made;
    std::thread([] {
        for (;;)
            ::pause();
    }).detach();
    qWarning("%s", words);
    std::exit(1);
}

FatalCases childCases()
{
    FatalCases cases;
    for (const bool logOn : {true, false}) {
        const QString log = logOn ? QStringLiteral(" log on") : QStringLiteral(" log off");
        cases.insert(QStringLiteral("qt") + log, [logOn] { breakDisplay(QtLookWords, logOn); });
        cases.insert(QStringLiteral("xlib") + log, [logOn] { breakDisplay(XlibErrorWords, logOn); });
    }
    return cases;
}

} // namespace

class TestDisplayBreak : public QObject
{
    Q_OBJECT

private slots:
    void qtsWords_data();
    void qtsWords();
    void endsAsAKill_data();
    void endsAsAKill();
};

void TestDisplayBreak::qtsWords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("broke");
    QTest::newRow("the event dispatcher's look")
        << int(QtWarningMsg) << QByteArray("default") << QString::fromLatin1(QtLookWords) << true;
    QTest::newRow("Xlib's fatal error") << int(QtWarningMsg) << QByteArray("default")
                                        << QString::fromLatin1(XlibErrorWords) << true;
    QTest::newRow("another warning") << int(QtWarningMsg) << QByteArray("default")
                                     << QStringLiteral("QXcbConnection: XCB error: 3 (BadWindow)") << false;
    QTest::newRow("the words inside another")
        << int(QtWarningMsg) << QByteArray("default") << QStringLiteral("quoted: The X11 connection broke") << false;
    QTest::newRow("a library's category")
        << int(QtWarningMsg) << QByteArray("zuredi.util.logging") << QString::fromLatin1(QtLookWords) << false;
    QTest::newRow("no category") << int(QtWarningMsg) << QByteArray() << QString::fromLatin1(QtLookWords) << false;
    QTest::newRow("information") << int(QtInfoMsg) << QByteArray("default") << QString::fromLatin1(QtLookWords)
                                 << false;
    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("default") << QString::fromLatin1(QtLookWords) << false;
}

void TestDisplayBreak::qtsWords()
{
    QFETCH(int, type);
    QFETCH(QByteArray, category);
    QFETCH(QString, message);
    QFETCH(bool, broke);
    QCOMPARE(
        Util::saysDisplayBroke(QtMsgType(type), category.isNull() ? nullptr : category.constData(), message), broke);
}

void TestDisplayBreak::endsAsAKill_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("logOn");
    for (const bool logOn : {true, false}) {
        const QString log = logOn ? QStringLiteral(" log on") : QStringLiteral(" log off");
        QTest::newRow(qPrintable(QStringLiteral("the event dispatcher's look,") + log))
            << QStringLiteral("qt") + log << QString::fromLatin1(QtLookWords) << logOn;
        QTest::newRow(qPrintable(QStringLiteral("Xlib's fatal error,") + log))
            << QStringLiteral("xlib") + log << QString::fromLatin1(XlibErrorWords) << logOn;
    }
}

// Nothing is destroyed under the running thread; the break is told on standard error and, with
// the log on, as the log's one last line, the log archived; the driver is told the exit code.
void TestDisplayBreak::endsAsAKill()
{
    QFETCH(QString, name);
    QFETCH(QString, words);
    QFETCH(bool, logOn);
    QTemporaryDir state;
    QVERIFY(state.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(FatalCaseVariable), name);
    environment.insert(QLatin1String(StateVariable), state.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(!errors.contains("static destroyed"), errors.constData());
    const QString line = QStringLiteral("%1: the display connection broke (%2); the program ends now")
                             .arg(QLatin1String(ChildName), words);
    QVERIFY2(errors.contains(line.toUtf8() + '\n'), errors.constData());
    QCOMPARE(errors.count("The X11 connection broke"), 1);
    const QByteArray said = child.readAllStandardOutput();
    QVERIFY2(said.endsWith("told: 1\n") && said.count("told: ") == 1, said.constData());

    const QDir logs(state.filePath(QStringLiteral("velmorant/logs/%1").arg(QLatin1String(ChildName))));
    const QStringList files = logs.entryList(QDir::Files);
    if (!logOn) {
        QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
        return;
    }
    // Archived, as at any end.
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QStringLiteral("qorm-displaybreakchild-")), qPrintable(files.first()));
    QFile log(logs.filePath(files.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QCOMPARE(text.count("The X11 connection broke"), 1);
    const QByteArray last = ": " + line.toUtf8() + "\n\n\n*************exit***************";
    QVERIFY2(text.startsWith("****************") && text.endsWith(last), text.constData());
    QVERIFY2(text.contains("\n(W) "), text.constData());
}

int main(int argc, char **argv)
{
    const int fatal = runFatalCaseIfAsked(childCases());
    if (fatal >= 0)
        return fatal;
    QCoreApplication application(argc, argv);
    TestDisplayBreak test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_displaybreak.moc"
