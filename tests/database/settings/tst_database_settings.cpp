// The database settings store and the per-user settings against the fixture's MariaDB server.
// Rows that other clients wrote are put in behind the program's back, built with QDataStream.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TcpRelay.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/settings/SettingValue.h"
#include "database/settings/SettingsIds.h"
#include "database/settings/SettingsStore.h"
#include "database/settings/SimpleDatabaseUserSettings.h"
#include "database/settings/UnstoredSettings.h"
#include "media/core/AspectRatio.h"
#include "util/settings/Settings.h"

#include <QColor>
#include <QDataStream>
#include <QDate>
#include <QFont>
#include <QKeySequence>
#include <QLine>
#include <QLocale>
#include <QRect>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using DatabaseTest::DirectConnection;

namespace {

const QString gAnn = QStringLiteral("ann");
const QString gBob = QStringLiteral("bob");

QByteArray stream(int version, bool marked, const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    if (marked)
        out << QStringLiteral("qorm") << qint8(version);
    write(out);
    return bytes;
}

QByteArray markedValue(const QVariant &value)
{
    return stream(QDataStream::Qt_5_15, true, [&](QDataStream &out) { out << value; });
}

QStringList keyNames(const QList<Settings::Key> &keys)
{
    QStringList names;
    for (const Settings::Key &key : keys)
        names << key.toString();
    return names;
}

// A store of its own for each test, shut down at the end.
struct StoreHolder
{
    explicit StoreHolder(const QString &root, int intervalMs = 3600 * 1000, int passWaitMs = 5000)
        : store(new Qorm::SettingsStore(intervalMs, passWaitMs))
    {
        store->init(root);
    }
    ~StoreHolder()
    {
        if (store)
            store->shutdown();
    }
    Qorm::SettingsStore *operator->() const { return store.get(); }
    std::unique_ptr<Qorm::SettingsStore> store;
};

// What the store tells of its storing, its watch on a clock the test moves by hand.
struct HandWatch
{
    explicit HandWatch(const StoreHolder &store)
    {
        const std::shared_ptr<std::atomic<qint64>> at = now;
        store->setWatchClock(
            Thread::WatchClock([at] { return Thread::WatchClock::TimePoint(std::chrono::milliseconds(*at)); }));
        store->watchStoring(&context, [this](bool stored) { told << stored; });
    }
    void pass(qint64 ms) { *now += ms; }

    const std::shared_ptr<std::atomic<qint64>> now = std::make_shared<std::atomic<qint64>>(0);
    QObject context;
    QList<bool> told;
};

// The settings store's thread in front of a relay that can hold the server's answers back, with
// a read time-out far longer than any wait of the test: a pass that sends a statement while the
// relay is silent waits until it speaks.
struct SilentServer
{
    SilentServer()
        : server(TestFixtures::mariadb())
        , relay(QHostAddress(server.host), server.port)
    {
        Settings::instance()->setValue(Settings::Key("database/connect-options"),
            QStringLiteral("MYSQL_OPT_READ_TIMEOUT=600"), Settings::MemoryStore);
        DatabaseTest::useServerAt(QStringLiteral("127.0.0.1"), relay.port());
    }
    ~SilentServer()
    {
        relay.setSilent(false);
        Settings::instance()->setValue(Settings::Key("database/connect-options"), QVariant(), Settings::MemoryStore);
        DatabaseTest::useFixtureServer();
    }
    TestFixtures::ServerInfo server;
    TcpRelay relay;
};

} // namespace

class TestDatabaseSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void loadsTheRootsValues();
    void setIsReadBeforeItIsWritten();
    void removedKeyIsGone_data();
    void removedKeyIsGone();
    void removeThenSetWrites();
    void setThenRemoveBeforeWrite();
    void storedFormsReadBack();
    void keptTypesReadAtTheNextStart_data();
    void keptTypesReadAtTheNextStart();
    void olderRowsReadAndRewritten();
    void unreadableRowsSkipped_data();
    void unreadableRowsSkipped();
    void shutdownWithoutFlushWarns();
    void callsAfterShutdownDoNothing_data();
    void callsAfterShutdownDoNothing();
    void timerWrites();
    void flushSoonWritesOnTheStoresThread();
    void flushWritesOnTheStoresThread();
    void failedUserIdRunsNothing();
    void failedKeyIdWaits();
    void failedWritesTriedAgain();
    void failedWritesAreTold();
    void rootSwitchWritesOldThenLoadsNew();
    void answersWhileAPassWaitsOnTheServer();
    void newRootLoadsAfterAStuckPass();
    void failedLoadIsTriedAgain();
    void lateLoadIsAnnounced();
    void shutdownCutsAPassThatWaitsShort();
    void unstoredKeptOverTheEnd();
    void unstoredWrittenWhenTheDatabaseAnswers();
    void unstoredFileNotTakenIsTold();
    void unstoredOnDiskBeforeItIsSent();
    void unstoredFileSurvivesAKill_data();
    void unstoredFileSurvivesAKill();
    void versionLeftUnrenamed_data();
    void versionLeftUnrenamed();
    void unreadableUnstoredFileSetAside_data();
    void unreadableUnstoredFileSetAside();
    void twoProcessesKeepEachOthersChanges_data();
    void twoProcessesKeepEachOthersChanges();
    void oneWriterAtATime_data();
    void oneWriterAtATime();
    void anotherProcessesChangesStay();
    void anotherProcessHoldsTheLock();
    void failedKeepIsToldAndTriedAgain_data();
    void failedKeepIsToldAndTriedAgain();
    void endWithTheDiskHeld_data();
    void endWithTheDiskHeld();
    void waitingWriteIsTold();
    void changeWaitingForAPassIsTold();
    void changeWhileNoPassRunsIsToldWithinTheNotice();
    void emptyRootStarts();
    void keysBelowPathOnly();
    void clearRemovesOnlyTheUnnamed();
    void throughTheSettings();

    void userSettingsSetAndGet();
    void userSettingsUnknownKey();
    void userSettingsSharedWithStore();
    void userSettingsFailedIds();
    void idsFromManyThreads();
    void namesAndKeysCompareExactly_data();
    void namesAndKeysCompareExactly();

private:
    int addUser(DirectConnection &direct, const QString &user);
    int addKey(DirectConnection &direct, const QString &key);
    void addValue(DirectConnection &direct, int user, int key, const QByteArray &bytes);
    QByteArray storedBytes(DirectConnection &direct, const QString &user, const QString &key);
    int valueRows(DirectConnection &direct, const QString &user);

    DatabaseTest::Environment m_environment;
};

void TestDatabaseSettings::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QString reason;
    QVERIFY2(DatabaseTest::useFixtureServer(&reason), qPrintable(reason));
}

void TestDatabaseSettings::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("settings.settings_values"), QStringLiteral("settings.users"),
        QStringLiteral("settings.settings_keys")}));
    Qorm::forgetSettingsIds();
}

void TestDatabaseSettings::cleanupTestCase()
{
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

// The server's collation takes "ada" and "ada " for one name; the settings of one never land on
// the other. Where its unique key refuses the second name, that name gets no id and nothing of
// it is stored.
void TestDatabaseSettings::namesAndKeysCompareExactly_data()
{
    QTest::addColumn<QString>("firstUser");
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("secondUser");
    QTest::addColumn<QString>("secondKey");
    QTest::newRow("user name with a trailing blank") << "ada"
                                                     << "q/k"
                                                     << "ada "
                                                     << "q/k";
    QTest::newRow("user name with a trailing blank, set first") << "ada "
                                                                << "q/k"
                                                                << "ada"
                                                                << "q/k";
    QTest::newRow("key with a trailing blank") << "ada"
                                               << "q/plain"
                                               << "ada"
                                               << "q/plain ";
}

void TestDatabaseSettings::namesAndKeysCompareExactly()
{
    namespace User = Qorm::SimpleDatabaseUserSettings;
    QFETCH(QString, firstUser);
    QFETCH(QString, firstKey);
    QFETCH(QString, secondUser);
    QFETCH(QString, secondKey);
    MessageCapture capture;
    QVERIFY(User::set(firstUser, firstKey, QStringLiteral("first")));
    const bool secondStored = User::set(secondUser, secondKey, QStringLiteral("second"));
    QCOMPARE(User::get(firstUser, firstKey), QVariant(QStringLiteral("first")));
    if (secondStored)
        QCOMPARE(User::get(secondUser, secondKey), QVariant(QStringLiteral("second")));
    else
        QVERIFY(!User::get(secondUser, secondKey).isValid());
    // A fresh cache reads the same rows.
    Qorm::forgetSettingsIds();
    QCOMPARE(User::get(firstUser, firstKey), QVariant(QStringLiteral("first")));
    QVERIFY(Qorm::settingsUserID(firstUser) != Qorm::settingsUserID(secondUser) || firstUser == secondUser);
    QVERIFY(Qorm::settingsKeyID(firstKey) != Qorm::settingsKeyID(secondKey) || firstKey == secondKey);
}

int TestDatabaseSettings::addUser(DirectConnection &direct, const QString &user)
{
    if (!direct.exec(QStringLiteral("INSERT INTO settings.users ( user ) VALUES( ? )"), {user}))
        return -1;
    return direct.value(QStringLiteral("SELECT user_id FROM settings.users WHERE user=?"), {user}).toInt();
}

int TestDatabaseSettings::addKey(DirectConnection &direct, const QString &key)
{
    if (!direct.exec(QStringLiteral("INSERT INTO settings.settings_keys ( keystring ) VALUES( ? )"), {key}))
        return -1;
    return direct.value(QStringLiteral("SELECT key_id FROM settings.settings_keys WHERE keystring=?"), {key}).toInt();
}

void TestDatabaseSettings::addValue(DirectConnection &direct, int user, int key, const QByteArray &bytes)
{
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO settings.settings_values ( user_id, key_id, setting_value ) VALUES( ?, ?, ? )"),
        {user, key, bytes}));
}

