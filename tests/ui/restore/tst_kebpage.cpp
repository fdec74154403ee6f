#include "ui/restore/KebItem.h"
#include "ui/restore/KebPage.h"

#include "AdminServerScript.h"
#include "AdminTestClient.h"
#include "FixtureResources.h"
#include "KebServerScript.h"
#include "LocalAdminDirectory.h"
#include "MarkupNames.h"
#include "ScriptedModalCalls.h"
#include "SequenceTestClips.h"
#include "TestAdminService.h"
#include "TestRpcServer.h"
#include "model/assets/AssetRegister.h"
#include "model/storage/StorageServer.h"
#include "model/users/User.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using SequenceTest::frame;

namespace {

const QString user = QStringLiteral("ada");
const QString password = QStringLiteral("secret");

// One space of the system's own storage per structure type the location rules tell apart.
QVariantMap space(int id, const QString &name, const QString &structure, const QString &share, bool readOnly = false)
{
    // The share name comes back in the expected locations: share S4 and user ada give the prefix
    // "ada_S4/". Changing a share therefore means changing those texts too.
    return {{"mediaspace_id", id}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name},
        {"mount_type", "velmorant"}, {"project_type", structure}, {"readonly", readOnly},
        {"credentials", QVariantMap {{"smb_share", share}}}};
}

// The defaults give frames 0 to 99, which at 25 frames a second end at 00:00:03:24. The name
// follows from the id, so clip 40 is "clip40", and the expected entries rely on both.
Qorm::ClipPtr clipOf(int id, qint64 start = 0, qint64 frames = 100)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.name = QStringLiteral("clip%1").arg(id);
    spec.start = start;
    spec.frames = frames;
    return SequenceTest::makeClip(spec);
}

// Waits for the page's first loading of the server's jobs.
bool loaded(Keb::KebPage &page)
{
    // The spy counts only signals sent after it is made, so this must be called right after the
    // page is built, before the event loop has run. It gives false if nothing arrives within ten
    // seconds.
    QSignalSpy spy(&page, &Keb::KebPage::jobsLoaded);
    return spy.wait(10000);
}

// Searches the widget's whole tree by object name and type, and gives null if either does not
// match. Callers use the result unchecked, so renaming a child widget means changing the name here
// as well.
template<typename T>
T *child(QWidget *widget, const char *name)
{
    return widget->findChild<T *>(QLatin1String(name));
}

} // namespace

