// The predefined markers stored in the settings database (the fixture's MariaDB server) and
// restored with their actions in the shortcut registry; the settings page's store road.
#include "DatabaseTestSupport.h"
#include "MarkersTestSupport.h"
#include "ScriptedModalCalls.h"

#include "FixtureResources.h"
#include "app/markers/PredefinedMarkersSettings.h"
#include "app/markers/PredefinedMarkersTable.h"
#include "app/markers/PredefinedMarkersWidget.h"
#include "database/core/Connection.h"
#include "database/settings/SettingsIds.h"
#include "database/settings/SettingsStore.h"
#include "model/markers/MarkerDefaults.h"
#include "ui/shortcuts/ShortCutsSandbox.h"
#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTranslator>
#include <QtTest>

using namespace MarkersTest;

namespace {

// A language that translates every text of every context.
class EveryTextTranslator : public QTranslator
{
public:
    // A QTranslator with nothing loaded counts as empty, and installTranslator refuses an empty
    // one. This override lets the translator be installed without a file.
    bool isEmpty() const override { return false; }
    // Context and plural number are ignored, so "colour" becomes "X-colour" wherever it is asked
    // for. A member name that went through translation would show the prefix in the stored text.
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("X-") + QString::fromUtf8(sourceText);
    }
};

// Used twice: as the root of the settings, and as the user name that databaseBytes() looks up in
// the users table.
const QString gUser = QStringLiteral("ann");
// "predefined_marks" + "/" + "desc", each joined with a slash.
const QString gListKey = QStringLiteral("predefined_marks///desc");

// Goes through the settings' database store, which may answer from what it has already loaded.
// Where the answer has to come from the database, reloadStore() is called first.
QString storedText()
{
    return Settings::instance()->value(Settings::Key(gListKey), QVariant(), Settings::DatabaseStore).toString();
}

// Puts any text in the list's place without going through storeMarkerList(), so that
// restoreMarkerList() can be given text the program itself would not write.
void storeText(const QString &text)
{
    Settings::instance()->setValue(Settings::Key(gListKey), text, Settings::DatabaseStore, Settings::Plain);
}

} // namespace

// Checks the stored text, the restored entries and the registry's actions against each other. The
// tests share the Settings and ShortCuts singletons, so init() clears the marker actions, the
// settings tables and the database store before each of them. The usual path is store, reload the
// store, restore, compare; the last two tests go through the settings page and a shortcut sandbox
// instead.
class TestPredefinedMarkersSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void nothingStoredRestoresNothing();
    void storeAndRestoreRoundTrip();
    void idsFollowPositions();
    void actionsMadeOncePerRun();
    void storedKeyComesThroughTheRegistry();
    void namesStayUnderAnotherLanguage();
    void unreadableTextRestores_data();
    void unreadableTextRestores();
    void pageStoresTheEditedList();
    void pageRemovingTheLastRowRemovesItsAction();

private:
    // The value row of the list as the database holds it, read behind the store's back.
    QByteArray databaseBytes();
    // A fresh store that loads the root from the database again.
    void reloadStore();

    DatabaseTest::Environment m_environment;
};

// The server has to be usable before any test makes a store. The root is set once here and stays
// the same for all tests, so every store that init() or reloadStore() makes works for the same
// user.
void TestPredefinedMarkersSettings::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QString reason;
    QVERIFY2(DatabaseTest::useFixtureServer(&reason), qPrintable(reason));
    FixtureResources::install();
    Settings::instance()->setRoot(gUser);
}

