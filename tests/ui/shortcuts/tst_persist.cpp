// The user's keys and the toolbar lists, written by the registry and read back by the next
// start of the program (another process), from the local settings file or, built with
// PERSIST_IN_DATABASE, from the settings database on the fixture's MariaDB server.
#include "FixtureResources.h"
#include "ShortCutsTestSupport.h"

#include "ui/shortcuts/ShortCuts.h"

#ifdef PERSIST_IN_DATABASE
#include "DatabaseTestSupport.h"
#include "database/core/Connection.h"
#include "database/settings/SettingsIds.h"
#include "database/settings/SettingsStore.h"
#endif

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

const QString gPlay = QStringLiteral("playback/toggle_play");
const QString gNextLog = QStringLiteral("logging/next_log_entry");
const QString gNextMarker = QStringLiteral("markers/next_marker");
// Used as the settings root here and passed to the child process, so that both work under the same
// root in the database.
const QString gRoot = QStringLiteral("ann");

// Changes a command's keys and nothing else: setAction takes every field at once, so name,
// description and icon are read from the current record and handed back. The id must belong to a
// registered command, because the record's action is dereferenced for its icon.
void setKeys(const QString &id, const QList<QKeySequence> &keys)
{
    const ShortCut record = registry()->getShortCutByID(id);
    registry()->setAction(id, record.name(), record.description(), record.action()->icon(), keys);
}

} // namespace

// Each test changes the shared registry in this process, then compares the JSON a freshly started
// reader process prints. QtTest calls init before each test, so no test builds on the settings of
// the one before.
class TestShortCutsPersist : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void readByTheNextStart();
    void defaultsAgainLeaveNothingStored();
    void resetLeavesNothingStored();

private:
    // What another process's registry reads: the keys of the commands, and toolbars 1 to 3.
    QJsonObject readInChild(const QStringList &ids);

    // Its file path is the reader's first argument, which makes the child open the same local
    // settings.
    LocalSettings m_settings;
};

void TestShortCutsPersist::initTestCase()
{
    QVERIFY(m_settings.isValid());
    FixtureResources::install();
#ifdef PERSIST_IN_DATABASE
    QString reason;
    QVERIFY2(DatabaseTest::useFixtureServer(&reason), qPrintable(reason));
    DatabaseTest::DirectConnection direct;
    // Rows left by an earlier run would be read as the user's keys, so the tables are emptied
    // before the store is put in place.
    QVERIFY(direct.empty({QStringLiteral("settings.settings_values"), QStringLiteral("settings.users"),
        QStringLiteral("settings.settings_keys")}));
    Qorm::forgetSettingsIds();
    Settings *settings = Settings::instance();
    settings->setRoot(gRoot);
    // The store is set before it becomes the default, so the default type has a store behind it
    // from the start.
    settings->setStore(Settings::DatabaseStore, new Qorm::SettingsStore(3600 * 1000));
    settings->setDefaultStoreType(Settings::DatabaseStore);
#endif
}

// The flush writes the reset out as well; a child started later reads the storage, not this
// process's memory.
void TestShortCutsPersist::init()
{
    registry()->reset();
    Settings::instance()->flush();
}

void TestShortCutsPersist::cleanupTestCase()
{
#ifdef PERSIST_IN_DATABASE
    // The teardown runs backwards: the local store becomes the default first, then the database
    // store is taken out, and the connection goes last, when no store is left to use it.
    Settings::instance()->setDefaultStoreType(Settings::LocalStore);
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
#endif
}

// Returns an object with "keys" (command id to an array of key texts) and "toolbars" (toolbar
// number as text to an array of ids), or an empty object when the reader fails.
QJsonObject TestShortCutsPersist::readInChild(const QStringList &ids)
{
    Settings::instance()->flush();
    QStringList arguments {m_settings.file()};
#ifdef PERSIST_IN_DATABASE
    arguments << QStringLiteral("database") << gRoot;
#endif
    // The "--" parts the ids from the arguments before it, whose number differs: "file -- ids" for
    // local settings, "file database ann -- ids" for the database.
    arguments << QStringLiteral("--") << ids;
    QProcess child;
    child.start(QStringLiteral(SHORTCUTS_SETTINGS_READER), arguments);
    // waitForFinished is false when the reader did not start or ran longer than 60 seconds; the
    // exit code covers a reader that ran and gave up.
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        qWarning().noquote() << "reader failed:" << child.readAllStandardError();
        return {};
    }
    // Only the last line is taken as JSON, so output printed before it does no harm. Without
    // trimmed() the closing newline would make that last line empty.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

