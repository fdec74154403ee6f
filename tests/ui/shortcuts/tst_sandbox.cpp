// The shortcut sandbox: a copy of the registry that the settings dialog changes, and what
// applying it does to the registry, the stored keys and lists, and the toolbar.
#include "FixtureResources.h"
#include "MessageCapture.h"
#include "ShortCutsTestSupport.h"

#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/shortcuts/ShortCutsSandbox.h"

#include <QAction>
#include <QPointer>
#include <QtTest>

namespace {

// cleanup() removes commands by the "test/" prefix, so a test that adds a command has to give it
// such an id, as applyNew() does with "test/new".
const QString gTestA = QStringLiteral("test/a");
const QString gTestB = QStringLiteral("test/b");

} // namespace

// The registry and the settings outlive a single test, so init() and cleanup() bracket each one:
// two extra commands go in, and the default set comes back. A typical test fills the registry,
// builds a sandbox, edits records in it, calls applyChanges() and then compares the registry, the
// stored values and the buttons.
class TestShortCutsSandbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copiesTheRegistry();
    void marksTheToolbarsCommands();
    void laterDuplicateIsKept();
    void setAndRemove();
    void refusedChanges();
    void lookups();
    void mapChangesAreSilent();
    void applyKeys();
    void applyRemoved();
    void applyNew_data();
    void applyNew();
    void applyToolbarMarks();
    void withoutToolbarNoToolbarIsTouched();
    void applyAgain();

private:
    // A member, so that it lives as long as the test object and spans the whole run.
    LocalSettings m_settings;
};

void TestShortCutsSandbox::initTestCase()
{
    // When initTestCase() fails, Qt Test skips the test functions, so nothing runs on settings
    // that are not valid.
    QVERIFY(m_settings.isValid());
    FixtureResources::install();
}

void TestShortCutsSandbox::init()
{
    // Cleared before the commands are created, so they start with the keys given here and no
    // stored list.
    LocalSettings::clear();
    // One key for A and two for B: lookups() finds B by its second key, and applyKeys() turns A's
    // single key into two.
    registry()->createAction(gTestA, "Test A", "First test command", QIcon(), keyList("F7"));
    registry()->createAction(gTestB, "Test B", "", QIcon(), keyList("F8; Ctrl+F8"));
}

// Back to the default commands with their default keys, and nothing stored.
void TestShortCutsSandbox::cleanup()
{
    for (const ShortCut &record : registry()->getAllShortCuts()) {
        if (record.id().startsWith(QLatin1String("test/")))
            registry()->removeShortCut(record.id());
    }
    // Runs after the test commands are gone; the count below then shows that neither a stray nor a
    // missing command is passed on to the next test.
    registry()->reset();
    // The other sizes build on this number: 45 defaults and the two test commands make 47, and one
    // more record makes 48. They change together when a default command is added or dropped.
    QCOMPARE(registry()->getAllShortCuts().size(), 45);
}

void TestShortCutsSandbox::copiesTheRegistry()
{
    ShortCutsSandbox sandbox(nullptr);
    const QList<ShortCut> copy = sandbox.getShortCutList();
    QCOMPARE(copy.size(), 47);
    QStringList ids = idsOf(registry()->getAllShortCuts());
    // The sandbox hands out its records in id order, so the registry's ids are sorted before they
    // are compared.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(idsOf(copy), ids);
    QCOMPARE(sandbox.getShortCutMap().keys(), ids);
    for (const ShortCut &record : copy) {
        QVERIFY(!record.onToolbar);
        // The copy shares the registry's QAction pointers; only the record around the action is
        // its own.
        QCOMPARE(record.action(), registry()->getAction(record.id()));
    }
    const ShortCut a = sandbox.getShortCut(gTestA);
    QCOMPARE(a.name(), QStringLiteral("Test A"));
    QCOMPARE(a.description(), QStringLiteral("First test command"));
    QCOMPARE(a.currentKeySeqs(), keyList("F7"));
}

