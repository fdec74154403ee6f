/*
 * Runs the log writer and the main message log against real folders under one temporary root, and
 * compares the file names and bytes they leave with exact expectations. The clock is pinned, so
 * stamps in lines, headers and archive names are constants; a test that needs time to pass moves
 * fakeTime() itself. init() resets the clock, the size limit and the folders before a test, and
 * cleanup() closes the main log and puts QTest's message handler back, even after a failed check.
 * Some tests drive a LogFile directly in the "files" folder; others go through createLog() and
 * Qt's message functions, with StdCapture holding what reaches the standard streams.
 */
#include "LogTestSupport.h"
#include "TestFifo.h"

#include "util/logging/Log.h"
#include "util/logging/LogFile.h"
#include "util/logging/LogWriter.h"
#include "util/settings/Settings.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <vector>

using namespace LogTest;

// A message logged through this category carries its name as context: "qt.network: disk full" in
// the file, but "qt.networkdisk full" in the plain console echo, which puts nothing between the
// two.
Q_LOGGING_CATEGORY(lcNetwork, "qt.network")
Q_LOGGING_CATEGORY(lcOdd, "cat%4")

namespace {

// Rotation limit of the main log in bytes. init() sets it to 12582912 (12 * 1024 * 1024), which
// the ordinary tests never reach; a test that wants rotation sets a small value before
// createLog().
const Settings::Key MaxSizeKey("log/max-log-file-size");
// Time between two samples of the process log. processLog() sets it low to get samples quickly and
// then high to keep the sampler quiet.
const Settings::Key IntervalKey("log/process-log-interval");

// Drops whatever it is given; setOverride() installs it for the length of one call.
void swallowMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

// Sets an in-memory override; the store's note that the tests run as root is not wanted here.
void setOverride(const Settings::Key &key, const QVariant &value)
{
    // qInstallMessageHandler() returns the handler it replaces. Putting that one back, and not a
    // default, leaves whichever was active, QTest's or a log's, in charge after the call.
    const QtMessageHandler previous = qInstallMessageHandler(swallowMessage);
    Settings::instance()->setValue(key, value, Settings::MemoryStore);
    qInstallMessageHandler(previous);
}

// Logs a block of numbered lines from one thread.
class LineWriter : public QThread
{
public:
    LineWriter(int id, int count)
        : m_id(id)
        , m_count(count)
    {
    }

protected:
    // Runs in the new thread once start() is called, so the writers' messages reach the one main
    // log at the same time.
    void run() override
    {
        for (int i = 0; i < m_count; ++i)
            qWarning("thread %d line %d payload-%%1-%%2", m_id, i);
        // Qt's join is not seen by the thread checker: the test takes this over after wait().
        Thread::handOver(this);
    }

private:
    // Written into each line together with the line's number. The pair is unique over all writers,
    // which lets the test find lines that are doubled, out of order or left out.
    int m_id;
    int m_count;
};

// Logs until told to stop.
class BusyWriter : public QThread
{
public:
    // Set by the test's thread and read here before each message, hence atomic. A message already
    // begun when it is set is still finished and counted.
    std::atomic<bool> stop {false};
    // Messages whose qWarning() call has returned. The test reads it while the thread runs, to
    // know that logging is under way, and again after wait(), when it is the exact total to look
    // for.
    std::atomic<int> written {0};

protected:
    void run() override
    {
        while (!stop) {
            // The number logged is the count before this message, so the first line is "busy 0".
            // Counting after the call means that a counted message has already been handed to the
            // message handler.
            qWarning("busy %d", written.load());
            ++written;
        }
        // Pairs with Thread::takeOver() after wait(), as in LineWriter.
        Thread::handOver(this);
    }
};

} // namespace

// QTest calls the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row, with init() before
// and cleanup() after each of those runs.
class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lineFormat_data();
    void lineFormat();
    void contextText();
    void realClockLinesMoveWithEachSecond();
    void baseName_data();
    void baseName();
    void archiveNames();
    void logFolders();

    void logFileHeaderBodyFooterAndArchive();
    void logFileRotatesAtLimit();
    void logFileNegativeLimitNeverRotates();
    void limitsBeyond32Bits();
    void logFileRotationWithoutArchive();
    void logFolderKeepsTheNewestArchives();
    void rotationsWithoutArchiveAreBoundedToo();
    void logFileAppendsWithoutArchiveAndMeasuresOldContent();
    void logFileWithoutHeader();
    void leftOverFileIsArchived_data();
    void leftOverFileIsArchived();
    void otherFilesAreKept_data();
    void otherFilesAreKept();
    void notAFileIsLeftAlone_data();
    void notAFileIsLeftAlone();
    void emptyFileIsUsed();
    void rotationLeavesOtherFileAlone();
    void logAnotherRunWritesIsLeftAlone();
    void leftOverWhoseArchiveNameIsTaken();
    void writersStartedAtOnceEndOnTwoFiles_data();
    void writersStartedAtOnceEndOnTwoFiles();
    void closingUnopenedWriterDoesNothing();
    void logFileMisuse();
    void logFileInMissingFolderReportsFailure();

    void mainLogLines();
    void mainLogNames_data();
    void mainLogNames();
    void mainLogDebugNameAddsContext();
    void mainLogFallsBackToTemporaryFolder();
    void fallbackLogRotatesAndClosesItsOwnFile();
    void unwritableLogGoesToStandardError_data();
    void unwritableLogGoesToStandardError();
    void fileSizeLimitLeavesTheProgramRunning();
    void closeLogAtOnceEndsAndArchivesTheLog();
    void mainLogWithEmptyName();
    void mainLogKeepsOtherFileInLogFolder_data();
    void mainLogKeepsOtherFileInLogFolder();
    void canOpenLog_data();
    void canOpenLog();
    void consoleEcho();
    void consolePlainEcho();
    void mainLogRotatesWholeLinesFromThreads();
    void closeLogWhileThreadsLog();
    void stdOutputHandler();

    // Declared last and so run last. It ends with the process log pointed at a file in "files", a
    // folder that init() empties.
    void processLog();

private:
    void restoreTestHandler();
    // The first folder logDirs() returns is the one under the state folder; the second is the
    // temporary folder, used when a log cannot be opened in the first. logFolders() checks that
    // the first exists once logDirs() has returned, so tests put files there without making it.
    QString logFolder() const { return logDirs("qorm").first().path(); }

    // Holds all that this test program logs: "state" for the main log, "tmp" for fallback logs and
    // stream captures, "files" for logs opened directly. QTemporaryDir deletes it with its
    // contents when the test object goes.
    QTemporaryDir m_root;
    // The handler QTest installed, fetched before a log takes over. Null until initTestCase() has
    // run.
    QtMessageHandler m_testHandler = nullptr;
};

// Runs once, before the other slots. The folders have to exist before setUpLogTests() points
// XDG_STATE_HOME and TMPDIR at them, since StdCapture's temporary files are made in "tmp" and
// QTemporaryFile does not create the folder it uses.
void TestLogFile::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Made here with ordinary permissions, ahead of the first logDirs() call. logFolders() relies
    // on that: it expects this folder to stay readable by others while those made below it are
    // their owner's only.
    QVERIFY(QDir(m_root.path()).mkpath("state"));
    QVERIFY(QDir(m_root.path()).mkpath("tmp"));
    QVERIFY(QDir(m_root.path()).mkpath("files"));
    m_testHandler = setUpLogTests(m_root, m_root.filePath("tmp"));
}

void TestLogFile::init()
{
    // Some tests move the clock. The stamps expected elsewhere, such as 20240502.140307250, hold
    // only if each test starts from this value.
    fakeTime() = QDateTime(QDate(2024, 5, 2), QTime(14, 3, 7, 250));
    setOverride(MaxSizeKey, 12582912);
    // Covers both places a main log can go to, so that a file from an earlier test is not taken
    // for the leftover of an earlier run and archived. The earlier log was closed by cleanup(), so
    // none is emptied away under its writer.
    for (const QDir &folder : logDirs("qorm"))
        emptyFolder(folder);
    emptyFolder(QDir(m_root.filePath("files")));
}

// QTest calls this after a failed check too, when the test has returned before its own closeLog().
// It therefore also runs with no log open, after tests that use LogFile alone or closed the main
// log themselves. The test's captures are destroyed by then, so what closing prints goes to the
// real streams.
void TestLogFile::cleanup()
{
    closeLog();
    restoreTestHandler();
}

// A null function selects the real clock again.
void TestLogFile::cleanupTestCase()
{
    LogClock::setNowFunction(nullptr);
}

// After closeLog(), messages go to standard error and not to QTest. Tests that close the log
// themselves call this straight afterwards, so that what follows is reported the usual way; the
// second call from cleanup() only installs the same handler again.
void TestLogFile::restoreTestHandler()
{
    qInstallMessageHandler(m_testHandler);
}