// Gives each test an empty registry of marker actions, empty tables and a new store. The old store
// is shut down and taken out before the tables are emptied, so that nothing it still holds is
// written into them afterwards.
void TestPredefinedMarkersSettings::init()
{
    removeMarkerActions();
    Settings *settings = Settings::instance();
    // The first test may find no store in place, so the old one is taken down only if there is
    // one.
    if (settings->store(Settings::DatabaseStore)) {
        settings->store(Settings::DatabaseStore)->shutdown();
        settings->setStore(Settings::DatabaseStore, nullptr);
    }
    DatabaseTest::DirectConnection direct;
    // The values table refers to users and keys by id, as the joins in databaseBytes() show, so it
    // is emptied ahead of the two tables it points to.
    QVERIFY(direct.empty({QStringLiteral("settings.settings_values"), QStringLiteral("settings.users"),
        QStringLiteral("settings.settings_keys")}));
    // Ids remembered from an earlier test would belong to the rows just deleted, so they are
    // dropped before the new store starts to work.
    Qorm::forgetSettingsIds();
    settings->setStore(Settings::DatabaseStore, new Qorm::SettingsStore(3600 * 1000));
}

// Takes things down in the reverse order of their use: the store is shut down while the connection
// still exists, and the connection goes last.
void TestPredefinedMarkersSettings::cleanupTestCase()
{
    removeMarkerActions();
    Settings *settings = Settings::instance();
    if (settings->store(Settings::DatabaseStore)) {
        settings->store(Settings::DatabaseStore)->shutdown();
        settings->setStore(Settings::DatabaseStore, nullptr);
    }
    settings->setRoot(QString());
    // Asked first, because instance-style access could otherwise be needed for a connection that
    // no test has opened.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

// Flushes first, because the store may still hold the value in memory, then reads the row over a
// connection of its own. The row is found by user name and key string, joined to their ids, so the
// test needs no knowledge of the ids given out.
QByteArray TestPredefinedMarkersSettings::databaseBytes()
{
    Settings::instance()->flush();
    DatabaseTest::DirectConnection direct;
    return direct
        .value(QStringLiteral("SELECT setting_value FROM settings.settings_values v JOIN settings.users u ON "
                              "u.user_id=v.user_id JOIN settings.settings_keys k ON k.key_id=v.key_id WHERE u.user=? "
                              "AND k.keystring=?"),
            {gUser, gListKey})
        .toByteArray();
}

// Without the flush, a value not yet written could be missing when the new store loads. A store is
// expected to be set, which init() sees to before every test.
void TestPredefinedMarkersSettings::reloadStore()
{
    Settings *settings = Settings::instance();
    settings->flush();
    settings->store(Settings::DatabaseStore)->shutdown();
    settings->setStore(Settings::DatabaseStore, new Qorm::SettingsStore(3600 * 1000));
}

// Covers two kinds of nothing: no stored value at all, and a stored list without entries. The
// second is written as "[]", and neither one creates an action.
void TestPredefinedMarkersSettings::nothingStoredRestoresNothing()
{
    QVERIFY(PredefinedMarkersSettings::restoreMarkerList().isEmpty());
    QVERIFY(markerActions().isEmpty());

    PredefinedMarkersSettings::storeMarkerList({});
    QCOMPARE(storedText(), QStringLiteral("[]"));
    // Reloaded so that the "[]" compared next is the database's and not a value left in the old
    // store.
    reloadStore();
    QCOMPARE(storedText(), QStringLiteral("[]"));
    QVERIFY(PredefinedMarkersSettings::restoreMarkerList().isEmpty());
    QVERIFY(markerActions().isEmpty());
}

// Colour and comment come back in order from the database; the stored text is exactly the
// compact array with the fixed member names, whatever the entries' own ids and keys said.
void TestPredefinedMarkersSettings::storeAndRestoreRoundTrip()
{
    // Each entry brings something the stored text does not keep: the first an id and a key of its
    // own, the second an alpha of 100, the third an invalid colour.
    const QList<PredefinedMarkerProperties> list {
        marker(QColor(255, 0, 0), QStringLiteral("Cut here"), QStringLiteral("elsewhere"), QKeySequence("Ctrl+F5")),
        marker(QColor(0x12, 0xab, 0xef, 100), QStringLiteral("Müller says \"no\"")),
        marker(QColor(), QString()),
    };
    PredefinedMarkersSettings::storeMarkerList(list);

    // The ids are marker_0 to marker_2 by position, so "elsewhere" is gone. The colours are
    // written as #rrggbb, and the quotes around "no" are escaped for JSON.
    const QString expected = QStringLiteral(
        "[{\"colour\":\"#ff0000\",\"comment\":\"Cut here\",\"shortcut\":\"logging/predefined_markers/marker_0\"},"
        "{\"colour\":\"#12abef\",\"comment\":\"Müller says \\\"no\\\"\","
        "\"shortcut\":\"logging/predefined_markers/marker_1\"},"
        "{\"colour\":\"#000000\",\"comment\":\"\",\"shortcut\":\"logging/predefined_markers/marker_2\"}]");
    QCOMPARE(storedText(), expected);
    // The database row holds the same text, as the store writes a string.
    const QJsonDocument row = QJsonDocument::fromJson("[" + databaseBytes() + "]");
    // The row holds a quoted JSON string, while a QJsonDocument is read here as an array; the
    // brackets put around the bytes make it one. Element 0 is then the list's text with the outer
    // escapes undone.
    QVERIFY(row.isArray());
    QCOMPARE(row.array().at(0).toString().toUtf8(), expected.toUtf8());

    reloadStore();
    QCOMPARE(storedText(), expected);
    const QList<PredefinedMarkerProperties> restored = PredefinedMarkersSettings::restoreMarkerList();
    QCOMPARE(restored.size(), 3);
    QCOMPARE(restored.at(0).color, QColor(255, 0, 0));
    QCOMPARE(restored.at(0).comment, QStringLiteral("Cut here"));
    // The alpha was not part of the stored name, so the colour comes back fully opaque.
    QCOMPARE(restored.at(1).color, QColor(0x12, 0xab, 0xef));
    QCOMPARE(restored.at(1).comment, QStringLiteral("Müller says \"no\""));
    // The invalid colour was written as #000000 and therefore returns as a valid black. That it
    // was once invalid cannot be seen after a round trip.
    QCOMPARE(restored.at(2).color, QColor(Qt::black));
    QCOMPARE(restored.at(2).comment, QString());
    for (int i = 0; i < restored.size(); ++i) {
        QCOMPARE(restored.at(i).shortcutId, idAt(i));
        // The key is not stored with the list, and nothing in the registry holds one.
        QVERIFY(restored.at(i).keySequence.isEmpty());
    }

    // Stored again unchanged, the text is the same to the byte.
    PredefinedMarkersSettings::storeMarkerList(restored);
    QCOMPARE(storedText().toUtf8(), expected.toUtf8());
}

// An entry's id comes from its place in the list and does not travel with it. The third entry is
// given marker_7 and comes back as marker_2; after the move, the ids are dealt out again from the
// top.
void TestPredefinedMarkersSettings::idsFollowPositions()
{
    QList<PredefinedMarkerProperties> list {marker(Qt::red, QStringLiteral("a"), idAt(0)),
        marker(Qt::green, QStringLiteral("b"), idAt(1)), marker(Qt::blue, QStringLiteral("c"), idAt(7))};
    PredefinedMarkersSettings::storeMarkerList(list);
    QList<PredefinedMarkerProperties> restored = PredefinedMarkersSettings::restoreMarkerList();
    QCOMPARE(restored.at(2).comment, QStringLiteral("c"));
    QCOMPARE(restored.at(2).shortcutId, idAt(2));

    // Moved to the top, "c" is written with the first id.
    restored.move(2, 0);
    PredefinedMarkersSettings::storeMarkerList(restored);
    QVERIFY(storedText().startsWith(QStringLiteral(
        "[{\"colour\":\"#0000ff\",\"comment\":\"c\",\"shortcut\":\"logging/predefined_markers/marker_0\"}")));
    const QList<PredefinedMarkerProperties> again = PredefinedMarkersSettings::restoreMarkerList();
    QStringList comments;
    // section() with 2 keeps what follows the second slash: "logging/predefined_markers/marker_0"
    // becomes "marker_0", and the first entry reads "c@marker_0".
    for (const PredefinedMarkerProperties &entry : again)
        comments << entry.comment + QLatin1Char('@') + entry.shortcutId.section(QLatin1Char('/'), 2);
    QCOMPARE(comments, QStringList({"c@marker_0", "a@marker_1", "b@marker_2"}));
}

// The first restore creates the missing actions, reserved and off the toolbar, named in the
// order it creates them; a second restore creates none and renames none.
void TestPredefinedMarkersSettings::actionsMadeOncePerRun()
{
    ShortCuts *registry = ShortCuts::instance();
    // Position 1 has its action before the restore, which leaves positions 0 and 2 for the restore
    // to create.
    QVERIFY(registry->createAction(idAt(1), QStringLiteral("Made before"), QStringLiteral("old"), QIcon(),
        QKeySequence(QStringLiteral("Ctrl+Shift+1"))));
    PredefinedMarkersSettings::storeMarkerList({marker(Qt::red, QStringLiteral("first")),
        marker(Qt::green, QStringLiteral("second")), marker(Qt::blue, QStringLiteral("third"))});

    const QList<PredefinedMarkerProperties> restored = PredefinedMarkersSettings::restoreMarkerList();
    QCOMPARE(restored.size(), 3);
    // The order is that of creation, not of position: marker_1 was made above, then the restore
    // made marker_0 and marker_2.
    QCOMPARE(idsOf(markerActions()), QStringList({idAt(1), idAt(0), idAt(2)}));
    const ShortCut first = registry->getShortCutByID(idAt(0));
    QCOMPARE(first.name(), QStringLiteral("Predefined marker 0"));
    QCOMPARE(first.description(), QStringLiteral("first"));
    QVERIFY(!first.isEditable());
    QVERIFY(!first.allowOnToolbar);
    const ShortCut third = registry->getShortCutByID(idAt(2));
    // The number in a name counts the actions created, not the rows. marker_2 is the second one
    // this restore creates, so it is named "Predefined marker 1".
    QCOMPARE(third.name(), QStringLiteral("Predefined marker 1"));
    QVERIFY(!third.isEditable());
    QVERIFY(!third.allowOnToolbar);
    // The one made before keeps its text and gives its key.
    QCOMPARE(registry->getShortCutByID(idAt(1)).name(), QStringLiteral("Made before"));
    QCOMPARE(restored.at(1).keySequence, QKeySequence(QStringLiteral("Ctrl+Shift+1")));
    QVERIFY(restored.at(0).keySequence.isEmpty());

    QAction *firstAction = registry->getAction(idAt(0));
    QVERIFY(firstAction);
    // The key is changed on the live action after the first restore. The second restore has to
    // report Alt+7, which shows that it reads the key from the registry anew.
    firstAction->setShortcut(QKeySequence(QStringLiteral("Alt+7")));
    // Counts every command and not just the marker actions, so an extra action under an unexpected
    // id would show as well.
    const int commands = registry->getAllShortCuts().size();
    const QList<PredefinedMarkerProperties> again = PredefinedMarkersSettings::restoreMarkerList();
    QCOMPARE(registry->getAllShortCuts().size(), commands);
    // Compares the pointers: the second restore keeps the same QAction object, so whatever is
    // connected to it stays connected.
    QCOMPARE(registry->getAction(idAt(0)), firstAction);
    QCOMPARE(registry->getShortCutByID(idAt(0)).name(), QStringLiteral("Predefined marker 0"));
    QCOMPARE(registry->getShortCutByID(idAt(2)).name(), QStringLiteral("Predefined marker 1"));
    QCOMPARE(again.at(0).keySequence, QKeySequence(QStringLiteral("Alt+7")));
}

// The user's key for a marker is the registry's stored override of its id.
void TestPredefinedMarkersSettings::storedKeyComesThroughTheRegistry()
{
    // Set before the restore creates the action for this id. The list's text holds no key, so
    // Ctrl+Alt+M can reach the restored entry only through this value.
    Settings::instance()->setValue(Settings::Key(QStringLiteral("shortcuts/") + idAt(0)), QStringLiteral("Ctrl+Alt+M"));
    PredefinedMarkersSettings::storeMarkerList({marker(Qt::red, QStringLiteral("keyed"))});
    const QList<PredefinedMarkerProperties> restored = PredefinedMarkersSettings::restoreMarkerList();
    QCOMPARE(restored.size(), 1);
    QCOMPARE(restored.at(0).keySequence, QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    // Written without naming a store, so the test removes it itself and does not count on init()
    // emptying the database tables. Left behind, it would give marker_0 a key in later tests.
    Settings::instance()->remove(Settings::Key(QStringLiteral("shortcuts/") + idAt(0)));
}

// Whatever language the program runs in, the member names are the fixed ones, so a list stored
// under one language reads under another.
void TestPredefinedMarkersSettings::namesStayUnderAnotherLanguage()
{
    EveryTextTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Proves that the translator is at work; otherwise the comparison of the stored text would
    // pass without testing anything.
    QCOMPARE(QCoreApplication::translate("QObject", "colour"), QStringLiteral("X-colour"));
    PredefinedMarkersSettings::storeMarkerList({marker(Qt::red, QStringLiteral("Cut"))});
    QCOMPARE(storedText(),
        QStringLiteral(
            "[{\"colour\":\"#ff0000\",\"comment\":\"Cut\",\"shortcut\":\"logging/predefined_markers/marker_0\"}]"));
    // Read while the translator is still installed. The second restore below reads the same text
    // without it, and both must give the same entry.
    const QList<PredefinedMarkerProperties> translated = PredefinedMarkersSettings::restoreMarkerList();
    QCoreApplication::removeTranslator(&translator);
    // The first restore has created the action for marker_0. Removing it lets the second restore
    // start from the same state as the first.
    removeMarkerActions();
    const QList<PredefinedMarkerProperties> untranslated = PredefinedMarkersSettings::restoreMarkerList();
    for (const QList<PredefinedMarkerProperties> &list : {translated, untranslated}) {
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).color, QColor(Qt::red));
        QCOMPARE(list.at(0).comment, QStringLiteral("Cut"));
        QCOMPARE(list.at(0).shortcutId, idAt(0));
    }
}