void TestShortCutsSandbox::marksTheToolbarsCommands()
{
    // Toolbar 2 gets a command as well, to show that a list with another id leaves no mark.
    registry()->assignToToolbarAtEnd(1, gRedo);
    registry()->assignToToolbarAtEnd(1, gUndo);
    registry()->assignToToolbarAtEnd(2, gSearch);
    QormToolbar toolbar(nullptr, 1);
    ShortCutsSandbox sandbox(&toolbar);
    QStringList marked;
    for (const ShortCut &record : sandbox.getShortCutList()) {
        if (record.onToolbar)
            marked << record.id();
    }
    // The test puts no button on the toolbar, so the marks come from the list held for its id.
    // Search belongs to toolbar 2 and stays unmarked.
    QCOMPARE(marked, (QStringList {gRedo, gUndo}));
}

void TestShortCutsSandbox::laterDuplicateIsKept()
{
    // The same id a second time: the sandbox holds one record per id and the later one wins, so
    // the size stays at 45 + 2 = 47.
    registry()->createAction(gTestA, "Test A again", "", QIcon(), keyList("F9"));
    ShortCutsSandbox sandbox(nullptr);
    QCOMPARE(sandbox.getShortCut(gTestA).name(), QStringLiteral("Test A again"));
    QCOMPARE(sandbox.getShortCutList().size(), 47);
}

void TestShortCutsSandbox::setAndRemove()
{
    ShortCutsSandbox sandbox(nullptr);
    QSignalSpy changed(&sandbox, &ShortCutsSandbox::shortCutsChanged);
    ShortCut record = sandbox.getShortCut(gTestA);
    // The record is a local copy, so this changes nothing in the sandbox until setShortCut() puts
    // it back.
    record.setCurrentKeySeqs(keyList("F9"));
    sandbox.setShortCut(record);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sandbox.getShortCut(gTestA).currentKeySeqs(), keyList("F9"));
    // Nothing reaches the registry before applyChanges.
    QCOMPARE(registry()->getShortCutByID(gTestA).currentKeySeqs(), keyList("F7"));

    ShortCut added(keyList("F10"), nullptr);
    // A record without an action is accepted as long as it has an id; the id is what the sandbox
    // files it under.
    added.commandId = QStringLiteral("test/new");
    sandbox.setShortCut(added);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(sandbox.getShortCutList().size(), 48);

    sandbox.removeShortCut(gTestA);
    QCOMPARE(changed.count(), 3);
    QVERIFY(!sandbox.getShortCut(gTestA).isValid());
    QVERIFY(registry()->getShortCutByID(gTestA).isValid());
}

void TestShortCutsSandbox::refusedChanges()
{
    ShortCutsSandbox sandbox(nullptr);
    QSignalSpy changed(&sandbox, &ShortCutsSandbox::shortCutsChanged);
    MessageCapture capture;
    // The action alone does not supply an id: this record has undo's action but an empty
    // commandId, and is refused.
    sandbox.setShortCut(ShortCut(keyList("F9"), registry()->getAction(gUndo)));
    sandbox.removeShortCut(QStringLiteral("no/such"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {"ShortCutsSandbox::addShortCut: tried to add a shortcut without an id",
            "ShortCutsSandbox::removeShortCut: tried to remove an unknown shortcut \"no/such\""}));
    QCOMPARE(sandbox.getShortCutList().size(), 47);
    // An unknown id yields a default record, not an error. It counts as editable and allowed on
    // the toolbar, so callers have to ask isValid() before they use the other flags.
    const ShortCut &none = sandbox.getShortCut(QStringLiteral("no/such"));
    QVERIFY(!none.isValid() && none.isEmpty() && none.isEditable() && none.allowOnToolbar && !none.onToolbar);
}