// The message type travels through the table as an int and is cast back in lineFormat(). Each line
// is the type's letter in brackets, the stamp, the context if there is one, and the message.
void TestLogFile::lineFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("contextText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");

    QTest::newRow("warning") << int(QtWarningMsg) << ""
                             << "disk full"
                             << "(W) 2024-05-02 14:03:07.250: disk full";
    // A context is followed by a colon and a blank. The row above has an empty context and must
    // show no trace of that separator.
    QTest::newRow("category") << int(QtWarningMsg) << "qt.network"
                              << "disk full"
                              << "(W) 2024-05-02 14:03:07.250: qt.network: disk full";
    QTest::newRow("debug") << int(QtDebugMsg) << ""
                           << "d"
                           << "(D) 2024-05-02 14:03:07.250: d";
    QTest::newRow("critical") << int(QtCriticalMsg) << ""
                              << "c"
                              << "(C) 2024-05-02 14:03:07.250: c";
    QTest::newRow("fatal") << int(QtFatalMsg) << ""
                           << "f"
                           << "(F) 2024-05-02 14:03:07.250: f";
    QTest::newRow("info") << int(QtInfoMsg) << ""
                          << "i"
                          << "(I) 2024-05-02 14:03:07.250: i";
    // Chained arg() calls would take a marker in text inserted earlier for one of their own and
    // fill it with the next argument. This row and the next want "%1", "%2" and "%4" back exactly
    // as they went in.
    QTest::newRow("placeholder in message") << int(QtWarningMsg) << ""
                                            << "rate %1 of %2"
                                            << "(W) 2024-05-02 14:03:07.250: rate %1 of %2";
    QTest::newRow("placeholder in context") << int(QtWarningMsg) << "cat%4"
                                            << "msg"
                                            << "(W) 2024-05-02 14:03:07.250: cat%4: msg";
}

void TestLogFile::lineFormat()
{
    QFETCH(int, type);
    QFETCH(QString, contextText);
    QFETCH(QString, message);
    QFETCH(QString, line);
    QCOMPARE(formatLogLine(QtMsgType(type), contextText, message), line);
}

// The second argument chooses between two forms. With false only the category is given, and
// nothing for "default" or for none at all; with true the text has file, line, function and
// category between tabs.
void TestLogFile::contextText()
{
    const QMessageLogContext bare(nullptr, 0, nullptr, "default");
    QCOMPARE(messageContextText(bare, false), QString());
    // Null file and function become empty text, while line number 0 is still written. In this form
    // "default" is not left out.
    QCOMPARE(messageContextText(bare, true), QString("\t#L0\t\tdefault\t"));

    const QMessageLogContext full("src/a.cpp", 42, "void f()", "qt.network");
    QCOMPARE(messageContextText(full, false), QString("qt.network"));
    QCOMPARE(messageContextText(full, true), QString("\tsrc/a.cpp#L42\tvoid f()\tqt.network\t"));

    // Markers in file, function and category at once: each must survive the insertion of the ones
    // after it.
    const QMessageLogContext odd("%1.cpp", 7, "%2", "%3");
    QCOMPARE(messageContextText(odd, true), QString("\t%1.cpp#L7\t%2\t%3\t"));

    // A default-constructed context has a null category, unlike the "default" one above, and it
    // too must give empty text.
    const QMessageLogContext none;
    QCOMPARE(messageContextText(none, false), QString());
}

void TestLogFile::realClockLinesMoveWithEachSecond()
{
    // Null selects the real clock, the one source of time the other tests never exercise.
    LogClock::setNowFunction(nullptr);
    // A failing check returns from the middle of the function. The guard pins the clock on
    // whichever way out is taken, so the tests after this one see the fixed time.
    const auto pinAgain = qScopeGuard([] { LogClock::setNowFunction(fakeNow); });

    // Every stamp lies between the real times read just before and just after its line; the
    // lines go on until the real clock has passed into another second.
    QSet<QString> seconds;
    // Set when a stamp falls outside its two real times. It ends the waiting at once, and the
    // check after the loop then fails with this text.
    QString outside;
    // Returns true when there is nothing more to wait for: either a stamp was wrong, or stamps
    // from two different seconds have been seen.
    const auto nextLine = [&] {
        const QString before = lineTimeStamp(QDateTime::currentDateTime());
        const QString line = formatLogLine(QtWarningMsg, QString(), QStringLiteral("tick"));
        const QString after = lineTimeStamp(QDateTime::currentDateTime());
        // Skips "(W) ", which is four characters, and takes as many characters as a stamp has.
        const QString stamp = line.mid(4, before.size());
        // Stamps run from year to millisecond in fixed widths, so comparing them as text compares
        // the times.
        if (stamp < before || stamp > after)
            outside = QStringLiteral("%1 not within %2 to %3").arg(line, before, after);
        // The first 19 characters are the stamp without its milliseconds, such as "2024-05-02
        // 14:03:07".
        seconds.insert(stamp.left(19));
        return !outside.isEmpty() || seconds.size() > 1;
    };
    // The macro evaluates the expression again and again until it is true, and each evaluation
    // formats one more line. Two different seconds turn up after about one second at most, so the
    // limit of five is reached only if the stamps stand still.
    QTRY_VERIFY_WITH_TIMEOUT(nextLine(), 5000);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
}

// The expected base is lower case, without "qorm" in front, however it is written and even when
// repeated, and without "Server" at the end: "QORMqormTool" gives "tool".
void TestLogFile::baseName_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("base");
    QTest::newRow("zuredi server") << "QormZurediServer"
                                   << "zuredi";
    QTest::newRow("plain") << "Zuredi"
                           << "zuredi";
    QTest::newRow("repeated") << "QORMqormTool"
                              << "tool";
}

void TestLogFile::baseName()
{
    QFETCH(QString, application);
    QFETCH(QString, base);
    const QString old = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(application);
    const QString result = logBaseName();
    // Put back before the comparison, because a failing QCOMPARE returns at once and the main
    // log's folder is named after the application: later tests would look in another folder.
    QCoreApplication::setApplicationName(old);
    QCOMPARE(result, base);
}

// An archive is named base, stamp, number and suffix. Its stamp is the line's without dashes,
// colons or blank, with one dot between date and time.
void TestLogFile::archiveNames()
{
    const QString stamp = archiveTimeStamp(fakeTime());
    QCOMPARE(stamp, QString("20240502.140307250"));
    QCOMPARE(lineTimeStamp(fakeTime()), QString("2024-05-02 14:03:07.250"));
    QCOMPARE(archiveFileName(QDir("/logs"), "qorm-zuredi", "log", stamp, 2),
        QString("/logs/qorm-zuredi-20240502.140307250.002.log"));
    // Three digits are the least, not the most: 2 is padded to "002", and 1234 is written in full.
    QCOMPARE(archiveFileName(QDir("/logs"), "a", "log", stamp, 1234), QString("/logs/a-20240502.140307250.1234.log"));
    // An invalid time gives an empty stamp. A leftover log whose header holds no readable time is
    // archived under a name of this kind, as leftOverFileIsArchived() checks.
    QCOMPARE(archiveFileName(QDir("/logs"), "a", "log", archiveTimeStamp(QDateTime()), 0), QString("/logs/a-.000.log"));
}

void TestLogFile::logFolders()
{
    const QList<QDir> folders = logDirs("qorm");
    QCOMPARE(folders.size(), 2);
    QCOMPARE(folders.at(0).path(), m_root.filePath("state") + "/velmorant/logs/QormZurediServer");
    QVERIFY(folders.at(0).exists());
    // The folders made for the log are their owner's only; the state folder was there before.
    for (const char *made : {"/velmorant", "/velmorant/logs", "/velmorant/logs/QormZurediServer"})
        QCOMPARE(QFile::permissions(m_root.filePath("state") + made),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ExeUser);
    QVERIFY(QFile::permissions(m_root.filePath("state")) & QFile::ReadOther);
    QCOMPARE(folders.at(1).path(), m_root.filePath("tmp"));
    // The argument makes no difference to the folders; both names lead to the same two.
    const QList<QDir> again = logDirs("velmorant");
    QCOMPARE(again.size(), 2);
    QCOMPARE(again.at(0).path(), folders.at(0).path());
    QCOMPARE(again.at(1).path(), folders.at(1).path());
}

// Follows one log through its life: open() makes isOpen() true without touching the disk, the
// first write creates the file with its header, and close() adds the footer and renames the file
// to its archive name. Since it is renamed and not copied, the folder holds one file at each step.
void TestLogFile::logFileHeaderBodyFooterAndArchive()
{
    const QDir dir(m_root.filePath("files"));
    LogFile log;
    log.setLogDirectory(dir);
    QVERIFY(!log.isOpen());
    log.open("a.b.log");
    QVERIFY(log.isOpen());
    QCOMPARE(fileNames(dir), QStringList()); // opened by the first write
    log.write("first line\n");
    // The last two bytes before the line end are one UTF-8 letter; they must reach the file
    // unchanged.
    log.write("zweite Zeile \xc3\xa4\n");
    QCOMPARE(fileNames(dir), QStringList("a.b.log"));
    QCOMPARE(readFile(dir.filePath("a.b.log")), header(0) + "first line\nzweite Zeile \xc3\xa4\n");
    log.close();
    QVERIFY(!log.isOpen());
    // Several dots: the base name ends at the first one, the suffix starts at the last.
    QCOMPARE(fileNames(dir), QStringList("a-20240502.140307250.000.log"));
    QCOMPARE(readFile(dir.filePath("a-20240502.140307250.000.log")),
        header(0) + "first line\nzweite Zeile \xc3\xa4\n" + Footer);
}

