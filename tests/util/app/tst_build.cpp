/*
 * Checks the release, build ID, build time and build type compiled into the program, and runs the
 * CMake script that makes such information on temporary source folders. The git helper prepares a
 * repository whose commit date is fixed, and runScript runs the script in UTC and reads the ID,
 * time and revision from its output. With a commit the results are compared exactly. Without a
 * readable one they must lie between two clock readings taken around the run, with a revision of
 * zeros.
 */
#include "util/app/Build.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestBuild : public QObject
{
    Q_OBJECT

private slots:
    void release();
    void buildIdAgreesWithBuildTime();
    void buildType();
    void applicationVersion();

    // The configure-time script that makes the build information.
    void scriptWithCommit();
    void scriptFallsBackToConfigureTime_data();
    void scriptFallsBackToConfigureTime();

private:
    // What the script printed. If ran is false the three texts are empty and mean nothing, so the
    // tests check ran first.
    struct ScriptResult
    {
        bool ran = false;
        QString id;
        QString time;
        QString revision;
    };
    static ScriptResult runScript(const QString &sourceDir, const QStringList &extraArguments = QStringList());
    static bool git(const QString &folder, const QStringList &arguments, QString *output = nullptr);
};

// Captures the date, the time and the short commit hash, as in 20231012.163932.0000000. The hash
// may be longer than seven digits, since git lengthens it where seven would be ambiguous.
static const QRegularExpression buildIdForm(QStringLiteral("^([0-9]{8})\\.([0-9]{6})\\.([0-9a-f]{7,})$"));

// Parts at -1 are not set: two parts count as significant, and even Version::All prints no more
// than "2023.1".
void TestBuild::release()
{
    const Version release = Build::releaseID();
    QCOMPARE(release.major, 2023);
    QCOMPARE(release.minor, 1);
    QCOMPARE(release.revision, -1);
    QCOMPARE(release.subRevision, -1);
    QCOMPARE(release.significantFlags(), 2);
    QCOMPARE(release.toString(Version::All), QStringLiteral("2023.1"));
    QCOMPARE(Build::releaseDate(), QDate(2023, 3, 6));
}

void TestBuild::buildIdAgreesWithBuildTime()
{
    const QString id = Build::buildID();
    const QRegularExpressionMatch match = buildIdForm.match(id);
    QVERIFY2(match.hasMatch(), qPrintable(id));

    const QDateTime time = Build::buildTime();
    QVERIFY(time.isValid());
    QCOMPARE(time.timeSpec(), Qt::LocalTime);
    // Both come from one moment: the commit's date, or the configure time.
    QCOMPARE(match.captured(1), time.toString(QStringLiteral("yyyyMMdd")));
    // Only hours and minutes are compared, because the script's time text has no seconds: 163932
    // in the ID is cut to 1639.
    QCOMPARE(match.captured(2).left(4), time.toString(QStringLiteral("hhmm")));
}

void TestBuild::buildType()
{
    // Underscores in the expected name stand for spaces.
    QCOMPARE(
        Build::buildType(), QStringLiteral(ZUREDI_EXPECTED_BUILD_TYPE).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

void TestBuild::applicationVersion()
{
    QCOMPARE(Build::applicationVersion(), QStringLiteral("2023.1 - ") + Build::buildTime().toString(Qt::TextDate));
}

// Returns with ran false, after a warning, if cmake does not start, takes over two minutes or
// exits with an error.
TestBuild::ScriptResult TestBuild::runScript(const QString &sourceDir, const QStringList &extraArguments)
{
    QProcess cmake;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The expected texts and the clock comparisons below are in UTC, so the machine's own time
    // zone must not take part.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // Keeps git from finding a repository above the temporary folder.
    environment.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), QFileInfo(sourceDir).absolutePath());
    cmake.setProcessEnvironment(environment);
    // CMake needs the -D definitions before -P, or the script would not see them. Extra arguments
    // therefore go in front too.
    cmake.start(QStringLiteral(ZUREDI_CMAKE_COMMAND),
        extraArguments
            + QStringList {QStringLiteral("-DSOURCE_DIR=") + sourceDir, QStringLiteral("-P"),
                QStringLiteral(ZUREDI_BUILD_INFO_SCRIPT)});
    ScriptResult result;
    if (!cmake.waitForFinished(120000) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0) {
        qWarning() << "cmake failed:" << cmake.errorString() << cmake.readAllStandardError();
        return result;
    }
    result.ran = true;
    // CMake's message() writes to standard error unless it is given a mode such as STATUS. Lines
    // without one of the three prefixes are ignored.
    const QString output = QString::fromUtf8(cmake.readAllStandardError());
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("ID=")))
            result.id = line.mid(3);
        else if (line.startsWith(QLatin1String("TIME=")))
            result.time = line.mid(5);
        else if (line.startsWith(QLatin1String("REVISION=")))
            result.revision = line.mid(9);
    }
    return result;
}