QByteArray TestDatabaseSettings::storedBytes(DirectConnection &direct, const QString &user, const QString &key)
{
    return direct
        .value(QStringLiteral("SELECT setting_value FROM settings.settings_values v JOIN settings.users u ON "
                              "u.user_id=v.user_id JOIN settings.settings_keys k ON k.key_id=v.key_id WHERE u.user=? "
                              "AND k.keystring=?"),
            {user, key})
        .toByteArray();
}

int TestDatabaseSettings::valueRows(DirectConnection &direct, const QString &user)
{
    return direct.count(
        QStringLiteral("settings.settings_values v JOIN settings.users u ON u.user_id=v.user_id WHERE u.user=?"),
        {user});
}

void TestDatabaseSettings::loadsTheRootsValues()
{
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    const int bob = addUser(direct, gBob);
    const int text = addKey(direct, QStringLiteral("a/text"));
    const int list = addKey(direct, QStringLiteral("a/list"));
    const int date = addKey(direct, QStringLiteral("a/date"));
    addValue(direct, ann, text, "\"hello\"");
    addValue(direct, ann, list, markedValue(QStringList {QStringLiteral("x"), QStringLiteral("y")}));
    addValue(direct, ann, date, markedValue(QDate(2023, 3, 6)));
    addValue(direct, bob, text, "\"bob's\"");

    StoreHolder store(gAnn);
    QCOMPARE(store->get(gAnn, QStringLiteral("a/text")), QVariant(QStringLiteral("hello")));
    QCOMPARE(store->get(gAnn, QStringLiteral("a/list")), QVariant(QStringList {"x", "y"}));
    QCOMPARE(store->get(gAnn, QStringLiteral("a/date")), QVariant(QDate(2023, 3, 6)));
    QVERIFY(!store->get(gAnn, QStringLiteral("a/none")).isValid());
    QCOMPARE(keyNames(store->keys(QStringLiteral("a"))), (QStringList {"text", "list", "date"}));
    QVERIFY(store->fileName().isEmpty());
    store->flush();
}

// A set reads at once, before any pass has written it (the server holds the pass that takes
// it), and is written once the server answers.
void TestDatabaseSettings::setIsReadBeforeItIsWritten()
{
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    StoreHolder store(gAnn);
    silent.relay.setSilent(true);
    store->set(gAnn, QStringLiteral("b/value"), 17);
    QCOMPARE(store->get(gAnn, QStringLiteral("b/value")), QVariant(17));
    DirectConnection direct;
    QCOMPARE(valueRows(direct, gAnn), 0);
    silent.relay.setSilent(false);
    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("b/value")), QByteArray("17"));
    // Rewriting a known value is one UPDATE of its row.
    store->set(gAnn, QStringLiteral("b/value"), 18);
    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("b/value")), QByteArray("18"));
    QCOMPARE(valueRows(direct, gAnn), 1);
}

// A removed key reads as absent at once, is listed no more, and its rows are gone for the next
// start: a key written before, the keys below a removed group, and a row written behind the
// store's back after its load.
void TestDatabaseSettings::removedKeyIsGone_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("key written before") << "c/gone" << QStringList {"c/gone"};
    QTest::newRow("group") << "c/g" << QStringList {"c/g/one", "c/g/two"};
    QTest::newRow("row the load did not bring") << "c/late" << QStringList {"c/late"};
}

void TestDatabaseSettings::removedKeyIsGone()
{
    QFETCH(QString, removed);
    QFETCH(QStringList, gone);
    {
        StoreHolder store(gAnn);
        store->set(gAnn, QStringLiteral("c/kept"), QStringLiteral("k"));
        if (removed != QLatin1String("c/late")) {
            for (const QString &key : gone)
                store->set(gAnn, key, QStringLiteral("x"));
        }
        store->flush();
        if (removed == QLatin1String("c/late")) {
            DirectConnection direct;
            addValue(direct, Qorm::settingsUserID(gAnn), addKey(direct, removed), QByteArray("\"x\""));
        }

        store->remove(gAnn, removed);
        for (const QString &key : gone)
            QVERIFY(!store->get(gAnn, key).isValid());
        QCOMPARE(keyNames(store->keys(QStringLiteral("c"))), QStringList {"kept"});
        QCOMPARE(store->get(gAnn, QStringLiteral("c/kept")), QVariant(QStringLiteral("k")));
        store->flush();
        QCOMPARE(keyNames(store->keys(QStringLiteral("c"))), QStringList {"kept"});
        DirectConnection direct;
        QCOMPARE(valueRows(direct, gAnn), 1);
    }
    // The next start.
    StoreHolder next(gAnn);
    for (const QString &key : gone)
        QVERIFY(!next->get(gAnn, key).isValid());
    QCOMPARE(next->get(gAnn, QStringLiteral("c/kept")), QVariant(QStringLiteral("k")));
    next->flush();
}

void TestDatabaseSettings::removeThenSetWrites()
{
    StoreHolder store(gAnn);
    store->set(gAnn, QStringLiteral("d/kept"), 1);
    store->flush();
    store->remove(gAnn, QStringLiteral("d/kept"));
    store->set(gAnn, QStringLiteral("d/kept"), 2);
    store->flush();
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("d/kept")), QByteArray("2"));
}

void TestDatabaseSettings::setThenRemoveBeforeWrite()
{
    StoreHolder store(gAnn);
    store->set(gAnn, QStringLiteral("e/brief"), 1);
    store->remove(gAnn, QStringLiteral("e/brief"));
    MessageCapture capture;
    store->flush();
    QVERIFY(store->keys(QStringLiteral("e")).isEmpty());
    QVERIFY(!capture.mentions(QStringLiteral("invalid index")));
    DirectConnection direct;
    QCOMPARE(valueRows(direct, gAnn), 0);
}

void TestDatabaseSettings::storedFormsReadBack()
{
    {
        StoreHolder store(gAnn);
        store->set(gAnn, QStringLiteral("f/text"), QStringLiteral("words"));
        store->set(gAnn, QStringLiteral("f/number"), 42);
        store->set(gAnn, QStringLiteral("f/list"), QStringList {QStringLiteral("p"), QStringLiteral("q")});
        store->set(gAnn, QStringLiteral("f/date"), QDate(2022, 12, 31));
        store->flush();
    }
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("f/text")), QByteArray("\"words\""));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("f/number")), QByteArray("42"));
    QVERIFY(storedBytes(direct, gAnn, QStringLiteral("f/list")).startsWith(QByteArray("\0\0\0\x08\0q", 6)));

    StoreHolder again(gAnn);
    QCOMPARE(again->get(gAnn, QStringLiteral("f/text")), QVariant(QStringLiteral("words")));
    QCOMPARE(again->get(gAnn, QStringLiteral("f/number")), QVariant(42.0));
    QCOMPARE(again->get(gAnn, QStringLiteral("f/list")), QVariant(QStringList {"p", "q"}));
    QCOMPARE(again->get(gAnn, QStringLiteral("f/date")), QVariant(QDate(2022, 12, 31)));
    again->flush();
}

// What the settings dialog and the main window keep, written by one run and read by the next:
// colours, geometry, key sequences and fonts as well as texts and numbers.
void TestDatabaseSettings::keptTypesReadAtTheNextStart_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const auto kept = [](const char *key, const QVariant &value) {
        QTest::newRow(key) << QString::fromLatin1(key) << value << value;
    };
    // Numbers are kept as JSON text and come back as doubles.
    QTest::newRow("auto-refresh interval")
        << "mediabrowser/auto-refresh-interval" << QVariant(30000) << QVariant(30000.0);
    QTest::newRow("reaction time") << "markers/reaction-time" << QVariant(0.25) << QVariant(0.25);
    kept("logging/enabled", true);
    kept("mediabrowser/marker-text", QStringLiteral("Goal"));
    kept("mediabrowser/marker-color", QColor(Qt::magenta));
    kept("markers/translucent-color", QColor(10, 20, 30, 40));
    // The window's geometry and dock layout, as QMainWindow writes them.
    kept("zuredi/window", QByteArray::fromHex("01d9d0cb000300000000000000000000000003ff000002ff00"));
    kept("zuredi/dock-layout", QByteArray::fromHex("000000ff00000000fd00000002000000000000010000000200fc02"));
    kept("zuredi/icon-size", QSize(70, 70));
    kept("zuredi/size-f", QSizeF(1.5, 2.5));
    kept("zuredi/position", QPoint(-20, 40));
    kept("zuredi/position-f", QPointF(0.5, -0.5));
    kept("zuredi/preview-rect", QRect(10, 20, 640, 360));
    kept("zuredi/rect-f", QRectF(0.5, 1.5, 2.5, 3.5));
    kept("zuredi/line", QLine(1, 2, 3, 4));
    kept("zuredi/line-f", QLineF(1.5, 2.5, 3.5, 4.5));
    kept("zuredi/aspect-ratio", QVariant::fromValue(Media::AspectRatio(16, 9, Media::AspectRatio::Display)));
    kept("shortcuts/toolbars/0", QStringList {QStringLiteral("misc/lock_dockable_windows"), QStringLiteral("m/1")});
    kept("shortcuts/empty", QStringList());
    kept("shortcuts/key", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    kept("shortcuts/chords", QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C));
    // Lists of key sequences, as earlier versions kept shortcuts.
    kept("shortcuts/keys", QVariantList {QKeySequence(Qt::Key_F5), QKeySequence(Qt::ALT | Qt::Key_1)});
    QFont font(QStringLiteral("DejaVu Sans"), 11, QFont::Bold, true);
    kept("logging/font", font);
    kept("ui/locale", QLocale(QLocale::German, QLocale::Switzerland));
    kept("markers/predefined",
        QVariantMap {{QStringLiteral("name"), QStringLiteral("Goal")}, {QStringLiteral("colour"), QColor(Qt::red)},
            {QStringLiteral("keys"), QVariantList {QKeySequence(Qt::Key_G)}}});
    kept("search/when", QDate(2024, 2, 29));
    kept("search/at", QTime(23, 59, 58));
    kept("search/since", QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC));
}