void TestLogFile::logFileRotatesAtLimit()
{
    const QDir dir(m_root.filePath("files"));
    LogFile log;
    log.setLogDirectory(dir);
    // With a limit of 0, a file holding anything is past it. The check comes before a write, so
    // the first line goes into file 0 and each later one starts a new file. Three writes make two
    // rotations, and close() archives the third file, hence numbers 000 to 002.
    log.setMaximumLogFileSize(0);
    log.open("rot.log");
    for (int i = 0; i < 3; ++i)
        log.write("line " + QByteArray::number(i) + "\n");
    log.close();

    const QStringList names = fileNames(dir);
    QCOMPARE(names,
        QStringList(
            {"rot-20240502.140307250.000.log", "rot-20240502.140307250.001.log", "rot-20240502.140307250.002.log"}));
    QCOMPARE(readFile(dir.filePath(names.at(0))), header(0) + "line 0\n" + RotationLine);
    QCOMPARE(readFile(dir.filePath(names.at(1))), header(1) + "line 1\n" + RotationLine);
    QCOMPARE(readFile(dir.filePath(names.at(2))), header(2) + "line 2\n" + Footer);

    // A limit in bytes: the file is replaced once it has grown past it.
    LogFile sized;
    sized.setLogDirectory(dir);
    // The header is 62 bytes long, which makes the limit 72. After the first line the file has 68
    // bytes, after the second 74, and only the third write finds it too long.
    const int headerSize = header(0).size();
    sized.setMaximumLogFileSize(headerSize + 10);
    sized.open("sized.log");
    sized.write("12345\n"); // header + 6: below the limit
    sized.write("12345\n"); // header + 12: past it after this write
    sized.write("third\n"); // goes to a new file
    QCOMPARE(readFile(dir.filePath("sized-20240502.140307250.000.log")), header(0) + "12345\n12345\n" + RotationLine);
    QCOMPARE(readFile(dir.filePath("sized.log")), header(1) + "third\n");
    sized.close();
}

void TestLogFile::logFileNegativeLimitNeverRotates()
{
    const QDir dir(m_root.filePath("files"));
    LogFile log;
    log.setLogDirectory(dir);
    // A negative limit turns rotation off: 100 lines of 1001 bytes stay in one file, and only
    // close() gives it an archive name.
    log.setMaximumLogFileSize(-1);
    log.open("big.log");
    const QByteArray line(1000, 'x');
    for (int i = 0; i < 100; ++i)
        log.write(line + "\n");
    QCOMPARE(fileNames(dir), QStringList("big.log"));
    log.close();
    QCOMPARE(fileNames(dir), QStringList("big-20240502.140307250.000.log"));
}

void TestLogFile::limitsBeyond32Bits()
{
    // 4 GiB + 10 bytes: cut to 32 bits this would be a limit of 10 bytes.
    const qint64 limit = (Q_INT64_C(1) << 32) + 10;
    const QDir dir(m_root.filePath("files"));
    LogFile log;
    log.setLogDirectory(dir);
    log.setMaximumLogFileSize(limit);
    log.open("wide.log");
    log.write("one\n");
    log.write("two\n");
    QCOMPARE(fileNames(dir), QStringList("wide.log"));
    log.close();

    // The same limit by way of the settings, where it passes through a QVariant. Cut to 10 bytes
    // there, the second message would have made an archive beside the open log.
    setOverride(MaxSizeKey, limit);
    createLog("auto", LogMode::File, 0);
    StdCapture out(stdout);
    qWarning("one");
    qWarning("two");
    out.take();
    QCOMPARE(fileNames(QDir(logFolder())), QStringList("qorm-zuredi.log"));
}

void TestLogFile::logFileRotationWithoutArchive()
{
    const QDir dir(m_root.filePath("files"));
    LogFile log;
    log.setLogDirectory(dir);
    // Without archiving, close() writes the footer and leaves the file at its own name; only a
    // rotation moves a file.
    log.setArchiveOnOpenAndClose(false);
    log.setMaximumLogFileSize(0);
    log.open("plain.log");
    log.write("one\n");
    // The fixed clock deals in local time while the name expected below is in UTC. Converting
    // 16:00:00.005 UTC to local time gives the same name in whatever time zone the test runs.
    fakeTime() = QDateTime(QDate(2024, 5, 2), QTime(16, 0, 0, 5), Qt::UTC).toLocalTime();
    log.write("two\n");
    log.close();
    // The full file is moved to a name with the current UTC time; closing moves nothing.
    QCOMPARE(fileNames(dir), QStringList({"plain-20240502.160000005.log", "plain.log"}));
    QCOMPARE(readFile(dir.filePath("plain-20240502.160000005.log")), header(0) + "one\n" + RotationLine);
    // The second file's header still has the time of the log's start, 14:03:07.250, although it
    // was begun at 16:00. The files of one log share that stamp and differ in their number.
    QCOMPARE(readFile(dir.filePath("plain.log")), header(1) + "two\n" + Footer);
}

// A log that rotates for ever (the parsers once wrote millions of lines) fills its folder with
// no more than the newest archives and the open file; archives of earlier runs count among them,
// and every other file stays.
void TestLogFile::logFolderKeepsTheNewestArchives()
{
    const QDir dir(m_root.filePath("files"));
    // Names that resemble an archive of "bounded.log" but are none: a number or a word where the
    // stamp belongs, the process log and its archive, another base name, another suffix. Clearing
    // old archives must pass over them all.
    const QStringList others {"bounded-1.log", "bounded-process.log", "bounded-process-20200101.000000000.000.log",
        "bounded-notes.log", "bounded.txt", "other-20200101.000000000.000.log", "bounded-20200101.000000000.000.txt"};
    for (const QString &name : others)
        QVERIFY(writeFile(dir.filePath(name), "keep\n"));
    // These two do have the form of archives, the second with the empty stamp of an unreadable
    // header. They sort before the new names, so they are the first to go and are not in the
    // expected list.
    QVERIFY(writeFile(dir.filePath("bounded-20200101.000000000.005.log"), "an earlier run\n"));
    QVERIFY(writeFile(dir.filePath("bounded-.003.log"), "a header without time\n"));

    LogFile log;
    log.setLogDirectory(dir);
    log.setMaximumLogFileSize(0);
    log.open("bounded.log");
    // Three times the kept number, so that both the earlier run's archives and many of this log's
    // own have to be removed.
    const int written = 3 * KeptLogArchives;
    for (int i = 0; i < written; ++i)
        log.write("line " + QByteArray::number(i) + "\n");
    QStringList expected = others;
    // Each write fills a file, so the open one has number written - 1 and the kept archives are
    // the KeptLogArchives numbers before it. If ten were kept, 30 writes would leave archives 019
    // to 028 and the open file, number 029.
    for (int number = written - KeptLogArchives - 1; number < written - 1; ++number)
        expected << QStringLiteral("bounded-20240502.140307250.%1.log").arg(number, 3, 10, QLatin1Char('0'));
    expected << "bounded.log";
    expected.sort();
    QCOMPARE(fileNames(dir), expected);
    QCOMPARE(
        readFile(dir.filePath("bounded.log")), header(written - 1) + "line " + QByteArray::number(written - 1) + "\n");

    // Closing archives the open file as the newest; the oldest kept one goes.
    log.close();
    // In the same example, closing turns the open file into archive 029 and removes 019, so the
    // count stays the same.
    expected.removeAll("bounded.log");
    expected.removeAll(QStringLiteral("bounded-20240502.140307250.%1.log")
                           .arg(written - KeptLogArchives - 1, 3, 10, QLatin1Char('0')));
    expected << QStringLiteral("bounded-20240502.140307250.%1.log").arg(written - 1, 3, 10, QLatin1Char('0'));
    expected.sort();
    QCOMPARE(fileNames(dir), expected);
}

void TestLogFile::rotationsWithoutArchiveAreBoundedToo()
{
    const QDir dir(m_root.filePath("files"));
    LogFile log;
    log.setLogDirectory(dir);
    log.setArchiveOnOpenAndClose(false);
    log.setMaximumLogFileSize(0);
    log.open("plain.log");
    const QDateTime start = QDateTime(QDate(2024, 5, 2), QTime(16, 0, 0, 0), Qt::UTC);
    // Write i comes i milliseconds after 16:00, which gives each rotation a name of its own. With
    // K kept archives, 2K writes make 2K - 1 rotations, numbers 1 to 2K - 1, and the newest K of
    // them, K to 2K - 1, stay.
    for (int i = 0; i < 2 * KeptLogArchives; ++i) {
        fakeTime() = start.addMSecs(i).toLocalTime();
        log.write("line\n");
    }
    log.close();
    QStringList expected {"plain.log"};
    // Each rotation is named by its time; the first write opened the file, rotating nothing.
    for (int i = KeptLogArchives; i < 2 * KeptLogArchives; ++i)
        expected << QStringLiteral("plain-20240502.160000%1.log").arg(i, 3, 10, QLatin1Char('0'));
    expected.sort();
    QCOMPARE(fileNames(dir), expected);
}

void TestLogFile::logFileAppendsWithoutArchiveAndMeasuresOldContent()
{
    const QDir dir(m_root.filePath("files"));
    const QByteArray old = QByteArray(200, 'o') + "\n";
    QVERIFY(writeFile(dir.filePath("keep.log"), old));

    LogFile log;
    log.setLogDirectory(dir);
    log.setArchiveOnOpenAndClose(false);
    // The old content has 201 bytes and the header 62, so the limit is 265. After "new" the file
    // has 267 and the next write rotates. Were the old content not counted, the size would be 66
    // and both lines would end in one file.
    log.setMaximumLogFileSize(old.size() + header(0).size() + 2);
    log.open("keep.log");
    log.write("new\n"); // the old content counts towards the limit
    fakeTime() = fakeTime().addSecs(1);
    log.write("next\n");
    log.close();
    const QStringList names = fileNames(dir);
    QCOMPARE(names.size(), 2);
    // The archive is named by the time of rotation in UTC, which depends on the machine's time
    // zone, so it is found by its place: "keep-" sorts before "keep.". It shows that the new
    // header was put after the old content.
    QCOMPARE(readFile(dir.filePath(names.at(0))), old + header(0) + "new\n" + RotationLine);
    QCOMPARE(readFile(dir.filePath("keep.log")), header(1) + "next\n" + Footer);
}