// Runs one git command in the folder and returns whether it succeeded. The output is optional and
// is left untouched on failure.
bool TestBuild::git(const QString &folder, const QStringList &arguments, QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No user or system configuration (signing, hooks) takes part.
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    // Fixed dates make the build ID predictable: 16:39:32 UTC on this day becomes 20231012.163932.
    environment.insert(QStringLiteral("GIT_COMMITTER_DATE"), QStringLiteral("2023-10-12T16:39:32Z"));
    environment.insert(QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("2023-10-12T16:39:32Z"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    // With the user's configuration shut out, git has no identity and would refuse to commit, so
    // one is given on the command line.
    process.start(QStringLiteral("git"),
        QStringList {QStringLiteral("-c"), QStringLiteral("user.name=Test"), QStringLiteral("-c"),
            QStringLiteral("user.email=test@example.invalid")}
            + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "git" << arguments << "failed:" << process.readAllStandardError();
        return false;
    }
    // Trimming takes off the line end, without which the hash would not equal the one the script
    // reports.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

void TestBuild::scriptWithCommit()
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A subfolder, so that the parent which runScript names as git's ceiling is the temporary
    // folder itself.
    const QString source = folder.filePath(QStringLiteral("source"));
    QVERIFY(QDir().mkpath(source));
    QVERIFY(git(source, {QStringLiteral("init"), QStringLiteral("-q")}));
    // An empty commit is enough, as the script is asked for the commit's date and hash and not for
    // files.
    QVERIFY(git(source,
        {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
            QStringLiteral("first")}));
    QString revision;
    QVERIFY(git(source, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%h")}, &revision));

    const ScriptResult result = runScript(source);
    QVERIFY(result.ran);
    QCOMPARE(result.revision, revision);
    QCOMPARE(result.id, QStringLiteral("20231012.163932.") + revision);
    // The seconds are dropped and not rounded: 16:39:32 gives 16:39.
    QCOMPARE(result.time, QStringLiteral("12/10/2023-16:39"));
}

void TestBuild::scriptFallsBackToConfigureTime_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no repository") << "plain";
    QTest::newRow("repository without commit") << "empty";
    QTest::newRow("no git program") << "nogit";
}

void TestBuild::scriptFallsBackToConfigureTime()
{
    QFETCH(QString, kind);
    const bool haveGit = !QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty();
    // The "nogit" row needs git as well, to make the repository that the script then cannot read.
    if (kind != QLatin1String("plain") && !haveGit)
        QSKIP("git is not installed");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("source"));
    QVERIFY(QDir().mkpath(source));
    QStringList extra;
    if (kind == QLatin1String("empty")) {
        QVERIFY(git(source, {QStringLiteral("init"), QStringLiteral("-q")}));
    } else if (kind == QLatin1String("nogit")) {
        // A repository with a commit, which the build cannot read without git.
        QVERIFY(git(source, {QStringLiteral("init"), QStringLiteral("-q")}));
        QVERIFY(git(source,
            {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                QStringLiteral("first")}));
        // Points the script at a program that does not exist, which acts out a machine without
        // git.
        extra << QStringLiteral("-DZUREDI_GIT_EXECUTABLE=") + folder.filePath(QStringLiteral("no-such-git"));
    }

    QDateTime before = QDateTime::currentDateTimeUtc();
    // Cuts off the milliseconds, as the ID holds whole seconds. A run begun at 10:00:05.700 may
    // report 10:00:05, which would otherwise seem to lie before the start.
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    const ScriptResult result = runScript(source, extra);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QVERIFY(result.ran);

    QCOMPARE(result.revision, QStringLiteral("0000000"));
    const QRegularExpressionMatch match = buildIdForm.match(result.id);
    QVERIFY2(match.hasMatch(), qPrintable(result.id));
    QCOMPARE(match.captured(3), QStringLiteral("0000000"));

    // The configure time (UTC here) stands in for the commit's date.
    QDateTime configured
        = QDateTime::fromString(match.captured(1) + match.captured(2), QStringLiteral("yyyyMMddhhmmss"));
    // fromString gives a local time. This relabels it as UTC without moving the clock, matching
    // the zone the script ran in.
    configured.setTimeSpec(Qt::UTC);
    QVERIFY2(before <= configured && configured <= after, qPrintable(result.id));
    QDateTime time = QDateTime::fromString(result.time, QStringLiteral("dd/MM/yyyy-hh:mm"));
    time.setTimeSpec(Qt::UTC);
    // The time text ends at the minute, so the lower bound is cut the same way: for a start at
    // 10:00:05 it is 10:00.
    QDateTime beforeMinute = before;
    beforeMinute.setTime(QTime(before.time().hour(), before.time().minute()));
    QVERIFY2(beforeMinute <= time && time <= after, qPrintable(result.time));
}

// Needs no display, since no widget or window is used.
QTEST_GUILESS_MAIN(TestBuild)
#include "tst_build.moc"