void TestDatabaseSettings::keptTypesReadAtTheNextStart()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    MessageCapture capture;
    {
        StoreHolder store(gAnn);
        store->set(gAnn, key, value);
        store->flush();
    }
    // A new process knows no ids yet.
    Qorm::forgetSettingsIds();
    StoreHolder next(gAnn);
    const QVariant back = next->get(gAnn, key);
    if (expected.userType() != QMetaType::Double)
        QCOMPARE(back.userType(), expected.userType());
    QCOMPARE(back, expected);
    // The per-user reader reads the same row, on a thread of its own as another caller would.
    QVariant direct;
    std::thread([&] { direct = Qorm::SimpleDatabaseUserSettings::get(gAnn, key); }).join();
    QCOMPARE(direct, expected);
    next->flush();
    QVERIFY2(capture.warnings().isEmpty(), qPrintable(capture.warnings().join(QLatin1Char('\n'))));
}

void TestDatabaseSettings::olderRowsReadAndRewritten()
{
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    const int key = addKey(direct, QStringLiteral("g/old"));
    const QStringList list {QStringLiteral("from"), QStringLiteral("before")};
    addValue(direct, ann, key, stream(QDataStream::Qt_4_6, false, [&](QDataStream &out) { out << QVariant(list); }));

    StoreHolder store(gAnn);
    QCOMPARE(store->get(gAnn, QStringLiteral("g/old")), QVariant(list));
    // The first pass after a load writes every loaded value back in the current form.
    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("g/old")), markedValue(list));
}

void TestDatabaseSettings::unreadableRowsSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unregistered user type") << stream(QDataStream::Qt_5_15, true, [](QDataStream &out) {
        out << quint32(QMetaType::User) << qint8(0) << "NoSuchType" << qint32(1);
    }) << QStringLiteral("dataToQVariant: type NoSuchType unknown to QVariant.");
    QTest::newRow("huge element count") << stream(QDataStream::Qt_5_15, true, [](QDataStream &out) {
        out << quint32(QMetaType::QStringList) << qint8(0) << quint32(0x7ffffff0);
    }) << QStringLiteral("failed to parse qvariant datastream - a count of 2147483632 elements where 0 bytes are left");
    QTest::newRow("huge count, older row") << stream(QDataStream::Qt_4_6, false, [](QDataStream &out) {
        out << quint32(QMetaType::QVariantMap) << qint8(0) << quint32(0xffffffff);
    }) << QStringLiteral("failed to parse qvariant datastream - a count of 4294967295 elements where 0 bytes are left");
    QTest::newRow("type no setting holds") << stream(QDataStream::Qt_5_15, true, [](QDataStream &out) {
        out << quint32(QMetaType::QPolygon) << qint8(0) << quint32(0);
    }) << QStringLiteral("failed to parse qvariant datastream - type QPolygon not allowed here");
}

void TestDatabaseSettings::unreadableRowsSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    addValue(direct, ann, addKey(direct, QStringLiteral("h/odd")), bytes);
    addValue(direct, ann, addKey(direct, QStringLiteral("h/fine")), "1");

    MessageCapture capture;
    StoreHolder store(gAnn);
    QVERIFY(!store->get(gAnn, QStringLiteral("h/odd")).isValid());
    QCOMPARE(store->get(gAnn, QStringLiteral("h/fine")), QVariant(1.0));
    QVERIFY2(capture.count(QtWarningMsg, reason) == 1, qPrintable(capture.all().join(QLatin1Char('\n'))));
    QCOMPARE(
        capture.count(QtWarningMsg, QStringLiteral("Qorm::Setting: skipping invalid setting value for key: \"h/odd\"")),
        1);
    store->flush();
    // Left as it was.
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("h/odd")), bytes);
}

void TestDatabaseSettings::shutdownWithoutFlushWarns()
{
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    addValue(direct, ann, addKey(direct, QStringLiteral("i/one")), "1");
    addValue(direct, ann, addKey(direct, QStringLiteral("i/two")), "2");
    MessageCapture capture;
    {
        StoreHolder store(gAnn);
        store->set(gAnn, QStringLiteral("i/one"), 3);
    }
    // Only the change is lost; what the load brought and nobody changed is the database's.
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("shutdown: entry was still to be updated:")), 1);
    QVERIFY(capture.mentions(QStringLiteral("\"i/one\"  - did you flush?")));
}

void TestDatabaseSettings::callsAfterShutdownDoNothing_data()
{
    QTest::addColumn<QString>("call");
    for (const char *call : {"flush", "set", "get", "remove", "keys", "clear", "init", "shutdown"})
        QTest::newRow(call) << QString::fromLatin1(call);
}

void TestDatabaseSettings::callsAfterShutdownDoNothing()
{
    QFETCH(QString, call);
    Qorm::SettingsStore store(3600 * 1000);
    store.init(gAnn);
    store.set(gAnn, QStringLiteral("l/kept"), 1);
    store.flush();
    store.shutdown();
    MessageCapture capture;
    if (call == QLatin1String("flush"))
        store.flush();
    else if (call == QLatin1String("set"))
        store.set(gAnn, QStringLiteral("l/late"), 2);
    else if (call == QLatin1String("get"))
        QCOMPARE(store.get(gAnn, QStringLiteral("l/kept")), QVariant());
    else if (call == QLatin1String("remove"))
        store.remove(gAnn, QStringLiteral("l/kept"));
    else if (call == QLatin1String("keys"))
        QVERIFY(store.keys(gAnn).isEmpty());
    else if (call == QLatin1String("clear"))
        store.clear(gAnn);
    else if (call == QLatin1String("init"))
        store.init(gAnn);
    else
        store.shutdown();
    QCOMPARE(capture.debugs(),
        QStringList {QStringLiteral("Qorm::SettingsStore::%1 after shutdown: nothing done").arg(call)});
    QVERIFY(capture.warnings().isEmpty());
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("l/kept")), QByteArray("1"));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("l/late")), QByteArray());
}

void TestDatabaseSettings::timerWrites()
{
    StoreHolder store(gAnn, 50);
    store->set(gAnn, QStringLiteral("j/ticked"), QStringLiteral("by the timer"));
    DirectConnection direct;
    QTRY_COMPARE(storedBytes(direct, gAnn, QStringLiteral("j/ticked")), QByteArray("\"by the timer\""));
}

// The store's timer would not run for an hour: the write comes from the pass flushSoon hands to
// the store's thread, while the caller goes on.
void TestDatabaseSettings::flushSoonWritesOnTheStoresThread()
{
    StoreHolder store(gAnn, 3600 * 1000);
    store->set(gAnn, QStringLiteral("j/soon"), QStringLiteral("handed over"));
    store->flushSoon();
    DirectConnection direct;
    QTRY_COMPARE(storedBytes(direct, gAnn, QStringLiteral("j/soon")), QByteArray("\"handed over\""));
}

// A flush waits for its pass, which runs on the store's thread and connection: the caller's
// thread connects to nothing.
void TestDatabaseSettings::flushWritesOnTheStoresThread()
{
    StoreHolder store(gAnn, 3600 * 1000);
    store->set(gAnn, QStringLiteral("j/now"), QStringLiteral("written"));
    store->flush();
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("j/now")), QByteArray("\"written\""));
    QVERIFY(!Database::Connection::instance(QStringLiteral("settings"))->connected());
}

void TestDatabaseSettings::failedUserIdRunsNothing()
{
    // Longer than the column: the user's row cannot be inserted.
    const QString tooLong(300, QLatin1Char('u'));
    MessageCapture capture;
    std::unique_ptr<Qorm::SettingsStore> store(new Qorm::SettingsStore(3600 * 1000));
    store->init(tooLong);
    store->set(tooLong, QStringLiteral("k/value"), 1);
    store->flush();
    store->flush();
    QVERIFY(!capture.mentions(QStringLiteral("invalid index")));
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("settings.settings_values")), 0);
    capture.clear();
    store->shutdown();
    // Still marked: nothing was written.
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("shutdown: entry was still to be updated:")), 1);
}

void TestDatabaseSettings::failedKeyIdWaits()
{
    const QString tooLong = QStringLiteral("k/") + QString(600, QLatin1Char('k'));
    MessageCapture capture;
    std::unique_ptr<Qorm::SettingsStore> store(new Qorm::SettingsStore(3600 * 1000));
    store->init(gAnn);
    store->set(gAnn, tooLong, 1);
    store->set(gAnn, QStringLiteral("k/short"), 2);
    store->flush();
    QVERIFY(!capture.mentions(QStringLiteral("invalid index")));
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("k/short")), QByteArray("2"));
    QCOMPARE(valueRows(direct, gAnn), 1);
    capture.clear();
    store->shutdown();
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("shutdown: entry was still to be updated:")), 1);
}

void TestDatabaseSettings::failedWritesTriedAgain()
{
    // Another client holds the rows while a pass runs: the store's statements, on its thread's
    // session, which starts with the short wait, give up after a second.
    DirectConnection direct;
    DirectConnection holder;
    QVERIFY(direct.exec(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 1")));
    const auto lockRows = [&] {
        return holder.exec(QStringLiteral("START TRANSACTION"))
            && holder.exec(QStringLiteral("SELECT * FROM settings.settings_values FOR UPDATE"));
    };
    const auto releaseRows = [&] { return holder.exec(QStringLiteral("ROLLBACK")); };
    const auto restore = qScopeGuard([&] {
        releaseRows();
        direct.exec(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 50"));
    });
    StoreHolder store(gAnn);
    store->set(gAnn, QStringLiteral("l/locked"), 1);
    store->flush();

    QVERIFY(lockRows());
    store->set(gAnn, QStringLiteral("l/locked"), 2);
    MessageCapture capture;
    store->flush();
    QVERIFY(releaseRows());
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Qorm::Setting: Update error")), 1);
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("l/locked")), QByteArray("1"));

    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("l/locked")), QByteArray("2"));

    // A delete that fails keeps the entry, so that the row goes with a later pass; the key reads
    // as absent meanwhile.
    QVERIFY(lockRows());
    store->remove(gAnn, QStringLiteral("l/locked"));
    store->flush();
    QVERIFY(releaseRows());
    QCOMPARE(valueRows(direct, gAnn), 1);
    QVERIFY(store->keys(QStringLiteral("l")).isEmpty());
    QVERIFY(!store->get(gAnn, QStringLiteral("l/locked")).isValid());
    store->flush();
    QCOMPARE(valueRows(direct, gAnn), 0);
    QVERIFY(store->keys(QStringLiteral("l")).isEmpty());
}