void TestShortCutsPersist::readByTheNextStart()
{
    setKeys(gPlay, keyList("Ctrl+Shift+P; Ctrl+Space"));
    setKeys(gUndo, {});
    setKeys(gNextLog, keyList("Ctrl+/"));
    // A comma is a key here, but also the separator in key sequence text, so this shows that the
    // list is not joined and split at commas.
    setKeys(gNextMarker, keyList("Ctrl+]; ,"));
    registry()->assignToToolbarAtEnd(1, gRedo);
    registry()->assignToToolbarAtEnd(2, gUndo);
    registry()->assignToToolbarAtEnd(2, QStringLiteral("misc/search"));
    registry()->assignToToolbarAtEnd(2, QStringLiteral("settings"));

    // Redo was given no keys above; it is asked for to see a command without an override keep its
    // default, Ctrl+Y.
    const QJsonObject read = readInChild({gPlay, gUndo, gNextLog, gNextMarker, gRedo});
    const QJsonObject keys = read.value("keys").toObject();
    // The inner parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma between the braces.
    QCOMPARE(keys.value(gPlay).toArray(), (QJsonArray {"Ctrl+Shift+P", "Ctrl+Space"}));
    // No keys at all stays no keys, not the defaults.
    QCOMPARE(keys.value(gUndo).toArray(), QJsonArray());
    QCOMPARE(keys.value(gNextLog).toArray(), QJsonArray {"Ctrl+/"});
    QCOMPARE(keys.value(gNextMarker).toArray(), (QJsonArray {"Ctrl+]", ","}));
    QCOMPARE(keys.value(gRedo).toArray(), QJsonArray {"Ctrl+Y"});
    const QJsonObject toolbars = read.value("toolbars").toObject();
    // A toolbar of one command stays a toolbar of one command.
    QCOMPARE(toolbars.value("1").toArray(), QJsonArray {gRedo});
    QCOMPARE(toolbars.value("2").toArray(), (QJsonArray {gUndo, "misc/search", "settings"}));
    QCOMPARE(toolbars.value("3").toArray(), QJsonArray());
}

void TestShortCutsPersist::defaultsAgainLeaveNothingStored()
{
    setKeys(gPlay, keyList("F7"));
    registry()->assignToToolbarAtEnd(1, gRedo);
    QCOMPARE(readInChild({gPlay}).value("keys").toObject().value(gPlay).toArray(), QJsonArray {"F7"});
    // These are the command's defaults in their own order, so the override stored as F7 has to
    // disappear instead of being replaced.
    setKeys(gPlay, keyList("Ctrl+Space; Space"));
    registry()->removeFromToolbar(1, gRedo);
    // An invalid value means no entry at all. A stored empty list would be valid, and would mean
    // that the user removed every key.
    QVERIFY(!Settings::instance()->value(overrideKey(gPlay)).isValid());
    QVERIFY(!Settings::instance()->value(toolbarKey(1)).isValid());
    const QJsonObject read = readInChild({gPlay});
    QCOMPARE(read.value("keys").toObject().value(gPlay).toArray(), (QJsonArray {"Ctrl+Space", "Space"}));
    QCOMPARE(read.value("toolbars").toObject().value("1").toArray(), QJsonArray());
}

// Every override and toolbar list goes, in the database too, where removing "shortcuts" alone
// leaves the keys beneath it.
void TestShortCutsPersist::resetLeavesNothingStored()
{
    setKeys(gPlay, keyList("F7"));
    // An empty override is an entry too: if the reset left it behind, undo would come back without
    // Ctrl+Z.
    setKeys(gUndo, {});
    registry()->assignToToolbarAtEnd(1, gRedo);
    registry()->assignToToolbarAtEnd(3, gUndo);
    registry()->reset();
    const QJsonObject read = readInChild({gPlay, gUndo});
    QCOMPARE(read.value("keys").toObject().value(gPlay).toArray(), (QJsonArray {"Ctrl+Space", "Space"}));
    QCOMPARE(read.value("keys").toObject().value(gUndo).toArray(), QJsonArray {"Ctrl+Z"});
    for (const char *index : {"1", "2", "3"})
        QCOMPARE(read.value("toolbars").toObject().value(QLatin1String(index)).toArray(), QJsonArray());
}

QTEST_MAIN(TestShortCutsPersist)
#include "tst_persist.moc"
