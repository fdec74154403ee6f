/*
 * Drives the process's one Settings object from start-up to shutdown, with a temporary file as its
 * local store and FakeStore as its database. initTestCase sets up the environment before that
 * object is first asked for, and the shutdown test comes last because it takes the stores away.
 * The tests between share the object and the file, so they take fresh paths from uniquePath and
 * put back the default store, database and root they changed. What really reached the disk is read
 * by a child process, which shares none of this process's memory.
 */
#include "SettingsTestSupport.h"
#include "util/app/Build.h"
#include "util/core/RepeatedMessage.h"
#include "util/settings/SettingsImpl.h"
#include "util/settings/SettingsStore.h"
#include "util/unix/Privilege.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Reads the file as it stands, not through a settings reader, so that a search in it sees the
// written form of a value.
QString fileText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Records what a receiver was told.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // In order of arrival; a removal shows as an invalid variant.
    QVariantList changes;
    int completions = 0;

public slots:
    // Tests name the slots through SLOT(), which is a string matched at run time: a changed
    // signature would still compile but no longer connect.
    void onChanged(const QVariant &value) { changes.append(value); }
    void onComplete() { ++completions; }
};

// A store whose values come after it is installed, as from a server that answers late.
class LateStore : public FakeStore
{
public:
    // Until arrive() has run, the store is installed but counts as not loaded.
    bool loaded() const override { return m_loaded; }
    // Called on a thread of its own, as a store's own thread would.
    void arrive()
    {
        // The flag goes up before the announcement, so that whoever reacts to it already finds the
        // store loaded. The join makes sure the announcement has been made when arrive() returns.
        m_loaded = true;
        std::thread([] { announceLoaded(); }).join();
    }

private:
    // Atomic because it may be read on one thread while arrive() sets it on another.
    std::atomic<bool> m_loaded {false};
};

} // namespace

// QTest's tables carry values by their metatype, so a column of this enum needs the declaration.
Q_DECLARE_METATYPE(Settings::StoreType)

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpClearedAndRecorded();

    void keyIdentity_data();
    void keyIdentity();
    void keysSortInOrderOfEntry();
    void joiningKeys();
    void keysOutliveTheProgramsEnd();
    void keepListTakesTheFirstPolicy_data();
    void keepListTakesTheFirstPolicy();

    void lookupOrder_data();
    void lookupOrder();
    void storeTypeChoosesTheStore();
    void valuesArriveWithTheirStore();
    void secondDefaultIsRefused();

    void base64Reading_data();
    void base64Reading();
    void base64Writing();
    void passwordIsMarkedAndKeptInTheUserFile_data();
    void passwordIsMarkedAndKeptInTheUserFile();
    void passwordOverrideStaysInMemory();
    void secretNamedKeysAreMarked_data();
    void secretNamedKeysAreMarked();
    void rootWarningNamesTheKeyOnly();

    void unchangedValueIsNotWritten_data();
    void unchangedValueIsNotWritten();
    void valueOfTheDefaultStoreStillReachesTheNamedStore();
    void writingWithoutStoreStillSignals();
    void variantListIsWrittenAsTextList();
    void valuesKeepTheirTypeInANewProcess_data();
    void valuesKeepTheirTypeInANewProcess();
    void localFileIsOwnerOnly();

    void removeSignals();
    void removedKeyReadsAsAbsent_data();
    void removedKeyReadsAsAbsent();
    void keysOfAllStores();
    void haveValue_data();
    void haveValue();
    void clearByStoreType();
    void rootReachesStoreWithoutNewInit();
    void replacedStoreIsDeletedWithoutShutdown();

    void notifiers_data();
    void notifiers();
    void transactions_data();
    void transactions();

    void dump_data();
    void dump();

    void concurrentUse();
    void localChangeWithTheDiskHeld();

    // Stays last: QTest runs the slots in the order they are declared, and after this one the
    // settings object has no stores left.
    void shutdownLeavesNoStores();

private:
    Settings *settings();
    QString uniquePath(const char *base);

    QTemporaryDir m_dir;
    // The explicit file behind the local store in all tests; dump() swaps in others for a moment
    // and then comes back to this one.
    QString m_file;
    std::unique_ptr<MessageCapture> m_capture; // made once QTest's own handler is in place
    // What was logged while the settings object was made. It is kept apart because later tests
    // clear the capture.
    QStringList m_startMessages;
    int m_unique = 0;
};

// The first call makes the object, so nothing may call this before initTestCase has chosen the
// file.
Settings *TestSettings::settings()
{
    return Settings::instance();
}

// The counter runs on through all tests and rows, so no path comes twice: a base "lookup" may give
// "tst/lookup/7" and then "tst/lookup/8". A path used again would meet the values, registered
// defaults and policies an earlier row left behind.
QString TestSettings::uniquePath(const char *base)
{
    return QStringLiteral("tst/%1/%2").arg(QLatin1String(base)).arg(++m_unique);
}

void TestSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Messages must still reach QTest's handler, as the later calls of ignoreMessage() wait for
    // them there.
    m_capture = std::make_unique<MessageCapture>(MessageCapture::PassOn);
    // Set before the settings object exists, so that whatever it looks for in the configuration
    // folder is found in the temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    // Compared again at the end: making the settings must leave the application's organisation
    // name as it was.
    QCoreApplication::setOrganizationName("tst-organisation");

    m_file = m_dir.filePath("explicit/settings.conf");
    QVERIFY(QDir().mkpath(m_dir.filePath("explicit")));
    {
        // A file with a value but no version. The start has to clear it, and "stale" shows whether
        // it did. The block closes the file, so that its text is written out before the settings
        // read it.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nstale=1\n");
    }
    // An empty lock file where the user file would be: an explicit file never looks at it.
    const QString lockFolder = m_dir.filePath("config/velmorant/qorm");
    QVERIFY(QDir().mkpath(lockFolder));
    const QString lockFile = lockFolder + "/" + QCoreApplication::applicationName() + ".conf.lock";
    QFile lock(lockFile);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    // From here on the capture holds only what the start itself logs.
    m_capture->clear();
    // This and the explicit file have to be set before the call of settings() below, which makes
    // the object and acts on both.
    Settings::setResetOnVersionChange(true);
    Settings::setConfFile(m_file);
    QVERIFY(settings());
    m_startMessages = m_capture->all();

    // The start with an explicit file has left the empty lock file of the usual place alone.
    QVERIFY(QFile::exists(lockFile));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("tst-organisation"));
}