void TestLogFile::logFileWithoutHeader()
{
    const QDir dir(m_root.filePath("files"));
    LogFile log;
    log.setLogDirectory(dir);
    // This drops the rotation line as well as header and footer, so the files hold the written
    // bytes and nothing else.
    log.setWriteHeaderAndFooter(false);
    log.setMaximumLogFileSize(0);
    log.open("bare.log");
    log.write("one\n");
    log.write("two\n");
    log.close();
    QCOMPARE(readFile(dir.filePath("bare-20240502.140307250.000.log")), QByteArray("one\n"));
    // The counter also advances without headers.
    QCOMPARE(readFile(dir.filePath("bare-20240502.140307250.001.log")), QByteArray("two\n"));
}

void TestLogFile::leftOverFileIsArchived_data()
{
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QString>("archive");
    // The archive is named from the leftover's own first line, not from the present: time
    // 2024-01-01T10:00:00.000 and number 7 become "20240101.100000000.007".
    QTest::newRow("header") << header(7, "2024-01-01T10:00:00.000") << "left-20240101.100000000.007.log";
    // A frame with a part that cannot be read is still taken for a log of this program. An
    // unreadable time leaves the stamp empty, and in the next row an unreadable number counts as
    // 0.
    QTest::newRow("bad time") << header(3, "yesterday") << "left-.003.log";
    QTest::newRow("bad number") << QByteArray("****************2024-01-01T10:00:00.000****x****************\n")
                                << "left-20240101.100000000.000.log";
}

void TestLogFile::leftOverFileIsArchived()
{
    QFETCH(QByteArray, firstLine);
    QFETCH(QString, archive);
    const QDir dir(m_root.filePath("files"));
    QVERIFY(writeFile(dir.filePath("left.log"), firstLine + "old\n"));
    LogFile log;
    log.setLogDirectory(dir);
    log.open("left.log");
    log.write("new\n");
    QCOMPARE(fileNames(dir), QStringList({archive, "left.log"}));
    // The leftover is moved as it is, with no footer added for the run that did not close it. The
    // new log counts from 0 and does not go on from the old number.
    QCOMPARE(readFile(dir.filePath(archive)), firstLine + "old\n");
    QCOMPARE(readFile(dir.filePath("left.log")), header(0) + "new\n");
    log.close();
}

// Each content comes close to a log's header or has nothing of it, and none may be taken for a
// log. The last column is the name the log falls back to: the base with the first number whose
// place it can use.
void TestLogFile::otherFilesAreKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("numberedContent"); // null: no "junk-1.log"
    QTest::addColumn<QString>("logName"); // where the log goes
    const QByteArray text = "hello*\nworld\n";
    QTest::newRow("text") << text << QByteArray() << "junk-1.log";
    // Four stars at either end, where the real header has sixteen.
    QTest::newRow("loose header frame") << QByteArray("****2024-01-01T10:00:00.000****7****\nold\n") << QByteArray()
                                        << "junk-1.log";
    QTest::newRow("header not on the first line") << "notes\n" + header(0) << QByteArray() << "junk-1.log";
    // The frame is right but holds three parts between the stars; a header has two, time and
    // number.
    QTest::newRow("header with three parts")
        << QByteArray("****************a****1****b****************\n") << QByteArray() << "junk-1.log";
    // The length is given because the content begins and ends with a zero byte; without it the
    // constructor would stop at the first and make an empty array.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02*\xff\n\x00", 7) << QByteArray() << "junk-1.log";
    // The file at number 1 is no log either, so it is kept as well and the search goes on to
    // number 2.
    QTest::newRow("numbered name is another file too") << text << QByteArray("mine too\n") << "junk-2.log";
    // An empty QByteArray is not a null one, so this row does create "junk-1.log". An empty file
    // has nothing to lose, and the log uses it.
    QTest::newRow("numbered name is an empty file") << text << QByteArray("") << "junk-1.log";
}

void TestLogFile::otherFilesAreKept()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, numberedContent);
    QFETCH(QString, logName);
    const QDir dir(m_root.filePath("files"));
    QVERIFY(writeFile(dir.filePath("junk.log"), content));
    if (!numberedContent.isNull())
        QVERIFY(writeFile(dir.filePath("junk-1.log"), numberedContent));
    LogFile log;
    log.setLogDirectory(dir);
    log.open("junk.log");
    StdCapture out(stdout);
    StdCapture err(stderr);
    log.write("new\n");
    log.write("more\n");
    const QByteArray errors = err.take();
    out.take();
    const QString notice = dir.filePath("junk.log")
        + " is not a log file of this program: it is kept, and the log goes to " + dir.filePath(logName);
    QCOMPARE(errors, notice.toUtf8() + "\n");
    // The notice goes to standard error and is also the log's first line, so a reader of the log
    // learns why it is not at its usual name.
    QCOMPARE(readFile(dir.filePath(logName)),
        header(0) + "(W) 2024-05-02 14:03:07.250: " + notice.toUtf8() + "\nnew\nmore\n");
    log.close();

    // The other files are as they were; only the log was archived.
    QCOMPARE(readFile(dir.filePath("junk.log")), content);
    if (!numberedContent.isNull())
        QCOMPARE(readFile(dir.filePath("junk-1.log")), numberedContent);
    // The archive is named after the place the log really went to: for "junk-1.log" it is
    // "junk-1-20240502.140307250.000.log".
    const QString archive = QFileInfo(logName).baseName() + "-20240502.140307250.000.log";
    QVERIFY2(fileNames(dir).contains(archive), qPrintable(fileNames(dir).join(' ')));
    QVERIFY(!QFileInfo::exists(dir.filePath(logName)));

    // The next run archives its own log under the numbered name and leaves the other alone.
    QVERIFY(writeFile(dir.filePath(logName), header(4, "2024-01-01T10:00:00.000") + "own\n"));
    LogFile next;
    next.setLogDirectory(dir);
    next.open("junk.log");
    StdCapture out2(stdout);
    StdCapture err2(stderr);
    next.write("next\n");
    err2.take();
    out2.take();
    QCOMPARE(readFile(dir.filePath("junk.log")), content);
    QCOMPARE(readFile(dir.filePath(QFileInfo(logName).baseName() + "-20240101.100000000.004.log")),
        header(4, "2024-01-01T10:00:00.000") + "own\n");
    // Only the end is compared, since this log too begins with a header and the notice about
    // "junk.log".
    QVERIFY(readFile(dir.filePath(logName)).endsWith("next\n"));
    next.close();
}

// A FIFO or a link to a device at the log's name is no log and no file to append to: it is
// neither opened nor waited on, archiving or not, and the log goes beside it.
void TestLogFile::notAFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("archive");
    QTest::newRow("FIFO") << "fifo" << true;
    QTest::newRow("FIFO, appended to without archiving") << "fifo" << false;
    QTest::newRow("link to a device") << "device" << true;
    QTest::newRow("link to a device, appended to without archiving") << "device" << false;
}

void TestLogFile::notAFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(bool, archive);
    const QDir dir(m_root.filePath("files"));
    const QString at = dir.filePath("special.log");
    std::unique_ptr<TestFifo> fifo;
    if (kind == "fifo") {
        fifo = std::make_unique<TestFifo>(at, TestFifo::Held);
        QVERIFY(fifo->made());
    } else {
        QVERIFY(QFile::link("/dev/null", at));
    }
    LogFile log;
    log.setLogDirectory(dir);
    log.setArchiveOnOpenAndClose(archive);
    log.open("special.log");
    StdCapture out(stdout);
    StdCapture err(stderr);
    log.write("new\n");
    log.close();
    const QByteArray errors = err.take();
    out.take();
    const QString numbered = dir.filePath("special-1.log");
    QCOMPARE(errors,
        QFile::encodeName(at) + " is not a log file of this program: it is kept, and the log goes to "
            + QFile::encodeName(numbered) + "\n");
    if (fifo)
        QVERIFY2(fifo->untouched(), "the FIFO was read or written");
    else
        QCOMPARE(QFileInfo(at).symLinkTarget(), QString("/dev/null"));
    // With archiving the log is now "special-1-" with stamp and number; without it, it is still
    // "special-1.log". The pattern fits both, and exactly one of them may be there.
    const QStringList names = fileNames(dir).filter(QRegularExpression("^special-1"));
    QCOMPARE(names.size(), 1);
    QVERIFY(readFile(dir.filePath(names.first())).contains("new\n"));
}

void TestLogFile::emptyFileIsUsed()
{
    // Nothing to lose: the log goes into it.
    const QDir dir(m_root.filePath("files"));
    QVERIFY(writeFile(dir.filePath("empty.log"), ""));
    LogFile log;
    log.setLogDirectory(dir);
    log.open("empty.log");
    StdCapture err(stderr);
    log.write("new\n");
    QCOMPARE(err.take(), QByteArray());
    QCOMPARE(fileNames(dir), QStringList("empty.log"));
    QCOMPARE(readFile(dir.filePath("empty.log")), header(0) + "new\n");
    log.close();
}