void TestShortCutsSandbox::lookups()
{
    ShortCutsSandbox sandbox(nullptr);
    QCOMPARE(sandbox.getShortCutByKey(QKeySequence(Qt::CTRL | Qt::Key_F8)).id(), gTestB);
    QVERIFY(!sandbox.getShortCutByKey(QKeySequence(Qt::Key_F12)).isValid());
    // The records' current keys count, not the actions': the key is found in the copy first.
    ShortCut b = sandbox.getShortCut(gTestB);
    // Replaces B's whole key list, so F8 and Ctrl+F8 no longer lead to it, although the registry's
    // action still has them.
    b.setCurrentKeySeqs(keyList("F12"));
    sandbox.setShortCut(b);
    QCOMPARE(sandbox.getShortCutByKey(QKeySequence(Qt::Key_F12)).id(), gTestB);
    QVERIFY(!sandbox.getShortCutByKey(QKeySequence(Qt::Key_F8)).isValid());
    // Two records with one key: the id that sorts first.
    ShortCut a = sandbox.getShortCut(gTestA);
    a.setCurrentKeySeqs(keyList("F12"));
    sandbox.setShortCut(a);
    ShortCut undo = sandbox.getShortCut(gUndo);
    // Undo gets the key last, after B and A, and is still the one found: the order of the ids
    // decides, not the order of the changes.
    undo.setCurrentKeySeqs(keyList("F12"));
    sandbox.setShortCut(undo);
    QCOMPARE(sandbox.getShortCutByKey(QKeySequence(Qt::Key_F12)).id(), gUndo);
}

void TestShortCutsSandbox::mapChangesAreSilent()
{
    ShortCutsSandbox sandbox(nullptr);
    QSignalSpy changed(&sandbox, &ShortCutsSandbox::shortCutsChanged);
    // The map is the sandbox's own data, not a copy. Writing into it skips setShortCut() and with
    // it the signal.
    sandbox.getShortCutMap()[gTestA].setCurrentKeySeqs(keyList("F11"));
    sandbox.getShortCutMap()[gTestA].onToolbar = true;
    QCOMPARE(changed.count(), 0);
    QCOMPARE(sandbox.getShortCut(gTestA).currentKeySeqs(), keyList("F11"));
    QVERIFY(sandbox.getShortCut(gTestA).onToolbar);
}

// Every command goes through the registry; only changed keys are stored.
void TestShortCutsSandbox::applyKeys()
{
    ShortCutsSandbox sandbox(nullptr);
    ShortCut a = sandbox.getShortCut(gTestA);
    a.setCurrentKeySeqs(keyList("Ctrl+F7; F9"));
    a.commandName = QStringLiteral("Renamed");
    sandbox.setShortCut(a);
    ShortCut undo = sandbox.getShortCut(gUndo);
    // Only the description changes here. It has to reach the registry without leaving stored keys
    // for undo behind.
    undo.commandDescription = QStringLiteral("Takes it back");
    sandbox.setShortCut(undo);
    // Starts after the edits, so the messages counted below come from applyChanges() alone.
    MessageCapture capture;
    sandbox.applyChanges();

    QCOMPARE(registry()->getShortCutByID(gTestA).currentKeySeqs(), keyList("Ctrl+F7; F9"));
    QCOMPARE(registry()->getShortCutByID(gTestA).name(), QStringLiteral("Renamed"));
    QCOMPARE(registry()->getAction(gTestA)->shortcuts(), keyList("Ctrl+F7; F9"));
    QCOMPARE(registry()->getShortCutByID(gUndo).description(), QStringLiteral("Takes it back"));
    QCOMPARE(Settings::instance()->value(overrideKey(gTestA)), QVariant(QStringList {"Ctrl+F7", "F9"}));
    QVERIFY(!Settings::instance()->value(overrideKey(gUndo)).isValid());
    // Of the 47 records only A has other keys than the registry, so just one save is reported.
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("ShortCuts: saving new shortcuts for")), 1);
    // This warning belongs to ids the registry does not know, as in applyNew(); known commands
    // must not cause it.
    QVERIFY(!capture.mentions(QStringLiteral("Could not find a shortcut")));
}