void TestSettings::startUpClearedAndRecorded()
{
    QVERIFY(m_startMessages.contains("Settings::Settings"));
    QVERIFY(m_startMessages.contains(QStringLiteral("Using explicit path: \"%1\"").arg(m_file)));
    QVERIFY(m_startMessages.contains(QStringLiteral("Using local settings: \"%1\"").arg(m_file)));
    QVERIFY(m_startMessages.contains("Settings::migrate: true"));
    const QString release = Build::releaseID().toString(Version::All);
    // The prepared file names no version, which counts as -1.-1. That differs from the release, so
    // with the reset switched on the settings are cleared.
    QVERIFY2(
        m_startMessages.contains(QStringLiteral("version changed from -1.-1 to %1 - clearing settings.").arg(release)),
        qPrintable(m_startMessages.join('\n')));
    for (const QString &message : qAsConst(m_startMessages))
        QVERIFY(!message.startsWith("Settings: removing empty lock file"));
    // Compares both ways: the warning must be there when the tests run as root and must be missing
    // when they do not.
    QCOMPARE(Util::have_root_privileges(),
        m_startMessages.contains(
            "Settings:: process has root privileges - .conf file might end up being owned by root!!!"));

    QCOMPARE(settings()->storeFile(Settings::LocalStore), m_file);
    QVERIFY(!settings()->haveValue(Settings::Key("stale"), Settings::LocalStore));

    // What the file holds, read by a new process once the start's write, which it left to the
    // store's thread, is done.
    settings()->flush();
    QString error;
    const QVariantMap stored = readSettingsFileInChild(m_file, {"version", "build", "stale"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Version and build are in the file while "stale" is not, so they were recorded after the
    // clearing and did not go with it.
    QCOMPARE(stored.value("version"), QVariant(release));
    QCOMPARE(stored.value("build"), QVariant(Build::buildID()));
    QVERIFY(!stored.value("stale").isValid());

    // Making the settings does not print the file: the start-up report does, once.
    for (const QString &message : qAsConst(m_startMessages))
        QVERIFY2(!message.startsWith("Local Settings ("), qPrintable(message));
}

void TestSettings::keyIdentity_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("same path") << "tst/identity/a"
                               << "tst/identity/a" << true;
    QTest::newRow("letter case differs") << "tst/identity/b"
                                         << "tst/Identity/B" << false;
    // Paths are taken as written, with no tidying: a slash at the end makes another key.
    QTest::newRow("trailing slash differs") << "tst/identity/c"
                                            << "tst/identity/c/" << false;
    // A key with an empty path is valid, unlike a key made without any path.
    QTest::newRow("empty path") << ""
                                << "" << true;
}

void TestSettings::keyIdentity()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const Settings::Key a(first);
    // The second key goes through the constructor for plain C strings, so each row also checks
    // that both constructors lead to the same entry.
    const Settings::Key b(second.toUtf8().constData());
    QVERIFY(a.isValid());
    QVERIFY(b.isValid());
    QCOMPARE(a == b, same);
    QCOMPARE(a != b, !same);
    // Order has to agree with equality: if two equal keys sorted apart, a sorted map would hold
    // the same setting twice.
    QCOMPARE(!(a < b) && !(b < a), same);
    QCOMPARE(a.toString(), first);
    QCOMPARE(b.toString(), second);

    const Settings::Key invalid;
    QVERIFY(!invalid.isValid());
    QVERIFY(invalid.toString().isEmpty());
    // In the row with the empty path both keys have empty text, and still they must differ.
    QVERIFY(!(invalid == a));
}

void TestSettings::keysSortInOrderOfEntry()
{
    // "b" is made before "a" and so sorts first, against the alphabet: the order is that in which
    // paths were first entered. The test therefore needs two paths that nothing has used before
    // it.
    const Settings::Key b("tst/order/b");
    const Settings::Key a("tst/order/a");
    QVERIFY(b < a);
    QVERIFY(!(a < b));
}

// A background call still waiting at exit builds and reads keys while the statics go. The
// read meets the destructors only now and then, so the end is tried a number of times.
void TestSettings::keysOutliveTheProgramsEnd()
{
    for (int run = 0; run < 20; ++run) {
        QProcess child;
        child.start(QStringLiteral(SETTINGS_EXIT_CHILD), QStringList());
        QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        // A crash shows in the exit status, while a sanitizer's report shows in the exit code. The
        // child's error output goes into the failure message, cut at 4000 characters.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(errors.left(4000)));
    }
}

void TestSettings::joiningKeys()
{
    const Settings::Key consul("consul");
    const Settings::Key host("host");
    const Settings::Key full("consul/host");
    // Joining puts a slash between the two paths and finds the same entry as a key made from the
    // whole path. The two operands keep their own paths, as checked below.
    const Settings::Key joined = consul + host;
    QVERIFY(joined == full);
    QVERIFY(!(joined < full) && !(full < joined));
    QCOMPARE(joined.toString(), QStringLiteral("consul/host"));
    QCOMPARE(consul.toString(), QStringLiteral("consul"));
    QCOMPARE(host.toString(), QStringLiteral("host"));

    // The same join in place. It needs a key of its own, since "consul" above is const.
    Settings::Key group("consul");
    group += host;
    QVERIFY(group == full);
}

void TestSettings::keepListTakesTheFirstPolicy_data()
{
    // The policies travel as plain ints, a list type that QTest can carry without a declaration,
    // and are cast back where they are used.
    QTest::addColumn<QList<int>>("policies");
    QTest::addColumn<int>("onKeepList");
    QTest::newRow("reset") << QList<int> {Settings::Key::Reset} << 0;
    QTest::newRow("keep") << QList<int> {Settings::Key::Keep} << 1;
    // The policy given when a path is first entered stays. A later "keep" does not add the path to
    // the list, and in the next row a later "reset" does not take it off.
    QTest::newRow("reset, then keep") << QList<int> {Settings::Key::Reset, Settings::Key::Keep} << 0;
    QTest::newRow("keep, then reset") << QList<int> {Settings::Key::Keep, Settings::Key::Reset} << 1;
    QTest::newRow("keep twice") << QList<int> {Settings::Key::Keep, Settings::Key::Keep} << 1;
}

void TestSettings::keepListTakesTheFirstPolicy()
{
    QFETCH(QList<int>, policies);
    QFETCH(int, onKeepList);
    const QString path = uniquePath("keep");
    // The keys are temporaries and gone at once; what counts is what their making left in the
    // table of paths.
    for (int policy : policies)
        Settings::Key(path, Settings::Key::MigrationPolicy(policy));
    // Counting, not just looking, also shows a path listed twice: "keep twice" must give 1 and not
    // 2.
    QCOMPARE(Settings::SettingsImpl::keepList().count(path), onKeepList);
}

void TestSettings::lookupOrder_data()
{
    QTest::addColumn<QVariant>("stored");
    // A column of its own, because an override may itself be invalid, which is not the same as
    // having none.
    QTest::addColumn<bool>("hasOverride");
    QTest::addColumn<QVariant>("override");
    QTest::addColumn<QVariant>("callerDefault");
    QTest::addColumn<QVariant>("registered");
    QTest::addColumn<QVariant>("expected");

    const QVariant none;
    QTest::newRow("nothing at all") << none << false << none << none << none << none;
    QTest::newRow("registered default") << none << false << none << none << QVariant("reg") << QVariant("reg");
    QTest::newRow("caller's default wins over registered")
        << none << false << none << QVariant("caller") << QVariant("reg") << QVariant("caller");
    QTest::newRow("stored wins over defaults")
        << QVariant("stored") << false << none << QVariant("caller") << QVariant("reg") << QVariant("stored");
    QTest::newRow("override wins over stored")
        << QVariant("stored") << true << QVariant("over") << QVariant("caller") << QVariant("reg") << QVariant("over");
    // An invalid override still hides the stored value but gives no answer of its own, so the
    // search goes on to the defaults: "caller" is expected here, not "stored".
    QTest::newRow("invalid override hides stored, caller's default")
        << QVariant("stored") << true << none << QVariant("caller") << QVariant("reg") << QVariant("caller");
    QTest::newRow("invalid override hides stored, registered default")
        << QVariant("stored") << true << none << none << QVariant("reg") << QVariant("reg");
    // An override comes back as it was given, marker included, while the next row expects the same
    // text to be decoded when it is the registered default.
    QTest::newRow("override is not decoded")
        << none << true << QVariant("#%@@aGk=") << none << none << QVariant("#%@@aGk=");
    QTest::newRow("marked registered default is decoded")
        << none << false << none << none << QVariant("#%@@aGk=") << QVariant("hi");
}