// Text that is not a JSON array gives no entries. Within an array every element gives one entry,
// and a member that cannot be read leaves its part of the entry empty instead of dropping the
// entry.
void TestPredefinedMarkersSettings::unreadableTextRestores_data()
{
    QTest::addColumn<QString>("text");
    // Per entry: colour name (empty for invalid), comment, id; "|" between entries.
    QTest::addColumn<QStringList>("entries");
    // The restore leaves one action per entry, so this number equals the length of the list in
    // each row.
    QTest::addColumn<int>("actions");

    QTest::newRow("empty text") << QString() << QStringList() << 0;
    // Breaks off after the colon, so the text cannot be parsed at all.
    QTest::newRow("no JSON") << QStringLiteral("[{\"colour\":") << QStringList() << 0;
    // Well-formed JSON with a known member name, but the outermost value is an object; it is not
    // taken for a list of one.
    QTest::newRow("an object") << QStringLiteral("{\"colour\":\"#ff0000\"}") << QStringList() << 0;
    QTest::newRow("a number") << QStringLiteral("42") << QStringList() << 0;
    // A bad colour name costs the entry only its colour: the part before the first bar is empty,
    // while comment and id are kept.
    QTest::newRow("colour no colour name") << QStringLiteral(
        "[{\"colour\":\"nonsense\",\"comment\":\"x\",\"shortcut\":\"logging/predefined_markers/marker_0\"}]")
                                           << QStringList({"|x|logging/predefined_markers/marker_0"}) << 1;
    // QColor reads both forms: "#f00" is #ff0000 and "blue" is #0000ff. The first element has no
    // comment member, which gives an empty comment, seen as two bars in a row.
    QTest::newRow("short colour form and name") << QStringLiteral(
        "[{\"colour\":\"#f00\",\"shortcut\":\"logging/predefined_markers/marker_0\"},"
        "{\"colour\":\"blue\",\"comment\":\"b\",\"shortcut\":\"logging/predefined_markers/marker_1\"}]")
                                                << QStringList({"#ff0000||logging/predefined_markers/marker_0",
                                                       "#0000ff|b|logging/predefined_markers/marker_1"})
                                                << 2;
    // A number in place of the colour name gives an invalid colour, the same result as an unknown
    // name.
    QTest::newRow("colour not text") << QStringLiteral(
        "[{\"colour\":12,\"comment\":\"n\",\"shortcut\":\"logging/predefined_markers/marker_0\"}]")
                                     << QStringList({"|n|logging/predefined_markers/marker_0"}) << 1;
    // An entry without an id, or with the id of a command that is no predefined marker, takes the
    // id of its position: a nameless action could not be found again, and another command's
    // would be renamed or removed by the settings page.
    QTest::newRow("elements no objects") << QStringLiteral(
        "[1,\"x\"]") << QStringList({"||logging/predefined_markers/marker_0", "||logging/predefined_markers/marker_1"})
                                         << 2;
    // The three ids are a command of another kind, the markers' prefix without its closing slash,
    // and the prefix with nothing after it. They are replaced by marker_0, marker_1 and marker_2.
    QTest::newRow("another command's id")
        << QStringLiteral("[{\"colour\":\"#ff0000\",\"comment\":\"u\",\"shortcut\":\"misc/undo\"},"
                          "{\"colour\":\"#ff0000\",\"comment\":\"s\",\"shortcut\":\"logging/predefined_markers\"},"
                          "{\"colour\":\"#ff0000\",\"comment\":\"t\",\"shortcut\":\"logging/predefined_markers/\"}]")
        << QStringList({"#ff0000|u|logging/predefined_markers/marker_0",
               "#ff0000|s|logging/predefined_markers/marker_1", "#ff0000|t|logging/predefined_markers/marker_2"})
        << 3;
    // Member names in another language are not matched, so colour and comment stay empty. The id
    // would be marker_0 either way, from the text or from the position.
    QTest::newRow("translated member names") << QStringLiteral(
        "[{\"Farbe\":\"#ff0000\",\"Kommentar\":\"k\",\"shortcut\":\"logging/predefined_markers/marker_0\"}]")
                                             << QStringList({"||logging/predefined_markers/marker_0"}) << 1;
}