void TestShortCutsSandbox::applyRemoved()
{
    // Gives B keys other than its defaults before the sandbox is built, which leaves the stored
    // entry checked at the end.
    registry()->setAction(gTestB, "Test B", "", QIcon(), keyList("F9"));
    registry()->assignToToolbarAtEnd(1, gUndo);
    registry()->assignToToolbarAtEnd(1, gTestB);
    QormToolbar toolbar(nullptr, 1);
    // The list in the registry and the buttons are set by separate calls, so that both start as
    // undo and test B.
    toolbar.addShortcutAction(registry()->getAction(gUndo));
    toolbar.addShortcutAction(registry()->getAction(gTestB));
    // Turns null when the action is deleted, which lets the test see the deletion without touching
    // a dangling pointer.
    QPointer<QAction> action = registry()->getAction(gTestB);

    ShortCutsSandbox sandbox(&toolbar);
    sandbox.removeShortCut(gTestB);
    sandbox.applyChanges();
    QVERIFY(action.isNull());
    QVERIFY(!registry()->getShortCutByID(gTestB).isValid());
    QCOMPARE(toolbarIds(&toolbar), QStringList {gUndo});
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(QStringList {gUndo}));
    // The user's keys of the command stay stored.
    QCOMPARE(Settings::instance()->value(overrideKey(gTestB)), QVariant(QStringList {"F9"}));
}

// A record only the copy knows becomes a command: reserved or not, allowed on the toolbar or
// not, shown there or not.
void TestShortCutsSandbox::applyNew_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("onToolbar");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("editable") << true << true << false << QStringList {gUndo};
    QTest::newRow("reserved") << false << true << false << QStringList {gUndo};
    QTest::newRow("on the toolbar") << true << true << true << QStringList {gUndo, "test/new"};
    // The mark is set but the command is not allowed on the toolbar: the permission wins, so
    // neither the buttons nor the stored list gain it.
    QTest::newRow("not allowed there") << true << false << true << QStringList {gUndo};
}

void TestShortCutsSandbox::applyNew()
{
    QFETCH(bool, editable);
    QFETCH(bool, allow);
    QFETCH(bool, onToolbar);
    QFETCH(QStringList, shown);
    registry()->assignToToolbarAtEnd(1, gUndo);
    QormToolbar toolbar(nullptr, 1);
    toolbar.addShortcutAction(registry()->getAction(gUndo));
    ShortCutsSandbox sandbox(&toolbar);
    // There is no action yet; applyChanges() has to have one made from the fields set below.
    ShortCut added(keyList("Ctrl+Shift+F12"), nullptr);
    added.commandId = QStringLiteral("test/new");
    added.commandName = QStringLiteral("New");
    added.commandDescription = QStringLiteral("A new one");
    added.editable = editable;
    added.allowOnToolbar = allow;
    added.onToolbar = onToolbar;
    sandbox.setShortCut(added);

    MessageCapture capture;
    sandbox.applyChanges();
    // The warning shows that the id was unknown to the registry when the record was applied.
    QVERIFY(capture.contains(QStringLiteral("Could not find a shortcut defined for test/new")));
    const ShortCut made = registry()->getShortCutByID(QStringLiteral("test/new"));
    QVERIFY(made.isValid());
    QCOMPARE(made.name(), QStringLiteral("New"));
    QCOMPARE(made.description(), QStringLiteral("A new one"));
    QCOMPARE(made.isEditable(), editable);
    QCOMPARE(made.allowOnToolbar, allow);
    QCOMPARE(made.currentKeySeqs(), keyList("Ctrl+Shift+F12"));
    // The keys of a command that is not editable become reserved, so the two flags are opposites.
    QCOMPARE(registry()->reserved(keyList("Ctrl+Shift+F12").first()), !editable);
    QCOMPARE(toolbarIds(&toolbar), shown);
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(shown));
}