void TestSettings::lookupOrder()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, hasOverride);
    QFETCH(QVariant, override);
    QFETCH(QVariant, callerDefault);
    QFETCH(QVariant, registered);
    QFETCH(QVariant, expected);

    const Settings::Key key(uniquePath("lookup"));
    // Put straight into the store, past setValue(), which would compare the value first and might
    // skip the write.
    if (stored.isValid())
        settings()->store(Settings::LocalStore)->set(QString(), key.toString(), stored);
    if (registered.isValid())
        QVERIFY(Settings::addDefaultValue(key, registered, Settings::Plain));
    if (hasOverride) {
        // Writing an invalid override is skipped while the key answers nothing, so the
        // invalid one goes in when something else answers.
        if (!override.isValid()) {
            settings()->setValue(key, QVariant("placeholder"), Settings::MemoryStore);
            settings()->setValue(key, override, Settings::MemoryStore);
        } else {
            settings()->setValue(key, override, Settings::MemoryStore);
        }
    }
    QCOMPARE(settings()->value(key, callerDefault, Settings::DefaultStore), expected);
    // Reading creates nothing.
    QCOMPARE(settings()->haveValue(key, Settings::LocalStore), stored.isValid());
}

void TestSettings::storeTypeChoosesTheStore()
{
    auto *database = new FakeStore;
    // The settings object owns the store from here on. The pointer is good until setStore()
    // replaces the store at the end of the test.
    settings()->setStore(Settings::DatabaseStore, database);
    const Settings::Key key(uniquePath("choose"));
    database->values.insert(key.toString(), "from database");
    settings()->store(Settings::LocalStore)->set(QString(), key.toString(), "from file");

    // With no type given the default store answers, which is the local file here. After the switch
    // below, the same call gives the database's value.
    QCOMPARE(settings()->value(key), QVariant("from file"));
    QCOMPARE(settings()->value(key, QVariant(), Settings::DatabaseStore), QVariant("from database"));
    settings()->setDefaultStoreType(Settings::DatabaseStore);
    QCOMPARE(settings()->value(key), QVariant("from database"));
    QCOMPARE(settings()->value(key, QVariant(), Settings::LocalStore), QVariant("from file"));
    // Naming the memory store asks for an override only: there is none, and the value in neither
    // store takes its place.
    QVERIFY(!settings()->value(key, QVariant(), Settings::MemoryStore).isValid());
    settings()->setDefaultStoreType(Settings::LocalStore);

    settings()->setStore(Settings::DatabaseStore, nullptr);
}

// What could not be read may be read once a store comes, becomes the default or has read its
// values: receivers hear of it from the event loop, after the change.
void TestSettings::valuesArriveWithTheirStore()
{
    // What earlier tests' stores told is behind.
    QCoreApplication::sendPostedEvents();
    QSignalSpy arrived(settings(), &Settings::valuesArrived);
    // A failed check leaves the function at once, so the guard puts the shared settings back for
    // the tests that follow. After a full run it only repeats what the last lines have done.
    const auto back = qScopeGuard([this] {
        settings()->setDefaultStoreType(Settings::LocalStore);
        settings()->setStore(Settings::DatabaseStore, nullptr);
    });
    // A store that is not installed counts as not loaded. Without an argument storeLoaded() speaks
    // of the default store.
    QVERIFY(!settings()->storeLoaded(Settings::DatabaseStore));
    QVERIFY(settings()->storeLoaded(Settings::LocalStore));
    QVERIFY(settings()->storeLoaded());

    auto *database = new LateStore;
    settings()->setStore(Settings::DatabaseStore, database);
    settings()->setDefaultStoreType(Settings::DatabaseStore);
    // Told once the installing code has gone on: the default store is the new one by then.
    QCOMPARE(arrived.count(), 0);
    // One signal for the new store and one for the new default. They come from the event loop,
    // which is why the count was still 0 just before.
    QTRY_COMPARE(arrived.count(), 2);
    // Installed is not yet loaded: LateStore says false until arrive().
    QVERIFY(!settings()->storeLoaded(Settings::DatabaseStore));
    QVERIFY(!settings()->storeLoaded());
    // The same default again is no news.
    settings()->setDefaultStoreType(Settings::DatabaseStore);

    database->arrive();
    QVERIFY(settings()->storeLoaded());
    // The third signal comes from arrive(). Had setting the same default again been told as well,
    // the count would have gone to 4.
    QTRY_COMPARE(arrived.count(), 3);

    settings()->setDefaultStoreType(Settings::LocalStore);
    settings()->setStore(Settings::DatabaseStore, nullptr);
    // Only the change of default adds a signal. Taking away a store that is no longer the default
    // adds none, or the count would pass 4.
    QTRY_COMPARE(arrived.count(), 4);
    QVERIFY(!settings()->storeLoaded(Settings::DatabaseStore));
    QVERIFY(settings()->storeLoaded());
}

void TestSettings::secondDefaultIsRefused()
{
    const Settings::Key key(uniquePath("default"));
    QVERIFY(Settings::addDefaultValue(key, 1, Settings::Plain));
    // Has to stand before the call that logs. The test also fails if the message never comes, so
    // this is a check and not only a way to keep the output quiet.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("Settings - there is already a default value for \"%1\"").arg(key.toString())));
    QVERIFY(!Settings::addDefaultValue(key, 2, Settings::Plain));
    // The first default stays in force after the refusal.
    QCOMPARE(settings()->value(key), QVariant(1));
}

void TestSettings::base64Reading_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("marked") << QVariant("#%@@aGVsbG8=") << QVariant("hello");
    // The marker with nothing behind it is an empty text, not a missing value.
    QTest::newRow("marker alone") << QVariant("#%@@") << QVariant(QString(""));
    QTest::newRow("utf-8") << QVariant("#%@@w6TDtsO8") << QVariant(QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc"));
    QTest::newRow("zero byte ends the text") << QVariant("#%@@YWIAY2Q=") << QVariant("ab");
    // Characters that are not Base64 are passed over: with the two exclamation marks gone the
    // value reads as in the first row.
    QTest::newRow("damaged: valid characters only") << QVariant("#%@@aGVs!!bG8=") << QVariant("hello");
    // The marker counts at the very start of a text only; anywhere else it is part of the value.
    QTest::newRow("marker elsewhere is plain") << QVariant("x#%@@aGk=") << QVariant("x#%@@aGk=");
    QTest::newRow("not text") << QVariant(7) << QVariant(7);
}

void TestSettings::base64Reading()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    const Settings::Key key(uniquePath("base64-read"));
    settings()->store(Settings::LocalStore)->set(QString(), key.toString(), stored);
    const QVariant got = settings()->value(key);
    // The types are compared on their own because comparing variants converts: a text "7" would
    // pass as equal to the number 7.
    QCOMPARE(got.userType(), expected.userType());
    QCOMPARE(got, expected);
}

void TestSettings::base64Writing()
{
    const Settings::Key key(uniquePath("base64-write"));
    const QString text = QString::fromUtf8("p\xc3\xa4ss w\xc3\xb6rd");
    settings()->setValue(key, text, Settings::DefaultStore, Settings::Base64);
    // Asked of the store itself, since value() would decode the text and hide how it was written.
    const QVariant raw = settings()->store(Settings::LocalStore)->get(QString(), key.toString());
    // The marker, then the Base64 of the text's UTF-8 bytes; the umlauts make sure that no other
    // encoding passes.
    QCOMPARE(raw, QVariant(QStringLiteral("#%@@") + QString::fromLatin1(text.toUtf8().toBase64())));
    QCOMPARE(settings()->value(key), QVariant(text));

    // A number is written as the Base64 of its text form.
    const Settings::Key number(uniquePath("base64-number"));
    settings()->setValue(number, 42, Settings::DefaultStore, Settings::Base64);
    QCOMPARE(settings()->store(Settings::LocalStore)->get(QString(), number.toString()), QVariant("#%@@NDI="));
}

