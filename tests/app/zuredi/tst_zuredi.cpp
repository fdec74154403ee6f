/*
 * The tests here start a separate process in a fresh temporary home, wait for it to end and
 * compare what it left behind. One helper does the running: it points the home and XDG folders
 * into that temporary folder and gathers exit code, standard error and log files into one result,
 * which the tests then check. The caller owns the home, so two runs that share one also share
 * settings and logs. A table of cases drives the checks on options and on log files that cannot be
 * opened; the other tests have one scenario each.
 */
#include "util/app/Build.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built program in a private home and checks what it prints, how it ends and
// which log files it leaves. A run that reaches the login is the start-up child's, whose login
// is cancelled, as the program's own dialog would wait for a user.
class TestZuredi : public QObject
{
    Q_OBJECT

private slots:
    void exitCodesAndOutput_data();
    void exitCodesAndOutput();
    void firstStartSwitchesLoggingOn();
    void failedLogFileIsReported_data();
    void failedLogFileIsReported();
    void otherFileNamedByLogIsKept();
    void settingsFolderInPlaceOfFile();
    void settingsPrintedOnce();
};

namespace {

// The usage text: the parser's own options first and the start-up's last, in this order. Between
// them stand the options that libraries register as they are loaded, in the order the program's
// libraries initialise (the link order of a static program, the load order of shared ones).
const QStringList kUsage {
    QStringLiteral("Usage: \"zuredi\" [options]"),
    QStringLiteral("Options:"),
    QStringLiteral("  -help                  this help"),
    QStringLiteral("  -v                     version information"),
    QStringLiteral("  -log                   Specify log file, filename optional"),
    QStringLiteral("  -process               Specify process log file, filename optional"),
    QStringLiteral("  -reset                 Restores default settings"),
    QStringLiteral("  -debug-query           Enable MySQL query logging "),
};
// The order within this list is not checked, but its size is: an option that a library newly
// registers fails the help rows until its line, with the exact spacing, is added here.
const QStringList kRegisteredOptions {
    QStringLiteral("  -all_search_results    show all results, irrespective of their mediaspace"),
    QStringLiteral("  -template              Custom MetaData template to use"),
    QStringLiteral("  -sso                   sso server IP address"),
    QStringLiteral("  -fakedevices           Paths to treat as devices"),
    QStringLiteral("  -scan                  scan server IP address"),
    QStringLiteral("  -automation            automation server IP address"),
    QStringLiteral("  -admin                 admin server IP address"),
    QStringLiteral("  -database              database server IP address"),
    QStringLiteral("  -ingest                ingest servers IP addresses"),
    QStringLiteral("  -tovax                 tovax ingest servers IP addresses"),
    QStringLiteral("  -proxy                 proxy server IP address"),
    QStringLiteral("  -files                 files server IP address"),
    QStringLiteral("  -orl                   ORL server IP address"),
    QStringLiteral("  -api                   API server IP address"),
    QStringLiteral("  -pelorin               Pelorin server IP address"),
    QStringLiteral("  -nogl                  disable OpenGL use"),
};

// The defaults double as the failure result. A run that did not start, crashed or timed out keeps
// exit code -1 and empty texts, so a test that expects 0 or 1 fails on it.
struct Run
{
    int exitCode = -1;
    QString errorText;
    QStringList errorLines;
    QString logText; // every log file the run left, joined
    // Bare names in sorted order, taken from logFolder alone. A log that -log sends elsewhere does
    // not show up here or in logText.
    QStringList logFiles;
};

// The "state" part must match the XDG_STATE_HOME that runProgram sets. If they drift apart, logs
// go unseen and the tests that expect none pass for the wrong reason.
QString logFolder(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("state/velmorant/logs/Zuredi"));
}

// Chooses the executable: NotReached runs the program itself, Cancelled the start-up child.
enum class Login { NotReached, Cancelled };

// Blocks until the process ends. The logs are read from the home afterwards, so a second run in
// the same home also picks up log files still there from the first.
Run runProgram(const QTemporaryDir &home, const QStringList &arguments, Login login = Login::Cancelled)
{
    Run run;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program's messages in Qt's plain default form, and its files in the private home.
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    // Rules inherited from the caller's shell could switch message categories off and hide lines
    // that the tests look for.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("STARTUP_CHILD_LOGIN"), QStringLiteral("cancel"));
    // OpenAL Soft's null output, so that a run needs no sound device.
    environment.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
    program.setProcessEnvironment(environment);
    program.start(
        login == Login::Cancelled ? QStringLiteral(STARTUP_CHILD) : QStringLiteral(ZUREDI_PROGRAM), arguments);
    // False also when the process could not be started. After a timeout, leaving this scope
    // destroys the QProcess, which kills the child, so no stray process keeps using the home.
    if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = program.exitCode();
    run.errorText = QString::fromUtf8(program.readAllStandardError());
    // Empty lines are kept, and the version rows rely on that: their first expected line is an
    // empty one.
    run.errorLines = run.errorText.split(QLatin1Char('\n'));
    const QDir logs(logFolder(home));
    run.logFiles = logs.entryList({QStringLiteral("qorm-*.log")}, QDir::Files, QDir::Name);
    for (const QString &name : run.logFiles) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            run.logText += QString::fromUtf8(file.readAll());
    }
    return run;
}