// Marks change the toolbar and its stored list; commands newly shown are added in id order.
void TestShortCutsSandbox::applyToolbarMarks()
{
    registry()->assignToToolbarAtEnd(1, gUndo);
    registry()->assignToToolbarAtEnd(1, gRedo);
    QormToolbar toolbar(nullptr, 1);
    toolbar.addShortcutAction(registry()->getAction(gUndo));
    toolbar.addShortcutAction(registry()->getAction(gRedo));
    ShortCutsSandbox sandbox(&toolbar);
    // Marked in the order B, search, A, which is not id order, so the result cannot come from the
    // order of the calls.
    for (const QString &id : {gTestB, gSearch, gTestA}) {
        ShortCut record = sandbox.getShortCut(id);
        record.onToolbar = true;
        sandbox.setShortCut(record);
    }
    ShortCut undo = sandbox.getShortCut(gUndo);
    undo.onToolbar = false;
    sandbox.setShortCut(undo);
    sandbox.applyChanges();
    // Traced: undo, redo loses undo and keeps redo in its place; then search, test/a and test/b
    // are appended by id.
    const QStringList expected {gRedo, gSearch, gTestA, gTestB};
    QCOMPARE(toolbarIds(&toolbar), expected);
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(expected));
}

void TestShortCutsSandbox::withoutToolbarNoToolbarIsTouched()
{
    registry()->assignToToolbarAtEnd(1, gUndo);
    QormToolbar toolbar(nullptr, 1);
    toolbar.addShortcutAction(registry()->getAction(gUndo));
    ShortCutsSandbox sandbox(nullptr);
    QVERIFY(!sandbox.getShortCut(gUndo).onToolbar);
    ShortCut redo = sandbox.getShortCut(gRedo);
    // With no toolbar given the mark has nowhere to go and is ignored, while the removal below
    // still reaches the registry.
    redo.onToolbar = true;
    sandbox.setShortCut(redo);
    sandbox.removeShortCut(gTestA);
    sandbox.applyChanges();
    QCOMPARE(toolbarIds(&toolbar), QStringList {gUndo});
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(QStringList {gUndo}));
    QVERIFY(!registry()->getShortCutByID(gTestA).isValid());
}

// Changes after an apply stay in the copy; another apply applies the copy again.
void TestShortCutsSandbox::applyAgain()
{
    QormToolbar toolbar(nullptr, 1);
    ShortCutsSandbox sandbox(&toolbar);
    ShortCut a = sandbox.getShortCut(gTestA);
    a.setCurrentKeySeqs(keyList("F11"));
    a.onToolbar = true;
    sandbox.setShortCut(a);
    sandbox.applyChanges();
    // Nothing has changed since the first apply, so a second one must not add the button or the
    // stored id twice.
    sandbox.applyChanges();
    QCOMPARE(toolbarIds(&toolbar), QStringList {gTestA});
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(QStringList {gTestA}));

    a = sandbox.getShortCut(gTestA);
    a.setCurrentKeySeqs(keyList("F7"));
    a.onToolbar = false;
    sandbox.setShortCut(a);
    QCOMPARE(registry()->getShortCutByID(gTestA).currentKeySeqs(), keyList("F11"));
    sandbox.applyChanges();
    QCOMPARE(registry()->getShortCutByID(gTestA).currentKeySeqs(), keyList("F7"));
    // F7 is the key A was created with. Going back to it drops the stored entry instead of storing
    // F7.
    QVERIFY(!Settings::instance()->value(overrideKey(gTestA)).isValid());
    QVERIFY(toolbar.actions().isEmpty());
    // An emptied toolbar leaves no stored value at all, rather than an empty list.
    QVERIFY(!Settings::instance()->value(toolbarKey(1)).isValid());
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below or
// the program does not link.
QTEST_MAIN(TestShortCutsSandbox)
#include "tst_sandbox.moc"