// Whoever shows the user what is kept hears when the writes begin to fail and when they work
// again, once each.
void TestDatabaseSettings::failedWritesAreTold()
{
    DirectConnection direct;
    DirectConnection holder;
    QVERIFY(direct.exec(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 1")));
    const auto restore = qScopeGuard([&] {
        holder.exec(QStringLiteral("ROLLBACK"));
        direct.exec(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 50"));
    });
    StoreHolder store(gAnn);
    QObject context;
    QList<bool> told;
    store->watchStoring(&context, [&told](bool stored) { told << stored; });
    store->set(gAnn, QStringLiteral("l/told"), 1);
    store->flush();
    QCoreApplication::processEvents();
    QCOMPARE(told, QList<bool>());

    QVERIFY(holder.exec(QStringLiteral("START TRANSACTION"))
        && holder.exec(QStringLiteral("SELECT * FROM settings.settings_values FOR UPDATE")));
    store->set(gAnn, QStringLiteral("l/told"), 2);
    MessageCapture capture;
    store->flush();
    store->flush();
    QTRY_COMPARE(told, QList<bool> {false});
    QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
    store->flush();
    QTRY_COMPARE(told, (QList<bool> {false, true}));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("l/told")), QByteArray("2"));
}

void TestDatabaseSettings::rootSwitchWritesOldThenLoadsNew()
{
    DirectConnection direct;
    const int bob = addUser(direct, gBob);
    addValue(direct, bob, addKey(direct, QStringLiteral("m/bobs")), "\"b\"");

    StoreHolder store(gAnn);
    store->set(gAnn, QStringLiteral("m/anns"), QStringLiteral("a"));
    // A new login: the next call names bob.
    QCOMPARE(store->get(gBob, QStringLiteral("m/bobs")), QVariant(QStringLiteral("b")));
    QVERIFY(!store->get(gBob, QStringLiteral("m/anns")).isValid());
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("m/anns")), QByteArray("\"a\""));
    QCOMPARE(valueRows(direct, gBob), 1);
    store->flush();
}

namespace {

// The settings store in front of a relay that refuses connections until told otherwise, as a
// server that does not answer yet.
struct RefusingServer
{
    RefusingServer()
        : server(TestFixtures::mariadb())
        , relay(QHostAddress(server.host), server.port)
    {
        relay.setRefusing(true);
        DatabaseTest::useServerAt(QStringLiteral("127.0.0.1"), relay.port());
    }
    ~RefusingServer() { DatabaseTest::useFixtureServer(); }
    TestFixtures::ServerInfo server;
    TcpRelay relay;
};

// Runs the call on a thread of its own; the flag goes up when it has returned.
struct Returning
{
    template<typename Call>
    explicit Returning(Call call)
        : thread([this, call] {
            call();
            returned = true;
        })
    {
    }
    ~Returning() { thread.join(); }
    std::atomic<bool> returned {false};
    std::thread thread;
};

} // namespace

// The store's pass waits on a server that does not answer: what the window asks of the store
// (get, set, keys, remove) is answered at once all the same, and the pass writes once the server
// answers.
void TestDatabaseSettings::answersWhileAPassWaitsOnTheServer()
{
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    StoreHolder store(gAnn);
    store->set(gAnn, QStringLiteral("o/before"), 1);
    store->flush();
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("o/before")), QByteArray("1"));

    silent.relay.setSilent(true);
    const qint64 sent = silent.relay.clientBytes();
    store->set(gAnn, QStringLiteral("o/while"), 2);
    store->flushSoon();
    // The pass has sent its statement and waits.
    QTRY_VERIFY(silent.relay.clientBytes() > sent);
    QVariant read;
    QStringList listed;
    {
        Returning asked([&] {
            read = store->get(gAnn, QStringLiteral("o/while"));
            store->set(gAnn, QStringLiteral("o/later"), 3);
            store->remove(gAnn, QStringLiteral("o/before"));
            listed = keyNames(store->keys(QStringLiteral("o")));
        });
        // Far inside the pass's wait, which lasts until the relay speaks.
        QTRY_VERIFY_WITH_TIMEOUT(asked.returned, 20000);
    }
    QCOMPARE(read, QVariant(2));
    QCOMPARE(listed, (QStringList {"while", "later"}));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("o/while")), QByteArray());

    silent.relay.setSilent(false);
    store->flush();
    QTRY_COMPARE(storedBytes(direct, gAnn, QStringLiteral("o/while")), QByteArray("2"));
    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("o/later")), QByteArray("3"));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("o/before")), QByteArray());
    QCOMPARE(store->get(gAnn, QStringLiteral("o/while")), QVariant(2));
}

// A new login while a pass waits on the server for longer than the login waits for it, and a set
// of the new user before that pass ends: the new user's stored settings load all the same.
void TestDatabaseSettings::newRootLoadsAfterAStuckPass()
{
    DirectConnection direct;
    const int bob = addUser(direct, gBob);
    addValue(direct, bob, addKey(direct, QStringLiteral("q/bobs")), "\"b\"");
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    StoreHolder store(gAnn, 3600 * 1000, 100);
    store->set(gAnn, QStringLiteral("q/anns"), 1);
    store->flush();

    silent.relay.setSilent(true);
    const qint64 sent = silent.relay.clientBytes();
    store->set(gAnn, QStringLiteral("q/anns"), 2);
    store->flushSoon();
    QTRY_VERIFY(silent.relay.clientBytes() > sent);
    {
        MessageCapture capture;
        store->set(gBob, QStringLiteral("q/new"), 3);
        QVERIFY(capture.mentions(QStringLiteral("setRoot: the pass did not end")));
    }
    QVERIFY(!store->get(gBob, QStringLiteral("q/bobs")).isValid());

    silent.relay.setSilent(false);
    QTRY_COMPARE(store->get(gBob, QStringLiteral("q/bobs")), QVariant(QStringLiteral("b")));
    QCOMPARE(store->get(gBob, QStringLiteral("q/new")), QVariant(3));
    QTRY_COMPARE(storedBytes(direct, gBob, QStringLiteral("q/new")), QByteArray("3"));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("q/anns")), QByteArray("2"));
    QCOMPARE(storedBytes(direct, gBob, QStringLiteral("q/bobs")), QByteArray("\"b\""));
}

// The first load finds no server: a later pass loads the root's settings, also when a set came
// before it.
void TestDatabaseSettings::failedLoadIsTriedAgain()
{
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    addValue(direct, ann, addKey(direct, QStringLiteral("s/stored")), "\"s\"");
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    DatabaseTest::RecordingSleeper sleeper;
    MessageCapture capture;
    StoreHolder store(gAnn);
    QVERIFY(!store->get(gAnn, QStringLiteral("s/stored")).isValid());

    refusing.relay.setRefusing(false);
    store->set(gAnn, QStringLiteral("s/new"), 1);
    store->flush();
    QTRY_COMPARE(store->get(gAnn, QStringLiteral("s/stored")), QVariant(QStringLiteral("s")));
    QTRY_COMPARE(storedBytes(direct, gAnn, QStringLiteral("s/new")), QByteArray("1"));
}

// A store installed before its first load answered: what it holds is not read until the load
// comes, which the settings tell their receivers of.
void TestDatabaseSettings::lateLoadIsAnnounced()
{
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    addValue(direct, ann, addKey(direct, QStringLiteral("t/stored")), "\"t\"");
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    DatabaseTest::RecordingSleeper sleeper;
    MessageCapture capture;
    Settings *settings = Settings::instance();
    // What the stores of earlier tests told is behind.
    QCoreApplication::sendPostedEvents();
    QSignalSpy arrived(settings, &Settings::valuesArrived);
    settings->setRoot(gAnn);
    settings->setStore(Settings::DatabaseStore, new Qorm::SettingsStore(3600 * 1000));
    const auto removed = qScopeGuard([settings] {
        settings->store(Settings::DatabaseStore)->shutdown();
        settings->setStore(Settings::DatabaseStore, nullptr);
        settings->setRoot(QString());
    });
    // The installation's own.
    QTRY_COMPARE(arrived.count(), 1);
    QVERIFY(!settings->storeLoaded(Settings::DatabaseStore));

    refusing.relay.setRefusing(false);
    settings->store(Settings::DatabaseStore)->flushSoon();
    QTRY_VERIFY(settings->storeLoaded(Settings::DatabaseStore));
    QTRY_COMPARE(arrived.count(), 2);
    QCOMPARE(
        settings->value(Settings::Key("t/stored"), QVariant(), Settings::DatabaseStore), QVariant(QStringLiteral("t")));
}

// The end of the program does not wait for a pass that waits on the server: its wait is cut
// short, the thread ends, and what the store held is dropped with a warning.
void TestDatabaseSettings::shutdownCutsAPassThatWaitsShort()
{
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    store->init(gAnn);
    silent.relay.setSilent(true);
    const qint64 sent = silent.relay.clientBytes();
    store->set(gAnn, QStringLiteral("p/waiting"), 1);
    store->flushSoon();
    QTRY_VERIFY(silent.relay.clientBytes() > sent);
    MessageCapture capture;
    {
        Returning ended([&] { store->shutdown(); });
        QTRY_VERIFY_WITH_TIMEOUT(ended.returned, 20000);
    }
    QVERIFY(capture.mentions(QStringLiteral("its wait is cut short")));
    QVERIFY(!capture.mentions(QStringLiteral("it ends by itself")));
    QVERIFY(!store->get(gAnn, QStringLiteral("p/waiting")).isValid());
    // The pass tried nothing more: the server, answering again, holds no row of it.
    silent.relay.setSilent(false);
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("p/waiting")), QByteArray());
}