void TestSettings::passwordIsMarkedAndKeptInTheUserFile_data()
{
    QTest::addColumn<Settings::StoreType>("type");
    QTest::addColumn<bool>("databaseIsDefault");
    QTest::addColumn<QString>("secret");
    // All rows write the same key, so each has a secret of its own. A repeated one would be equal
    // to the stored value and might not be written at all.
    QTest::newRow("default store") << Settings::DefaultStore << false << "first secret";
    QTest::newRow("default store is the database") << Settings::DefaultStore << true << "second secret";
    QTest::newRow("database named") << Settings::DatabaseStore << false << "third secret";
    QTest::newRow("local file named") << Settings::LocalStore << false << "fourth secret";
}

void TestSettings::passwordIsMarkedAndKeptInTheUserFile()
{
    QFETCH(Settings::StoreType, type);
    QFETCH(bool, databaseIsDefault);
    QFETCH(QString, secret);
    static const Settings::Key password("password");

    auto *database = new FakeStore;
    settings()->setStore(Settings::DatabaseStore, database);
    if (databaseIsDefault)
        settings()->setDefaultStoreType(Settings::DatabaseStore);

    // Plain is asked for and a store may be named, yet a password goes to the local file and is
    // encoded in every row. The checks below look at the database, the raw value and the file.
    settings()->setValue(password, secret, type, Settings::Plain);
    // Put back before the checks, as a failing check would leave the function with the database
    // still the default.
    settings()->setDefaultStoreType(Settings::LocalStore);

    QVERIFY(database->values.isEmpty());
    const QVariant raw = settings()->store(Settings::LocalStore)->get(QString(), "password");
    QCOMPARE(raw, QVariant(QStringLiteral("#%@@") + QString::fromLatin1(secret.toUtf8().toBase64())));
    QCOMPARE(settings()->value(password, QVariant(), Settings::LocalStore), QVariant(secret));
    settings()->flush();
    // The flush before this matters: the store writes on its own thread, and a file not yet
    // written would prove nothing.
    QVERIFY(!fileText(m_file).contains(secret));
    QCOMPARE(modeOf(m_file), 0600);
    settings()->setStore(Settings::DatabaseStore, nullptr);
}

void TestSettings::secretNamedKeysAreMarked_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("secret");
    QTest::newRow("broker password") << "tst/secret/amqp-password" << true;
    // Upper and lower case make no difference to the name.
    QTest::newRow("token") << "tst/secret/consul/Token" << true;
    QTest::newRow("cluster secret") << "tst/secret/cluster-secret" << true;
    // The last part of the path decides. Here that is "length", and the group's name does not make
    // it a secret.
    QTest::newRow("group named like a secret") << "tst/secret/password-policy/length" << false;
    QTest::newRow("user name") << "tst/secret/username" << false;
}

void TestSettings::secretNamedKeysAreMarked()
{
    QFETCH(QString, path);
    QFETCH(bool, secret);
    const Settings::Key key(path);
    // The value contains the path and so occurs nowhere else in the file, which the search at the
    // end relies on.
    const QString value = QStringLiteral("value of ") + path;
    settings()->setValue(key, value, Settings::DefaultStore, Settings::Plain);
    QCOMPARE(Settings::isSecretKeyName(path), secret);
    QCOMPARE(settings()->value(key), QVariant(value));
    const QVariant raw = settings()->store(Settings::LocalStore)->get(QString(), path);
    // Asked for as Plain, yet encoded when the name is a secret's: the name overrules the caller.
    QCOMPARE(raw.toString().startsWith(QStringLiteral("#%@@")), secret);
    settings()->flush();
    // A plain value must be found in the file as written, a secret one must not.
    QCOMPARE(fileText(m_file).contains(value), !secret);
}

void TestSettings::passwordOverrideStaysInMemory()
{
    static const Settings::Key password("password");
    // The memory store is an override for this process only, so the value must reach the file
    // neither as text nor, as the last line checks, encoded.
    settings()->setValue(password, "typed secret", Settings::MemoryStore, Settings::Base64);
    QCOMPARE(settings()->value(password), QVariant("typed secret"));
    settings()->flush();
    QVERIFY(!fileText(m_file).contains("typed secret"));
    QVERIFY(!fileText(m_file).contains(QString::fromLatin1(QByteArray("typed secret").toBase64())));
}

void TestSettings::rootWarningNamesTheKeyOnly()
{
    // Written for the first setting, then held back, then once with the count after a minute.
    qint64 now = 0;
    // The clock reads a local variable through a reference, so it has to be taken out again before
    // this function ends. Moving "now" lets a wait pass without waiting.
    RepeatedMessage::setClockForTesting([&now] { return now; });
    // Settings written by earlier tests may have used up the first warning, so the count starts
    // afresh.
    RepeatedMessage::resetSharedForTesting();
    const auto warning = [](const Settings::Key &key) {
        // The place after the comma stays empty in the message: the key is named and the value is
        // not.
        return QStringLiteral("Settings: process has root privileges when set( \"%1\" , )").arg(key.toString());
    };
    const Settings::Key first(uniquePath("root-warning"));
    const Settings::Key second(uniquePath("root-warning"));
    const Settings::Key third(uniquePath("root-warning"));
    m_capture->clear();
    settings()->setValue(first, "visible-only-in-the-store", Settings::DefaultStore, Settings::Plain);
    settings()->setValue(second, "encoded-value", Settings::DefaultStore, Settings::Base64);
    // Still at time 0, so this warning and the one before it are held back and only counted.
    settings()->setValue(first, "again", Settings::DefaultStore, Settings::Plain);
    const QStringList early = m_capture->all().filter(QStringLiteral("root privileges"));
    // Goes to the end of the first waiting time, so that the next warning is written again.
    now = RepeatedMessage::firstBackOffMs;
    settings()->setValue(third, "later", Settings::DefaultStore, Settings::Plain);
    const QStringList all = m_capture->all().filter(QStringLiteral("root privileges"));
    // The real clock comes back before the checks, any of which may leave the function.
    RepeatedMessage::setClockForTesting({});

    for (const char *value : {"visible-only-in-the-store", "encoded-value", "again", "later"})
        QVERIFY(!m_capture->mentions(value));
    if (Util::have_root_privileges()) {
        QCOMPARE(early, QStringList {warning(first)});
        // The three are the two held back, for "encoded-value" and "again", and the one now
        // written for "later".
        QCOMPARE(all, (QStringList {warning(first), warning(third) + " (3 times since last logged)"}));
    } else {
        QVERIFY(all.isEmpty());
    }
}

void TestSettings::unchangedValueIsNotWritten_data()
{
    QTest::addColumn<QVariant>("registered");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<bool>("stored");
    // Writing what the key already answers does nothing: there is no signal, and the store holds
    // no copy of the default.
    QTest::newRow("the registered default") << QVariant(5) << QVariant() << QVariant(5) << 0 << false;
    QTest::newRow("same value twice") << QVariant() << QVariant("a") << QVariant("a") << 1 << true;
    // The comparison converts, so 7 after "7" is no change: one signal from the first write, none
    // from the second.
    QTest::newRow("equal after conversion") << QVariant() << QVariant(QString("7")) << QVariant(7) << 1 << true;
    QTest::newRow("changed value") << QVariant() << QVariant("a") << QVariant("b") << 2 << true;
    // An absent key already answers an invalid value, so writing one changes nothing.
    QTest::newRow("invalid over nothing") << QVariant() << QVariant() << QVariant() << 0 << false;
}

