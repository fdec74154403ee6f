// The start-up and shut-down as the program runs them, in child processes with a home of their
// own: "-reset" clears the settings and ends with 0 before any login; without a login the run
// ends with 0, no splash screen, no window and no launch time written; past the login, with no
// database server known, the three database checks fail with their warnings and the main window
// still opens, and closing it ends the run with 0 after the launch time was written; a stored
// client id survives, an empty one is replaced by a braced UUID once.
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString output;
    QString errors;
};

Run runProgram(const QString &program, const QTemporaryDir &home, const QStringList &arguments)
{
    Run run;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // No broker, no discovery: nothing answers on loopback.
    environment.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString settingsFile(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("config/velmorant/qorm/Zuredi.conf"));
}

QVariant stored(const QTemporaryDir &home, const QString &key)
{
    QSettings file(settingsFile(home), QSettings::IniFormat);
    return file.value(key);
}

// Typed values are written in the settings' own form, which only they read back.
bool isStored(const QTemporaryDir &home, const QString &key)
{
    QSettings file(settingsFile(home), QSettings::IniFormat);
    return file.contains(key);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void resetEndsBeforeLogin();
    void noLoginEndsWithZero();
    void pastTheLoginWithoutDatabases();
};

void TestStartup::resetEndsBeforeLogin()
{
    QTemporaryDir home;
    const Run first = runProgram(QStringLiteral(ZUREDI_PROGRAM), home, {});
    QCOMPARE(first.exitCode, 0);
    const QString id = stored(home, QStringLiteral("client-id")).toString();
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$")).match(id).hasMatch(),
        qPrintable(id));
    // Kept by the next start.
    QCOMPARE(runProgram(QStringLiteral(ZUREDI_PROGRAM), home, {}).exitCode, 0);
    QCOMPARE(stored(home, QStringLiteral("client-id")).toString(), id);

    const Run reset = runProgram(QStringLiteral(ZUREDI_PROGRAM), home, {QStringLiteral("-reset")});
    QCOMPARE(reset.exitCode, 0);
    QVERIFY(!reset.errors.contains(QStringLiteral("no login dialog")));
    QVERIFY(stored(home, QStringLiteral("client-id")).toString() != id);
}

void TestStartup::noLoginEndsWithZero()
{
    QTemporaryDir home;
    const Run run = runProgram(QStringLiteral(ZUREDI_PROGRAM), home, {});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.contains(QStringLiteral("no login dialog in this build")), qPrintable(run.errors));
    QVERIFY(!isStored(home, QStringLiteral("launch-time")));
}

void TestStartup::pastTheLoginWithoutDatabases()
{
    QTemporaryDir home;
    const Run run = runProgram(QStringLiteral(STARTUP_CHILD), home, {});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.output.contains(QStringLiteral("shown: QORM Zuredi")), qPrintable(run.output + run.errors));
    for (const char *warning :
        {"Database connection failed. No logging available", "Database connection failed. No custom metadata available",
            "Settings Database connection failed. No centralised settings available"})
        QVERIFY2(run.errors.contains(QLatin1String(warning)), warning);
    QVERIFY(isStored(home, QStringLiteral("launch-time")));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
