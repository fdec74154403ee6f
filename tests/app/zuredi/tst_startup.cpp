// The start-up and shut-down as the program runs them, in child processes with a home of their
// own: "-reset" clears the settings and ends with 0 before any login; a cancelled login ends the
// run with 0, no window and no launch time written; the remembered user comes with its name
// only, also where an earlier installation left a password in the file (reading the keyring is
// the login dialog's, without waiting); past the
// login, with no database server known, the three database checks fail with their warnings and
// the main window still opens, and closing it ends the run with 0 after the launch time was
// written; a stored client id survives, an empty one is replaced by a braced UUID once.
#include "PrivateHome.h"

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

Run runProgram(const QString &program, const QTemporaryDir &home, const QStringList &arguments,
    const QString &login = QString(), const QString &remember = QString())
{
    Run run;
    QProcess process;
    // No broker, no discovery: nothing answers on loopback.
    QProcessEnvironment environment = privateHomeEnvironment(home);
    if (!login.isEmpty())
        environment.insert(QStringLiteral("STARTUP_CHILD_LOGIN"), login);
    if (!remember.isEmpty())
        environment.insert(QStringLiteral("STARTUP_CHILD_REMEMBER"), remember);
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
    void cancelledLoginEndsWithZero();
    void rememberedPassword_data();
    void rememberedPassword();
    void pastTheLoginWithoutDatabases();
};

void TestStartup::resetEndsBeforeLogin()
{
    QTemporaryDir home;
    const QString cancel = QStringLiteral("cancel");
    const Run first = runProgram(QStringLiteral(STARTUP_CHILD), home, {}, cancel);
    QCOMPARE(first.exitCode, 0);
    const QString id = stored(home, QStringLiteral("client-id")).toString();
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$")).match(id).hasMatch(),
        qPrintable(id));
    // Kept by the next start.
    QCOMPARE(runProgram(QStringLiteral(STARTUP_CHILD), home, {}, cancel).exitCode, 0);
    QCOMPARE(stored(home, QStringLiteral("client-id")).toString(), id);

    const Run reset = runProgram(QStringLiteral(ZUREDI_PROGRAM), home, {QStringLiteral("-reset")});
    QCOMPARE(reset.exitCode, 0);
    // The program's own login dialog would wait for the user: the run ended before it.
    QVERIFY(stored(home, QStringLiteral("client-id")).toString() != id);
}

void TestStartup::cancelledLoginEndsWithZero()
{
    QTemporaryDir home;
    const Run run = runProgram(QStringLiteral(STARTUP_CHILD), home, {}, QStringLiteral("cancel"));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.contains(QStringLiteral("login: cancelled")), qPrintable(run.output + run.errors));
    QVERIFY(!run.output.contains(QStringLiteral("shown:")));
    QVERIFY(!isStored(home, QStringLiteral("launch-time")));
}

void TestStartup::rememberedPassword_data()
{
    QTest::addColumn<QString>("remember"); // user, earlier installation's password
    QTest::newRow("earlier installation's password in the file") << "ann,legacy";
    QTest::newRow("name only") << "ann,";
}

void TestStartup::rememberedPassword()
{
    QFETCH(QString, remember);
    QTemporaryDir home;
    const QString cancel = QStringLiteral("cancel");
    const Run first = runProgram(QStringLiteral(STARTUP_CHILD), home, {}, cancel, remember);
    QVERIFY2(
        first.output.contains(QStringLiteral("login: cancelled, user \"\", password \"\"")), qPrintable(first.output));
    const Run second = runProgram(QStringLiteral(STARTUP_CHILD), home, {}, cancel);
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.output.contains(QStringLiteral("login: cancelled, user \"ann\", password \"\"")),
        qPrintable(second.output + second.errors));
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