void TestSettings::unchangedValueIsNotWritten()
{
    QFETCH(QVariant, registered);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(int, emitted);
    QFETCH(bool, stored);
    const Settings::Key key(uniquePath("unchanged"));
    if (registered.isValid())
        Settings::addDefaultValue(key, registered, Settings::Plain);
    QSignalSpy spy(settings(), &Settings::settingChanged);
    // An invalid first value means that the row has one write only, the second.
    if (first.isValid())
        settings()->setValue(key, first);
    settings()->setValue(key, second);
    QCOMPARE(spy.count(), emitted);
    QCOMPARE(settings()->haveValue(key), stored);
}

void TestSettings::valueOfTheDefaultStoreStillReachesTheNamedStore()
{
    // With the database as the default store, a value written explicitly to the local file is
    // compared with what the file holds, not with what the database (or the default) answers.
    auto *database = new FakeStore;
    settings()->setStore(Settings::DatabaseStore, database);
    settings()->setDefaultStoreType(Settings::DatabaseStore);
    const Settings::Key key(uniquePath("named-store"));
    // The default and the new value are both false while the file holds true. A comparison with
    // the default would find no change and leave true in the file.
    Settings::addDefaultValue(key, false, Settings::Plain);
    // Straight into the store, so that no signal is sent and the spy below starts from a known
    // state.
    settings()->store(Settings::LocalStore)->set(QString(), key.toString(), true);

    QSignalSpy spy(settings(), &Settings::settingChanged);
    settings()->setValue(key, false, Settings::LocalStore);
    QCOMPARE(settings()->value(key, QVariant(), Settings::LocalStore), QVariant(false));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!database->values.contains(key.toString()));
    // The same value again writes nothing.
    settings()->setValue(key, false, Settings::LocalStore);
    QCOMPARE(spy.count(), 1);

    settings()->setDefaultStoreType(Settings::LocalStore);
    settings()->setStore(Settings::DatabaseStore, nullptr);
}

void TestSettings::writingWithoutStoreStillSignals()
{
    const Settings::Key key(uniquePath("no-store"));
    Receiver receiver;
    QVERIFY(settings()->connectValueChanged(key, &receiver, SLOT(onChanged(QVariant))));
    QSignalSpy spy(settings(), &Settings::settingChanged);
    // No database store is installed at this point, so a value for it has nowhere to go.
    QTest::ignoreMessage(QtWarningMsg, "Settings::setValue - no store");
    settings()->setValue(key, "lost", Settings::DatabaseStore);
    QCOMPARE(spy.count(), 1);
    // The signal carries the key first and the value second.
    QVERIFY(spy.at(0).at(0).value<Settings::Key>() == key);
    QCOMPARE(spy.at(0).at(1), QVariant("lost"));
    // The receiver hears of the value as well, though it is kept nowhere, as the last check shows.
    QCOMPARE(receiver.changes, QVariantList {"lost"});
    QVERIFY(!settings()->haveValue(key));
}

void TestSettings::variantListIsWrittenAsTextList()
{
    const Settings::Key key(uniquePath("variant-list"));
    QTest::ignoreMessage(QtWarningMsg, "Settings::keys: try to convert from QVariant::List to QStringList");
    QSignalSpy spy(settings(), &Settings::settingChanged);
    settings()->setValue(key, QVariantList {"a", 2});
    const QVariant read = settings()->value(key);
    QCOMPARE(read.userType(), int(QMetaType::QStringList));
    // Each item becomes text, so the number 2 comes back as "2".
    QCOMPARE(read.toStringList(), (QStringList {"a", "2"}));
    // The signal carries the value as given.
    QCOMPARE(spy.at(0).at(1), QVariant(QVariantList {"a", 2}));
}

void TestSettings::valuesKeepTheirTypeInANewProcess_data()
{
    QTest::addColumn<QVariant>("value");
    // Lists with no item or one are the ones a text file could easily give back as nothing or as a
    // plain text, so each has its own row.
    QTest::newRow("empty list") << QVariant(QStringList());
    QTest::newRow("one-item list") << QVariant(QStringList {"one"});
    QTest::newRow("many-item list") << QVariant(QStringList {"one", "two", "three"});
    // Key sequences and colours are GUI types, which the reading process has to know as well to
    // give them back.
    QTest::newRow("key sequence") << QVariant::fromValue(QKeySequence("Ctrl+Shift+L"));
    QTest::newRow("colour") << QVariant::fromValue(QColor(Qt::darkCyan));
    QTest::newRow("size") << QVariant(QSize(640, 480));
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("int") << QVariant(12582912);
}

void TestSettings::valuesKeepTheirTypeInANewProcess()
{
    QFETCH(QVariant, value);
    const Settings::Key key(uniquePath("types"));
    settings()->setValue(key, value);
    // The store writes on its own thread, so the file may be read only after this.
    settings()->flush();

    QString error;
    const QVariantMap read = readSettingsFileInChild(m_file, {key.toString()}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVariant got = read.value(key.toString());
    // Compared by name, so that a failure says which types differed. The comparison of the values
    // alone would convert and could miss a changed type.
    QCOMPARE(QMetaType::typeName(got.userType()), QMetaType::typeName(value.userType()));
    QCOMPARE(got, value);
}

void TestSettings::localFileIsOwnerOnly()
{
    settings()->setValue(Settings::Key(uniquePath("mode")), "x");
    settings()->flush();
    QCOMPARE(modeOf(m_file), 0600);
}

void TestSettings::removeSignals()
{
    const Settings::Key key(uniquePath("remove"));
    Receiver receiver;
    settings()->connectValueChanged(key, &receiver, SLOT(onChanged(QVariant)));
    QSignalSpy spy(settings(), &Settings::settingChanged);

    // Nothing stored anywhere: still told.
    settings()->remove(key);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!spy.at(0).at(1).isValid());
    QCOMPARE(receiver.changes.size(), 1);
    QVERIFY(!receiver.changes.at(0).isValid());
}

// Wherever a value was kept, a removed key reads as absent (the registered default, if any) in
// this process, and the file a new process reads holds it no more.
void TestSettings::removedKeyReadsAsAbsent_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariant>("registered");
    QTest::newRow("local file") << "local" << QVariant();
    // Here the parent is removed, not the key, and everything below it has to go with it.
    QTest::newRow("below a removed group") << "group" << QVariant();
    QTest::newRow("registered default") << "local" << QVariant("default");
    // In the rows with an override the key has a stored value as well, so removing only one of the
    // two would let the other show through.
    QTest::newRow("override") << "override" << QVariant();
    QTest::newRow("override of a secret") << "secret" << QVariant();
    QTest::newRow("override and registered default") << "override" << QVariant("default");
    QTest::newRow("database store as default") << "database" << QVariant();
}