namespace {

using Qorm::UnstoredSettings::Change;

const char KillChildArgument[] = "--keep-then-die";

// The changes as "root key=value" ("root key removed"), for comparisons.
QStringList changesText(const QList<Change> &changes)
{
    QStringList texts;
    for (const Change &change : changes)
        texts << QStringLiteral("%1 %2%3").arg(change.root, change.key,
            change.removed ? QStringLiteral(" removed")
                           : QLatin1Char('=') + change.value.toString() + QLatin1Char(' ')
                    + QLatin1String(change.value.typeName()));
    return texts;
}

// The child of unstoredFileSurvivesAKill: keeps one version whole, then is killed at the step
// of writing the next.
int keepThenDie(const QString &file, const QString &at)
{
    QString error;
    if (!Qorm::UnstoredSettings::keep(file, {{gAnn, QStringLiteral("w/kept"), false, QStringLiteral("whole")}}, &error))
        return 3;
    Qorm::UnstoredSettings::setFault([at](const QString &step) {
        if (step == at)
            ::raise(SIGKILL);
        return 0;
    });
    Qorm::UnstoredSettings::keep(file,
        {{gAnn, QStringLiteral("w/kept"), false, QStringLiteral("half written")},
            {gAnn, QStringLiteral("w/more"), false, QString(4096, QLatin1Char('m'))}},
        &error);
    return 4;
}

} // namespace

// The server stops after the load; the user changes a setting, adds one and removes one, and the
// program ends: the changes are kept on this computer, with no word of a loss (nor of the loaded
// value nobody changed, which the database holds), and as many said kept. Meanwhile another client
// stores another value under the changed key; the next start, the server answering, writes the
// user's changes over it, reads them, and leaves no file.
void TestDatabaseSettings::unstoredKeptOverTheEnd()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data/unstored-settings"));
    const QString toolbar = QStringLiteral("shortcuts/toolbars/1");
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    addValue(direct, ann, addKey(direct, toolbar), "true");
    addValue(direct, ann, addKey(direct, QStringLiteral("v/gone")), "1");
    addValue(direct, ann, addKey(direct, QStringLiteral("v/untouched")), "2");
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    refusing.relay.setRefusing(false);
    DatabaseTest::RecordingSleeper sleeper;
    {
        MessageCapture capture;
        auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
        store->keepUnstoredIn(file);
        store->init(gAnn);
        QCOMPARE(store->get(gAnn, toolbar), QVariant(true));
        refusing.relay.setRefusing(true);
        refusing.relay.closeAll();
        store->set(gAnn, toolbar, false);
        store->set(gAnn, QStringLiteral("v/colour"), QColor(Qt::magenta));
        store->remove(gAnn, QStringLiteral("v/gone"));
        store->flush();
        QCOMPARE(store->unstored().count, 3);
        QVERIFY(store->unstored().kept);
        QCOMPARE(store->unstored().keptCount, 3);
        capture.clear();
        store->shutdown();
        // The loaded value nobody changed is the database's: no word of it.
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("shutdown: entry was still to be updated:")), 0);
        QVERIFY(capture.mentions(QStringLiteral("shutdown: 3 settings not stored yet are kept in")));
    }
    // In the order the keeps took them, which the keeper's thread decides.
    QStringList kept = changesText(Qorm::UnstoredSettings::read(file));
    kept.sort();
    QCOMPARE(kept,
        (QStringList {"ann shortcuts/toolbars/1=false bool", "ann v/colour=#ff00ff QColor", "ann v/gone removed"}));
    QVERIFY(direct.exec(QStringLiteral("UPDATE settings.settings_values SET setting_value='\"elsewhere\"' WHERE "
                                       "key_id=(SELECT key_id FROM settings.settings_keys WHERE keystring=?)"),
        {toolbar}));

    refusing.relay.setRefusing(false);
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    const auto ended = qScopeGuard([&store] { store->shutdown(); });
    store->keepUnstoredIn(file);
    store->init(gAnn);
    QCOMPARE(store->get(gAnn, toolbar), QVariant(false));
    QCOMPARE(store->get(gAnn, QStringLiteral("v/colour")), QVariant(QColor(Qt::magenta)));
    QVERIFY(!store->get(gAnn, QStringLiteral("v/gone")).isValid());
    QCOMPARE(store->get(gAnn, QStringLiteral("v/untouched")), QVariant(2.0));
    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, toolbar), QByteArray("false"));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("v/colour")), Qorm::qVariantToData(QColor(Qt::magenta)));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("v/gone")), QByteArray());
    QCOMPARE(store->unstored().count, 0);
    QVERIFY(!QFileInfo::exists(file));
}

// A change the server refused is kept on this computer at once, and written by a later pass of
// the same run once the server answers; then the file goes.
void TestDatabaseSettings::unstoredWrittenWhenTheDatabaseAnswers()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    refusing.relay.setRefusing(false);
    DatabaseTest::RecordingSleeper sleeper;
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    const auto ended = qScopeGuard([&store] { store->shutdown(); });
    store->keepUnstoredIn(file);
    store->init(gAnn);
    refusing.relay.setRefusing(true);
    refusing.relay.closeAll();
    MessageCapture capture;
    store->set(gAnn, QStringLiteral("x/later"), QStringLiteral("this run"));
    store->flush();
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), QStringList {"ann x/later=this run QString"});

    refusing.relay.setRefusing(false);
    store->flush();
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("x/later")), QByteArray("\"this run\""));
    QVERIFY(!QFileInfo::exists(file));
}

// A disk that does not take the file: the store says the changes are not kept, and why, once;
// the end says each change it loses; the file holds what it held.
void TestDatabaseSettings::unstoredFileNotTakenIsTold()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    QString error;
    QVERIFY(Qorm::UnstoredSettings::keep(file, {{gBob, QStringLiteral("y/old"), true, QVariant()}}, &error));
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    DatabaseTest::RecordingSleeper sleeper;
    Qorm::UnstoredSettings::setFault([](const QString &step) { return step == QLatin1String("sync") ? ENOSPC : 0; });
    const auto cleared = qScopeGuard([] { Qorm::UnstoredSettings::setFault({}); });
    MessageCapture capture;
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    store->keepUnstoredIn(file);
    store->init(gAnn);
    store->set(gAnn, QStringLiteral("y/lost"), 1);
    store->flush();
    store->flush();
    // bob's, which the file held, and the new one.
    QCOMPARE(store->unstored().count, 2);
    QVERIFY(!store->unstored().kept);
    QCOMPARE(store->unstored().failure, qt_error_string(ENOSPC));
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Unstored settings: cannot keep")), 1);
    store->shutdown();
    QVERIFY(capture.mentions(QStringLiteral("\"y/lost\"  - did you flush?")));
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), QStringList {"bob y/old removed"});
}

// A change is on this computer before the database hears of it, and stays there however long
// the database takes: the first write waits on a server that does not answer, and another change
// made meanwhile is in the file within a second all the same. Once the server answers both are
// written, and the file goes.
void TestDatabaseSettings::unstoredOnDiskBeforeItIsSent()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    const auto ended = qScopeGuard([&store] { store->shutdown(); });
    store->keepUnstoredIn(file);
    store->init(gAnn);
    silent.relay.setSilent(true);
    const qint64 sent = silent.relay.clientBytes();
    store->set(gAnn, QStringLiteral("x/first"), 1);
    store->flushSoon();
    QTRY_VERIFY(silent.relay.clientBytes() > sent);
    QVERIFY(changesText(Qorm::UnstoredSettings::read(file)).contains("ann x/first=1 qlonglong"));
    store->set(gAnn, QStringLiteral("x/while"), 2);
    // The bound is the behaviour: a kill a second after the change loses nothing.
    QTRY_VERIFY_WITH_TIMEOUT(changesText(Qorm::UnstoredSettings::read(file)).contains("ann x/while=2 qlonglong"), 1000);
    QTRY_VERIFY(store->unstored().kept);
    QCOMPARE(store->unstored().keptCount, 2);

    silent.relay.setSilent(false);
    DirectConnection direct;
    QTRY_COMPARE(storedBytes(direct, gAnn, QStringLiteral("x/first")), QByteArray("1"));
    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("x/while")), QByteArray("2"));
    QTRY_VERIFY(!QFileInfo::exists(file));
}

namespace {

// The files beside the unstored settings, but for the lock that stays.
QStringList filesBeside(const QTemporaryDir &dir)
{
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("unstored-settings.lock"));
    return files;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestDatabaseSettings::unstoredFileSurvivesAKill_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<bool>("setAside");
    const QStringList before {"ann w/kept=whole QString"};
    const QStringList next {"ann w/kept=half written QString", "ann w/more=" + QString(4096, 'm') + " QString"};
    QTest::newRow("halfway through the bytes") << "write" << before << true;
    QTest::newRow("written, not synced") << "sync" << next << false;
    QTest::newRow("synced, not in place") << "rename" << next << false;
}

// A kill while the file is written: a version it wrote whole is the newest, and the next start
// takes it; one it wrote in part is set aside, and the version before it taken.
void TestDatabaseSettings::unstoredFileSurvivesAKill()
{
    QFETCH(QString, step);
    QFETCH(QStringList, read);
    QFETCH(bool, setAside);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(KillChildArgument), file, step});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The version it did not live to put in place is there, beside the file.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("unstored-settings.*.new")}, QDir::Files).size(), 1);
    MessageCapture capture;
    QStringList aside;
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file, &aside)), read);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Unstored settings: cannot read")), setAside ? 1 : 0);
    QCOMPARE(aside.size(), setAside ? 1 : 0);
    const QStringList beside = setAside ? QStringList {"unstored-settings", "unstored-settings.unreadable"}
                                        : QStringList {"unstored-settings"};
    QCOMPARE(filesBeside(dir), beside);
}

