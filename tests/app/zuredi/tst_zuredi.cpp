#include "util/app/Build.h"

#include <QProcess>
#include <QtTest>

// Runs the built program and checks what it prints and how it ends.
class TestZuredi : public QObject
{
    Q_OBJECT

private slots:
    void exitCodesAndOutput_data();
    void exitCodesAndOutput();
};

static const QStringList usage {
    QStringLiteral("Usage: \"zuredi\" [options]"),
    QStringLiteral("Options:"),
    QStringLiteral("  -help    this help"),
    QStringLiteral("  -v       version information"),
};

void TestZuredi::exitCodesAndOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    const QStringList version {
        QString(), QStringLiteral("\"Zuredi\""), QStringLiteral("Build \"%1\"").arg(Build::applicationVersion())};
    QTest::newRow("no arguments") << QStringList() << 0 << QStringList();
    QTest::newRow("version") << QStringList {"-v"} << 0 << version;
    QTest::newRow("help") << QStringList {"-help"} << 0 << usage;
    QTest::newRow("version and help") << QStringList {"-v", "-help"} << 0 << version + usage;
    QTest::newRow("unknown option") << QStringList {"-bogus"} << 1
                                    << QStringList {QStringLiteral("WARNING: Invalid option \"bogus\"")} + usage;
    QTest::newRow("double dash names another option")
        << QStringList {"--log"} << 1 << QStringList {QStringLiteral("WARNING: Invalid option \"-log\"")} + usage;
    QTest::newRow("unknown option stops -help")
        << QStringList {"-x", "-help"} << 1 << QStringList {QStringLiteral("WARNING: Invalid option \"x\"")} + usage;
}

void TestZuredi::exitCodesAndOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program's messages in Qt's plain default form.
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZUREDI_PROGRAM), arguments);
    QVERIFY2(program.waitForFinished(120000), qPrintable(program.errorString()));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode,
        qPrintable(QStringLiteral("exit code %1\n%2").arg(program.exitCode()).arg(errors)));
    QCOMPARE(errors, lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestZuredi)
#include "tst_zuredi.moc"