void TestSettings::removedKeyReadsAsAbsent()
{
    QFETCH(QString, where);
    QFETCH(QVariant, registered);
    const Settings::Key group(uniquePath("removed"));
    // The key lies below a fresh group of its own, which the group row can remove without touching
    // other tests' values.
    const Settings::Key key = group + Settings::Key(where == QLatin1String("secret") ? "password" : "value");
    if (registered.isValid())
        QVERIFY(Settings::addDefaultValue(key, registered));
    FakeStore *database = nullptr;
    if (where == QLatin1String("database")) {
        database = new FakeStore;
        settings()->setStore(Settings::DatabaseStore, database);
        settings()->setDefaultStoreType(Settings::DatabaseStore);
    }

    settings()->setValue(key, "stored");
    if (where == QLatin1String("override") || where == QLatin1String("secret"))
        settings()->setValue(key, "in memory", Settings::MemoryStore, Settings::Base64);
    QVERIFY(settings()->value(key).isValid());
    // Brings the stored value to the disk first. Otherwise the write and the removal could meet in
    // memory, and the file would never have held what it has to lose.
    settings()->flush();

    settings()->remove(where == QLatin1String("group") ? group : key);
    // Without a registered default this is an invalid variant, so one comparison serves both kinds
    // of row.
    QCOMPARE(settings()->value(key), registered);
    // A caller's default wins over the registered one, so it must be the answer wherever no stored
    // value or override is left.
    QCOMPARE(settings()->value(key, QVariant("caller's")), QVariant("caller's"));
    for (Settings::StoreType type : {Settings::LocalStore, Settings::DatabaseStore, Settings::DefaultStore})
        QVERIFY(!settings()->haveValue(key, type));
    if (database)
        QVERIFY(!database->values.contains(key.toString()));
    settings()->flush();

    QString error;
    const QVariantMap read = readSettingsFileInChild(m_file, {key.toString()}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Checked in the file as well, since a key hidden only in this process would come back at the
    // next start.
    QVERIFY(!read.value(key.toString()).isValid());

    if (database) {
        settings()->setDefaultStoreType(Settings::LocalStore);
        settings()->setStore(Settings::DatabaseStore, nullptr);
    }
}

void TestSettings::keysOfAllStores()
{
    const QString group = uniquePath("keys");
    const Settings::Key groupKey(group);
    auto *database = new FakeStore;
    settings()->setStore(Settings::DatabaseStore, database);
    database->values.insert(group + "/shared", 1);
    database->values.insert(group + "/database-only", 1);
    settings()->setValue(groupKey + Settings::Key("shared"), "x");
    settings()->setValue(groupKey + Settings::Key("file-only"), "x");
    // Lies one level deeper, so it must not be among the group's keys; the group "sub" has it as
    // its single child, as checked at the end.
    settings()->setValue(groupKey + Settings::Key("sub/deeper"), "x");

    QStringList names;
    for (const Settings::Key &key : settings()->keys(groupKey))
        names << key.toString();
    // The file's children first (in QSettings' order), then the database's; no child groups.
    QCOMPARE(names.mid(0, 2), (QStringList {"file-only", "shared"}));
    // "shared" is in both lists: the answers of the stores are put one after the other and doubles
    // are kept.
    QCOMPARE(names.mid(2), (QStringList {"database-only", "shared"}));
    // The names are relative to the group, so joining one to the group must lead back to a value.
    QVERIFY(settings()->value(groupKey + settings()->keys(groupKey).at(0)).isValid());

    QVERIFY(settings()->keys(groupKey + Settings::Key("sub")).size() == 1);
    settings()->setStore(Settings::DatabaseStore, nullptr);
}

void TestSettings::haveValue_data()
{
    QTest::addColumn<Settings::StoreType>("type");
    QTest::addColumn<bool>("expected");
    QTest::newRow("default store") << Settings::DefaultStore << true;
    QTest::newRow("local store") << Settings::LocalStore << true;
    // False although an override and a registered default exist: neither of them counts as a value
    // of a store.
    QTest::newRow("database store, none installed") << Settings::DatabaseStore << false;
    // Asked about the memory store the answer is false even with an override set.
    QTest::newRow("memory store, override set") << Settings::MemoryStore << false;
}

void TestSettings::haveValue()
{
    QFETCH(Settings::StoreType, type);
    QFETCH(bool, expected);
    const Settings::Key key(uniquePath("have"));
    // Stored value, override and default are there in each row, so only the type asked for changes
    // the answer.
    settings()->setValue(key, "stored");
    settings()->setValue(key, "override", Settings::MemoryStore);
    Settings::addDefaultValue(key, "registered", Settings::Plain);
    QCOMPARE(settings()->haveValue(key, type), expected);
}

void TestSettings::clearByStoreType()
{
    const Settings::Key key(uniquePath("clear"));
    auto log = std::make_shared<FakeStore::Log>();
    auto *database = new FakeStore(log);
    settings()->setStore(Settings::DatabaseStore, database);
    database->values.insert(key.toString(), 1);
    settings()->setValue(key, "file");

    // Clearing the default store does not mean clearing the store that is the default: the file
    // keeps its value, and the database is not called.
    settings()->clear(Settings::DefaultStore);
    QVERIFY(settings()->haveValue(key, Settings::LocalStore));
    QCOMPARE(log->clears, 0);
    settings()->clear(Settings::MemoryStore);
    QVERIFY(settings()->haveValue(key, Settings::LocalStore));
    // Only a store named by its own type is cleared, and the other keeps its values. The count of
    // 1 also shows that neither call before this reached the database.
    settings()->clear(Settings::DatabaseStore);
    QCOMPARE(log->clears, 1);
    QVERIFY(settings()->haveValue(key, Settings::LocalStore));
    QVERIFY(!settings()->haveValue(key, Settings::DatabaseStore));

    settings()->setStore(Settings::DatabaseStore, nullptr);
}

void TestSettings::rootReachesStoreWithoutNewInit()
{
    auto log = std::make_shared<FakeStore::Log>();
    settings()->setStore(Settings::DatabaseStore, new FakeStore(log));
    // A store is initialised once, when it is installed, with the root of that moment, which is
    // still empty.
    QCOMPARE(log->initRoots, QStringList {QString()});

    settings()->setRoot("alice");
    const Settings::Key key(uniquePath("root"));
    settings()->setValue(key, 1, Settings::DatabaseStore);
    settings()->value(key, QVariant(), Settings::DatabaseStore);
    // The new root came with the calls that followed and not with a second init.
    QCOMPARE(log->initRoots, QStringList {QString()});
    QVERIFY(!log->roots.isEmpty());
    // No third root may occur: the entries for "alice" are all those that are not empty.
    QCOMPARE(log->roots.count("alice"), log->roots.size() - log->roots.count(QString()));
    QCOMPARE(log->roots.last(), QStringLiteral("alice"));

    settings()->setStore(Settings::DatabaseStore, nullptr);
    settings()->setRoot(QString());
}

void TestSettings::replacedStoreIsDeletedWithoutShutdown()
{
    auto first = std::make_shared<FakeStore::Log>();
    auto second = std::make_shared<FakeStore::Log>();
    settings()->setStore(Settings::DatabaseStore, new FakeStore(first));
    // Replacing a store deletes the old one before the call returns. It is not shut down first,
    // unlike the stores that shutdown() takes away.
    settings()->setStore(Settings::DatabaseStore, new FakeStore(second));
    // The store is gone by now; the log is still there because the test shares it.
    QVERIFY(first->deleted);
    QCOMPARE(first->shutdowns, 0);
    QVERIFY(!second->deleted);
    QCOMPARE(second->initRoots.size(), 1);
    // Installing nothing removes the store just as a replacement does.
    settings()->setStore(Settings::DatabaseStore, nullptr);
    QVERIFY(second->deleted);
}

void TestSettings::notifiers_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QVariantList>("heard");
    // c: connect, d: disconnect, s<text>: set, r: remove
    QTest::newRow("set and remove") << "c sA r" << QVariantList {"A", QVariant()};
    // The second write is equal to the first and is told to nobody.
    QTest::newRow("unchanged set is silent") << "c sA sA" << QVariantList {"A"};
    QTest::newRow("disconnected hears nothing") << "c sA d sB" << QVariantList {"A"};
    // A second connection of the same slot is not merged with the first, so one change arrives
    // twice.
    QTest::newRow("connected twice hears twice") << "c c sA" << QVariantList {"A", "A"};
}