void TestLogFile::rotationLeavesOtherFileAlone()
{
    const QDir dir(m_root.filePath("files"));
    QVERIFY(writeFile(dir.filePath("user.txt"), "user data\n"));
    LogFile log;
    log.setLogDirectory(dir);
    log.setMaximumLogFileSize(0);
    log.open("user.txt");
    StdCapture out(stdout);
    StdCapture err(stderr);
    log.write("one\n");
    log.write("two\n");
    log.write("three\n");
    log.close();
    // The place is chosen once, for the log as a whole: the rotations of the second and third line
    // stay with "user-1" and do not look at "user.txt" afresh.
    QCOMPARE(err.take().count("is not a log file of this program"), 1); // said once, not at every rotation
    out.take();
    QCOMPARE(readFile(dir.filePath("user.txt")), QByteArray("user data\n"));
    QCOMPARE(fileNames(dir),
        QStringList({"user-1-20240502.140307250.000.txt", "user-1-20240502.140307250.001.txt",
            "user-1-20240502.140307250.002.txt", "user.txt"}));
    QVERIFY(readFile(dir.filePath("user-1-20240502.140307250.001.txt")) == header(1) + "two\n" + RotationLine);
}

// Two runs of the program on one home, the second started while the first writes its log: the
// second leaves the first's open log alone (it is no leftover to archive) and writes beside it,
// saying so; as both rotate and close, neither moves, archives or removes the other's files, so
// that each run's log keeps every line of that run, in order. (Two writers of one process hold
// their files as two processes do.)
void TestLogFile::logAnotherRunWritesIsLeftAlone()
{
    const QDir dir(m_root.filePath("files"));
    const auto opened = [&dir](LogFile &log) {
        log.setLogDirectory(dir);
        // The header takes 62 bytes and "first 0" with its line end 8, so five such lines make 102
        // and the sixth starts a new file. Both logs therefore rotate several times while the
        // other is open.
        log.setMaximumLogFileSize(100);
        log.open("shared.log");
    };
    QByteArrayList firstLines;
    QByteArrayList secondLines;
    const auto write = [](LogFile &log, QByteArrayList &lines, const QByteArray &line) {
        lines << line;
        log.write(line + "\n");
    };
    StdCapture out(stdout);
    StdCapture err(stderr);
    LogFile first;
    opened(first);
    for (int i = 0; i < 5; ++i)
        write(first, firstLines, "first " + QByteArray::number(i));
    // Gives the second log a start time of its own, 14:04:07.250, by which its archives are told
    // from the first one's below.
    fakeTime() = fakeTime().addSecs(60);
    LogFile second;
    opened(second);
    // The lines alternate, so each log rotates while the other has its file open, which is when
    // one could take away the other's.
    for (int i = 0; i < 20; ++i) {
        write(second, secondLines, "second " + QByteArray::number(i));
        write(first, firstLines, "first " + QByteArray::number(5 + i));
    }
    second.close();
    first.close();
    out.take();
    const QByteArray said = err.take();

    // A run's files, oldest first (archive names sort by start time, then number), and the lines
    // they hold.
    const auto linesIn = [&dir](const QString &form) {
        // Headers, rotation lines, footers and the notice are skipped; only the numbered lines of
        // either run are collected, whichever run's files they are in. A line that strayed into
        // the other's file thus spoils the comparison.
        QByteArrayList lines;
        const QRegularExpression name(QStringLiteral("^%1$").arg(form));
        for (const QString &file : fileNames(dir)) {
            if (!name.match(file).hasMatch())
                continue;
            for (const QByteArray &line : readFile(dir.filePath(file)).split('\n')) {
                if (line.startsWith("first ") || line.startsWith("second "))
                    lines << line;
            }
        }
        return lines;
    };
    QCOMPARE(linesIn(QStringLiteral("shared-20240502\\.140307250\\.\\d{3}\\.log")), firstLines);
    QCOMPARE(linesIn(QStringLiteral("shared-1-20240502\\.140407250\\.\\d{3}\\.log")), secondLines);
    // All that is left are archives of "shared" and "shared-1": both logs were moved at their
    // close, and no open log or other file remains.
    const QStringList all = fileNames(dir);
    QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^shared(-1)?-2024"))).size(), all.size());
    QCOMPARE(said.count("is the log of another run of this program, which still writes it"), 1);
}

void TestLogFile::leftOverWhoseArchiveNameIsTaken()
{
    const QDir dir(m_root.filePath("files"));
    const QByteArray old = header(0, "2024-01-01T10:00:00.000") + "old\n";
    QVERIFY(writeFile(dir.filePath("taken.log"), old));
    // Occupies the very name the leftover's header leads to, by its time and number 0.
    QVERIFY(writeFile(dir.filePath("taken-20240101.100000000.000.log"), "occupant"));
    LogFile log;
    log.setLogDirectory(dir);
    log.open("taken.log");
    log.write("new\n");
    QCOMPARE(readFile(dir.filePath("taken-20240101.100000000.000.log")), QByteArray("occupant"));
    // An archive never replaces a file that is there. The leftover keeps its place, and the new
    // log is appended to it with a header of its own.
    QCOMPARE(readFile(dir.filePath("taken.log")), old + header(0) + "new\n");
    log.close();
}

void TestLogFile::writersStartedAtOnceEndOnTwoFiles_data()
{
    QTest::addColumn<bool>("leftOver");
    QTest::newRow("nothing at the name") << false;
    QTest::newRow("an earlier run's log at the name") << true;
}

// Two writers whose first lines come at the same moment (two runs started at once): whichever
// takes the name first keeps it, the other goes beside it, neither writes the other's file, and
// a log an earlier run left is archived once, whole. Rounds, since the moment of each look
// differs.
void TestLogFile::writersStartedAtOnceEndOnTwoFiles()
{
    QFETCH(bool, leftOver);
    const QDir dir(m_root.filePath("files"));
    const QByteArray old = header(4, "2024-01-01T10:00:00.000") + "old\n";
    // Taken outside the loop, since either writer may print its messages in any round and none of
    // them is compared here.
    StdCapture out(stdout);
    StdCapture err(stderr);
    for (int round = 0; round < 60; ++round) {
        emptyFolder(dir);
        if (leftOver)
            QVERIFY(writeFile(dir.filePath("race.log"), old));
        LogFile writers[2];
        for (LogFile &log : writers) {
            log.setLogDirectory(dir);
            log.open("race.log");
        }
        // A meeting point for the two threads: each counts itself in and spins until the other has
        // done so, which brings their first writes as close together as possible. It is made anew
        // for each round, so the count starts from 0.
        std::atomic<int> ready {0};
        const auto write = [&ready](LogFile *log, const QByteArray &line) {
            ++ready;
            while (ready.load() < 2) { }
            log->write(line);
        };
        std::thread first(write, &writers[0], QByteArray("first\n"));
        std::thread second(write, &writers[1], QByteArray("second\n"));
        // Both threads are joined before the first check. A failing check returns, and destroying
        // a std::thread that is still joinable ends the whole program.
        first.join();
        second.join();

        // The names of the open logs only, without the archive. They come sorted, and "race-1.log"
        // precedes "race.log" because a dash sorts before a dot.
        QStringList live = fileNames(dir).filter(QRegularExpression("^race(-1)?\\.log$"));
        QVERIFY2(live == QStringList({"race-1.log", "race.log"}),
            qPrintable(QStringLiteral("round %1 left %2").arg(round).arg(fileNames(dir).join(QStringLiteral(", ")))));
        // Each file holds one writer's line (the one beside also the notice why it is there).
        QByteArrayList written;
        for (const QString &name : live) {
            const QByteArray text = readFile(dir.filePath(name));
            QVERIFY2(text.startsWith(header(0)), text.constData());
            QByteArrayList ours;
            for (const QByteArray &line : text.split('\n')) {
                if (line == "first" || line == "second")
                    ours << line;
            }
            // Two lines would mean that both writers wrote into this file, none that a line was
            // lost.
            QVERIFY2(ours.size() == 1, text.constData());
            written << ours;
        }
        // Which writer gets the plain name differs from round to round, so the lines are sorted
        // before they are compared.
        std::sort(written.begin(), written.end());
        QCOMPARE(written, QByteArrayList({"first", "second"}));
        if (leftOver)
            QCOMPARE(readFile(dir.filePath("race-20240101.100000000.004.log")), old);
        QCOMPARE(fileNames(dir).size(), leftOver ? 3 : 2);
        // Closes both before the array goes out of scope; a LogFile destroyed while open logs a
        // warning, as logFileMisuse() shows.
        for (LogFile &log : writers)
            log.close();
    }
    out.take();
    err.take();
}

// A log that was opened but never written to has not looked at the file of its name. close() must
// then neither add a footer nor archive what lies there, which here belongs to someone else.
void TestLogFile::closingUnopenedWriterDoesNothing()
{
    const QDir dir(m_root.filePath("files"));
    QVERIFY(writeFile(dir.filePath("idle.log"), "not ours\n"));
    LogFile log;
    log.setLogDirectory(dir);
    log.open("idle.log");
    log.close();
    QCOMPARE(fileNames(dir), QStringList("idle.log"));
    QCOMPARE(readFile(dir.filePath("idle.log")), QByteArray("not ours\n"));
}

