// The main window over real settings stores: the settings database's (against the MariaDB
// fixture, keeping what it does not take in a file of the test's) and the local file's. The
// window's foot says what they cannot do as soon as they cannot, also for a settings database
// store installed after the window; the close asks about local settings the disk did not take or
// has not finished writing; the close box counts the settings the user changed, not the program's
// own rows; and a close that leaves nothing to keep asks the disk for no sync.
#include "DatabaseTestSupport.h"
#include "MapSettingsStore.h"
#include "ScriptedModalCalls.h"
#include "TestFixtures.h"

#include "app/mainwindow/Zuredi.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "database/core/Connection.h"
#include "database/settings/SettingsStore.h"
#include "database/settings/UnstoredSettings.h"
#include "ui/resources/KitResources.h"
#include "util/settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>

using DatabaseTest::DirectConnection;

namespace {

const QString gRoot = QStringLiteral("window-settings");

// The settings database store of the fixture for the root, keeping in the file what it does not
// take, installed as the settings database and the default store; the settings own it.
Qorm::SettingsStore *installDatabaseStore(const QString &file)
{
    auto *store = new Qorm::SettingsStore(3600 * 1000);
    store->keepUnstoredIn(file);
    Settings::instance()->setStore(Settings::DatabaseStore, store);
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    return store;
}

} // namespace

class TestMainWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lateStoreIsWatched();
    void changeNeitherStoredNorKeptIsTold();
    void unwritableLocalSettingIsToldAndAsked();
    void heldLocalWriteIsAskedAbout_data();
    void heldLocalWriteIsAskedAbout();
    void closeBoxCountsWhatTheCloseLeaves_data();
    void closeBoxCountsWhatTheCloseLeaves();
    void closeWithNothingToKeepAsksNoSync();

private:
    Zuredi *window();
    void closeWindow();
    // Removes the root's rows from the fixture.
    void removeStoredSettings();

    DatabaseTest::Environment m_environment;
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_unstored;
    MapSettingsStores *m_stores = nullptr;
    QPointer<Zuredi> m_window;
};

