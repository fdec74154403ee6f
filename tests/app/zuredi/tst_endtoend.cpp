// The program end to end in real windows, against qorm-standin on 127.0.0.1: the start-up's own
// run, in a child process of this test with a home of its own, where QTest drives the real login
// dialog and main window. Logging in as the demo user opens the main window, whose picture is
// kept in the build folder; Cancel ends the run with 0 before any splash screen; "-reset" ends
// it with 0 before any login dialog.
#include "LoginDriver.h"
#include "PrivateHome.h"

#include "app/zuredi/Startup.h"
#include "app/zuredi/ZurediLoginDialog.h"
#include "ui/style/SplashScreen.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

const char ChildArgument[] = "--endtoend-child";

// Whether a splash screen was ever shown in this run.
bool splashShown = false;

class SplashWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<SplashScreen *>(watched))
            splashShown = true;
        return false;
    }
};

// The child: the program's run with the real dialog, driven as the mode says.
int runChild(int argc, char **argv)
{
    const QByteArray mode = argv[2];
    const QString screenshot = QString::fromLocal8Bit(argv[3]);
    // The program sees its own arguments only.
    std::vector<char *> arguments {argv[0]};
    for (int i = 4; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = int(arguments.size());
    arguments.push_back(nullptr);

    Startup::setLoginDialog([mode, screenshot] {
        LoginDriver::say(QStringLiteral("login dialog"));
        qApp->installEventFilter(new SplashWatch(qApp));
        if (mode == "login")
            LoginDriver::driveLogin(screenshot);
        else
            LoginDriver::driveCancel();
        return Startup::runZurediLoginDialog();
    });
    const int result = Startup::run(count, arguments.data());
    LoginDriver::say(QStringLiteral("splash: %1").arg(splashShown ? QStringLiteral("shown") : QStringLiteral("none")));
    return result;
}

struct Run
{
    int exitCode = -1;
    QString output;
    QString errors;
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginOpensMainWindow();
    void cancelEndsWithZero();
    void resetEndsBeforeLogin();

private:
    Run runChild(const QString &mode, const QStringList &arguments);

    QTemporaryDir m_state;
    QProcess m_standin;
    QByteArray m_standinOutput;
    QString m_certificate;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_state.isValid());
    // The program reaches the stack on the ports it expects.
    for (int port : {12100, 12104, 12124, 12154, 12304, 12010}) {
        QTcpServer probe;
        QVERIFY2(probe.listen(QHostAddress::LocalHost, quint16(port)),
            qPrintable(QStringLiteral("port %1 on 127.0.0.1 is taken").arg(port)));
    }
    m_standin.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_standin, &QProcess::readyReadStandardOutput, this,
        [this] { m_standinOutput += m_standin.readAllStandardOutput(); });
    m_standin.start(
        QStringLiteral(QORM_STANDIN), {QStringLiteral("-state"), m_state.filePath(QStringLiteral("stack"))});
    QVERIFY(m_standin.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        m_standinOutput.contains("qorm-standin: ready") || m_standin.state() == QProcess::NotRunning, 300000);
    QVERIFY2(m_standinOutput.contains("qorm-standin: ready"), m_standin.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(m_standinOutput.contains("certificate: "), 10000);
    const QString output = QString::fromUtf8(m_standinOutput);
    m_certificate = output.mid(output.indexOf(QStringLiteral("certificate: ")) + 13).section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(QFileInfo::exists(m_certificate), qPrintable(m_certificate));
}

void TestEndToEnd::cleanupTestCase()
{
    if (m_standin.state() != QProcess::NotRunning) {
        m_standin.terminate();
        m_standin.waitForFinished(120000);
    }
}

Run TestEndToEnd::runChild(const QString &mode, const QStringList &arguments)
{
    Run run;
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_certificate);
    child.setProcessEnvironment(environment);
    const QString screenshot = QStringLiteral(SCREENSHOT_DIR "/zuredi-main-window.png");
    child.start(QCoreApplication::applicationFilePath(),
        QStringList {QLatin1String(ChildArgument), mode, screenshot} + arguments);
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        run.errors = QString::fromUtf8(child.readAllStandardError());
        run.output = QString::fromUtf8(child.readAllStandardOutput());
        return run;
    }
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    run.errors = QString::fromUtf8(child.readAllStandardError());
    return run;
}

void TestEndToEnd::loginOpensMainWindow()
{
    const QString screenshot = QStringLiteral(SCREENSHOT_DIR "/zuredi-main-window.png");
    QFile::remove(screenshot);
    const Run run = runChild(QStringLiteral("login"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.output.contains(QStringLiteral("login: ok")), report.constData());
    QVERIFY2(run.output.contains(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), report.constData());
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY(run.output.contains(QStringLiteral("splash: shown")));
    QImage picture(screenshot);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 300 && picture.height() > 200);
}

void TestEndToEnd::cancelEndsWithZero()
{
    const Run run = runChild(QStringLiteral("cancel"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.output.contains(QStringLiteral("login: cancel")), report.constData());
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY2(run.output.contains(QStringLiteral("splash: none")), report.constData());
    QVERIFY(!run.output.contains(QStringLiteral("shown:")));
}

void TestEndToEnd::resetEndsBeforeLogin()
{
    const Run run = runChild(QStringLiteral("cancel"), {QStringLiteral("-reset")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY2(!run.output.contains(QStringLiteral("login dialog")), report.constData());
    QVERIFY(run.output.contains(QStringLiteral("splash: none")));
}

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