// The lines appear in this order, others may stand between them.
bool containsInOrder(const QStringList &haystack, const QStringList &needles)
{
    // Counts the needles matched so far, comparing whole lines. For needles a, b the lines a, x, b
    // take it from 0 to 1, leave it at 1, then take it to 2, which is a match; the lines b, a end
    // at 1, which is not. An empty needle list matches everything.
    int at = 0;
    for (const QString &line : haystack) {
        if (at < needles.size() && line == needles.at(at))
            ++at;
    }
    return at == needles.size();
}

} // namespace

// "report" says whether the run must leave the "Release:" text in a log; where it is false, the
// run must leave no log file at all. "reachesLogin" picks the executable and has to be true for a
// run that gets as far as the login, or it would wait there until the timeout.
void TestZuredi::exitCodesAndOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("reachesLogin");

    const QStringList version {
        QString(), QStringLiteral("\"Zuredi\""), QStringLiteral("Build \"%1\"").arg(Build::applicationVersion())};
    QTest::newRow("version") << QStringList {"-v"} << 0 << version << false << false;
    QTest::newRow("help") << QStringList {"-help"} << 0 << kUsage << false << false;
    QTest::newRow("version and help") << QStringList {"-v", "-help"} << 0 << version + kUsage << false << false;
    QTest::newRow("version ignores -log") << QStringList {"-v", "-log"} << 0 << version << false << false;
    QTest::newRow("unknown option") << QStringList {"-bogus"} << 1
                                    << QStringList {QStringLiteral("WARNING: Invalid option \"bogus\"")} + kUsage
                                    << false << false;
    // One dash is taken off and the rest is the name, so "--log" is looked up as "-log" and
    // refused, unlike "-log".
    QTest::newRow("double dash names another option")
        << QStringList {"--log"} << 1 << QStringList {QStringLiteral("WARNING: Invalid option \"-log\"")} + kUsage
        << false << false;
    QTest::newRow("unknown option stops -help")
        << QStringList {"-x", "-help"} << 1 << QStringList {QStringLiteral("WARNING: Invalid option \"x\"")} + kUsage
        << false << false;
    QTest::newRow("log") << QStringList {"-log"} << 0 << QStringList {QStringLiteral("Release:")} << true << true;
}

void TestZuredi::exitCodesAndOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(bool, report);
    QFETCH(bool, reachesLogin);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const Run run = runProgram(home, arguments, reachesLogin ? Login::Cancelled : Login::NotReached);
    QVERIFY2(run.exitCode == exitCode,
        qPrintable(QStringLiteral("exit code %1\n%2").arg(run.exitCode).arg(run.errorLines.join('\n'))));
    QVERIFY2(containsInOrder(run.errorLines, lines), qPrintable(run.errorLines.join('\n')));
    // Holds for the rows whose expected lines end with the usage text. A shorter list, such as the
    // three version lines, cannot equal the eight of kUsage.
    if (lines.mid(lines.size() - kUsage.size()) == kUsage) {
        // Each registered option once, between the parser's options and the start-up's.
        const int first = run.errorLines.indexOf(kUsage.at(3));
        // Entries 3 and 4 are the -v and -log lines. Both were found by the order check above, so
        // neither index is -1.
        const int last = run.errorLines.indexOf(kUsage.at(4));
        for (const QString &option : kRegisteredOptions) {
            QVERIFY2(run.errorLines.count(option) == 1, qPrintable(option));
            const int at = run.errorLines.indexOf(option);
            QVERIFY2(at > first && at < last, qPrintable(run.errorLines.join('\n')));
        }
        // Catches a line in between that is not in the list: with 16 options and -v at index 10,
        // -log must stand at 27, as 27 - 10 - 1 = 16.
        QCOMPARE(last - first - 1, kRegisteredOptions.size());
    }
    QCOMPARE(run.logText.contains(QStringLiteral("Release:")), report);
    if (!report)
        QVERIFY2(run.logFiles.isEmpty(), qPrintable(run.logFiles.join(' ')));
}