void TestLogFile::logFileMisuse()
{
    const QDir dir(m_root.filePath("files"));
    {
        // Lives in a block of its own, so that its destruction while still open is part of the
        // test and the folder is looked at afterwards.
        LogFile log;
        log.setLogDirectory(dir);
        // ignoreMessage() does more than hide the message: the test also fails if it does not
        // come. Each one is announced just before the call that causes it.
        QTest::ignoreMessage(QtWarningMsg, "writing log file before it has been opened");
        log.write("lost\n");
        QTest::ignoreMessage(QtWarningMsg, "closing log file before original had been opened");
        log.close();
        QTest::ignoreMessage(QtWarningMsg, "can't open log file without a base name");
        log.open(QString());
        QVERIFY(!log.isOpen());

        log.open("first.log");
        log.write("1\n");
        // Opening another log while one is open warns, then closes and archives the first, as the
        // list of files at the end shows.
        QTest::ignoreMessage(QtWarningMsg, "opening new log file before original had been closed: \"first.log\"");
        log.open("second.log");
        QVERIFY(log.isOpen());
        log.write("2\n");
        // This message comes from the destructor at the end of the block, so it has to be
        // announced before that. The destructor also writes the footer and archives the file, as
        // close() would.
        QTest::ignoreMessage(QtWarningMsg, "deleting log file before it had been closed: \"second.log\"");
    }
    QCOMPARE(fileNames(dir), QStringList({"first-20240502.140307250.000.log", "second-20240502.140307250.000.log"}));
    QCOMPARE(readFile(dir.filePath("second-20240502.140307250.000.log")), header(0) + "2\n" + Footer);
}

void TestLogFile::logFileInMissingFolderReportsFailure()
{
    // A regular file stands in for the folder, so nothing can be opened in it, even by root.
    const QString notAFolder = m_root.filePath("files/not-a-folder");
    QVERIFY(writeFile(notAFolder, "x"));
    LogFile log;
    log.setLogDirectory(QDir(notAFolder));
    log.open("lost.log");
    StdCapture out(stdout);
    StdCapture err(stderr);
    log.write("dropped\n");
    log.write("dropped\n");
    const QByteArray errors = err.take();
    out.take();
    // Three messages for one failed write: from the opening of the file, with the full path, and
    // from the log itself, with the name as it was given to open().
    const QByteArray once = "QIODeviceManager: failed to open file\ntryOpen: failed to open file for writing: "
        + QFile::encodeName(notAFolder)
        + "/lost.log\nDebugZuredi::setOutput: failed to open input or output file:lost.log\n";
    // Every write tries again.
    QCOMPARE(errors, once + once);
    log.close();
}

void TestLogFile::mainLogLines()
{
    createLog("auto", LogMode::File, 0);
    // createLog() opens nothing yet; the file is opened by the first message. A capture begun here
    // therefore still gets the line that tells of the opening.
    StdCapture out(stdout);
    qWarning("disk full");
    qCWarning(lcNetwork, "disk full");
    // Passing the text through "%s" gets the markers "%1" and "%2" into the message itself, where
    // they have to stay as they are.
    qWarning("%s", "rate %1 of %2");
    const QByteArray opened = out.take();
    const QString path = logFolder() + "/qorm-zuredi.log";
    QCOMPARE(opened, "tryOpen: opened file for writing: " + QFile::encodeName(path) + "\n");
    QCOMPARE(readFile(path),
        header(0)
            + "(W) 2024-05-02 14:03:07.250: disk full\n"
              "(W) 2024-05-02 14:03:07.250: qt.network: disk full\n"
              "(W) 2024-05-02 14:03:07.250: rate %1 of %2\n");
    closeLog();
    restoreTestHandler();
    QCOMPARE(fileNames(QDir(logFolder())), QStringList("qorm-zuredi-20240502.140307250.000.log"));
    QVERIFY(readFile(logFolder() + "/qorm-zuredi-20240502.140307250.000.log").endsWith("rate %1 of %2\n" + Footer));
}

// "auto" gives "qorm-" and the base name, "velmorant" the base name alone. Other names are taken
// as they are, letter case included, so "Auto" is a file of that name; an absolute path leaves the
// log folder altogether.
void TestLogFile::mainLogNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("auto") << "auto"
                          << "qorm-zuredi.log";
    QTest::newRow("velmorant") << "velmorant"
                               << "zuredi.log";
    QTest::newRow("other") << "Auto"
                           << "Auto";
    QTest::newRow("absolute") << m_root.filePath("files/abs.log") << m_root.filePath("files/abs.log");
}

void TestLogFile::mainLogNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    createLog(name, LogMode::File, 0);
    StdCapture out(stdout);
    qInfo("hello");
    out.take();
    // absoluteFilePath() returns an absolute name unchanged, so one expression serves all rows.
    const QString path = QDir(logFolder()).absoluteFilePath(file);
    QCOMPARE(readFile(path), header(0) + "(I) 2024-05-02 14:03:07.250: hello\n");
}

void TestLogFile::mainLogDebugNameAddsContext()
{
    createLog("debug", LogMode::File, 0);
    StdCapture out(stdout);
    // Has to stand directly above the qWarning() it describes, as the number is that of the next
    // line; anything put between the two breaks the comparison.
    const int line = __LINE__ + 1;
    qWarning("with context");
    out.take();
    const QByteArray text = readFile(logFolder() + "/qorm-zuredi.log");
    // File and function are part of the context only if Qt records them, in debug builds or with
    // QT_MESSAGELOGCONTEXT defined. Q_FUNC_INFO is evaluated in the same function as the message,
    // so both give the same text.
    const QByteArray expected = "(W) 2024-05-02 14:03:07.250: \t" + QByteArray(__FILE__) + "#L"
        + QByteArray::number(line) + "\t" + QByteArray(Q_FUNC_INFO) + "\tdefault\t: with context\n";
    QCOMPARE(text, header(0) + expected);
}

void TestLogFile::mainLogFallsBackToTemporaryFolder()
{
    // A folder where the file should be: it cannot be read, deleted or opened.
    QVERIFY(QDir(logFolder()).mkpath("blocked.log/inner"));
    createLog("blocked.log", LogMode::File, 0);
    StdCapture out(stdout);
    StdCapture err(stderr);
    // One message sets off both attempts: the log folder's fails and is reported on standard
    // error, then the file in the temporary folder is opened and reported on standard output.
    qWarning("to temp");
    const QByteArray errors = err.take();
    const QByteArray opened = out.take();
    const QString temp = m_root.filePath("tmp") + "/blocked.log";
    QCOMPARE(errors,
        "unexpected first line:\nQIODeviceManager: failed to open file\ntryOpen: failed to open file for writing: "
            + QFile::encodeName(logFolder()) + "/blocked.log\n");
    QCOMPARE(opened, "tryOpen: opened file for writing: " + QFile::encodeName(temp) + "\n");
    QCOMPARE(readFile(temp), header(0) + "(W) 2024-05-02 14:03:07.250: to temp\n");
    QVERIFY(QFileInfo(logFolder() + "/blocked.log/inner").isDir());
}

// Once in the temporary folder, a log's rotations and its close move the file it writes there,
// never what lies at its name in the log folder (here a folder; as well another run's open log).
void TestLogFile::fallbackLogRotatesAndClosesItsOwnFile()
{
    QVERIFY(QDir(logFolder()).mkpath("blocked.log/inner"));
    setOverride(MaxSizeKey, 100);
    createLog("blocked.log", LogMode::File, 0);
    StdCapture out(stdout);
    StdCapture err(stderr);
    const QByteArray filler(40, 'x');
    for (int i = 0; i < 3; ++i)
        qWarning("line %d %s", i, filler.constData());
    closeLog();
    restoreTestHandler();
    out.take();
    err.take();
    QVERIFY(QFileInfo(logFolder() + "/blocked.log/inner").isDir());
    // fileNames() lists files and not folders, so an empty list means that no log or archive was
    // put beside the blocking folder.
    QCOMPARE(fileNames(QDir(logFolder())), QStringList());
    const QDir temp(m_root.filePath("tmp"));
    // The captures of the standard streams are in that folder too.
    const QStringList names = fileNames(temp).filter(QRegularExpression("^blocked"));
    QCOMPARE(names,
        QStringList({"blocked-20240502.140307250.000.log", "blocked-20240502.140307250.001.log",
            "blocked-20240502.140307250.002.log"}));
    for (int i = 0; i < 3; ++i) {
        const QByteArray text = readFile(temp.filePath(names.at(i)));
        QCOMPARE(text,
            header(i) + "(W) 2024-05-02 14:03:07.250: line " + QByteArray::number(i) + " " + filler + "\n"
                + (i < 2 ? RotationLine : Footer));
    }
}

void TestLogFile::unwritableLogGoesToStandardError_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("file") << int(LogMode::File);
    QTest::newRow("file and console") << int(LogMode::FileAndConsole);
}

// A log file whose writes fail (here its descriptor turned to /dev/full, which refuses every
// write as a full disk does): its lines go to standard error meanwhile, once each, the failure is
// said once, and the file goes on once it takes writes again, saying what it misses.
void TestLogFile::unwritableLogGoesToStandardError()
{
    QFETCH(int, mode);
    createLog("auto", LogMode(mode), 0);
    const QString path = logFolder() + "/qorm-zuredi.log";
    {
        // Logs one line to get the file opened. The captures end with this block, so they are out
        // of the way when the descriptors are searched.
        StdCapture out(stdout);
        StdCapture err(stderr);
        qWarning("before");
        err.take();
        out.take();
    }
    int logDescriptor = -1;
    // On Linux the entries of /proc/self/fd are links named by descriptor number. The one leading
    // to the log's path gives the descriptor the writer holds, without asking the writer.
    for (const QFileInfo &entry : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
        if (entry.symLinkTarget() == path)
            logDescriptor = entry.fileName().toInt();
    }
    QVERIFY(logDescriptor >= 0);
    // A second descriptor for the same open file. dup2() later puts it back under the writer's
    // number, with the position in the file kept, so the writer notices nothing but the failing
    // writes.
    const int saved = ::dup(logDescriptor);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    QVERIFY(saved >= 0 && full >= 0);
    QByteArray failing;
    {
        StdCapture err(stderr);
        ::dup2(full, logDescriptor);
        qWarning("lost one");
        qCWarning(lcNetwork, "lost two");
        ::dup2(saved, logDescriptor);
        failing = err.take();
    }
    ::close(full);
    ::close(saved);
    StdCapture err(stderr);
    qWarning("after");
    const QByteArray back = err.take();

    QCOMPARE(failing.count("cannot write the log file " + QFile::encodeName(path)), 1);
    QCOMPARE(failing.count("(W) 2024-05-02 14:03:07.250: lost one\n"), 1);
    QCOMPARE(failing.count("(W) 2024-05-02 14:03:07.250: qt.network: lost two\n"), 1);
    QCOMPARE(back.count("the log file " + QFile::encodeName(path) + " is written again"), 1);
    // The count comes before the first line that gets through, so the gap is marked where it lies:
    // after "before" and ahead of "after".
    QCOMPARE(readFile(path),
        header(0)
            + "(W) 2024-05-02 14:03:07.250: before\n"
              "(W) 2024-05-02 14:03:07.250: 2 lines before this one could not be written to this file\n"
              "(W) 2024-05-02 14:03:07.250: after\n");
}