void TestSettings::notifiers()
{
    QFETCH(QString, steps);
    QFETCH(QVariantList, heard);
    const Settings::Key key(uniquePath("notify"));
    // A second key that the receiver never connects to, to show that a notifier belongs to one
    // key.
    const Settings::Key other(uniquePath("notify-other"));
    Receiver receiver;
    // The steps run from left to right. One that is not "c", "d" or "r" sets the text after its
    // first letter, so "sA" writes "A".
    for (const QString &step : steps.split(' ')) {
        if (step == "c")
            QVERIFY(settings()->connectValueChanged(key, &receiver, SLOT(onChanged(QVariant))));
        else if (step == "d")
            QVERIFY(settings()->disconnectValueChanged(key, &receiver, SLOT(onChanged(QVariant))));
        else if (step == "r")
            settings()->remove(key);
        else
            settings()->setValue(key, step.mid(1));
    }
    settings()->setValue(other, "elsewhere");
    QCOMPARE(receiver.changes, heard);
    // Disconnecting what was never connected says false.
    QVERIFY(!settings()->disconnectValueChanged(other, &receiver, SLOT(onChanged(QVariant))));
}

void TestSettings::transactions_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QList<int>>("completions");
    // b: begin, e: end, a/b receivers connect with ca/cb
    QTest::newRow("one receiver") << "b ca e" << QStringList {} << QList<int> {1, 0};
    // Here two connections are merged, unlike those for a changed value: the receiver is told
    // once.
    QTest::newRow("connected twice, told once") << "b ca ca e" << QStringList {} << QList<int> {1, 0};
    QTest::newRow("two receivers") << "b ca cb e" << QStringList {} << QList<int> {1, 1};
    // A connection lasts for one transaction, so the second end tells only the receiver that
    // connected after the second begin.
    QTest::newRow("earlier receiver not told again") << "b ca e b cb e" << QStringList {} << QList<int> {1, 1};
    QTest::newRow("end twice") << "b ca e e" << QStringList {"Settings::endTransaction - no transaction in progress"}
                               << QList<int> {1, 0};
    // The second begin only warns. Transactions do not nest, so the one end closes it.
    QTest::newRow("begin twice") << "b b ca e"
                                 << QStringList {"Settings::beginTransaction - transaction already in progress"}
                                 << QList<int> {1, 0};
    // A connection made outside a transaction is dropped and not kept for the next one: the
    // receiver hears nothing at the end.
    QTest::newRow("connect outside")
        << "ca b e" << QStringList {"Settings::connectTransactionComplete - no transaction in progress"}
        << QList<int> {0, 0};
}

void TestSettings::transactions()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, warnings);
    QFETCH(QList<int>, completions);
    Receiver a;
    Receiver b;
    // The expected warnings are announced before the first step, since each has to be known when
    // it is logged.
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    for (const QString &step : steps.split(' ')) {
        if (step == "b") {
            settings()->beginTransaction();
            QVERIFY(settings()->transactionInProgress());
        } else if (step == "e") {
            settings()->endTransaction();
            // Holds after an end too many as well: the warning changes nothing.
            QVERIFY(!settings()->transactionInProgress());
        } else {
            settings()->connectTransactionComplete(step == "ca" ? &a : &b, SLOT(onComplete()));
        }
    }
    QCOMPARE(a.completions, completions.at(0));
    QCOMPARE(b.completions, completions.at(1));
}

void TestSettings::dump_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: no file; "dir": a folder
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("readAs"); // keys QSettings must find in the file
    QTest::newRow("missing") << "missing.conf" << QByteArray() << "Local Settings (%1) - file does not exist"
                             << QStringList();
    // Empty but not null: the file is made with nothing in it, while the null array of the row
    // above makes none.
    QTest::newRow("empty") << "empty.conf" << QByteArray("") << "Local Settings (%1) - empty" << QStringList();
    // A folder under the file's name cannot be opened as a file even by root, which missing
    // permissions would not ensure.
    QTest::newRow("unreadable") << "folder.conf" << QByteArray("dir") << "Local Settings (%1) - could not open"
                                << QStringList();
    // An encoded value is shown as far as its marker. All after it goes, the closing quote
    // included.
    QTest::newRow("marked values cut at the marker")
        << "marked.conf" << QByteArray("[General]\npassword=#%@@c2VjcmV0\nname=plain\ntoken=\"#%@@dG9rZW4=\"\n")
        << "Local Settings (%1):\n\n[General]\npassword=#%@@\nname=plain\ntoken=\"#%@@\n\n\n"
        << QStringList();
    // A secret that is not encoded has its whole value replaced by stars, while its name stays
    // readable.
    QTest::newRow("plain secrets hidden")
        << "plain.conf" << QByteArray("[General]\namqp-password=guest\nname=plain\nconsul\\token=abc\n")
        << "Local Settings (%1):\n\n[General]\namqp-password=******\nname=plain\nconsul\\token=******\n\n\n"
        << QStringList();
    // Escaped key names ("%77" is "w", "%U0050" is "P", "\\" is "/"), checked below against what
    // QSettings reads.
    QTest::newRow("escaped secret names")
        << "escaped.conf"
        << QByteArray("[General]\npass%77ord=guest\n%U0050ASSWORD=x\nconsul\\%74oken=abc\nname%3F=plain\n")
        << "Local Settings (%1):\n\n[General]\npass%77ord=******\n%U0050ASSWORD=******\nconsul\\%74oken=******\n"
           "name%3F=plain\n\n\n"
        << QStringList {"password", "PASSWORD", "consul/token"};
    // A value goes on to the next line inside quotes or after a backslash. Each further line
    // belongs to the secret and gets stars of its own; the first line without a continuation is
    // shown again.
    QTest::newRow("secret values continued on further lines")
        << "continued.conf"
        << QByteArray("[General]\npassword=\"abc\nde=f\"\nname=plain\ntoken=ab\\\n  cd\nnext=1\nsecret=#%@@x\n")
        << "Local Settings (%1):\n\n[General]\npassword=******\n******\nname=plain\ntoken=******\n******\nnext=1\n"
           "secret=#%@@\n\n\n"
        << QStringList {"password", "name", "token", "next"};
    // A quoted "=" belongs to the key: QSettings reads this key as `a"=token"`.
    QTest::newRow("quoted equals sign in a secret's name")
        << "quoted.conf" << QByteArray("[General]\na\"=%74oken\"=hunter2\nname=plain\n")
        << "Local Settings (%1):\n\n[General]\na\"=%74oken\"=******\nname=plain\n\n\n"
        << QStringList {"a\"=token\"", "name"};
    // A marker that does not begin the value proves no encoding, so all of the value is hidden and
    // "abc" is not shown before it.
    QTest::newRow("marker inside a plain secret") << "inside.conf" << QByteArray("[General]\npassword=abc#%@@def\n")
                                                  << "Local Settings (%1):\n\n[General]\npassword=******\n\n\n"
                                                  << QStringList {"password"};
    // QSettings ends a line at a carriage return as well.
    QTest::newRow("carriage returns end lines")
        << "returns.conf" << QByteArray("[General]\r\nname=1\rpassword=secret\r\ntoken=x\n")
        << "Local Settings (%1):\n\n[General]\nname=1\npassword=******\ntoken=******\n\n\n"
        << QStringList {"name", "password", "token"};
    // A line is shown up to 1024 bytes: "name=" takes 5, so 1019 of the 3000 characters remain.
    // The size given is that of the whole line, 5 + 3000 = 3005.
    QTest::newRow("long value cut") << "long.conf"
                                    << "[General]\nname=" + QByteArray(3000, 'x') + "\nnext=1\n"
                                    << "Local Settings (%1):\n\n[General]\nname=" + QString(1019, 'x')
            + "... (3005 bytes)\nnext=1\n\n\n"
                                    << QStringList();
    // A quote after a NUL byte goes on to the next line, which belongs to the secret.
    QTest::newRow("shown as far as a NUL byte")
        << "nul.conf" << QByteArray("[General]\nname=1\npassword=\0\"\nhunter2\"\n", 38)
        << "Local Settings (%1):\n\n[General]\nname=1\npassword=******\n\n"
        << QStringList();
}