void TestDatabaseSettings::versionLeftUnrenamed_data()
{
    QTest::addColumn<bool>("torn");
    QTest::newRow("whole") << false;
    QTest::newRow("cut short") << true;
}

// A version beside the file under a temporary name, left by a writer that ended before it put it
// in place: whole, it is newer than the file and taken in its place; cut short, it is set aside
// as it is, and the file read.
void TestDatabaseSettings::versionLeftUnrenamed()
{
    QFETCH(bool, torn);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    QString error;
    QVERIFY(
        Qorm::UnstoredSettings::keep(file, {{gAnn, QStringLiteral("v/a"), false, QStringLiteral("older")}}, &error));
    QByteArray newer = Qorm::UnstoredSettings::fileBytes({{gAnn, QStringLiteral("v/a"), false, QStringLiteral("newer")},
        {gBob, QStringLiteral("v/b"), true, QVariant()}});
    if (torn)
        newer.chop(7);
    QFile left(file + QStringLiteral(".5eed.new"));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write(newer);
    left.close();
    QStringList aside;
    const QStringList read = changesText(Qorm::UnstoredSettings::read(file, &aside));
    if (torn) {
        QCOMPARE(read, QStringList {"ann v/a=older QString"});
        QCOMPARE(aside, QStringList {file + QStringLiteral(".unreadable")});
        QCOMPARE(fileContent(aside.first()), newer);
    } else {
        QCOMPARE(read, (QStringList {"ann v/a=newer QString", "bob v/b removed"}));
        QVERIFY(aside.isEmpty());
    }
    QCOMPARE(filesBeside(dir).filter(QStringLiteral(".new")), QStringList());
    // What is read once is what the file holds.
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), read);
}

void TestDatabaseSettings::unreadableUnstoredFileSetAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    QTest::newRow("a byte changed") << "byte";
    QTest::newRow("another file") << "other";
    QTest::newRow("a count larger than the file") << "count";
}

// A file that is not whole is not taken: it is set aside with a warning, and the store starts
// without it.
void TestDatabaseSettings::unreadableUnstoredFileSetAside()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    QByteArray bytes = Qorm::UnstoredSettings::fileBytes({{gAnn, QStringLiteral("z/damaged"), false, 5}});
    if (damage == "cut") {
        bytes.chop(bytes.size() / 3);
    } else if (damage == "byte") {
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x20);
    } else if (damage == "other") {
        bytes = "[General]\nz=1\n";
    } else {
        // A sound frame (its digest right) whose count no payload of its size can hold.
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << quint32(0x7fffffff) << QString() << QString() << false << QByteArray();
        bytes.clear();
        QDataStream framed(&bytes, QIODevice::WriteOnly);
        framed.setVersion(QDataStream::Qt_5_15);
        framed << quint32(0x5a535553) << qint32(1) << payload
               << QCryptographicHash::hash(payload, QCryptographicHash::Md5);
    }
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // One set aside before stays as it is.
    QFile earlier(file + QStringLiteral(".unreadable"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QList<Change> read;
    QVERIFY(!Qorm::UnstoredSettings::readFileBytes(bytes, &read));
    MessageCapture capture;
    QStringList aside;
    QVERIFY(Qorm::UnstoredSettings::read(file, &aside).isEmpty());
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Unstored settings: cannot read")), 1);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(aside, QStringList {file + QStringLiteral(".unreadable.2")});
    QCOMPARE(fileContent(aside.first()), bytes);
    QCOMPARE(fileContent(earlier.fileName()), QByteArray("earlier"));
}

namespace {

using Qorm::UnstoredSettings::Merge;

void tell(int fd, char c)
{
    while (::write(fd, &c, 1) < 0 && errno == EINTR) { }
}

// The next byte the other process told; 0 once it has ended.
char hear(int fd)
{
    char c = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, &c, 1)) < 0 && errno == EINTR) { }
    return got == 1 ? c : 0;
}

// What the other process told until it ended.
QByteArray heardAll(int fd)
{
    QByteArray heard;
    for (char c = hear(fd); c != 0; c = hear(fd))
        heard += c;
    return heard;
}

Change setTo(const QString &root, const char *key, const char *value)
{
    return {root, QLatin1String(key), false, QLatin1String(value)};
}

} // namespace

void TestDatabaseSettings::twoProcessesKeepEachOthersChanges_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("whole");
    QTest::newRow("no fault") << "none" << true;
    QTest::newRow("killed halfway through the bytes") << "write" << false;
    QTest::newRow("killed before the sync") << "sync" << true;
    QTest::newRow("killed before it takes the file's place") << "rename" << true;
}

// Two processes on one home, each keeping its changes and taking out what its database took; the
// second is killed at a step of its second write. Whatever the step, the file holds every change
// either said kept and neither took out, each process takes out only what it put there, and a
// key both changed holds the later change.
void TestDatabaseSettings::twoProcessesKeepEachOthersChanges()
{
    QFETCH(QString, step);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    QList<Change> onDisk;
    QString error;
    Merge first;
    first.put << setTo(gAnn, "p/first", "parent") << setTo(gAnn, "s/both", "parent");
    QVERIFY(Qorm::UnstoredSettings::merge(file, first, &onDisk, &error));

    int claims[2];
    QVERIFY(::pipe(claims) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(claims[0]);
        QList<Change> disk;
        QString why;
        Merge mine;
        mine.put << setTo(gBob, "c/first", "child");
        if (!Qorm::UnstoredSettings::merge(file, mine, &disk, &why))
            ::_exit(3);
        tell(claims[1], '1');
        Qorm::UnstoredSettings::setFault([step](const QString &at) {
            if (at == step)
                ::raise(SIGKILL);
            return 0;
        });
        // Its database took its first change; a second one, and a later change of the key the
        // parent changed too.
        Merge next;
        next.put << setTo(gBob, "c/second", "child") << setTo(gAnn, "s/both", "child");
        next.drop << setTo(gBob, "c/first", "child");
        if (Qorm::UnstoredSettings::merge(file, next, &disk, &why))
            tell(claims[1], '2');
        ::_exit(0);
    }
    ::close(claims[1]);
    const QByteArray claimed = heardAll(claims[0]);
    ::close(claims[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(claimed, step == QLatin1String("none") ? QByteArray("12") : QByteArray("1"));

    // The parent's database took its first change; its change of the shared key it put before,
    // and puts back only where the file lost it.
    Merge next;
    next.put << setTo(gAnn, "p/second", "parent");
    next.ensure << setTo(gAnn, "s/both", "parent");
    next.drop << setTo(gAnn, "p/first", "parent");
    MessageCapture capture;
    QStringList aside;
    QVERIFY2(Qorm::UnstoredSettings::merge(file, next, &onDisk, &error, &aside), qPrintable(error));
    const QStringList expected = whole
        ? QStringList {"ann s/both=child QString", "bob c/second=child QString", "ann p/second=parent QString"}
        : QStringList {"ann s/both=parent QString", "bob c/first=child QString", "ann p/second=parent QString"};
    QCOMPARE(changesText(onDisk), expected);
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), expected);
    // A version cut short is set aside, not lost; none is left under a temporary name.
    QCOMPARE(aside.size(), whole ? 0 : 1);
    QCOMPARE(filesBeside(dir).filter(QStringLiteral(".new")), QStringList());
}

void TestDatabaseSettings::oneWriterAtATime_data()
{
    QTest::addColumn<bool>("reads");
    QTest::newRow("another merges") << false;
    QTest::newRow("another reads") << true;
}

// While one process writes the file, another that reads or merges waits for it (it neither takes
// nor removes the version being written), and then reads what the first wrote.
void TestDatabaseSettings::oneWriterAtATime()
{
    QFETCH(bool, reads);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    QList<Change> onDisk;
    QString error;
    Merge earlier;
    earlier.put << setTo(gAnn, "p/earlier", "parent");
    QVERIFY(Qorm::UnstoredSettings::merge(file, earlier, &onDisk, &error));

    int told[2];
    int release[2];
    QVERIFY(::pipe(told) == 0 && ::pipe(release) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(told[0]);
        ::close(release[1]);
        // Held with its version written whole, before its sync.
        Qorm::UnstoredSettings::setFault([&](const QString &at) {
            if (at == QLatin1String("sync")) {
                tell(told[1], 'w');
                hear(release[0]);
            }
            return 0;
        });
        Merge mine;
        mine.put << setTo(gBob, "c/held", "child");
        QList<Change> disk;
        QString why;
        if (Qorm::UnstoredSettings::merge(file, mine, &disk, &why))
            tell(told[1], 'k');
        ::_exit(0);
    }
    ::close(told[1]);
    ::close(release[0]);
    const auto ended = qScopeGuard([&] {
        ::close(release[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(told[0]);
    });
    QCOMPARE(hear(told[0]), 'w');
    // Each time this process finds the lock held.
    std::atomic<int> held {0};
    Qorm::UnstoredSettings::setFault([&held](const QString &step) {
        if (step == QLatin1String("held"))
            ++held;
        return 0;
    });
    const auto cleared = qScopeGuard([] { Qorm::UnstoredSettings::setFault({}); });
    QList<Change> seen;
    std::atomic<bool> done {false};
    // As long as the test may take: the wait is what is tried here, not its end.
    const int wait = 600000;
    std::thread other([&] {
        if (reads) {
            seen = Qorm::UnstoredSettings::read(file, nullptr, QDeadlineTimer(wait));
        } else {
            Merge mine;
            mine.put << setTo(gAnn, "p/meanwhile", "parent");
            QString why;
            Qorm::UnstoredSettings::merge(file, mine, &seen, &why, nullptr, QDeadlineTimer(wait));
        }
        done = true;
    });
    const auto joined = qScopeGuard([&] {
        if (other.joinable()) {
            tell(release[1], 'r');
            other.join();
        }
    });
    QTRY_VERIFY(held > 0);
    QVERIFY(!done);
    tell(release[1], 'r');
    other.join();
    QCOMPARE(hear(told[0]), 'k');
    const QStringList expected = reads
        ? QStringList {"ann p/earlier=parent QString", "bob c/held=child QString"}
        : QStringList {"ann p/earlier=parent QString", "bob c/held=child QString", "ann p/meanwhile=parent QString"};
    QCOMPARE(changesText(seen), expected);
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), expected);
}