// Writes the row's text past storeMarkerList() and reloads the store, so the restore works on text
// that has been through the database.
void TestPredefinedMarkersSettings::unreadableTextRestores()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QFETCH(int, actions);
    storeText(text);
    reloadStore();
    const QList<PredefinedMarkerProperties> restored = PredefinedMarkersSettings::restoreMarkerList();
    // An invalid colour is turned into empty text by hand, because QColor::name() answers #000000
    // for it, which could not be told from a real black.
    QStringList got;
    for (const PredefinedMarkerProperties &entry : restored)
        got << QStringList({entry.color.isValid() ? entry.color.name() : QString(), entry.comment, entry.shortcutId})
                   .join(QLatin1Char('|'));
    QCOMPARE(got, entries);
    QCOMPARE(markerActions().size(), actions);
    // The program's own commands are left as they were.
    const ShortCut undo = ShortCuts::instance()->getShortCutByID(QStringLiteral("misc/undo"));
    QVERIFY(undo.isValid());
    // "u" is the comment that one of the rows pairs with misc/undo. Found here, it would mean that
    // the restore had treated the undo command as a marker's action.
    QVERIFY(undo.description() != QStringLiteral("u"));
}

// The settings dialog's road: the page shows the stored list, a row is added and commented, the
// dialog is accepted (sandbox applied, then the page stores).
void TestPredefinedMarkersSettings::pageStoresTheEditedList()
{
    PredefinedMarkersSettings::storeMarkerList({marker(Qt::red, QStringLiteral("first"))});
    // Runs before the sandbox is made, so the action for marker_0 is already in the registry when
    // the sandbox and the page start.
    PredefinedMarkersSettings::restoreMarkerList();
    ShortCutsSandbox sandbox(nullptr);
    ScriptedModalCalls calls;
    PredefinedMarkersWidget page;
    // No dialog is lined up in the script, so the check of unexpected() at the end shows that
    // adding and commenting a row opens none.
    page.setModalCalls(&calls);
    page.initialize(&sandbox);
    auto *table = page.findChild<PredefinedMarkersTable *>(QStringLiteral("marker_table"));
    QVERIFY(table);
    QCOMPARE(table->markerList().size(), 1);
    auto *view = table->findChild<DropIndicatorTableView *>(QStringLiteral("tableView"));
    QVERIFY(view);

    // With no current row the new one is added at the end. The lines below rely on that: they edit
    // row 1 and expect the id marker_1.
    view->setCurrentIndex(QModelIndex());
    QTest::mouseClick(table->findChild<ImageButton *>(QStringLiteral("pushButton_add")), Qt::LeftButton);
    QCOMPARE(table->markerList().size(), 2);
    // Column 2 is the comment. The edit reaches the sandbox at once as the description of the
    // row's action, before anything is applied to the registry.
    QVERIFY(view->model()->setData(view->model()->index(1, 2), QStringLiteral("second")));
    QCOMPARE(sandbox.getShortCut(idAt(1)).description(), QStringLiteral("second"));

    sandbox.applyChanges();
    page.storeSettings();
    reloadStore();
    // The new row was given no colour, so it is stored with the default marker colour, whose name
    // fills %1.
    QCOMPARE(storedText(),
        QStringLiteral(
            "[{\"colour\":\"#ff0000\",\"comment\":\"first\",\"shortcut\":\"logging/predefined_markers/marker_0\"},"
            "{\"colour\":\"%1\",\"comment\":\"second\",\"shortcut\":\"logging/predefined_markers/marker_1\"}]")
            .arg(Markers::defaultMarkerColor().name()));
    QCOMPARE(ShortCuts::instance()->getShortCutByID(idAt(1)).name(), QStringLiteral("Predefined marker 1"));
    QCOMPARE(ShortCuts::instance()->getShortCutByID(idAt(1)).description(), QStringLiteral("second"));
    QVERIFY(calls.unexpected().isEmpty());
}