void TestMainWindowSettings::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QVERIFY(m_home.isValid());
    const TestFixtures::ServerInfo server = TestFixtures::mariadb();
    QVERIFY2(server.valid, qPrintable(server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    KitResources::install();
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
    Settings::instance()->setRoot(gRoot);
}

void TestMainWindowSettings::init()
{
    // The logging panel's journal and the settings kept on this computer: each test's own.
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    m_unstored = m_data->filePath(QStringLiteral("unstored-settings"));
    removeStoredSettings();
    m_stores = new MapSettingsStores;
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
}

void TestMainWindowSettings::cleanup()
{
    closeWindow();
    Qorm::UnstoredSettings::setFault({});
    Settings *settings = Settings::instance();
    settings->setDefaultStoreType(Settings::LocalStore);
    if (Settings::Store *store = settings->store(Settings::DatabaseStore))
        store->shutdown();
    settings->setStore(Settings::DatabaseStore, nullptr);
    settings->setStore(Settings::LocalStore, new MapSettingsStore);
    delete m_stores;
    m_stores = nullptr;
}

Zuredi *TestMainWindowSettings::window()
{
    if (!m_window) {
        m_window = new Zuredi;
        m_window->show();
    }
    return m_window;
}

void TestMainWindowSettings::closeWindow()
{
    if (!m_window)
        return;
    m_window->close();
    // Deleted on close, later.
    QTRY_VERIFY(m_window.isNull());
}

void TestMainWindowSettings::removeStoredSettings()
{
    DirectConnection direct;
    QVERIFY2(direct.exec(QStringLiteral("DELETE FROM settings.settings_values WHERE user_id IN (SELECT user_id FROM "
                                        "settings.users WHERE user=?)"),
                 {gRoot}),
        qPrintable(direct.lastError()));
}

// A start without the settings database whose store comes once it answers: when its writes fail
// later, the window says so all the same.
void TestMainWindowSettings::lateStoreIsWatched()
{
    withoutSettingsDatabase();
    window();
    QVERIFY(!m_window->notice().contains(QLatin1String("Settings cannot be stored")));
    Qorm::SettingsStore *store = installDatabaseStore(m_unstored);
    QTRY_VERIFY(store->loaded());

    DirectConnection direct;
    DatabaseTest::FailureInjector refused(direct, QStringLiteral("settings.settings_values"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    Settings::instance()->setValue(Settings::Key("window-test/late"), 1, Settings::DatabaseStore);
    store->flush();
    QTRY_VERIFY2(m_window->notice().contains(QLatin1String(
                     "Settings cannot be stored: the settings database does not answer. What you change is kept on "
                     "this computer until it does.")),
        qPrintable(m_window->notice()));
}

// A change the settings database does not take while the disk does not keep it either (no room
// on it): the window says so, with the disk's reason; once the disk has room again it is kept,
// with no other change, and the window says that; once the database takes it, the line goes.
void TestMainWindowSettings::changeNeitherStoredNorKeptIsTold()
{
    Qorm::SettingsStore *store = installDatabaseStore(m_unstored);
    QVERIFY(store->loaded());
    window();
    auto full = std::make_shared<std::atomic<bool>>(true);
    Qorm::UnstoredSettings::setFault(
        [full](const QString &step) { return step == QLatin1String("write") && *full ? ENOSPC : 0; });
    DirectConnection direct;
    auto refused = std::make_unique<DatabaseTest::FailureInjector>(direct, QStringLiteral("settings.settings_values"));
    QVERIFY2(refused->isValid(), qPrintable(refused->error()));
    Settings::instance()->setValue(
        Settings::Key("window-test/full"), QStringLiteral("changed"), Settings::DatabaseStore);
    store->flushSoon();
    const QString neither = QStringLiteral("cannot be kept on this computer either (%1)").arg(qt_error_string(ENOSPC));
    QTRY_VERIFY2(m_window->notice().contains(neither), qPrintable(m_window->notice()));

    *full = false;
    const QString kept = QStringLiteral("What you change is kept on this computer until it does.");
    QTRY_VERIFY2(m_window->notice().contains(kept), qPrintable(m_window->notice()));
    QVERIFY(store->unstored().kept);

    refused.reset();
    store->flush();
    QTRY_VERIFY2(!m_window->notice().contains(QLatin1String("Settings")), qPrintable(m_window->notice()));
}

// A local setting that the settings file's disk does not take (its folder is a file): the window
// says so, with why, and the close asks about it, counting it and not the program's own row the
// disk did not take either; once the folder is there, the file takes them with no other change,
// the line goes and the close asks nothing.
void TestMainWindowSettings::unwritableLocalSettingIsToldAndAsked()
{
    const QString folder = m_data->filePath(QStringLiteral("config"));
    QFile inTheWay(folder);
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const QString file = folder + QStringLiteral("/Zuredi.conf");
    Settings::instance()->setStore(Settings::LocalStore, new SettingsStore(file));
    ScriptedModalCalls calls;
    window()->privateObject()->modalCalls = &calls;
    Settings::instance()->setOwnValue(Settings::Key("window-test/launched"), 1234, Settings::LocalStore);
    Settings::instance()->setValue(Settings::Key("window-test/local"), true, Settings::LocalStore);
    const QString why = folder + QStringLiteral(" is no folder");
    QTRY_VERIFY2(
        m_window->notice().contains(QStringLiteral("Settings kept in %1 cannot be written (%2)").arg(file, why)),
        qPrintable(m_window->notice()));

    calls.answerNext(QMessageBox::Cancel);
    m_window->close();
    QTRY_COMPARE(calls.boxes().size(), 1);
    QVERIFY(m_window->isVisible());
    const ModalCalls::MessageBox box = calls.boxes().at(0);
    QCOMPARE(box.text, QStringLiteral("1 setting you changed cannot be written to %1 (%2).").arg(file, why));
    QCOMPARE(box.informativeText, QStringLiteral("It is lost if Zuredi closes now."));
    QCOMPARE(box.defaultButton, QMessageBox::Cancel);

    QVERIFY(QFile::remove(folder));
    QTRY_VERIFY2(!m_window->notice().contains(QLatin1String("cannot be written")), qPrintable(m_window->notice()));
    closeWindow();
    QCOMPARE(calls.boxes().size(), 1);
    QVERIFY(QFileInfo::exists(file));
}

void TestMainWindowSettings::heldLocalWriteIsAskedAbout_data()
{
    QTest::addColumn<bool>("lastedBeforeTheClose");
    QTest::newRow("held before the close") << true;
    QTest::newRow("begun as the window closes") << false;
}

// A local setting whose write the disk holds (a hung home): once the write has lasted
// ::SettingsStore::SlowWriteMs on the store's clock, the window says so and the close asks about
// the setting; a close that comes before waits for that, without blocking, and asks then. Once
// the disk takes the write, the line goes and the close asks nothing.
void TestMainWindowSettings::heldLocalWriteIsAskedAbout()
{
    QFETCH(bool, lastedBeforeTheClose);
    const QString file = m_data->filePath(QStringLiteral("config/Zuredi.conf"));
    auto *local = new SettingsStore(file);
    auto now = std::make_shared<std::atomic<qint64>>(0);
    local->setClock(
        Thread::WatchClock([now] { return Thread::WatchClock::TimePoint(std::chrono::milliseconds(*now)); }));
    struct Disk
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        int held = 0;
    };
    auto disk = std::make_shared<Disk>();
    local->setSync([disk](const std::function<void()> &write) {
        std::unique_lock<std::mutex> lock(disk->mutex);
        if (disk->holding) {
            ++disk->held;
            disk->changed.wait(lock, [&] { return !disk->holding; });
        }
        lock.unlock();
        write();
    });
    const auto letGo = [disk] {
        std::lock_guard<std::mutex> lock(disk->mutex);
        disk->holding = false;
        disk->changed.notify_all();
    };
    const auto released = qScopeGuard(letGo);
    Settings::instance()->setStore(Settings::LocalStore, local);
    ScriptedModalCalls calls;
    window()->privateObject()->modalCalls = &calls;
    QVERIFY(local->flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    {
        std::lock_guard<std::mutex> lock(disk->mutex);
        disk->holding = true;
    }
    Settings::instance()->setValue(Settings::Key("window-test/held"), true, Settings::LocalStore);
    QTRY_VERIFY([&] {
        std::lock_guard<std::mutex> lock(disk->mutex);
        return disk->held >= 1;
    }());

    const QString notice
        = QStringLiteral("Settings kept in %1 cannot be written (a write to the disk has not finished)").arg(file);
    calls.answerNext(QMessageBox::Cancel);
    if (lastedBeforeTheClose) {
        *now += ::SettingsStore::SlowWriteMs;
        QTRY_VERIFY2(m_window->notice().contains(notice), qPrintable(m_window->notice()));
        m_window->close();
    } else {
        m_window->close();
        QVERIFY(calls.boxes().isEmpty());
        QVERIFY(m_window->isVisible());
        *now += ::SettingsStore::SlowWriteMs;
    }
    QTRY_COMPARE(calls.boxes().size(), 1);
    QVERIFY(m_window->isVisible());
    const ModalCalls::MessageBox box = calls.boxes().at(0);
    QCOMPARE(box.text,
        QStringLiteral("1 setting you changed cannot be written to %1 (a write to the disk has not finished).")
            .arg(file));
    QCOMPARE(box.informativeText, QStringLiteral("It is lost if Zuredi closes now."));
    QCOMPARE(box.defaultButton, QMessageBox::Cancel);
    QVERIFY2(m_window->notice().contains(notice), qPrintable(m_window->notice()));

    letGo();
    QTRY_VERIFY2(!m_window->notice().contains(QLatin1String("cannot be written")), qPrintable(m_window->notice()));
    closeWindow();
    QCOMPARE(calls.boxes().size(), 1);
    QCOMPARE(SettingsStore(file).get(QString(), QStringLiteral("window-test/held")), QVariant(true));
}

void TestMainWindowSettings::closeBoxCountsWhatTheCloseLeaves_data()
{
    QTest::addColumn<bool>("userChange");
    QTest::newRow("a setting changed too") << true;
    QTest::newRow("only the layout") << false;
}

// The close leaves the layout's rows with the settings the database does not take: a box that
// asks about a setting the user changed counts that alone (the layout is the program's own),
// while the store holds them all once the window has gone; the layout alone is no reason to ask
// (the end keeps it).
void TestMainWindowSettings::closeBoxCountsWhatTheCloseLeaves()
{
    QFETCH(bool, userChange);
    Qorm::SettingsStore *store = installDatabaseStore(m_unstored);
    QVERIFY(store->loaded());
    ScriptedModalCalls calls;
    window()->privateObject()->modalCalls = &calls;
    store->flush();
    QTRY_COMPARE(store->unstored().count, 0);
    DirectConnection direct;
    DatabaseTest::FailureInjector refused(direct, QStringLiteral("settings.settings_values"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    if (userChange)
        Settings::instance()->setValue(Settings::Key("window-test/changed"), 1, Settings::DatabaseStore);
    m_window->resize(m_window->width() + 40, m_window->height() + 30);
    calls.answerNext(QMessageBox::Close);
    m_window->close();
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 20000);
    // At least the window's size is left.
    QVERIFY(store->unstored().count >= 1);
    if (!userChange) {
        QVERIFY(calls.boxes().isEmpty());
        return;
    }
    QCOMPARE(calls.boxes().size(), 1);
    const QRegularExpressionMatch counted
        = QRegularExpression(QStringLiteral("(\\d+) settings? you changed (is|are) not stored"))
              .match(calls.boxes().at(0).text);
    QVERIFY2(counted.hasMatch(), qPrintable(calls.boxes().at(0).text));
    QCOMPARE(counted.captured(1).toInt(), 1);
    // The change and at least the window's size.
    QVERIFY(store->unstored().count >= 2);
}

// A close whose layout changed, the settings database answering: the database takes the layout
// the close stores, and the close asks the disk for no sync, however long the disk's syncs take.
void TestMainWindowSettings::closeWithNothingToKeepAsksNoSync()
{
    Qorm::SettingsStore *store = installDatabaseStore(m_unstored);
    QVERIFY(store->loaded());
    ScriptedModalCalls calls;
    window()->privateObject()->modalCalls = &calls;
    store->flush();
    QTRY_COMPARE(store->unstored().count, 0);
    QTRY_VERIFY(!QFileInfo::exists(m_unstored));
    // Each sync asked for is counted, and given back only at the test's end.
    struct Disk
    {
        std::mutex mutex;
        std::condition_variable changed;
        int syncs = 0;
        bool released = false;
    };
    auto disk = std::make_shared<Disk>();
    Qorm::UnstoredSettings::setFault([disk](const QString &step) {
        if (step == QLatin1String("sync")) {
            std::unique_lock<std::mutex> lock(disk->mutex);
            ++disk->syncs;
            disk->changed.wait(lock, [&] { return disk->released; });
        }
        return 0;
    });
    const auto released = qScopeGuard([disk] {
        Qorm::UnstoredSettings::setFault({});
        std::lock_guard<std::mutex> lock(disk->mutex);
        disk->released = true;
        disk->changed.notify_all();
    });
    const QByteArray before
        = Settings::instance()->value(ZurediKeys::window(), QVariant(), Settings::DatabaseStore).toByteArray();
    m_window->resize(m_window->width() + 40, m_window->height() + 30);
    closeWindow();
    store->flush();
    QVERIFY(calls.boxes().isEmpty());
    QCOMPARE(store->unstored().count, 0);
    QVERIFY(
        Settings::instance()->value(ZurediKeys::window(), QVariant(), Settings::DatabaseStore).toByteArray() != before);
    std::lock_guard<std::mutex> lock(disk->mutex);
    QCOMPARE(disk->syncs, 0);
}

QTEST_MAIN(TestMainWindowSettings)
#include "tst_mainwindow_settings.moc"