void TestZuredi::firstStartSwitchesLoggingOn()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Run run = runProgram(home, {});
    QCOMPARE(run.exitCode, 0);
    // No -log, but the first start records "logging" as on and the rest of the run is logged.
    QVERIFY(run.logText.contains(QStringLiteral("logging enabled via settings")));
    // That text belongs to the report that -log asks for; logging switched on by the settings goes
    // without it.
    QVERIFY(!run.logText.contains(QStringLiteral("Release:")));
    QFile conf(home.filePath(QStringLiteral("config/velmorant/qorm/Zuredi.conf")));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    // Looks for the key alone, not for its value.
    QVERIFY(conf.readAll().contains("logging="));

    // An error with -log writes the error and the usage to the log file too.
    run = runProgram(home, {QStringLiteral("-log"), QStringLiteral("-bogus")});
    QCOMPARE(run.exitCode, 1);
    // The log has the option in single quotes, while standard error has it in double quotes. The
    // first run had no arguments, so this line can come from the second run alone, even though
    // both share a home.
    QVERIFY2(run.logText.contains(QStringLiteral("WARNING: Invalid option 'bogus'")), qPrintable(run.logText));
    QVERIFY(run.logText.contains(QStringLiteral("Usage:")));
}

void TestZuredi::failedLogFileIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // the name as the warning shows it
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("withBadOption");
    QTest::newRow("missing folder") << "/nonexistent-folder/x.log"
                                    << "/nonexistent-folder/x.log"
                                    << "No such file or directory" << false;
    // Far beyond the 255 bytes a Linux file name may have. The characters are ASCII, so 5000 of
    // them are also the 5000 bytes that the warning states.
    const QString longName = QString(5000, QLatin1Char('n'));
    QTest::newRow("name too long") << longName << QString(1024, QLatin1Char('n')) + "... (5000 bytes)"
                                   << "File name too long" << false;
    // Two errors at once: the log file's must still be reported, and exactly once.
    QTest::newRow("with a bad option too") << "/nonexistent-folder/x.log"
                                           << "/nonexistent-folder/x.log"
                                           << "No such file or directory" << true;
}

void TestZuredi::failedLogFileIsReported()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QFETCH(bool, withBadOption);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QStringList arguments {QStringLiteral("-log"), name};
    if (withBadOption)
        arguments << QStringLiteral("-bogus");
    const Run run = runProgram(home, arguments);
    QCOMPARE(run.exitCode, 1);
    const QString warning = QStringLiteral("WARNING: Cannot open the log file \"%1\": %2").arg(shown, reason);
    QVERIFY2(run.errorText.count(warning) == 1, qPrintable(run.errorText.left(4000)));
    // The name is echoed once, cut to 1 KiB.
    QCOMPARE(run.errorText.count(shown.left(1024)), 1);
    QVERIFY(run.logFiles.isEmpty());
    QVERIFY(!run.errorText.contains(QStringLiteral("Release:")));
}

void TestZuredi::otherFileNamedByLogIsKept()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString notes = home.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("my notes\n");
    // Closing flushes the text to disk before the program looks at the file, and lets the same
    // QFile be opened for reading later.
    file.close();

    const Run run = runProgram(home, {QStringLiteral("-log"), notes});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errorText.contains(notes
                 + QStringLiteral(" is not a log file of this program: it is kept, and the log goes to ")
                 + home.filePath(QStringLiteral("notes-1.txt"))),
        qPrintable(run.errorText.left(4000)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("my notes\n"));
    // The log went beside it and was archived under the numbered name.
    const QStringList logs = QDir(home.path()).entryList({QStringLiteral("notes-1-*.txt")}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    // Read directly, because this log lies outside the folder that runProgram collects from.
    QFile log(home.filePath(logs.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Release:"));
}

void TestZuredi::settingsFolderInPlaceOfFile()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString conf = home.filePath(QStringLiteral("config/velmorant/qorm/Zuredi.conf"));
    // Creates a folder at the very path where the settings file belongs.
    QVERIFY(QDir().mkpath(conf));
    // Sets mode 0755 explicitly, so the starting point does not depend on the umask.
    QFile::setPermissions(conf,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    // Read back rather than compared with the flags above, since QFile::permissions also reports
    // flags for the current user.
    const QFile::Permissions before = QFile::permissions(conf);

    const Run run = runProgram(home, {});
    QCOMPARE(run.exitCode, 1);
    const QString message
        = QStringLiteral("the settings file \"%1\" is a folder: settings can be neither read nor kept").arg(conf);
    QVERIFY2(run.errorText.count(message) == 1, qPrintable(run.errorText.left(4000)));
    QCOMPARE(QFile::permissions(conf), before);
    QVERIFY(QFileInfo(conf).isDir());
}

void TestZuredi::settingsPrintedOnce()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const Run run = runProgram(home, {QStringLiteral("-log")});
    QCOMPARE(run.exitCode, 0);
    // Counted over all log files joined, so a second copy in another file would fail too.
    QCOMPARE(run.logText.count(QStringLiteral("Local Settings (")), 1);
    QCOMPARE(run.errorText.count(QStringLiteral("Local Settings (")), 1);
}

// This process needs no display of its own, as the program under test runs in a child process.
QTEST_GUILESS_MAIN(TestZuredi)
#include "tst_zuredi.moc"