// A program whose log passes the file-size limit it runs under (RLIMIT_FSIZE, in a child of the
// test) goes on running: the writes past it fail as on a full disk, and the lines go to standard
// error; none is lost.
void TestLogFile::fileSizeLimitLeavesTheProgramRunning()
{
    QTemporaryDir state;
    QVERIFY(state.isValid());
    QProcess child;
    // Starts from the test's own environment and moves state, temporary, configuration and home
    // folders into a new one, so the child uses neither the user's settings nor the folders of the
    // other tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", state.path());
    environment.insert("TMPDIR", state.path());
    environment.insert("XDG_CONFIG_HOME", state.filePath("config"));
    environment.insert("HOME", state.path());
    child.setProcessEnvironment(environment);
    // A logged line takes at least 84 bytes, so 200 of them make over 16 kB, some four times the
    // limit. The child's writes are bound to meet it.
    const int limit = 4096;
    const int lines = 200;
    child.start(QStringLiteral(CAPPED_LOG_CHILD), {QString::number(limit), QString::number(lines)});
    QVERIFY(child.waitForFinished(-1));
    const QByteArray errors = child.readAllStandardError();
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default and would show here
    // as a crash. A normal exit with code 0 means that the child went on to its end.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
        qPrintable(QStringLiteral("status %1, code %2: %3")
                       .arg(int(child.exitStatus()))
                       .arg(child.exitCode())
                       .arg(QString::fromLocal8Bit(errors.right(2000)))));
    QCOMPARE(child.readAllStandardOutput().count("lines written\n"), 1);
    QCOMPARE(errors.count("cannot write the log file "), 1);

    QByteArray logged;
    // Searches the subfolders too and takes the log under its own name as well as archives of it.
    QDirIterator files(state.path(), {"qorm-*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QVERIFY2(QFileInfo(path).size() <= limit, qPrintable(path));
        logged += readFile(path);
    }
    QVERIFY(!logged.isEmpty());
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = "capped line " + QByteArray::number(i) + " ";
        const bool inFile = logged.contains(line + QByteArray(40, '.') + '\n');
        const bool onError = errors.contains(line + QByteArray(40, '.') + '\n');
        // For two bools, != means exactly one of them: a line in neither place is lost, a line in
        // both is doubled. A line cut off at the limit does not count as in the file, since the
        // dots and the line end have to follow.
        QVERIFY2(inFile != onError, line.constData());
    }
    QVERIFY(errors.contains("capped line " + QByteArray::number(lines - 1)));
}

// The end that does not wait: the message is the log's last line, and the log is closed and
// archived; later messages go to standard error.
void TestLogFile::closeLogAtOnceEndsAndArchivesTheLog()
{
    // With no log open there is nothing to close, and the call still reports success.
    QVERIFY(closeLogAtOnce("without a log", -1));
    createLog("auto", LogMode::File, 0);
    StdCapture out(stdout);
    qWarning("before");
    QVERIFY(closeLogAtOnce("the end still waits on the disk; the program ends now", -1));
    // Begun only after the log was closed, so it holds what the later message causes and nothing
    // from the closing.
    StdCapture err(stderr);
    qWarning("after");
    const QByteArray errors = err.take();
    out.take();
    QCOMPARE(fileNames(QDir(logFolder())), QStringList("qorm-zuredi-20240502.140307250.000.log"));
    QCOMPARE(readFile(logFolder() + "/qorm-zuredi-20240502.140307250.000.log"),
        header(0)
            + "(W) 2024-05-02 14:03:07.250: before\n"
              "(W) 2024-05-02 14:03:07.250: the end still waits on the disk; the program ends now\n"
            + Footer);
    QVERIFY(errors.contains("after"));
}

void TestLogFile::mainLogWithEmptyName()
{
    createLog(QString(), LogMode::File, 0);
    StdCapture err(stderr);
    qWarning("nowhere");
    qWarning("nowhere");
    const QByteArray errors = err.take();
    // An empty name opens no file in either folder. Each of the two messages tries again, so each
    // report is there twice.
    QCOMPARE(errors.count("DebugZuredi::setOutput: failed to open input or output file:\n"), 2);
    QCOMPARE(errors.count("unexpected first line:"), 2);
    QVERIFY(QFileInfo(logFolder()).isDir());
    QCOMPARE(fileNames(QDir(logFolder())), QStringList());
}

void TestLogFile::mainLogKeepsOtherFileInLogFolder_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("file") << false;
    QTest::newRow("FIFO") << true;
}

void TestLogFile::mainLogKeepsOtherFileInLogFolder()
{
    QFETCH(bool, fifo);
    // A file of someone else's where the log of an earlier run would be; a FIFO there is neither
    // read nor waited on, by the start's check either.
    const QString other = logFolder() + "/qorm-zuredi.log";
    std::unique_ptr<TestFifo> held;
    if (fifo) {
        held = std::make_unique<TestFifo>(other, TestFifo::Held);
        QVERIFY(held->made());
    } else {
        QVERIFY(writeFile(other, "not a log\n"));
    }
    StdCapture out(stdout);
    StdCapture err(stderr);
    QString reason;
    // The "::" is needed because a slot of this class has the same name and would be found first.
    // The check runs before createLog() and must not disturb the other file either; the exact
    // comparison of the errors below shows that it said nothing.
    QVERIFY(::canOpenLog("auto", &reason));
    createLog("auto", LogMode::File, 0);
    qWarning("logged");
    const QByteArray errors = err.take();
    out.take();
    closeLog();
    restoreTestHandler();
    QCOMPARE(errors,
        QFile::encodeName(other) + " is not a log file of this program: it is kept, and the log goes to "
            + QFile::encodeName(logFolder()) + "/qorm-zuredi-1.log\n");
    if (held)
        QVERIFY2(held->untouched(), "the FIFO was read or written");
    else
        QCOMPARE(readFile(other), QByteArray("not a log\n"));
    // A FIFO is in this list as well as a plain file, because fileNames() asks for QDir::System
    // entries.
    QCOMPARE(
        fileNames(QDir(logFolder())), QStringList({"qorm-zuredi-1-20240502.140307250.000.log", "qorm-zuredi.log"}));
    QVERIFY(readFile(logFolder() + "/qorm-zuredi-1-20240502.140307250.000.log").endsWith("logged\n" + Footer));
}

void TestLogFile::canOpenLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("existing"); // null: nothing at the name's place
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("reason");
    QTest::newRow("auto") << "auto" << QByteArray() << true << "";
    QTest::newRow("own log") << "auto" << header(1) << true << "";
    // A file that is no log does not stand in the way, since the log would go beside it.
    QTest::newRow("other file") << "auto" << QByteArray("not a log\n") << true << "";
    QTest::newRow("absolute") << m_root.filePath("files/abs.log") << QByteArray() << true << "";
    QTest::newRow("missing folder") << "/nonexistent-folder/x.log" << QByteArray() << false
                                    << "No such file or directory";
    QTest::newRow("missing folder below the log folder")
        << "no-such-folder/x.log" << QByteArray() << false << "No such file or directory";
    // 300 characters are more than the 255 bytes that Linux file systems commonly allow for one
    // name.
    QTest::newRow("name too long") << QString(300, 'n') << QByteArray() << false << "File name too long";
}

void TestLogFile::canOpenLog()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, existing);
    QFETCH(bool, opens);
    QFETCH(QString, reason);
    const QString path = QDir(logFolder()).absoluteFilePath(name == "auto" ? "qorm-zuredi.log" : name);
    if (!existing.isNull())
        QVERIFY(writeFile(path, existing));
    // The names in both folders a row can lead to, taken after the existing file was made; the
    // check must leave the same list behind.
    const QStringList before = fileNames(QDir(logFolder())) + fileNames(QDir(m_root.filePath("files")));

    StdCapture out(stdout);
    StdCapture err(stderr);
    QString failure;
    QCOMPARE(::canOpenLog(name, &failure), opens);
    QCOMPARE(failure, reason);
    // Nothing is said, opened or left behind.
    QCOMPARE(err.take(), QByteArray());
    QCOMPARE(out.take(), QByteArray());
    QCOMPARE(fileNames(QDir(logFolder())) + fileNames(QDir(m_root.filePath("files"))), before);
    if (!existing.isNull())
        QCOMPARE(readFile(path), existing);
}

