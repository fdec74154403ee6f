#include "MessageCapture.h"
#include "util/thread/GuiThreadCheck.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

#include <thread>

using Thread::BlockingCall;
using Thread::CallSite;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// What a blocking entry point does first: the site is its caller's line.
void blockingEntry(const char *what = "HTTP GET", CallSite site = {})
{
    const BlockingCall blocking(what, site, [] { return QStringLiteral("/clips/7"); });
}

// An entry point whose work is another entry point (a REST verb's HTTP request).
void outerEntry(CallSite site = {})
{
    const BlockingCall blocking("HTTP POST", site);
    blockingEntry();
}

void unnamedEntry(const QString &method)
{
    const BlockingCall blocking("RPC call", CallSite::unnamed(), [&method] { return method; });
}

// The expected warning for a call made on the line, from this file's function.
QString warningFor(const QString &call, const char *function, int line)
{
    return QStringLiteral("GUI thread blocks on %1, called from %2 (tests/util/thread/tst_guithreadcheck.cpp:%3)")
        .arg(call, QLatin1String(function))
        .arg(line);
}

void runOnWorker(const std::function<void()> &work)
{
    std::thread worker(work);
    worker.join();
}

} // namespace

// In a GUI application: the calls of its main thread are checked, no other thread's.
class TestGuiThreadCheck : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
    }
    void cleanupTestCase() { GuiThreadCheck::setEnabled(false); }

    void warnsOncePerLine()
    {
        MessageCapture capture;
        int first = 0;
        for (int i = 0; i < 3; ++i) {
            first = __LINE__ + 1;
            blockingEntry();
        }
        const int second = __LINE__ + 1;
        blockingEntry();
        const QStringList expected {warningFor(QStringLiteral("HTTP GET /clips/7"), __func__, first),
            warningFor(QStringLiteral("HTTP GET /clips/7"), __func__, second)};
        QCOMPARE(GuiThreadCheck::warnings(), expected);
        QCOMPARE(capture.warnings(QStringLiteral("zuredi.util.thread")), expected);
        QCOMPARE(GuiThreadCheck::blockingCalls(), 4);
    }

    // One line that makes two kinds of call warns for each.
    void labelsOfOneLineAreApart()
    {
        MessageCapture capture;
        for (const char *what : {"HTTP GET", "HTTP PUT", "HTTP GET"})
            blockingEntry(what);
        QCOMPARE(GuiThreadCheck::warnings().size(), 2);
        QVERIFY(GuiThreadCheck::warnings().at(1).startsWith(QLatin1String("GUI thread blocks on HTTP PUT /clips/7,")));
    }

    void innerCallsAreTheOuterOnes()
    {
        MessageCapture capture;
        const int line = __LINE__ + 1;
        outerEntry();
        QCOMPARE(GuiThreadCheck::warnings(), QStringList {warningFor(QStringLiteral("HTTP POST"), __func__, line)});
        QCOMPARE(GuiThreadCheck::blockingCalls(), 1);
        // The outer call has ended: the next one is checked again.
        blockingEntry();
        QCOMPARE(GuiThreadCheck::warnings().size(), 2);
    }

    // The file of a warning is named from the project's top folder on, wherever the checkout is.
    void filesFromTheTopFolder_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("named");
        QTest::newRow("absolute") << QByteArray("/home/ada/zuredi/src/ui/login/Dialog.cpp")
                                  << "src/ui/login/Dialog.cpp";
        QTest::newRow("relative") << QByteArray("src/ui/login/Dialog.cpp") << "src/ui/login/Dialog.cpp";
        QTest::newRow("from the build") << QByteArray("../../tests/util/x.cpp") << "tests/util/x.cpp";
        QTest::newRow("checkout in src") << QByteArray("/home/ada/src/tests/util/x.cpp") << "tests/util/x.cpp";
        QTest::newRow("checkout under src") << QByteArray("/home/ada/src/zuredi/src/ui/x.cpp") << "src/ui/x.cpp";
        QTest::newRow("elsewhere") << QByteArray("/usr/include/qt5/QtCore/qlist.h")
                                   << "/usr/include/qt5/QtCore/qlist.h";
    }

    void filesFromTheTopFolder()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, named);
        MessageCapture capture;
        blockingEntry("HTTP GET", CallSite(CallSite::Here(), file.constData(), 12, "caller"));
        QCOMPARE(GuiThreadCheck::warnings(),
            QStringList {
                QStringLiteral("GUI thread blocks on HTTP GET /clips/7, called from caller (%1:12)").arg(named)});
    }

    void unnamedSitesAreToldApartByTheirDetail()
    {
        MessageCapture capture;
        for (const char *method : {"AdminServer::login", "AdminServer::release", "AdminServer::login"})
            unnamedEntry(QLatin1String(method));
        const QStringList expected {QStringLiteral("GUI thread blocks on RPC call AdminServer::login"),
            QStringLiteral("GUI thread blocks on RPC call AdminServer::release")};
        QCOMPARE(GuiThreadCheck::warnings(), expected);
        QCOMPARE(GuiThreadCheck::blockingCalls(), 3);
    }

    void workerThreadsAreNotChecked()
    {
        MessageCapture capture;
        runOnWorker([] {
            blockingEntry();
            outerEntry();
            unnamedEntry(QStringLiteral("AdminServer::login"));
        });
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QVERIFY(capture.warnings().isEmpty());
        // A worker's call under way does not hide the GUI thread's.
        blockingEntry();
        QCOMPARE(GuiThreadCheck::warnings().size(), 1);
    }

    void switchedOffChecksNothing()
    {
        MessageCapture capture;
        GuiThreadCheck::setEnabled(false);
        blockingEntry();
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QVERIFY(capture.warnings().isEmpty());
        GuiThreadCheck::setEnabled(true);
        blockingEntry();
        QCOMPARE(GuiThreadCheck::warnings().size(), 1);
    }

    // The detail is made only for the warning.
    void detailOnlyForTheWarning()
    {
        MessageCapture capture;
        int asked = 0;
        for (int i = 0; i < 3; ++i) {
            const BlockingCall blocking("SQL", CallSite(), [&asked] {
                ++asked;
                return QStringLiteral("SELECT 1");
            });
        }
        QCOMPARE(asked, 1);
        runOnWorker([&asked] {
            const BlockingCall blocking("SQL", CallSite(), [&asked] { return QString::number(++asked); });
        });
        QCOMPARE(asked, 1);
    }
};

// In an application without a GUI (a service, a command-line tool), no thread is the GUI thread.
class TestGuiThreadCheckWithoutGui : public QObject
{
    Q_OBJECT

private slots:
    void nothingIsChecked()
    {
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
        MessageCapture capture;
        blockingEntry();
        outerEntry();
        unnamedEntry(QStringLiteral("AdminServer::login"));
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QVERIFY(capture.warnings().isEmpty());
        GuiThreadCheck::setEnabled(false);
    }
};

int main(int argc, char **argv)
{
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        TestGuiThreadCheckWithoutGui test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        QGuiApplication app(argc, argv);
        TestGuiThreadCheck test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_guithreadcheck.moc"