void TestSettings::dump()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(QStringList, readAs);
    const QString fileName = m_dir.filePath("dump/" + name);
    QVERIFY(QDir().mkpath(m_dir.filePath("dump")));
    if (content == "dir") {
        QVERIFY(QDir().mkpath(fileName));
    } else if (!content.isNull()) {
        // The file is closed at the end of this block, so its text is complete before the store
        // and the child look at it.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The dump prints the file of the local store, so a store on the row's file takes its place
    // for this one call.
    settings()->setStore(Settings::LocalStore, new SettingsStore(fileName));
    // The whole message has to match. arg() replaces the lowest place marker only, which is %1, so
    // the escapes such as "%77" in the expected texts stay as they are.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(expected.arg(fileName)));
    settings()->dump();
    // The usual file comes back before the checks, so that a failing row does not leave its own
    // file to the tests after it.
    settings()->setStore(Settings::LocalStore, new SettingsStore(m_file));

    QString error;
    const QVariantMap read = readSettingsFileInChild(fileName, readAs, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Shows that the escaped and quoted names really are read as the listed keys, so that hiding
    // them hides the right values.
    for (const QString &key : readAs)
        QVERIFY2(read.value(key).isValid(), qPrintable(key));
}

// A local option changed while the disk holds the file's write: it reads changed at once, the
// event loop runs on, a flush with a deadline gives up at it, and the value is on disk once the
// disk lets go.
void TestSettings::localChangeWithTheDiskHeld()
{
    // The hook for holding a write belongs to SettingsStore, so the plain store pointer does not
    // do.
    auto *local = dynamic_cast<SettingsStore *>(settings()->store(Settings::LocalStore));
    QVERIFY(local);
    std::mutex lock;
    std::condition_variable change;
    // Set by the writing thread once it has reached the hook. It and "released" are touched only
    // under the mutex.
    bool held = false;
    bool released = false;
    const auto release = [&] {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        change.notify_all();
    };
    // Runs on a failed check too. The write has to be let go before the flush, or the flush would
    // wait for ever, and the hook is taken off last because it uses this function's variables.
    // Declared after them, the guard runs before they are gone.
    auto letGo = qScopeGuard([&] {
        release();
        local->flush();
        local->setSync({});
    });
    // Stands in for a slow disk: the store calls this with the real write, which is put off until
    // the test lets go. "released" stays true afterwards, so later writes pass straight through.
    local->setSync([&](const std::function<void()> &write) {
        {
            std::unique_lock<std::mutex> guard(lock);
            held = true;
            // The condition makes a release that came earlier count and sends a chance wake-up
            // back to waiting.
            change.wait(guard, [&] { return released; });
        }
        // Outside the lock, so that isHeld() and release() never wait for the disk.
        write();
    });
    const auto isHeld = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return held;
    };

    const Settings::Key key(uniquePath("held"));
    // Two writes one after the other: the later must win, both when read at once and in the file
    // at the end.
    settings()->setValue(key, true, Settings::LocalStore);
    settings()->setValue(key, false, Settings::LocalStore);
    QCOMPARE(settings()->value(key, QVariant(), Settings::LocalStore), QVariant(false));
    // Waits until the writer is really stuck in the hook. Without this the checks below could pass
    // before any write had begun.
    QTRY_VERIFY(isHeld());
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    // The timer can only tick while the event loop runs, so five ticks show that the held write
    // does not block this thread.
    QTRY_VERIFY(ticks >= 5);
    // The disk is still held, so the flush has to give up after its 20 milliseconds and say false.
    QVERIFY(!settings()->flush(QDeadlineTimer(20)));

    release();
    // With no deadline this returns once the writes are done, so the child below reads the final
    // file.
    QVERIFY(settings()->flush(QDeadlineTimer(QDeadlineTimer::Forever)));
    QString error;
    const QVariantMap onDisk = readSettingsFileInChild(m_file, {key.toString()}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value(key.toString()), QVariant(false));
}

void TestSettings::concurrentUse()
{
    // Four threads of 20 rounds use the settings at the same time. Each has override keys to
    // itself, and all of them write the same 20 shared keys to the default store.
    constexpr int threads = 4;
    constexpr int perThread = 20;
    std::atomic<int> wrong {0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread's number is copied because the loop changes it while the threads run. The
        // counter is shared and therefore atomic.
        workers.emplace_back([t, &wrong] {
            for (int i = 0; i < perThread; ++i) {
                const Settings::Key shared(QStringLiteral("tst/concurrent/shared/%1").arg(i));
                const Settings::Key own(QStringLiteral("tst/concurrent/%1/%2").arg(t).arg(i));
                Settings::instance()->setValue(own, i, Settings::MemoryStore);
                Settings::instance()->setValue(shared, t);
                // Only the thread's own value is checked, as a shared key may hold any thread's
                // number by now. Failures are counted here and compared on the main thread after
                // the join.
                if (Settings::instance()->value(own) != QVariant(i) || own.toString().isEmpty())
                    ++wrong;
            }
        });
    }
    // All threads have to be done before the count is read and before the variables they use go
    // out of scope.
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(wrong.load(), 0);
    // One table entry per path, whichever thread came first.
    QVERIFY(Settings::Key("tst/concurrent/shared/3") == Settings::Key(QStringLiteral("tst/concurrent/shared/3")));
}

void TestSettings::shutdownLeavesNoStores()
{
    const Settings::Key key(uniquePath("shutdown"));
    Settings::addDefaultValue(key, "registered", Settings::Plain);
    settings()->setValue(key, "stored");
    auto log = std::make_shared<FakeStore::Log>();
    settings()->setStore(Settings::DatabaseStore, new FakeStore(log));
    Receiver receiver;
    settings()->connectValueChanged(key, &receiver, SLOT(onChanged(QVariant)));

    // Leaves only what the shutdown logs, which must not include a dump of the local file.
    m_capture->clear();
    settings()->shutdown();
    // Unlike a replaced store, one that is shut down is flushed and told so, once each, and then
    // deleted.
    QCOMPARE(log->flushes, 1);
    QCOMPARE(log->shutdowns, 1);
    QVERIFY(log->deleted);
    QVERIFY(!m_capture->mentions(QStringLiteral("Local Settings (")));
    QVERIFY(!settings()->store(Settings::LocalStore));
    QVERIFY(settings()->storeFile(Settings::LocalStore).isEmpty());

    QTest::ignoreMessage(QtWarningMsg, "Settings::keys: failed to find any stores");
    QVERIFY(settings()->keys(Settings::Key("tst")).isEmpty());
    // With the file's store gone the stored value is out of reach, but registered defaults do not
    // depend on a store and still answer.
    QCOMPARE(settings()->value(key), QVariant("registered"));
    QTest::ignoreMessage(QtWarningMsg, "Settings::setValue - no store");
    // A late write must end in a warning and nothing worse, as code may still run after the
    // shutdown.
    settings()->setValue(key, "later");
    QVERIFY(receiver.changes.isEmpty()); // the notifier went with the shutdown

    // What was stored before the shutdown is in the file.
    QString error;
    // Uses the remembered path, since storeFile() is empty by now. The test did not flush, so
    // finding the value shows that the shutdown wrote what was waiting.
    const QVariantMap read = readSettingsFileInChild(m_file, {key.toString()}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.value(key.toString()), QVariant("stored"));
}

// Starts a QCoreApplication, which gives the timers and posted signals their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