// Another process on the same home keeps its changes in the file beside the store's, and one of
// its own under a key the store changed too, later: when the database answers, the store takes out
// only what it put there and the database took. A file lost behind the store's back gets the
// store's changes back at the next keep: what it says kept is what the disk holds.
void TestDatabaseSettings::anotherProcessesChangesStay()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    refusing.relay.setRefusing(false);
    DatabaseTest::RecordingSleeper sleeper;
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    const auto ended = qScopeGuard([&store] { store->shutdown(); });
    store->keepUnstoredIn(file);
    store->init(gAnn);
    refusing.relay.setRefusing(true);
    refusing.relay.closeAll();
    store->set(gAnn, QStringLiteral("x/mine"), QStringLiteral("store"));
    store->set(gAnn, QStringLiteral("x/shared"), QStringLiteral("store"));
    store->flush();
    QTRY_VERIFY(store->unstored().kept);
    QList<Change> onDisk;
    QString error;
    Merge other;
    other.put << setTo(gAnn, "x/shared", "other") << setTo(gBob, "o/other", "other");
    QVERIFY(Qorm::UnstoredSettings::merge(file, other, &onDisk, &error));

    refusing.relay.setRefusing(false);
    store->flush();
    QTRY_COMPARE(store->unstored().count, 0);
    store->flush();
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)),
        (QStringList {"ann x/shared=other QString", "bob o/other=other QString"}));

    refusing.relay.setRefusing(true);
    refusing.relay.closeAll();
    store->set(gAnn, QStringLiteral("x/again"), QStringLiteral("store"));
    QTRY_VERIFY(store->unstored().kept);
    QVERIFY(QFile::remove(file));
    store->keepSoon();
    QTRY_VERIFY(QFileInfo::exists(file));
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), QStringList {"ann x/again=store QString"});
    QVERIFY(store->unstored().kept);
}

namespace {

// Another process on the same home that holds the file's lock (as one whose keep waits on a slow
// disk) until it is let go, or until it goes.
class LockHolder
{
public:
    explicit LockHolder(const QString &file)
    {
        int told[2];
        int release[2];
        if (::pipe(told) != 0 || ::pipe(release) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(told[0]);
            ::close(release[1]);
            const int fd = ::open(
                QFile::encodeName(file + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(3);
            tell(told[1], 'l');
            hear(release[0]);
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(release[0]);
        m_release = release[1];
        m_holds = m_child > 0 && hear(told[0]) == 'l';
        ::close(told[0]);
    }
    ~LockHolder() { letGo(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool holds() const { return m_holds; }
    void letGo()
    {
        if (m_child <= 0)
            return;
        tell(m_release, 'r');
        ::close(m_release);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = 0;
        m_holds = false;
    }

private:
    pid_t m_child = 0;
    int m_release = -1;
    bool m_holds = false;
};

} // namespace

// Another process holds the file's lock for as long as its disk takes: the start, a change and
// the end of this one each end within their own bound all the same, and say why. The start takes
// what the file holds as it stands; a change is told as not kept, naming the lock; the end keeps
// nothing and says so; the file holds what it held.
void TestDatabaseSettings::anotherProcessHoldsTheLock()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    QString error;
    QVERIFY(Qorm::UnstoredSettings::keep(file, {setTo(gAnn, "k/earlier", "kept")}, &error));
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    refusing.relay.setRefusing(false);
    DatabaseTest::RecordingSleeper sleeper;
    LockHolder holder(file);
    QVERIFY(holder.holds());
    MessageCapture capture;
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    {
        Returning started([&] {
            store->keepUnstoredIn(file);
            store->init(gAnn);
        });
        // Let go before the thread is joined, should the start not end.
        auto letGo = qScopeGuard([&] { holder.letGo(); });
        QTRY_VERIFY_WITH_TIMEOUT(started.returned, 60000);
        letGo.dismiss();
    }
    QVERIFY(capture.mentions(QStringLiteral(
        "Unstored settings: the lock %1.lock is held by another Zuredi on this computer; the file is read as it stands")
                                 .arg(file)));
    QCOMPARE(store->get(gAnn, QStringLiteral("k/earlier")), QVariant(QStringLiteral("kept")));

    refusing.relay.setRefusing(true);
    refusing.relay.closeAll();
    store->set(gAnn, QStringLiteral("k/while"), QStringLiteral("held"));
    const QString held = QStringLiteral("the lock %1.lock is held by another Zuredi on this computer").arg(file);
    QTRY_COMPARE(store->unstored().failure, held);
    QVERIFY(!store->unstored().kept);
    {
        Returning ended([&] { store->shutdown(); });
        auto letGo = qScopeGuard([&] { holder.letGo(); });
        QTRY_VERIFY_WITH_TIMEOUT(ended.returned, 60000);
        letGo.dismiss();
    }
    QVERIFY(
        capture.mentions(QStringLiteral("shutdown: 1 settings not stored yet are not kept on this computer: ") + held));
    holder.letGo();
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), QStringList {"ann k/earlier=kept QString"});
}

void TestDatabaseSettings::failedKeepIsToldAndTriedAgain_data()
{
    QTest::addColumn<int>("code"); // 0: another process's lock
    QTest::newRow("no room on the disk") << ENOSPC;
    QTest::newRow("a read-only folder") << EROFS;
    QTest::newRow("another process's lock") << 0;
}

// A change the database does not take and the disk does not keep either: whoever watches is told
// at once, with why; once the disk takes it again the change is kept, with no other change.
void TestDatabaseSettings::failedKeepIsToldAndTriedAgain()
{
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    RefusingServer refusing;
    QVERIFY(refusing.relay.isListening());
    refusing.relay.setRefusing(false);
    DatabaseTest::RecordingSleeper sleeper;
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    const auto ended = qScopeGuard([&store] { store->shutdown(); });
    store->keepUnstoredIn(file);
    store->init(gAnn);
    refusing.relay.setRefusing(true);
    refusing.relay.closeAll();
    std::unique_ptr<LockHolder> holder;
    auto refused = std::make_shared<std::atomic<bool>>(true);
    if (code == 0) {
        holder = std::make_unique<LockHolder>(file);
        QVERIFY(holder->holds());
    } else {
        Qorm::UnstoredSettings::setFault(
            [code, refused](const QString &step) { return step == QLatin1String("write") && *refused ? code : 0; });
    }
    const auto cleared = qScopeGuard([] { Qorm::UnstoredSettings::setFault({}); });
    QObject context;
    QList<Qorm::SettingUpdateThreadManager::Unstored> told;
    store->watchUnstored(&context, [&] { told << store->unstored(); });
    MessageCapture capture;
    store->set(gAnn, QStringLiteral("f/changed"), 1);
    const QString why = code == 0
        ? QStringLiteral("the lock %1.lock is held by another Zuredi on this computer").arg(file)
        : qt_error_string(code);
    QTRY_VERIFY(!told.isEmpty() && told.last().failure == why);
    QCOMPARE(told.last().count, 1);
    QVERIFY(!told.last().kept);

    if (holder)
        holder->letGo();
    else
        *refused = false;
    QTRY_VERIFY(told.last().kept);
    QCOMPARE(told.last().count, 1);
    QCOMPARE(changesText(Qorm::UnstoredSettings::read(file)), QStringList {"ann f/changed=1 qlonglong"});
}

namespace {

// A disk that holds every sync of the file until it is let go, and counts them; what it shares
// with the writers outlives the test, should a writer still be in a sync.
struct HeldSyncs
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        int syncs = 0;
        bool released = false;
    };
    HeldSyncs()
    {
        Qorm::UnstoredSettings::setFault([state = state](const QString &step) {
            if (step == QLatin1String("sync")) {
                std::unique_lock<std::mutex> lock(state->mutex);
                ++state->syncs;
                state->changed.wait(lock, [&] { return state->released; });
            }
            return 0;
        });
    }
    ~HeldSyncs() { letGo(); }
    int syncs() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->syncs;
    }
    void letGo()
    {
        Qorm::UnstoredSettings::setFault({});
        std::lock_guard<std::mutex> lock(state->mutex);
        state->released = true;
        state->changed.notify_all();
    }
    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace

void TestDatabaseSettings::endWithTheDiskHeld_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("set to the value it holds") << false;
    QTest::newRow("changed") << true;
}

// A disk whose syncs take as long as they like: a setting set to the value the database holds
// (as the close sets its layout) asks for no sync at all; a changed one, which the database takes,
// leaves the keep that waits on the disk to end by itself. Either way the end does not wait on it.
void TestDatabaseSettings::endWithTheDiskHeld()
{
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    addValue(direct, ann, addKey(direct, QStringLiteral("d/layout")), "\"as stored\"");
    auto store = std::make_unique<Qorm::SettingsStore>(3600 * 1000);
    store->keepUnstoredIn(file);
    store->init(gAnn);
    store->flush();
    HeldSyncs disk;
    MessageCapture capture;
    store->set(gAnn, QStringLiteral("d/layout"), changed ? QStringLiteral("moved") : QStringLiteral("as stored"));
    store->flushSoon();
    if (changed)
        QTRY_COMPARE_WITH_TIMEOUT(
            storedBytes(direct, gAnn, QStringLiteral("d/layout")), QByteArray("\"moved\""), 30000);
    {
        Returning ended([&] { store->shutdown(); });
        auto letGo = qScopeGuard([&] { disk.letGo(); });
        QTRY_VERIFY_WITH_TIMEOUT(ended.returned, 60000);
        letGo.dismiss();
    }
    QCOMPARE(disk.syncs() > 0, changed);
    QCOMPARE(
        capture.mentions(QStringLiteral("a keep of the settings not stored yet still waits on the disk")), changed);
    QVERIFY(!capture.mentions(QStringLiteral("did you flush?")));
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("d/layout")),
        changed ? QByteArray("\"moved\"") : QByteArray("\"as stored\""));
}