// An emptied list has to be stored as "[]", or the old row would return at the next restore. The
// registry is checked after the sandbox is applied and the page has stored, since the page is
// edited on the sandbox.
void TestPredefinedMarkersSettings::pageRemovingTheLastRowRemovesItsAction()
{
    PredefinedMarkersSettings::storeMarkerList({marker(Qt::red, QStringLiteral("only"))});
    PredefinedMarkersSettings::restoreMarkerList();
    // Makes sure that the action exists beforehand, so that its absence at the end means it was
    // removed.
    QVERIFY(ShortCuts::instance()->getAction(idAt(0)));

    ShortCutsSandbox sandbox(nullptr);
    PredefinedMarkersWidget page;
    page.initialize(&sandbox);
    auto *table = page.findChild<PredefinedMarkersTable *>(QStringLiteral("marker_table"));
    auto *view = table->findChild<DropIndicatorTableView *>(QStringLiteral("tableView"));
    // The remove button works on the current row, so row 0 is made current before the click.
    view->setCurrentIndex(view->model()->index(0, 2));
    QTest::mouseClick(table->findChild<ImageButton *>(QStringLiteral("pushButton_remove")), Qt::LeftButton);
    QVERIFY(table->markerList().isEmpty());

    sandbox.applyChanges();
    page.storeSettings();
    QVERIFY(!ShortCuts::instance()->getAction(idAt(0)));
    QCOMPARE(storedText(), QStringLiteral("[]"));
}

QTEST_MAIN(TestPredefinedMarkersSettings)
#include "tst_predefinedmarkers_settings.moc"