// The restore page and its job items, offscreen, against the archive stand-in and the media
// spaces of the storage server's stand-in.
class TestKebPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FixtureResources::install();
        m_register = std::make_unique<Qorm::AssetRegister>();
        QVERIFY(m_home.isValid());
        // Settings go to a file in the temporary directory, which is removed together with m_home.
        // It is set before the servers and widgets come into use.
        Settings::setConfFile(m_home.filePath(QStringLiteral("page.conf")));
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.certificates());
        TestAdmin::addUsers(m_rest);
        m_rest.addMediaSpace(space(1, QStringLiteral("Mxf"), QStringLiteral("avidmxf"), QStringLiteral("S1")), {user});
        m_rest.addMediaSpace(
            space(2, QStringLiteral("Uni"), QStringLiteral("universal"), QStringLiteral("S4")), {user});
        m_rest.addMediaSpace(
            space(3, QStringLiteral("Style"), QStringLiteral("avidstyle"), QStringLiteral("S5")), {user});
        m_rest.addMediaSpace(
            space(4, QStringLiteral("Plain"), QStringLiteral("managed"), QStringLiteral("S2")), {user});
        m_rest.addMediaSpace(
            space(5, QStringLiteral("Locked"), QStringLiteral("managed"), QStringLiteral("S3"), true), {user});
        User::current().setUserName(user);
        User::current().setPassword(password);
        const quint16 port = m_rest.port();
        Storage::Server::instance()->setAdminClientMaker([port](const Credentials &credentials) {
            return std::make_unique<TestAdmin::StandInClient>(port, credentials.userName(), credentials.password());
        });

        QVERIFY(m_rpc.start());
        // Both scripts answer on the same RPC server, which is why the two ports set below are
        // equal. The archive script takes its users from the admin script, so the account is added
        // in one place.
        m_admin = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_keb = std::make_unique<TestRpc::KebServerScript>(m_rpc);
        m_keb->useUsersOf(*m_admin);
        m_admin->addUser(user, password);
        ManagedServer::setProbeInterval(50);
        // Ports and directory are set before the first use of Keb::Server::instance() in this
        // function, so that its connection goes to the local server.
        Admin::Server::setPortForTesting(m_rpc.port());
        Keb::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_directory);
        QTRY_VERIFY_WITH_TIMEOUT(Keb::Server::instance()->ready(), 10000);
        QSignalSpy spaces(Storage::Server::instance(), &Storage::Server::mediaSpacesChanged);
        Storage::Server::instance()->mediaSpaces();
        // Polls until the list is filled. Items built directly in the cases below expect their
        // target box to hold the spaces at once, without waiting for a load themselves.
        QTRY_VERIFY_WITH_TIMEOUT(!Storage::Server::instance()->mediaSpaces().isEmpty(), 10000);
    }

    void cleanupTestCase()
    {
        Storage::Server::instance()->setAdminClientMaker({});
        Keb::Server::instance()->shutdown();
        Admin::Server::instance()->shutdown();
        ManagedServerDirectory::install(nullptr);
        m_rpc.stop();
        m_register.reset();
    }

    void init()
    {
        // Runs before every case and every data row. The old script's jobs are dealt with while
        // that script is still there, because the next line replaces it.
        for (const Keb::RestoreJob &job : m_keb->jobs())
            m_keb->setItemState(job.id, QUuid(), JobStateInvalid);
        // A new script starts with its own jobs and call log. Checks such as "exactly one
        // updateRestoreJob" or "one item on the page" depend on that.
        m_keb = std::make_unique<TestRpc::KebServerScript>(m_rpc);
        m_keb->useUsersOf(*m_admin);
        // start() stores a preferred media space and jobsFromRestoreEntries() sets two
        // preferences. Left in place, they would change the default target or the entries made in
        // later cases.
        for (const char *key : {"keb/prefer-restore-master", "keb/prune-online-clips-from-restore",
                 "keb/prefer-restore-whole-clip", "keb/preferred-media-space", "keb/link-to-master"})
            Settings::instance()->remove(Settings::Key(key));
    }

    // The offered targets: writable spaces of the system's own storage, in the service's order.
    void targetsAndLocationChoices()
    {
        Keb::KebItem item;
        auto *target = child<QComboBox>(&item, "restore_target");
        QStringList names;
        for (int i = 0; i < target->count(); ++i)
            names << target->itemText(i);
        // Five spaces were added and four are offered: "Locked" is read-only and drops out. Later
        // steps select by position in this order, for example index 3 for "Plain".
        QCOMPARE(names, QStringList({"Mxf", "Uni", "Style", "Plain"}));
        // The item's data is the space's UUID as text. A string that does not parse would give a
        // null QUuid.
        QVERIFY(!QUuid(target->itemData(0).toString()).isNull());

        Keb::KebJobPtr job(new Keb::KebJob);
        job->setJobID(900);
        job->setRestoreTargetSpace(QStringLiteral("Uni"), false);
        item.setJob(job);
        auto *choice = child<QComboBox>(&item, "restore_location_combo");
        auto *text = child<QLineEdit>(&item, "restore_location_text");
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QStringLiteral("ada's MXF Directory"));
        // A new job takes the location it is shown with.
        QCOMPARE(job->restoreTargetLocation(), QStringLiteral("ada_S4/Avid MediaFiles/MXF/1"));
        // The field shows the location without its prefix: the job holds "ada_S4/Avid
        // MediaFiles/MXF/1" and the user sees "Avid MediaFiles/MXF/1".
        QCOMPARE(text->text(), QStringLiteral("Avid MediaFiles/MXF/1"));
        QVERIFY(text->isReadOnly());

        // Other, then typing: tidied at once, stored with the prefix.
        choice->setCurrentIndex(1);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand.
        emit choice->activated(1);
        QVERIFY(!text->isReadOnly());
        text->clear();
        text->setFocus();
        // Keys go in one at a time, so the tidying runs while the word is still being typed. It
        // has to put "Avid MediaFiles/MXF/" in front once and keep the letters that follow in
        // order.
        QTest::keyClicks(text, QStringLiteral("Archive"));
        QCOMPARE(text->text(), QStringLiteral("Avid MediaFiles/MXF/Archive"));
        QCOMPARE(job->restoreTargetLocation(), QStringLiteral("ada_S4/Avid MediaFiles/MXF/Archive"));

        // Another target: the location follows it.
        target->setCurrentIndex(3);
        // "Plain" is a managed space, with no MXF directories to choose from. The choice is hidden
        // and the typed location gives way to "Content/".
        emit target->activated(3);
        QCOMPARE(job->restoreTargetSpace(), QStringLiteral("Plain"));
        QVERIFY(choice->isHidden());
        QCOMPARE(job->restoreTargetLocation(), QStringLiteral("Content/"));
    }

    // Showing a job changes nothing of it: not another user's location, not a target that has
    // gone.
    void showingWritesNothing_data()
    {
        QTest::addColumn<QString>("space");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shownSpace");
        QTest::newRow("another user's location") << "Mxf"
                                                 << "bob_S1/Avid MediaFiles/MXF/1"
                                                 << "Mxf";
        // No space is called "Gone", so the box falls back to its first entry, "Mxf". That is
        // display only: the job must still say "Gone" afterwards.
        QTest::newRow("a target that has gone") << "Gone"
                                                << "Content/x"
                                                << "Mxf";
    }

    void showingWritesNothing()
    {
        QFETCH(QString, space);
        QFETCH(QString, location);
        QFETCH(QString, shownSpace);
        Keb::KebJobPtr job(new Keb::KebJob);
        Keb::RestoreJob config;
        config.id = 901;
        config.name = QStringLiteral("Bob's");
        config.state = JobStateConfiguring;
        config.restoreTargetSpace = space;
        config.restoreTargetLocation = location;
        // The job arrives with a location already set, unlike the new job in
        // targetsAndLocationChoices(), which is given one when shown.
        job->setJobConfig(config);
        Keb::KebItem item;
        item.setJob(job);
        QCOMPARE(child<QComboBox>(&item, "restore_target")->currentText(), shownSpace);
        QCOMPARE(job->restoreTargetSpace(), space);
        QCOMPARE(job->restoreTargetLocation(), location);
        QSignalSpy updated(job.data(), &Keb::KebJob::updated);
        // Nothing was scheduled: a send now is the only one.
        QVERIFY(job->update());
        QTRY_COMPARE(updated.count(), 1);
        // Counts calls on the server as well as the signal, so an extra send caused by showing the
        // job would make this two.
        QCOMPARE(m_keb->callLog().filter(QStringLiteral("updateRestoreJob")).size(), 1);
    }

    void stateTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("editable");
        // Each state is a separate bit. A job can be edited before it is queued and again once it
        // has ended (1, 16, 32, 64), and is locked while queued or running (2, 4, 8).
        QTest::newRow("configuring") << 1 << "" << true;
        QTest::newRow("configured") << 2 << "Queued" << false;
        QTest::newRow("pending") << 4 << "Queued" << false;
        QTest::newRow("in progress") << 8 << "In Progress" << false;
        QTest::newRow("complete") << 16 << "Complete" << true;
        QTest::newRow("failed") << 32 << "Failed" << true;
        QTest::newRow("stopped") << 64 << "" << true;
    }

    void stateTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(bool, editable);
        Keb::RestoreJob config;
        config.id = 902;
        // The table holds plain numbers, so the rows also fix the numeric values of JobState.
        config.state = JobState(state);
        config.restoreTargetSpace = QStringLiteral("Plain");
        config.restoreTargetLocation = QStringLiteral("Content/");
        Keb::KebJobPtr job(new Keb::KebJob);
        job->setJobConfig(config);
        Keb::KebItem item;
        item.setJob(job);
        auto *bar = child<QProgressBar>(&item, "progressBar");
        QCOMPARE(bar->format(), text);
        QCOMPARE(child<QWidget>(&item, "start_button")->isEnabled(), editable);
        QCOMPARE(child<QLineEdit>(&item, "keb_job_name")->isEnabled(), editable);
        QCOMPARE(child<QComboBox>(&item, "restore_target")->isEnabled(), editable);
        // No restore items: no progress and no tool tip.
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->toolTip(), QString());
    }

    void progressToolTip_data()
    {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("tip");
        // The tip is built from parts set directly after one another: "Restored 2 of 4.", then "1
        // failed.", then two spaces and the errors. "4.1" is thus a total of four followed by one
        // failure.
        QTest::newRow("one error") << QStringList {"disk full"} << "Restored 2 of 4.1 failed.  Error: disk full";
        QTest::newRow("two errors") << QStringList {"disk full", "tape lost"}
                                    << "Restored 2 of 4.1 failed.  Errors: disk full, tape lost";
        // The errors are the restore server's words: shown as written.
        QTest::newRow("error with markup")
            << QStringList {"<b>disk</b><img src=\"data:image/svg+xml;base64,PHN2Zy8+\">"}
            << "Restored 2 of 4.1 failed.  Error: <b>disk</b><img src=\"data:image/svg+xml;base64,PHN2Zy8+\">";
    }

    void progressToolTip()
    {
        QFETCH(QStringList, errors);
        QFETCH(QString, tip);
        Keb::RestoreJob config;
        config.id = 903;
        config.state = JobStateFailed;
        config.errors = errors;
        config.restoreTargetSpace = QStringLiteral("Plain");
        config.restoreTargetLocation = QStringLiteral("Content/");
        // Two complete, one failed and one in progress give the "2 of 4" and "1 failed" of the
        // expected tip. The running item counts towards the total only.
        const JobState states[] = {JobStateComplete, JobStateComplete, JobStateFailed, JobStateInProgress};
        // The register keeps no clip alive.
        QList<Qorm::ClipPtr> clips;
        for (int i = 0; i < 4; ++i) {
            Keb::RestoreItem restoreItem;
            restoreItem.id = QUuid::createUuid();
            restoreItem.clipId = 300 + i;
            restoreItem.state = states[i];
            // All four items report 100, whatever their state, so the bar must show 100 too.
            restoreItem.progress = 100;
            clips << clipOf(300 + i);
            config.items << restoreItem;
        }
        Keb::KebJobPtr job(new Keb::KebJob);
        job->setJobConfig(config);
        Keb::KebItem item;
        item.setJob(job);
        auto *bar = child<QProgressBar>(&item, "progressBar");
        VERIFY_SHOWN_AS_WRITTEN(bar->toolTip(), tip);
        QCOMPARE(job->entryAt(0).clip()->isValid(), true);
        // The clip covers frames 0 to 99, and its period is measured from first to last frame: 99
        // - 0 = 99.
        QCOMPARE(job->entryAt(0).period().totalFrames(), 99);
        QCOMPARE(job->entryAt(0).kebRestoreProgress(), 100);
        QCOMPARE(bar->value(), 100);
    }

    // Start on a job without entries sends it, then warns; start on one with entries runs it.
    void start()
    {
        // Declared before the page, which keeps a pointer to it, so that it is destroyed after the
        // page.
        ScriptedModalCalls modal;
        Keb::KebPage page;
        page.setModalCalls(&modal);
        QVERIFY(loaded(page));
        QSignalSpy current(&page, &Keb::KebPage::currentJobChanged);
        QTest::mouseClick(child<QWidget>(&page, "add_keb_button"), Qt::LeftButton);
        // The item appears only after the server has created the job, so the click alone is not
        // enough.
        QTRY_COMPARE(page.items().size(), 1);
        const Keb::KebJobPtr job = page.currentJob();
        QVERIFY(job);
        QCOMPARE(job->name(), QStringLiteral("Restore Job %1").arg(Keb::KebPage::nameSuffix()));
        QVERIFY(current.count() >= 1);
        Keb::KebItem *item = page.items().first();
        QTest::mouseClick(child<QWidget>(item, "start_button"), Qt::LeftButton);
        QTRY_VERIFY(m_keb->callLog().filter(QStringLiteral("updateRestoreJob")).size() == 1);
        QCOMPARE(modal.boxes().size(), 1);
        QCOMPARE(modal.boxes().first().title, QStringLiteral("Keb Restore"));
        QCOMPARE(modal.boxes().first().text, QStringLiteral("There are no files that can be restored."));
        // With no preferred space stored, a new job gets the first target in the list. It is read
        // from the server's copy, which shows that the job was sent although it had nothing to
        // restore.
        QCOMPARE(m_keb->job(job->jobID()).restoreTargetSpace, QStringLiteral("Mxf"));

        job->insertEntry(clipOf(20), {}, {}, -1);
        m_keb->setRunJobsWhenStarted(true);
        QTest::mouseClick(child<QWidget>(item, "start_button"), Qt::LeftButton);
        QTRY_COMPARE(job->state(), JobStateComplete);
        QCOMPARE(child<QProgressBar>(item, "progressBar")->format(), QStringLiteral("Complete"));
        QCOMPARE(child<QProgressBar>(item, "progressBar")->value(), 100);
        // Starting a job remembers its target as the preferred space, which init() removes again
        // for the next case.
        QCOMPARE(
            Settings::instance()->value(Settings::Key("keb/preferred-media-space")).toString(), QStringLiteral("Mxf"));
        // Still the one box from the first click: the start with an entry raised no warning.
        QCOMPARE(modal.boxes().size(), 1);
    }

    void loadsTheServersJobsOnConnect()
    {
        for (const QString &name : {QStringLiteral("One"), QStringLiteral("Two")}) {
            bool done = false;
            // Creating a job yields only an id, and the name and account follow in an update
            // nested in the answer. The callbacks write to locals of this loop, so each round
            // waits for done, which also fixes the order "One", "Two".
            Keb::Server::instance()->createRestoreJob([&](const int &id) {
                Keb::RestoreJob job;
                job.id = id;
                job.name = name;
                job.userName = user;
                job.password = password;
                Keb::Server::instance()->updateRestoreJob(job, [&](const bool &) { done = true; });
            });
            QTRY_VERIFY(done);
        }
        Keb::KebPage page;
        // This spy hides the helper function loaded() within the case. It is made straight after
        // the page, before any event is handled.
        QSignalSpy loaded(&page, &Keb::KebPage::jobsLoaded);
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(page.items().size(), 2);
        QCOMPARE(page.items().at(1)->job()->name(), QStringLiteral("Two"));
        // Hidden: none current.
        QVERIFY(!page.currentJob());
        // Disabled on the server: none.
        m_keb->setEnabled(false);
        // The page looks at the server's state when it connects, so closing the connection and
        // letting it come back makes it ask again and drop its items.
        m_rpc.closeConnections(QStringLiteral("KebServer"));
        QTRY_VERIFY_WITH_TIMEOUT(Keb::Server::instance()->ready(), 10000);
        QTRY_VERIFY(m_keb->callLog().contains(QStringLiteral("enabled")));
        QTRY_COMPARE(page.items().size(), 0);
        m_keb->setEnabled(true);
    }

    void removal_data()
    {
        QTest::addColumn<int>("removeAt");
        QTest::addColumn<int>("currentAfter"); // position in the old list, -1 for none
        // Positions refer to the list before removal. Taking out 1 of 0, 1, 2 makes the next job,
        // 2, current; taking out the last one leaves no next, so the one before it, 1, becomes
        // current.
        QTest::newRow("middle") << 1 << 2;
        QTest::newRow("last") << 2 << 1;
    }

    void removal()
    {
        QFETCH(int, removeAt);
        QFETCH(int, currentAfter);
        ScriptedModalCalls modal;
        Keb::KebPage page;
        page.setModalCalls(&modal);
        QVERIFY(loaded(page));
        for (int i = 0; i < 3; ++i) {
            const int before = page.items().size();
            QTest::mouseClick(child<QWidget>(&page, "add_keb_button"), Qt::LeftButton);
            // Waiting for each item before the next click keeps the three in a known order.
            QTRY_COMPARE(page.items().size(), before + 1);
        }
        const QList<Keb::KebItem *> items = page.items();
        // The expected job is fetched before the removal, because positions in page.items() shift
        // afterwards.
        const Keb::KebJobPtr expected = items.at(currentAfter)->job();
        // Stands in for a click on the item's header, which makes its job the current one that the
        // remove button acts on.
        emit items.at(removeAt)->headerClicked();
        QCOMPARE(page.currentJob(), items.at(removeAt)->job());
        QTest::mouseClick(child<QWidget>(&page, "remove_keb_button"), Qt::LeftButton);
        QTRY_COMPARE(page.items().size(), 2);
        QCOMPARE(page.currentJob(), expected);
        QVERIFY(modal.boxes().isEmpty());
    }

    // A removal the server refuses leaves the item, and tells the user.
    void refusedRemoval()
    {
        ScriptedModalCalls modal;
        Keb::KebPage page;
        page.setModalCalls(&modal);
        QVERIFY(loaded(page));
        QTest::mouseClick(child<QWidget>(&page, "add_keb_button"), Qt::LeftButton);
        QTRY_COMPARE(page.items().size(), 1);
        // Set before the click, so that it applies to this removal. The message comes with the
        // server's answer and has to be waited for.
        m_keb->failRemove(true);
        QTest::mouseClick(child<QWidget>(&page, "remove_keb_button"), Qt::LeftButton);
        QTRY_COMPARE(modal.boxes().size(), 1);
        m_keb->failRemove(false);
        QCOMPARE(page.items().size(), 1);
        QVERIFY(modal.boxes().first().text.contains(page.currentJob()->name()));
    }

    void removingAJobInProgressAsks()
    {
        ScriptedModalCalls modal;
        Keb::KebPage page;
        page.setModalCalls(&modal);
        QVERIFY(loaded(page));
        QTest::mouseClick(child<QWidget>(&page, "add_keb_button"), Qt::LeftButton);
        QTRY_COMPARE(page.items().size(), 1);
        Keb::KebJobPtr job = page.currentJob();
        Keb::RestoreJob config = job->jobConfig();
        config.state = JobStateInProgress;
        // The state is changed only in the page's copy of the job. That is enough, since the
        // question is decided before anything is sent to the server.
        job->setJobConfig(config);
        // The answer must be queued before the click, because the question is asked while the
        // click is being handled. For the same reason the box can be checked right after it,
        // without waiting.
        modal.answerNext(QMessageBox::Cancel);
        QTest::mouseClick(child<QWidget>(&page, "remove_keb_button"), Qt::LeftButton);
        QCOMPARE(modal.boxes().size(), 1);
        QCOMPARE(modal.boxes().first().title, QStringLiteral("Active Restore Job"));
        QCOMPARE(modal.boxes().first().text,
            QStringLiteral("Restore Job '%1' is in progress.\nAre you sure you want to remove it?").arg(job->name()));
        QCOMPARE(page.items().size(), 1);
        modal.answerNext(QMessageBox::Yes);
        QTest::mouseClick(child<QWidget>(&page, "remove_keb_button"), Qt::LeftButton);
        QTRY_COMPARE(page.items().size(), 0);
    }

    void jobsFromRestoreEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wholeClip");
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QStringList>("entries");
        // At 25 frames a second, frames 25, 50 and 75 are seconds 1, 2 and 3, and frame 99 is 3 ×
        // 25 + 24, or 00:00:03:24. Without a name for the job, its title counts the list as handed
        // in, which is four with the null clip, while three entries are made.
        QTest::newRow("sections") << "" << false << "Restore of 4 clip(s)"
                                  << QStringList {"40 00:00:01:00 00:00:02:00 First",
                                         "40 00:00:02:00 00:00:03:00 clip40", "41 00:00:00:00 00:00:03:24 clip41"};
        // Whole clips ignore the sections: the two parts of clip 40 become one entry from frame 0
        // to 99, under the clip's name instead of "First".
        QTest::newRow("whole clips") << "Promo" << true << "Restore 'Promo'"
                                     << QStringList {
                                            "40 00:00:00:00 00:00:03:24 clip40", "41 00:00:00:00 00:00:03:24 clip41"};
    }

    // Clips without a master are restored as themselves; a null clip is skipped.
    void jobsFromRestoreEntries()
    {
        QFETCH(QString, name);
        QFETCH(bool, wholeClip);
        QFETCH(QString, jobName);
        QFETCH(QStringList, entries);
        Settings::instance()->setValue(Settings::Key("keb/prefer-restore-whole-clip"), wholeClip);
        Settings::instance()->setValue(Settings::Key("keb/prefer-restore-master"), true);
        const Qorm::ClipPtr a = clipOf(40);
        const Qorm::ClipPtr b = clipOf(41);
        Keb::KebRestoreEntryList list;
        list << Keb::KebRestoreEntry {a, frame(25), frame(50), QStringLiteral("First")};
        // An empty name makes the entry take the clip's own name, here "clip40".
        list << Keb::KebRestoreEntry {a, frame(50), frame(75), QString()};
        list << Keb::KebRestoreEntry {b, frame(0), frame(99), QString()};
        list << Keb::KebRestoreEntry {Qorm::ClipPtr(), frame(0), frame(1), QString()};
        Keb::KebPage page;
        QSignalSpy activate(&page, &Keb::KebPage::activate);
        // An empty list makes no job and sends no activate, so the single signal awaited below
        // belongs to the second call.
        page.createRestoreJob(QString(), {});
        page.createRestoreJob(name, list);
        QTRY_COMPARE(activate.count(), 1);
        const Keb::KebJobPtr job = page.currentJob();
        QVERIFY(job);
        QCOMPARE(job->name(), jobName);
        // Each entry is flattened to one line of clip id, start, end and name, so a single
        // comparison covers number, order and content.
        QStringList made;
        for (const Keb::KebJobEntry &entry : job->entries())
            made << QStringLiteral("%1 %2 %3 %4")
                        .arg(entry.clip()->clipID())
                        .arg(entry.start().toString(Media::Timecode::FormatColon),
                            entry.end().toString(Media::Timecode::FormatColon), entry.name());
        QCOMPARE(made, entries);
    }

private:
    // Members are destroyed in reverse order, so the scripts go before the RPC server they were
    // built on, and the trusted certificates before the service they came from. Keep that order
    // when adding members.
    std::unique_ptr<Qorm::AssetRegister> m_register;
    QTemporaryDir m_home;
    TestAdminService m_rest;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_admin;
    std::unique_ptr<TestRpc::KebServerScript> m_keb;
    LocalAdminDirectory m_directory;
};

QTEST_MAIN(TestKebPage)
#include "tst_kebpage.moc"