// A write that waits on a server that does not answer is told as not stored after a few seconds,
// not when its statement times out; and as stored once the server answers.
void TestDatabaseSettings::waitingWriteIsTold()
{
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    StoreHolder store(gAnn);
    QObject context;
    QList<bool> told;
    store->watchStoring(&context, [&told](bool stored) { told << stored; });
    silent.relay.setSilent(true);
    const qint64 sent = silent.relay.clientBytes();
    store->set(gAnn, QStringLiteral("w/waiting"), 1);
    store->flushSoon();
    QTRY_VERIFY(silent.relay.clientBytes() > sent);
    // Far inside the statement's read time-out of 600 s.
    QTRY_COMPARE_WITH_TIMEOUT(told, QList<bool> {false}, 60000);
    QVERIFY(!store->storing());
    silent.relay.setSilent(false);
    QTRY_COMPARE(told, (QList<bool> {false, true}));
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("w/waiting")), QByteArray("1"));
}

// A pass that writes back what the load brought (no change of the user's to write when it began)
// waits on a server that does not answer, and the user changes a setting meanwhile: the change
// waits for that pass, and is told as not stored storingNoticeMs after it came, on the watch's
// clock; as stored once the server answers, and written by the next pass.
void TestDatabaseSettings::changeWaitingForAPassIsTold()
{
    DirectConnection direct;
    const int ann = addUser(direct, gAnn);
    for (int k = 0; k < 3; ++k)
        addValue(direct, ann, addKey(direct, QStringLiteral("p/loaded%1").arg(k)), "1");
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    StoreHolder store(gAnn);
    QVERIFY(store->loaded());
    HandWatch watch(store);
    QList<bool> &told = watch.told;

    silent.relay.setSilent(true);
    const qint64 sent = silent.relay.clientBytes();
    store->flushSoon();
    QTRY_VERIFY(silent.relay.clientBytes() > sent);
    watch.pass(Qorm::SettingUpdateThreadManager::storingNoticeMs);
    store->set(gAnn, QStringLiteral("p/changed"), 2);
    QVERIFY(store->storing());
    watch.pass(Qorm::SettingUpdateThreadManager::storingNoticeMs);
    QTRY_COMPARE(told, QList<bool> {false});
    QVERIFY(!store->storing());

    silent.relay.setSilent(false);
    QTRY_COMPARE(told, (QList<bool> {false, true}));
    store->flush();
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("p/changed")), QByteArray("2"));
    QCOMPARE(told, (QList<bool> {false, true}));
}

// The user changes a setting while no pass runs (the timer's next would come in an hour) and the
// server does not answer: a pass takes the change soon, and the change is told as not stored
// storingNoticeMs after it came, on the watch's clock, not that long after the next pass began.
// Once the server answers, it is stored, with no flush.
void TestDatabaseSettings::changeWhileNoPassRunsIsToldWithinTheNotice()
{
    SilentServer silent;
    QVERIFY(silent.relay.isListening());
    StoreHolder store(gAnn);
    QVERIFY(store->loaded());
    HandWatch watch(store);
    QList<bool> &told = watch.told;

    silent.relay.setSilent(true);
    const qint64 sent = silent.relay.clientBytes();
    store->set(gAnn, QStringLiteral("q/changed"), 5);
    QVERIFY(store->storing());
    watch.pass(Qorm::SettingUpdateThreadManager::storingNoticeMs);
    QTRY_COMPARE(told, QList<bool> {false});
    QVERIFY(!store->storing());
    // The pass that took it waits on the server.
    QTRY_VERIFY(silent.relay.clientBytes() > sent);

    silent.relay.setSilent(false);
    QTRY_COMPARE(told, (QList<bool> {false, true}));
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("q/changed")), QByteArray("5"));
}

void TestDatabaseSettings::emptyRootStarts()
{
    StoreHolder store {QString()};
    store->set(QString(), QStringLiteral("n/x"), 1);
    QCOMPARE(store->get(QString(), QStringLiteral("n/x")), QVariant(1));
    store->flush();
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, QStringLiteral(""), QStringLiteral("n/x")), QByteArray("1"));
}

void TestDatabaseSettings::keysBelowPathOnly()
{
    StoreHolder store(gAnn);
    store->set(gAnn, QStringLiteral("ab/c"), 1);
    store->set(gAnn, QStringLiteral("ab/d/e"), 2);
    store->set(gAnn, QStringLiteral("abc/f"), 3);
    QCOMPARE(keyNames(store->keys(QStringLiteral("ab"))), (QStringList {"c", "d/e"}));
    QCOMPARE(keyNames(store->keys(QString())), (QStringList {"ab/c", "ab/d/e", "abc/f"}));
    store->flush();
}

void TestDatabaseSettings::clearRemovesOnlyTheUnnamed()
{
    StoreHolder store(gAnn);
    store->set(gAnn, QString(), 1);
    store->set(gAnn, QStringLiteral("o/named"), 2);
    store->flush();
    store->clear(gAnn);
    QVERIFY(!store->get(gAnn, QString()).isValid());
    QCOMPARE(store->get(gAnn, QStringLiteral("o/named")), QVariant(2));
    store->flush();
    DirectConnection direct;
    QCOMPARE(valueRows(direct, gAnn), 1);
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("o/named")), QByteArray("2"));
}

void TestDatabaseSettings::throughTheSettings()
{
    Settings *settings = Settings::instance();
    settings->setRoot(gAnn);
    settings->setStore(Settings::DatabaseStore, new Qorm::SettingsStore(3600 * 1000));
    settings->setDefaultStoreType(Settings::DatabaseStore);
    const Settings::Key key("p/through");
    settings->setValue(key, QStringLiteral("settings"));
    QCOMPARE(settings->value(key), QVariant(QStringLiteral("settings")));
    settings->flush();
    DirectConnection direct;
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("p/through")), QByteArray("\"settings\""));
    settings->setDefaultStoreType(Settings::LocalStore);
    settings->store(Settings::DatabaseStore)->shutdown();
    settings->setStore(Settings::DatabaseStore, nullptr);
    settings->setRoot(QString());
}

void TestDatabaseSettings::userSettingsSetAndGet()
{
    namespace User = Qorm::SimpleDatabaseUserSettings;
    DirectConnection direct;
    QVERIFY(User::set(gAnn, QStringLiteral("q/one"), QStringList {QStringLiteral("z")}));
    QCOMPARE(valueRows(direct, gAnn), 1);
    QVERIFY(User::set(gAnn, QStringLiteral("q/one"), 5));
    QCOMPARE(valueRows(direct, gAnn), 1);
    QCOMPARE(storedBytes(direct, gAnn, QStringLiteral("q/one")), QByteArray("5"));
    QVERIFY(User::set(gAnn, QStringLiteral("q/one"), 5));
    QCOMPARE(User::get(gAnn, QStringLiteral("q/one")), QVariant(5.0));
}

void TestDatabaseSettings::userSettingsUnknownKey()
{
    QVERIFY(!Qorm::SimpleDatabaseUserSettings::get(QStringLiteral("carl"), QStringLiteral("r/never")).isValid());
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("settings.users WHERE user='carl'")), 1);
    QCOMPARE(direct.count(QStringLiteral("settings.settings_keys WHERE keystring='r/never'")), 1);
}

void TestDatabaseSettings::userSettingsSharedWithStore()
{
    QVERIFY(Qorm::SimpleDatabaseUserSettings::set(gAnn, QStringLiteral("s/shared"), 3));
    QVERIFY(Qorm::SimpleDatabaseUserSettings::set(gAnn, QStringLiteral("s/date"), QDate(2020, 1, 2)));
    StoreHolder store(gAnn);
    QCOMPARE(store->get(gAnn, QStringLiteral("s/shared")), QVariant(3.0));
    QCOMPARE(store->get(gAnn, QStringLiteral("s/date")), QVariant(QDate(2020, 1, 2)));
    store->set(gAnn, QStringLiteral("s/back"), QStringLiteral("from the store"));
    store->flush();
    QCOMPARE(Qorm::SimpleDatabaseUserSettings::get(gAnn, QStringLiteral("s/back")),
        QVariant(QStringLiteral("from the store")));
}

void TestDatabaseSettings::userSettingsFailedIds()
{
    MessageCapture capture;
    const QString tooLong(300, QLatin1Char('v'));
    QVERIFY(!Qorm::SimpleDatabaseUserSettings::set(tooLong, QStringLiteral("t/x"), 1));
    QVERIFY(!Qorm::SimpleDatabaseUserSettings::get(tooLong, QStringLiteral("t/x")).isValid());
    QVERIFY(!capture.mentions(QStringLiteral("invalid index")));
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("settings.settings_values")), 0);
}

void TestDatabaseSettings::idsFromManyThreads()
{
    // The id caches are shared by the store's thread and any caller.
    StoreHolder store(gAnn, 20);
    std::atomic<int> stored {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &stored] {
            for (int i = 0; i < 10; ++i) {
                if (Qorm::SimpleDatabaseUserSettings::set(
                        QStringLiteral("user%1").arg(t), QStringLiteral("u/%1").arg(i % 4), t * 100 + i))
                    ++stored;
            }
        });
    }
    for (int i = 0; i < 20; ++i)
        store->set(gAnn, QStringLiteral("u/%1").arg(i % 4), i);
    for (std::thread &thread : threads)
        thread.join();
    store->flush();
    QCOMPARE(stored.load(), 40);
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("settings.settings_keys")), 4);
    QCOMPARE(direct.count(QStringLiteral("settings.users")), 5);
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], KillChildArgument) == 0)
        return keepThenDie(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    QCoreApplication application(argc, argv);
    TestDatabaseSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_database_settings.moc"
