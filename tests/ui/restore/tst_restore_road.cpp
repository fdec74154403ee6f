// The user's road of the archive restore, in real windows against qorm-standin: the restore page
// and the job browser side by side in a window of the test. A new job is made with the add
// button, clips are dropped on its browser as an id list, and its start button runs it; the
// stand-in's archive server reports the run by its signals until the job reads "Complete". The
// media spaces the job restores to come from an admin REST stand-in in this process (qorm-standin
// has none of the system's own storage); the archive server is qorm-standin's, on its admin RPC
// port.
#include "model/dragexport/DragUtil.h"
#include "ui/restore/KebItem.h"
#include "ui/restore/KebJobBrowser.h"
#include "ui/restore/KebJobModel.h"
#include "ui/restore/KebPage.h"

#include "AdminTestClient.h"
#include "FixtureResources.h"
#include "LocalAdminDirectory.h"
#include "MarkupNames.h"
#include "RealWindows.h"
#include "StandInPorts.h"
#include "TestAdminService.h"
#include "model/assets/AssetRegister.h"
#include "model/logging/LogDragPayloads.h"
#include "model/storage/StorageServer.h"
#include "model/users/User.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "util/settings/Settings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Changes driven by the server arrive through the event loop, so checks on them poll with the QTRY
// macros; a plain compare is used where the change has already happened inside a synchronous call
// or behind an earlier poll.
class TestRestoreRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FixtureResources::install();
        QVERIFY(m_state.isValid());
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("road.conf")));
        m_register = std::make_unique<Qorm::AssetRegister>();

        m_standin.setProcessChannelMode(QProcess::SeparateChannels);
        // Reading drains the channel, so the chunks are gathered in m_output; the ready line and
        // the ports are looked for in the whole text, however it was split.
        connect(&m_standin, &QProcess::readyReadStandardOutput, this,
            [this] { m_output += m_standin.readAllStandardOutput(); });
        m_standin.start(QStringLiteral(QORM_STANDIN),
            {QStringLiteral("-state"), m_state.filePath(QStringLiteral("stack")), QStringLiteral("-free-ports")});
        QVERIFY(m_standin.waitForStarted());
        // The second condition ends the wait early when the process exits on its own, instead of
        // sitting out the five minutes; the check below then fails with the process's error output
        // as its message.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_output.contains("qorm-standin: ready") || m_standin.state() == QProcess::NotRunning, 300000);
        QVERIFY2(m_output.contains("qorm-standin: ready"), m_standin.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(StandInPorts::fromOutput(m_output).allChosen(), 10000);
        const StandInPorts ports = StandInPorts::fromOutput(m_output);

        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.certificates());
        m_rest.addUser(1, QStringLiteral("demo"), QStringLiteral("demo"), {}, true);
        // The name given here is what the test later expects as the preselected target of the new
        // job.
        m_rest.addMediaSpace({{"mediaspace_id", 7}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                 {"name", "Restore Space"}, {"mount_type", "velmorant"}, {"project_type", "managed"},
                                 {"readonly", false}, {"credentials", QVariantMap {{"smb_share", "restore"}}}},
            {QStringLiteral("demo")});
        const quint16 rest = m_rest.port();
        Storage::Server::instance()->setAdminClientMaker([rest](const Credentials &credentials) {
            return std::make_unique<TestAdmin::StandInClient>(rest, credentials.userName(), credentials.password());
        });

        User::current().setUserName(QStringLiteral("demo"));
        User::current().setPassword(QStringLiteral("demo"));
        ManagedServer::setProbeInterval(100);
        Admin::Server::setPortForTesting(ports.adminRpc);
        Keb::Server::setPortForTesting(ports.adminRpc);
        ManagedServerDirectory::install(&m_directory);
        QTRY_VERIFY_WITH_TIMEOUT(Keb::Server::instance()->ready(), 30000);
        Storage::Server::instance()->mediaSpaces();
        QTRY_VERIFY_WITH_TIMEOUT(!Storage::Server::instance()->mediaSpaces().isEmpty(), 10000);
    }

    void cleanupTestCase()
    {
        Storage::Server::instance()->setAdminClientMaker({});
        Keb::Server::instance()->shutdown();
        Admin::Server::instance()->shutdown();
        ManagedServerDirectory::install(nullptr);
        if (m_standin.state() != QProcess::NotRunning) {
            m_standin.terminate();
            m_standin.waitForFinished(120000);
        }
        m_register.reset();
    }

    void restoreClipsToComplete()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Restore"));
        auto *layout = new QHBoxLayout(&window);
        auto *page = new Keb::KebPage(&window);
        auto *browser = new KebJobBrowser(&window);
        layout->addWidget(page);
        layout->addWidget(browser);
        window.resize(1100, 500);
        // Must be connected before the add button is clicked: the browser learns of the new job by
        // this signal, and the compare of browser->kebJob() below depends on it.
        connect(page, &Keb::KebPage::currentJobChanged, browser, &KebJobBrowser::setKebJob);
        QVERIFY(RealWindows::showActive(&window));

        // A new job, current and in the browser.
        RealWindows::click(page->findChild<QWidget *>(QStringLiteral("add_keb_button")));
        QTRY_COMPARE_WITH_TIMEOUT(page->items().size(), 1, 10000);
        const Keb::KebJobPtr job = page->currentJob();
        QVERIFY(job);
        QCOMPARE(browser->kebJob(), job);
        Keb::KebItem *item = page->items().first();
        QCOMPARE(item->findChild<QComboBox *>(QStringLiteral("restore_target"))->currentText(),
            QStringLiteral("Restore Space"));

        // Clips dropped on the browser's table as an id list.
        QWidget *viewport = browser->view()->viewport();
        // The events hold a bare pointer to the mime data, so it has to outlive all three of them
        // and is deleted by hand after the drop.
        auto *mime = new QMimeData;
        DragUtil::addIntListToMimeData(mime, QStringLiteral("application/clip.id.list"), {1, 2});
        const QPoint at = viewport->rect().center();
        // sendEvent hands enter, move and drop straight to the viewport, in the order of a real
        // drag, and returns once they are handled, so the job's size can be compared right after
        // without waiting.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        delete mime;
        QCOMPARE(job->size(), 2);
        QCOMPARE(browser->model()->rowCount(), 2);

        // Started and followed to its end.
        QWidget *start = item->findChild<QWidget *>(QStringLiteral("start_button"));
        QTRY_VERIFY(start->isVisible() && start->isEnabled());
        RealWindows::click(start);
        // Sent: every entry a restore item.
        QTRY_COMPARE_WITH_TIMEOUT(job->items().size(), 2, 10000);
        auto *bar = item->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        // The bar's text is the cue to go on: once it reads "Complete", the state and the count
        // are compared without polling.
        QTRY_COMPARE_WITH_TIMEOUT(bar->format(), QStringLiteral("Complete"), 30000);
        QCOMPARE(job->state(), JobStateComplete);
        QCOMPARE(job->restored(), 2);
        QCOMPARE(MarkupNames::shownText(bar->toolTip()), QStringLiteral("Restored 2 of 2."));
        // The browser's row is polled on its own, since its text need not change in the same step
        // as the bar.
        QTRY_COMPARE(
            browser->model()->index(1, KebJobModel::ProgressColumn).data().toString(), QStringLiteral("Complete"));
        window.grab().save(QStringLiteral(SCREENSHOT_DIR "/restore-road.png"));
    }

private:
    // Declared before m_standin and so destroyed after it: the state directory outlasts the
    // process that was given it.
    QTemporaryDir m_state;
    QTemporaryDir m_home;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    QProcess m_standin;
    QByteArray m_output;
    TestAdminService m_rest;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    LocalAdminDirectory m_directory;
};

QTEST_MAIN(TestRestoreRoad)
#include "tst_restore_road.moc"