void TestLogFile::consoleEcho()
{
    createLog("auto", LogMode::FileAndConsole, LogFlagDebugToStdout);
    StdCapture out(stdout);
    StdCapture err(stderr);
    qDebug("to out");
    qWarning("to err");
    const QByteArray errors = err.take();
    const QByteArray output = out.take();
    QCOMPARE(errors, QByteArray("(W) 2024-05-02 14:03:07.250: to err\n"));
    // Only the end is compared, because the message about the opened file precedes the echo in
    // this stream.
    QVERIFY(output.endsWith("\n(D) 2024-05-02 14:03:07.250: to out\n"));
    QCOMPARE(readFile(logFolder() + "/qorm-zuredi.log"),
        header(0) + "(D) 2024-05-02 14:03:07.250: to out\n(W) 2024-05-02 14:03:07.250: to err\n");

    // Without the flag, debug echoes go to standard error; flags set earlier stay set.
    createLog("auto", LogMode::FileAndConsole, 0);
    StdCapture out2(stdout);
    StdCapture err2(stderr);
    qDebug("still out");
    const QByteArray errors2 = err2.take();
    // The exact match also shows that the second createLog() did not open the file again: that
    // would have put its message here.
    QCOMPARE(out2.take(), QByteArray("(D) 2024-05-02 14:03:07.250: still out\n"));
    QCOMPARE(errors2, QByteArray());
}

void TestLogFile::consolePlainEcho()
{
    // The plain flag changes the console only: no type, no stamp, and the category directly before
    // the message. The file keeps the full form.
    createLog("auto", LogMode(5), LogFlagPlainConsole);
    StdCapture out(stdout);
    StdCapture err(stderr);
    qDebug("bare");
    qCWarning(lcNetwork, "disk full");
    const QByteArray errors = err.take();
    out.take();
    // "bare" is a debug message and goes to standard error here, although consoleEcho() had set
    // the flag that sends those to standard output. Flags last from one createLog() to the next
    // but not past the closing of the log.
    QCOMPARE(errors, QByteArray("bare\nqt.networkdisk full\n"));
    QCOMPARE(readFile(logFolder() + "/qorm-zuredi.log"),
        header(0) + "(D) 2024-05-02 14:03:07.250: bare\n(W) 2024-05-02 14:03:07.250: qt.network: disk full\n");
}

void TestLogFile::mainLogRotatesWholeLinesFromThreads()
{
    // The 6000 lines have about 60 bytes each, some 360 kB in all, so with this limit they fill
    // about 90 files, far more than the log needs to show its rotation under load.
    setOverride(MaxSizeKey, 4096);
    createLog("auto", LogMode::File, 0);
    const int threads = 4;
    const int lines = 1500;
    StdCapture out(stdout);
    std::vector<std::unique_ptr<LineWriter>> writers;
    for (int t = 0; t < threads; ++t)
        writers.push_back(std::make_unique<LineWriter>(t, lines));
    for (auto &writer : writers)
        writer->start();
    for (auto &writer : writers) {
        QVERIFY(writer->wait(60000));
        Thread::takeOver(writer.get());
    }
    // Called when all writers have ended, so that the footer is the last thing written and the
    // last file becomes an archive like the others.
    closeLog();
    restoreTestHandler();
    const QByteArray opened = out.take();

    // Many files were filled; the folder keeps the newest of them, one after another.
    const QStringList names = fileNames(QDir(logFolder()));
    // One such message is printed for each file, which makes this the number of files begun,
    // including those removed since.
    const int opens = opened.count("tryOpen: opened file for writing: ");
    QVERIFY(opens > KeptLogArchives);
    QCOMPARE(names.size(), KeptLogArchives);
    // Files are numbered from 0, so the last has number opens - 1. With 90 files begun and ten
    // kept, the folder would hold 80 to 89.
    const int first = opens - KeptLogArchives;
    const QRegularExpression lineForm("^\\(W\\) 2024-05-02 14:03:07\\.250: thread (\\d) line (\\d+) payload-%1-%2$");
    QSet<QString> seen;
    QMap<int, QList<int>> linesOfThread;
    for (int i = 0; i < names.size(); ++i) {
        const int number = first + i;
        const QString expectedName = QString("qorm-zuredi-20240502.140307250.%1.log").arg(number, 3, 10, QChar('0'));
        QCOMPARE(names.at(i), expectedName);
        QByteArray text = readFile(logFolder() + "/" + names.at(i));
        QVERIFY(text.startsWith(header(number)));
        const QByteArray ending = i + 1 < names.size() ? RotationLine : Footer;
        // The line end before the closing text shows that the last message was written whole and
        // not divided between two files.
        QVERIFY2(text.endsWith("\n" + ending), qPrintable(names.at(i)));
        text = text.mid(header(number).size());
        text.chop(ending.size());
        // Only just past the limit: the check comes before each line.
        QVERIFY(header(number).size() + text.size() - 100 <= 4096);
        for (const QByteArray &line : text.split('\n')) {
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch match = lineForm.match(QString::fromUtf8(line));
            // Two messages mixed by their threads would not fit the pattern.
            QVERIFY2(match.hasMatch(), line.constData());
            const QString key = match.captured(1) + ":" + match.captured(2);
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
            // Files are read in order of their number and lines from top to bottom, so each list
            // has a thread's line numbers in the order they were written.
            linesOfThread[match.captured(1).toInt()].append(match.captured(2).toInt());
        }
    }
    // The files removed were the oldest: what is kept of each thread is its last lines, all of
    // them, in order.
    for (auto it = linesOfThread.cbegin(); it != linesOfThread.cend(); ++it) {
        const QList<int> &kept = it.value();
        // The end of the list must be the thread's last line, and each number one more than that
        // before it; together this proves that nothing is left out after the first line kept.
        QCOMPARE(kept.last(), lines - 1);
        for (int i = 1; i < kept.size(); ++i)
            QCOMPARE(kept.at(i), kept.at(i - 1) + 1);
    }
}

void TestLogFile::closeLogWhileThreadsLog()
{
    createLog("auto", LogMode::File, 0);
    StdCapture out(stdout);
    StdCapture err(stderr);
    std::vector<std::unique_ptr<BusyWriter>> writers;
    for (int t = 0; t < 4; ++t)
        writers.push_back(std::make_unique<BusyWriter>());
    for (auto &writer : writers)
        writer->start();
    // Waits until logging is well under way, so that closeLog() comes while threads are inside the
    // message handler.
    QTRY_VERIFY(writers.front()->written > 100);
    closeLog();
    // Set only after the log was closed, so the writers go on for a while and some messages come
    // too late for the file.
    for (auto &writer : writers)
        writer->stop = true;
    for (auto &writer : writers) {
        QVERIFY(writer->wait(60000));
        Thread::takeOver(writer.get());
    }
    // Taken after the threads have ended; taken earlier, it would lack their last messages and the
    // sum below would not come out.
    const QByteArray errors = err.take();
    out.take();
    restoreTestHandler();
    // Nothing reopened the log once it was closed: only the archive is left.
    QCOMPARE(fileNames(QDir(logFolder())), QStringList("qorm-zuredi-20240502.140307250.000.log"));
    const QByteArray archived = readFile(logFolder() + "/qorm-zuredi-20240502.140307250.000.log");
    QVERIFY(archived.endsWith(Footer));
    // Every message is either in the log or, once it was closed, on standard error.
    int written = 0;
    for (auto &writer : writers)
        written += writer->written;
    // An equal sum means that no message was lost at the moment of closing and none went to both
    // places. The shorter pattern for standard error fits a message with or without a prefix.
    QCOMPARE(archived.count(": busy ") + errors.count("busy "), written);
}

void TestLogFile::stdOutputHandler()
{
    // This handler writes the bare message, with no type, time or category: debug messages to
    // standard output and warnings to standard error.
    qInstallMessageHandler(StdOutput);
    StdCapture out(stdout);
    StdCapture err(stderr);
    qDebug("plain debug");
    qCWarning(lcNetwork, "plain warning");
    const QByteArray errors = err.take();
    const QByteArray output = out.take();
    restoreTestHandler();
    QCOMPARE(output, QByteArray("plain debug\n"));
    QCOMPARE(errors, QByteArray("plain warning\n"));
}

void TestLogFile::processLog()
{
    setOverride(IntervalKey, 10);
    StdCapture out(stdout);
    createProcessLog("auto");
    const QString path = logFolder() + "/qorm-zuredi-process.log";
    // Waits for the heading of a second sample, by which time the first is complete and can be
    // checked as a whole.
    QTRY_VERIFY(readFile(path).count("log-time: ") >= 2);

    // Park the sampler: a long interval and another file.
    setOverride(IntervalKey, 3600000);
    // Naming another file takes the sampler away from the first, so that one no longer grows while
    // it is read below.
    createProcessLog(m_root.filePath("files/parked.log"));
    out.take();

    const QByteArray text = readFile(path);
    QVERIFY(text.startsWith(header(0)));
    // One sample is a heading with the time, lines beginning with "Name:" and including "VmRSS:",
    // as in Linux's /proc/self/status, and an empty line at the end. The lazy groups skip the
    // lines between without naming them.
    const QRegularExpression sample(
        "log-time: 14:03:07\\.250:\\nName:\\t[^\\n]+\\n(.+\\n)*?VmRSS:[^\\n]+\\n(.+\\n)*?\\n");
    // Latin-1 turns each byte into one character, so the conversion cannot fail whatever the text
    // holds.
    const QString body = QString::fromLatin1(text.mid(header(0).size()));
    QVERIFY2(sample.match(body).hasMatch(), qPrintable(body.left(400)));
    QVERIFY(body.startsWith("log-time: 14:03:07.250:\nName:\t"));
}

// Creates a QCoreApplication, so the tests need no display. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
