// The shortcut registry: commands and their records, the user's stored keys in every form a
// store gives them back, lookups, and the stored toolbar lists.
#include "FixtureResources.h"
#include "MapSettingsStore.h"
#include "MessageCapture.h"
#include "ShortCutsTestSupport.h"

#include "ui/shortcuts/ShortCuts.h"

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <QtTest>

// The store (MapSettingsStore) is as another client may have filled it: values come back exactly
// as they were put in, and keys are removed one by one (a group's removal leaves the keys beneath
// it), as in the settings database.
namespace {

// The command most tests override. Its defaults are Right and Ctrl+Right, which the expected lists
// below repeat.
const QString gStep = QStringLiteral("playback/step_forwd");
// Registered by toolbarOperations alone, which then bars it from toolbars.
const QString gHidden = QStringLiteral("test/hidden");

} // namespace

// The tests make their own ShortCuts objects over one shared map of settings. A second registry
// made over the same map plays the part of the next program start, and the map itself shows what
// was written. No test needs another to have run before it.
class TestShortCutsRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordValues();
    void createActionKeys_data();
    void createActionKeys();
    void duplicateIdsKeepTheFirst();
    void storedOverrides_data();
    void storedOverrides();
    // Shares the rows above, so an override must give the same keys whether it is read when the
    // registry is made or later through readStored.
    void storedOverridesReadLate_data() { storedOverrides_data(); }
    void storedOverridesReadLate();
    void setActionWithTheKeysInForce();
    void setActionSavesAndClears();
    void setActionAfterAnEmptyKey();
    void lookupsSeeEveryKeyOfTheAction();
    void flagsChangeTheFirstRecord();
    void removeShortCut();
    void unknownIds();
    void toolbarOperations_data();
    void toolbarOperations();
    void toolbarStoredForms_data();
    void toolbarStoredForms();
    void toolbarsAreSeparate();
    void storedListsTakeTheRegistrysForm();
    void resetRemovesEverythingStored();
    void createIconModes();

private:
    LocalSettings m_settings;
    // Handed to Settings, but the pointer is kept so that tests can fill and inspect the values
    // directly, in forms the registry itself would not write.
    MapSettingsStore *m_store = nullptr;
};

// Making the map the default store is what sends the registry's reads and writes to m_store. It is
// set first, so that the default type already has its store.
void TestShortCutsRegistry::initTestCase()
{
    QVERIFY(m_settings.isValid());
    FixtureResources::install();
    m_store = new MapSettingsStore;
    Settings::instance()->setStore(Settings::DatabaseStore, m_store);
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
}

// Called before every data row as well as every plain test, so a row without a stored value really
// starts with none.
void TestShortCutsRegistry::init()
{
    LocalSettings::clear();
    m_store->values.clear();
}

// Works on bare records without a registry: what makes them valid, empty or equal, and what a copy
// carries over.
void TestShortCutsRegistry::recordValues()
{
    // The record only keeps this address, so the action has to outlive the record. Being declared
    // first, it is destroyed last.
    QAction action(nullptr);
    const ShortCut record(keyList("F7; Ctrl+F7"), &action);
    QCOMPARE(record.defaultKeySeqs(), keyList("F7; Ctrl+F7"));
    QCOMPARE(record.currentKeySeqs(), keyList("F7; Ctrl+F7"));
    QCOMPARE(record.action(), &action);
    QVERIFY(record.id().isEmpty() && record.name().isEmpty() && record.description().isEmpty());
    QVERIFY(record.isEditable() && record.allowOnToolbar && !record.onToolbar);
    // Valid only with an id and an action; empty without an id.
    QVERIFY(!record.isValid() && record.isEmpty());
    ShortCut named = record;
    named.commandId = QStringLiteral("a/b");
    QVERIFY(named.isValid() && !named.isEmpty());
    // The opposite half of the case above: an id but no action. That is not valid, yet not empty
    // either, since emptiness depends on the id alone.
    ShortCut withoutAction(keyList("F7"), nullptr);
    withoutAction.commandId = QStringLiteral("a/b");
    QVERIFY(!withoutAction.isValid() && !withoutAction.isEmpty());

    // Equal when the ids are, whatever else differs; copies keep every field.
    QVERIFY(named == withoutAction);
    // Both hold the same action and the same keys; only the ids, "a/b" and an empty one, tell them
    // apart.
    QVERIFY(named != record);
    // From here the current keys (F8) differ from the defaults (F7 and Ctrl+F7), so a copy that
    // took one list for the other would be noticed.
    named.setCurrentKeySeqs(keyList("F8"));
    named.commandName = QStringLiteral("B");
    named.editable = false;
    named.onToolbar = true;
    const ShortCut copy = named;
    QCOMPARE(copy.currentKeySeqs(), keyList("F8"));
    QCOMPARE(copy.defaultKeySeqs(), keyList("F7; Ctrl+F7"));
    QCOMPARE(copy.name(), QStringLiteral("B"));
    QVERIFY(!copy.isEditable() && copy.onToolbar);

    // A default record has the look of a lookup's answer when nothing is found: no id, no action
    // and no keys.
    const ShortCut invalid;
    QVERIFY(!invalid.isValid() && invalid.isEmpty() && !invalid.action());
    QVERIFY(invalid.currentKeySeqs().isEmpty() && invalid.defaultKeySeqs().isEmpty());
}

// oneKey picks the createAction overload, taking a single sequence or a list. given is what is
// passed in, and defaults is what both the default and the current keys must be afterwards.
void TestShortCutsRegistry::createActionKeys_data()
{
    QTest::addColumn<bool>("oneKey");
    QTest::addColumn<QList<QKeySequence>>("given");
    QTest::addColumn<QList<QKeySequence>>("defaults");
    QTest::newRow("one key") << true << keyList("Ctrl+F7") << keyList("Ctrl+F7");
    // One empty sequence, not an empty list.
    QTest::newRow("one empty key") << true << QList<QKeySequence> {QKeySequence()}
                                   << QList<QKeySequence> {QKeySequence()};
    QTest::newRow("key list") << false << keyList("Ctrl+F7; F7") << keyList("Ctrl+F7; F7");
    // Size 0, against size 1 in the "one empty key" row. The registry keeps the two apart, and
    // setActionAfterAnEmptyKey depends on it.
    QTest::newRow("empty list") << false << QList<QKeySequence>() << QList<QKeySequence>();
}

void TestShortCutsRegistry::createActionKeys()
{
    QFETCH(bool, oneKey);
    QFETCH(QList<QKeySequence>, given);
    QFETCH(QList<QKeySequence>, defaults);
    ShortCuts registry;
    // Starts after the registry is made, so messages about the commands it registers itself are
    // not captured.
    MessageCapture capture;
    const QString id = QStringLiteral("test/command");
    // value(0) takes the only key of a one-key row. Both branches pass an empty icon, which costs
    // a message but does not stop the command from being made.
    const bool made = oneKey ? registry.createAction(id, "Command", "Does it", QIcon(), given.value(0))
                             : registry.createAction(id, "Command", "Does it", QIcon(), given);
    QVERIFY(made);
    QVERIFY(capture.contains(QStringLiteral("No icon for shortcut action: test/command")));
    // A new command goes to the end of the list. Several tests below find their command the same
    // way.
    const ShortCut record = registry.getAllShortCuts().last();
    QCOMPARE(record.id(), id);
    QCOMPARE(record.name(), QStringLiteral("Command"));
    QCOMPARE(record.description(), QStringLiteral("Does it"));
    QVERIFY(record.isEditable() && record.allowOnToolbar && !record.onToolbar);
    QCOMPARE(record.defaultKeySeqs(), defaults);
    QCOMPARE(record.currentKeySeqs(), defaults);
    QCOMPARE(record.action()->text(), QStringLiteral("Command"));
    // A new registry brings 45 commands of its own, and this one makes 46. The sizes 47 and 44 and
    // the indexes 45 and 46 in other tests rest on the same number, so adding or dropping a
    // built-in command means changing them together.
    QCOMPARE(registry.getAllShortCuts().size(), 46);
}

// A repeated id is not refused: both records stay, each with its own action. A lookup by id stops
// at the first, so the second can be reached only through its action or the full list.
void TestShortCutsRegistry::duplicateIdsKeepTheFirst()
{
    ShortCuts registry;
    registry.createAction(QStringLiteral("test/twice"), "First", "", QIcon(), keyList("F7"));
    registry.createAction(QStringLiteral("test/twice"), "Second", "", QIcon(), keyList("F8"));
    const QList<ShortCut> all = registry.getAllShortCuts();
    // The 45 built-in commands fill indexes 0 to 44, which puts the two new ones at 45 and 46.
    QCOMPARE(all.size(), 47);
    QCOMPARE(all.at(45).name(), QStringLiteral("First"));
    QCOMPARE(all.at(46).name(), QStringLiteral("Second"));
    QVERIFY(all.at(45).action() != all.at(46).action());
    QCOMPARE(registry.getAction(QStringLiteral("test/twice")), all.at(45).action());
    QCOMPARE(registry.getShortCutByID(QStringLiteral("test/twice")).name(), QStringLiteral("First"));
    // This lookup compares actions, not ids; going through the id would give "First" here.
    QCOMPARE(registry.getShortCutForAction(all.at(46).action()).name(), QStringLiteral("Second"));
}

// What the next registry makes of the user's override of a command with the defaults Right and
// Ctrl+Right, for each form a store may give back.
void TestShortCutsRegistry::storedOverrides_data()
{
    // An invalid stored value means that nothing is put into the store. keys are those the command
    // must end up with, storedAfter is the entry left once the registry has read it (invalid:
    // none), and warnings is the complete list in order.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<QStringList>("warnings");

    const QList<QKeySequence> defaults = keyList("Right; Ctrl+Right");
    const QVariant two = QStringList {"Ctrl+Shift+P", "Ctrl+Space"};
    const QString failed = QStringLiteral("failed to construct key sequence from string: ");

    QTest::newRow("none") << QVariant() << defaults << QVariant() << QStringList();
    // The form every store gives back for what the registry writes.
    QTest::newRow("string list") << two << keyList("Ctrl+Shift+P; Ctrl+Space") << two << QStringList();
    QTest::newRow("variant list of strings")
        << QVariant(QVariantList {"Ctrl+Shift+P", "Ctrl+Space"}) << keyList("Ctrl+Shift+P; Ctrl+Space")
        << QVariant(QVariantList {"Ctrl+Shift+P", "Ctrl+Space"}) << QStringList();
    QTest::newRow("variant list of key sequences")
        << QVariant(QVariantList {QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_A)), "B"}) << keyList("Ctrl+A; B")
        << QVariant(QVariantList {QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_A)), "B"}) << QStringList();
    // A one-key list written by a plain QSettings comes back as its one string.
    QTest::newRow("lone string") << QVariant(QStringLiteral("Ctrl+Shift+P")) << keyList("Ctrl+Shift+P")
                                 << QVariant(QStringLiteral("Ctrl+Shift+P")) << QStringList();
    // An entry that holds an empty list is an override: the user wants no keys. It must not be
    // treated like the "none" row, where the missing entry brings the defaults back.
    QTest::newRow("no keys, string list")
        << QVariant(QStringList()) << QList<QKeySequence>() << QVariant(QStringList()) << QStringList();
    QTest::newRow("no keys, variant list")
        << QVariant(QVariantList()) << QList<QKeySequence>() << QVariant(QVariantList()) << QStringList();
    // Garbage and a modifier alone parse as Qt::Key_unknown: no key, and the value stays.
    QTest::newRow("nothing parses") << QVariant(QStringList {"garbage", "Shift+"}) << QList<QKeySequence>()
                                    << QVariant(QStringList {"garbage", "Shift+"})
                                    << QStringList {failed + "garbage", failed + "Shift+"};
    // Of the three items only "F7" parses. "Ctrl+" and the empty text give one warning each, the
    // second being the bare prefix with nothing after it, and the stored list is left as it was.
    QTest::newRow("one parses") << QVariant(QStringList {"Ctrl+", "F7", ""}) << keyList("F7")
                                << QVariant(QStringList {"Ctrl+", "F7", ""}) << QStringList {failed + "Ctrl+", failed};
    // These items are already key sequences, so nothing is parsed and nothing is warned about: a
    // sequence without a real key is dropped and F7 remains. Both tests pick this row out by its
    // tag and do not compare its storedAfter.
    QTest::newRow("unpressable key sequence items")
        << QVariant(QVariantList {QVariant::fromValue(QKeySequence::fromString("Shift+")),
               QVariant::fromValue(QKeySequence(int(Qt::ShiftModifier))), QVariant::fromValue(QKeySequence()), "F7"})
        << keyList("F7") << QVariant() << QStringList();
    QTest::newRow("other item types skipped") << QVariant(QVariantList {42, QColor(Qt::red), "F7"}) << keyList("F7")
                                              << QVariant(QVariantList {42, QColor(Qt::red), "F7"}) << QStringList();
    // An override equal to the defaults is superfluous, so reading it also removes the entry; that
    // is why storedAfter is invalid here.
    QTest::newRow("the defaults") << QVariant(QStringList {"Right", "Ctrl+Right"}) << defaults << QVariant()
                                  << QStringList();
    // The order counts. The same two keys the other way round are an override of their own and
    // stay stored.
    QTest::newRow("the defaults turned round")
        << QVariant(QStringList {"Ctrl+Right", "Right"}) << keyList("Ctrl+Right; Right")
        << QVariant(QStringList {"Ctrl+Right", "Right"}) << QStringList();
    // A value that is neither a list nor a string is ignored without a warning: the defaults apply
    // and the entry stays. The bytes row shows that this goes by type, since its content would
    // read as a key.
    QTest::newRow("not a list: number") << QVariant(5) << defaults << QVariant(5) << QStringList();
    QTest::newRow("not a list: bytes") << QVariant(QByteArray("F7")) << defaults << QVariant(QByteArray("F7"))
                                       << QStringList();
    QTest::newRow("not a list: map") << QVariant(QVariantMap {{"a", "F7"}}) << defaults
                                     << QVariant(QVariantMap {{"a", "F7"}}) << QStringList();
}

void TestShortCutsRegistry::storedOverrides()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QVariant, storedAfter);
    QFETCH(QStringList, warnings);
    // Overrides are stored under "shortcuts/" followed by the command id, here
    // "shortcuts/playback/step_forwd".
    const QString key = QStringLiteral("shortcuts/") + gStep;
    if (stored.isValid())
        m_store->values.insert(key, stored);

    // The capture has to exist before the registry, because the override is read, and warned
    // about, while the registry is being made.
    MessageCapture capture;
    ShortCuts registry;
    const ShortCut record = registry.getShortCutByID(gStep);
    QCOMPARE(record.currentKeySeqs(), keys);
    QCOMPARE(record.defaultKeySeqs(), keyList("Right; Ctrl+Right"));
    // The keys are kept in two places, the record and its QAction, and an override must reach
    // both. The defaults checked above stay as they were, since a later reset needs them.
    QCOMPARE(record.action()->shortcuts(), keys);
    // The whole list is compared, so an unexpected warning fails the row just as a missing one
    // does.
    QCOMPARE(capture.warnings(), warnings);
    if (QTest::currentDataTag() == QLatin1String("unpressable key sequence items")) {
        // Nothing of it is usable: the stored value was not the defaults and stays.
        QVERIFY(m_store->values.contains(key));
    } else {
        // value() gives an invalid QVariant for a missing key, so the same comparison covers a
        // removed entry and one that stayed.
        QCOMPARE(m_store->values.value(key), storedAfter);
    }
    if (QTest::currentDataTag() == QLatin1String("the defaults"))
        QVERIFY(capture.contains(QStringLiteral("ShortCuts: user shortcut matches default. clearing setting.")));
    // Limited to the two "no keys" rows: "nothing parses" also ends without keys, but there the
    // user did not remove them. The message must come exactly once.
    if (stored.isValid() && keys.isEmpty() && QByteArray(QTest::currentDataTag()).startsWith("no keys"))
        QCOMPARE(capture.count(
                     QtDebugMsg, QStringLiteral("ShortCuts: user shortcut for: \"playback/step_forwd\" (removed)")),
            1);
}

// The same overrides read again by a registry made before the store had them (a settings
// database that answers late): the command takes them, or its defaults where none is stored.
void TestShortCutsRegistry::storedOverridesReadLate()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QVariant, storedAfter);
    const QString key = QStringLiteral("shortcuts/") + gStep;
    // What the store gave before it answered.
    m_store->values.insert(key, QStringList {"F9"});
    // Made while F9 is stored, so the command starts with a key found in none of the rows. A row
    // passes only if readStored really replaces it.
    ShortCuts registry;
    QCOMPARE(registry.getAction(gStep)->shortcuts(), keyList("F9"));
    // Needed for the "none" row, which inserts nothing: F9 would otherwise stay in the store and
    // be read again.
    m_store->values.remove(key);
    if (stored.isValid())
        m_store->values.insert(key, stored);

    MessageCapture capture;
    // Works on the existing registry and its actions. With nothing stored, the command has to go
    // from F9 back to Right and Ctrl+Right.
    registry.readStored();
    const ShortCut record = registry.getShortCutByID(gStep);
    QCOMPARE(record.currentKeySeqs(), keys);
    // The F9 in force before must not have been taken for the defaults.
    QCOMPARE(record.defaultKeySeqs(), keyList("Right; Ctrl+Right"));
    QCOMPARE(record.action()->shortcuts(), keys);
    if (QTest::currentDataTag() != QLatin1String("unpressable key sequence items"))
        QCOMPARE(m_store->values.value(key), storedAfter);
}

// The keys given are the ones the command already has, so only the name, description and icon of
// the record may change.
void TestShortCutsRegistry::setActionWithTheKeysInForce()
{
    ShortCuts registry;
    const QIcon icon = registry.createIcon(QString(), QStringLiteral(":/icons/icon_stop"), QString());
    MessageCapture capture;
    registry.setAction(gStep, "Forward", "One frame on", icon, keyList("Right; Ctrl+Right"));
    const ShortCut record = registry.getShortCutByID(gStep);
    QCOMPARE(record.name(), QStringLiteral("Forward"));
    QCOMPARE(record.description(), QStringLiteral("One frame on"));
    // QIcon has no equality operator, so icons are told apart by colour, against the colour of the
    // fixture's own picture.
    QCOMPARE(iconColour(record.action()->icon(), QIcon::Normal), FixtureResources::colour(":/icons/icon_stop"));
    // The action keeps its text; nothing reaches the settings.
    QCOMPARE(record.action()->text(), QStringLiteral("Step forward"));
    QVERIFY(m_store->values.isEmpty());
    QVERIFY(!capture.mentions(QStringLiteral("ShortCuts: changing shortcuts")));
}

// Follows one override from being saved to being cleared by setting the defaults again.
void TestShortCutsRegistry::setActionSavesAndClears()
{
    ShortCuts registry;
    const QString key = QStringLiteral("shortcuts/") + gStep;
    const ShortCut before = registry.getShortCutByID(gStep);
    // Empty sequences are left out of the stored list.
    registry.setAction(gStep, before.name(), before.description(), QIcon(),
        {QKeySequence(Qt::Key_F7), QKeySequence(), QKeySequence(Qt::CTRL | Qt::Key_F8)});
    // Three sequences went in and two texts are stored: F7 and Ctrl+F8, without the empty one
    // between them.
    QCOMPARE(m_store->values.value(key), QVariant(QStringList {"F7", "Ctrl+F8"}));
    // The lookup follows the change at once: F7 now leads to the command, and Right, one of its
    // defaults, is free for others.
    QCOMPARE(registry.getShortCutByKey(QKeySequence(Qt::Key_F7)).id(), gStep);
    QVERIFY(registry.available(QKeySequence(Qt::Key_Right)));

    // Setting the defaults removes the entry instead of storing them, matching what reading does
    // with an entry equal to the defaults.
    registry.setAction(gStep, before.name(), before.description(), QIcon(), keyList("Right; Ctrl+Right"));
    QVERIFY(!m_store->values.contains(key));
    QCOMPARE(registry.getShortCutByID(gStep).currentKeySeqs(), keyList("Right; Ctrl+Right"));
    QCOMPARE(registry.getAction(gStep)->shortcuts(), keyList("Right; Ctrl+Right"));
}

void TestShortCutsRegistry::setActionAfterAnEmptyKey()
{
    ShortCuts registry;
    const QString id = QStringLiteral("test/empty");
    registry.createAction(id, "Empty", "", QIcon(), QKeySequence());
    // No keys differ from one empty key: an empty list is stored, and the next start keeps it.
    registry.setAction(id, "Empty", "", QIcon(), {});
    QCOMPARE(m_store->values.value(QStringLiteral("shortcuts/test/empty")), QVariant(QStringList()));
    // The command does not exist yet when this registry is made, so its override has to be read by
    // createAction. The stored empty list then wins over the default of one empty key.
    ShortCuts next;
    next.createAction(id, "Empty", "", QIcon(), QKeySequence());
    QVERIFY(next.getShortCutByID(id).currentKeySeqs().isEmpty());
}

// A key is looked up among all the keys of a command, not just the first: Ctrl+Space and Space
// both lead to the same one.
void TestShortCutsRegistry::lookupsSeeEveryKeyOfTheAction()
{
    ShortCuts registry;
    const QString play = QStringLiteral("playback/toggle_play");
    QCOMPARE(registry.getShortCutByKey(QKeySequence(Qt::CTRL | Qt::Key_Space)).id(), play);
    QCOMPARE(registry.getShortCutByKey(QKeySequence(Qt::Key_Space)).id(), play);
    QVERIFY(!registry.available(QKeySequence(Qt::Key_Space)));
    // A key in use is not available, but it is reserved only when its command may not be edited,
    // which is not so here.
    QVERIFY(!registry.reserved(QKeySequence(Qt::Key_Space)));
    // A key nobody uses gives an empty record, and is both available and not reserved.
    const ShortCut none = registry.getShortCutByKey(QKeySequence(Qt::Key_F12));
    QVERIFY(!none.isValid() && none.isEmpty());
    QVERIFY(registry.available(QKeySequence(Qt::Key_F12)));
    QVERIFY(!registry.reserved(QKeySequence(Qt::Key_F12)));

    // The actions' own keys count, not the records'.
    registry.getAction(play)->setShortcuts(keyList("F12"));
    QCOMPARE(registry.getShortCutByKey(QKeySequence(Qt::Key_F12)).id(), play);
    // Space is still in the record's list, but the action no longer has it, so it counts as free.
    // Changing an action's shortcuts directly therefore changes what the lookups answer.
    QVERIFY(registry.available(QKeySequence(Qt::Key_Space)));

    // An action the registry does not know and a null pointer both give an invalid record, so
    // callers can test isValid() without checking first.
    QAction foreign(nullptr);
    QVERIFY(!registry.getShortCutForAction(&foreign).isValid());
    QVERIFY(!registry.getShortCutForAction(nullptr).isValid());
    QCOMPARE(registry.getShortCutForAction(registry.getAction(gUndo)).id(), gUndo);
}

// The built-in undo and a second command share one id here. Setters that take an id change the
// first record and leave the second alone.
void TestShortCutsRegistry::flagsChangeTheFirstRecord()
{
    ShortCuts registry;
    registry.createAction(gUndo, "Second undo", "", QIcon(), keyList("F7"));
    registry.setReserved(gUndo, true);
    registry.setAllowOnToolbar(gUndo, false);
    const QList<ShortCut> all = registry.getAllShortCuts();
    // Being reserved shows in the record as not being editable.
    QVERIFY(!registry.getShortCutByID(gUndo).isEditable());
    QVERIFY(!registry.getShortCutByID(gUndo).allowOnToolbar);
    QVERIFY(all.last().isEditable() && all.last().allowOnToolbar);
    // Ctrl+Z belongs to the first record and is reserved. F7 belongs to the second, which kept its
    // flags, so sharing the id does not reserve it.
    QVERIFY(registry.reserved(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    QVERIFY(!registry.reserved(QKeySequence(Qt::Key_F7)));
    // The flag can be taken back, and the key stops being reserved with it.
    registry.setReserved(gUndo, false);
    QVERIFY(!registry.reserved(QKeySequence(Qt::CTRL | Qt::Key_Z)));
}

void TestShortCutsRegistry::removeShortCut()
{
    // Two registries are used. This one is made before the override is stored and serves the
    // duplicate case at the end; withOverride is made after it and so has F7 on undo.
    ShortCuts registry;
    m_store->values.insert(QStringLiteral("shortcuts/misc/undo"), QStringList {"F7"});
    ShortCuts withOverride;
    QWidget widget;
    // A QPointer becomes null when its object is destroyed. No event loop runs before the check
    // below, so the action must be deleted during removeShortCut and not at some later time.
    QPointer<QAction> action = withOverride.getAction(gUndo);
    widget.addAction(action);
    withOverride.removeShortCut(gUndo);
    QVERIFY(action.isNull());
    // A destroyed QAction takes itself off the widgets it was added to, so the widget is left
    // without a dangling entry.
    QVERIFY(widget.actions().isEmpty());
    QVERIFY(!withOverride.getShortCutByID(gUndo).isValid());
    // One fewer than the 45 built-in commands.
    QCOMPARE(withOverride.getAllShortCuts().size(), 44);
    QVERIFY(!withOverride.getShortCutByKey(QKeySequence(Qt::Key_F7)).isValid());
    // The user's keys stay stored.
    QCOMPARE(m_store->values.value(QStringLiteral("shortcuts/misc/undo")), QVariant(QStringList {"F7"}));

    // Of two records with one id, the first goes.
    registry.createAction(gRedo, "Second redo", "", QIcon(), keyList("F9"));
    // Remembered before the removal, to prove afterwards that the id leads to this action and not
    // to a new one.
    QAction *second = registry.getAllShortCuts().last().action();
    registry.removeShortCut(gRedo);
    QCOMPARE(registry.getAction(gRedo), second);
    QCOMPARE(registry.getShortCutByID(gRedo).name(), QStringLiteral("Second redo"));
}

// Every call that takes an id must cope with one that names no command: nothing is registered,
// changed or stored, and lookups give a null action or an empty record.
void TestShortCutsRegistry::unknownIds()
{
    ShortCuts registry;
    const QList<ShortCut> before = registry.getAllShortCuts();
    MessageCapture capture;
    QVERIFY(!registry.getAction(QStringLiteral("no/such")));
    // Compared right after getAction, so it speaks for that call alone; messages from the calls
    // below are not checked.
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Could not find a shortcut defined for no/such")});
    // setAction does not register a missing command. The unchanged count and the still available
    // F7 below confirm it.
    registry.setAction(QStringLiteral("no/such"), "X", "", QIcon(), keyList("F7"));
    registry.setReserved(QStringLiteral("no/such"), true);
    registry.setAllowOnToolbar(QStringLiteral("no/such"), false);
    registry.removeShortCut(QStringLiteral("no/such"));
    registry.assignToToolbarAtEnd(1, QStringLiteral("no/such"));
    registry.assignToToolbarBefore(1, QStringLiteral("no/such"), gUndo);
    registry.removeFromToolbar(1, QStringLiteral("no/such"));
    QCOMPARE(registry.getAllShortCuts().size(), before.size());
    QVERIFY(registry.available(QKeySequence(Qt::Key_F7)));
    QVERIFY(m_store->values.isEmpty());
    const ShortCut none = registry.getShortCutByID(QStringLiteral("no/such"));
    QVERIFY(!none.isValid() && none.isEmpty() && !none.action());
}

// Operations on toolbar 1, one after another, and the list stored after them (invalid: none).
// "test/hidden" is a command not allowed on a toolbar; "gone/command" names no command.
void TestShortCutsRegistry::toolbarOperations_data()
{
    // initial is the list put into the store, with an empty one meaning no entry. Each operation
    // is one line of words that toolbarOperations takes apart: "end id", "before id otherId",
    // "remove id" or "clear". expected is the stored value after the last of them.
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QVariant>("expected");

    const auto list = [](const QStringList &ids) { return QVariant(ids); };
    QTest::newRow("at end of none") << QStringList() << QStringList {"end misc/undo"} << list({gUndo});
    QTest::newRow("at end appends") << QStringList {gUndo} << QStringList {"end misc/redo"} << list({gUndo, gRedo});
    // A command appears once on a toolbar: adding undo again takes it from the front and puts it
    // at the end.
    QTest::newRow("at end moves") << QStringList {gUndo, gRedo} << QStringList {"end misc/undo"}
                                  << list({gRedo, gUndo});
    QTest::newRow("at end refused") << QStringList {gUndo} << QStringList {"end test/hidden"} << list({gUndo});
    // The unknown id sits in the stored list until something changes the list. Adding search then
    // writes back only the ids that name a command: undo, redo, search.
    QTest::newRow("ids of no command drop at the next change") << QStringList {gUndo, "gone/command",
        gRedo} << QStringList {"end misc/search"} << list({gUndo, gRedo, gSearch});
    QTest::newRow("before") << QStringList {gUndo, gRedo} << QStringList {"before misc/search misc/redo"}
                            << list({gUndo, gSearch, gRedo});
    // Search is third and is wanted before undo, which is first, so it leaves its old place and
    // the list becomes search, undo, redo.
    QTest::newRow("before moves") << QStringList {gUndo, gRedo, gSearch} << QStringList {"before misc/search misc/undo"}
                                  << list({gSearch, gUndo, gRedo});
    // The command to move is also the one to move before. The list must come out unchanged,
    // without losing redo.
    QTest::newRow("before itself") << QStringList {gUndo, gRedo} << QStringList {"before misc/redo misc/redo"}
                                   << list({gUndo, gRedo});
    // The target is no command at all, so search goes to the front. The next row differs: there
    // the target is a command, just not one on this toolbar.
    QTest::newRow("before no command puts it first")
        << QStringList {gUndo, gRedo} << QStringList {"before misc/search gone/command"}
        << list({gSearch, gUndo, gRedo});
    // Undo is taken off its old place, and with search not in the list there is no place to put it
    // back, which leaves redo alone.
    QTest::newRow("before a command not on the toolbar takes it off")
        << QStringList {gUndo, gRedo} << QStringList {"before misc/undo misc/search"} << list({gRedo});
    QTest::newRow("before refused") << QStringList {gUndo} << QStringList {"before test/hidden misc/undo"}
                                    << list({gUndo});
    QTest::newRow("remove") << QStringList {gUndo, gRedo} << QStringList {"remove misc/undo"} << list({gRedo});
    // When the last id goes, the entry goes too. For keys an empty list has a meaning of its own;
    // for a toolbar it says no more than a missing entry.
    QTest::newRow("remove the last") << QStringList {gUndo} << QStringList {"remove misc/undo"} << QVariant();
    QTest::newRow("remove one not there") << QStringList {gUndo} << QStringList {"remove misc/redo"} << list({gUndo});
    QTest::newRow("remove no command") << QStringList {gUndo} << QStringList {"remove gone/command"} << list({gUndo});
    QTest::newRow("clear") << QStringList {gUndo, gRedo} << QStringList {"clear"} << QVariant();
    // Starting from nothing, the list grows to undo, redo and shrinks to redo. The single id must
    // still be stored as a list, not as a plain string.
    QTest::newRow("a one-command toolbar")
        << QStringList() << QStringList {"end misc/undo", "end misc/redo", "remove misc/undo"} << list({gRedo});
}

// Runs the operations of a row against toolbar 1 and checks both the stored value and the list the
// registry gives back.
void TestShortCutsRegistry::toolbarOperations()
{
    QFETCH(QStringList, initial);
    QFETCH(QStringList, operations);
    QFETCH(QVariant, expected);
    ShortCuts registry;
    registry.createAction(gHidden, "Hidden", "", QIcon(), keyList("F7"));
    registry.setAllowOnToolbar(gHidden, false);
    const QString key = QStringLiteral("shortcuts/toolbars/1");
    // Put into the store after the registry is made, so the operations pass only if the registry
    // looks the list up in the settings when it is used instead of keeping one from its start.
    if (!initial.isEmpty())
        m_store->values.insert(key, initial);

    for (const QString &operation : operations) {
        const QStringList words = operation.split(QLatin1Char(' '));
        // The first word picks the call and the others are its ids. Anything that is not "end",
        // "before" or "remove" clears the toolbar, so a misspelt word in a new row would do that
        // as well.
        if (words.at(0) == QLatin1String("end"))
            registry.assignToToolbarAtEnd(1, words.at(1));
        else if (words.at(0) == QLatin1String("before"))
            registry.assignToToolbarBefore(1, words.at(1), words.at(2));
        else if (words.at(0) == QLatin1String("remove"))
            registry.removeFromToolbar(1, words.at(1));
        else
            registry.removeShortCutsForToolbar(1);
    }
    QCOMPARE(m_store->values.value(key), expected);
    // toStringList() of an invalid QVariant is empty, so one column serves for the missing entry
    // and for the empty toolbar.
    QCOMPARE(idsOf(registry.getShortCutsForToolbar(1)), expected.toStringList());
}

// The toolbar list in each form a store may give back.
void TestShortCutsRegistry::toolbarStoredForms_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("string list") << QVariant(QStringList {gUndo, gRedo}) << QStringList {gUndo, gRedo};
    // The number between the ids is skipped and the ids around it keep their order.
    QTest::newRow("variant list") << QVariant(QVariantList {gUndo, 3, gRedo}) << QStringList {gUndo, gRedo};
    // A plain string counts as a list of one id, as it does for stored keys.
    QTest::newRow("lone string") << QVariant(gUndo) << QStringList {gUndo};
    // Unknown and empty ids are passed over when reading, so a toolbar is not given a record
    // without an action.
    QTest::newRow("ids of no command") << QVariant(QStringList {"gone/command", gRedo, ""}) << QStringList {gRedo};
    QTest::newRow("number") << QVariant(1) << QStringList();
    QTest::newRow("none") << QVariant() << QStringList();
}

void TestShortCutsRegistry::toolbarStoredForms()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, ids);
    if (stored.isValid())
        m_store->values.insert(QStringLiteral("shortcuts/toolbars/1"), stored);
    ShortCuts registry;
    QCOMPARE(idsOf(registry.getShortCutsForToolbar(1)), ids);
}

void TestShortCutsRegistry::toolbarsAreSeparate()
{
    ShortCuts registry;
    registry.assignToToolbarAtEnd(1, gUndo);
    registry.assignToToolbarAtEnd(2, gRedo);
    // Undo is on toolbar 1 but not on 2. Removing it from 2 must leave 1 as it is.
    registry.removeFromToolbar(2, gUndo);
    QCOMPARE(idsOf(registry.getShortCutsForToolbar(1)), QStringList {gUndo});
    QCOMPARE(idsOf(registry.getShortCutsForToolbar(2)), QStringList {gRedo});
    registry.removeShortCutsForToolbar(2);
    QCOMPARE(idsOf(registry.getShortCutsForToolbar(1)), QStringList {gUndo});
    QVERIFY(registry.getShortCutsForToolbar(2).isEmpty());
}

// A list stored in another form is replaced by a string list, also where the settings would take
// the two for equal (a key sequence that is no key equals any text that is none).
void TestShortCutsRegistry::storedListsTakeTheRegistrysForm()
{
    const QString key = QStringLiteral("shortcuts/toolbars/1");
    // Built from text that names no key, so this list holds no usable id, and the toolbar reads as
    // empty before undo is added.
    m_store->values.insert(key, QVariantList {QVariant::fromValue(QKeySequence::fromString("command"))});
    ShortCuts registry;
    QVERIFY(registry.getShortCutsForToolbar(1).isEmpty());
    registry.assignToToolbarAtEnd(1, gUndo);
    QCOMPARE(m_store->values.value(key), QVariant(QStringList {gUndo}));
    // The lone string form: redo has to be read as a list of one id, kept, and written back
    // together with undo as a string list.
    m_store->values.insert(key, gRedo);
    registry.assignToToolbarAtEnd(1, gUndo);
    QCOMPARE(m_store->values.value(key), QVariant(QStringList {gRedo, gUndo}));
}

// Keys of a store that removes only exact keys go as well: those of every command, of ids no
// longer registered, and every toolbar's list.
void TestShortCutsRegistry::resetRemovesEverythingStored()
{
    ShortCuts registry;
    registry.setAction(gStep, "Step forward", "", QIcon(), keyList("F7"));
    registry.setAction(gUndo, "Undo", "", QIcon(), {});
    registry.assignToToolbarAtEnd(1, gUndo);
    registry.assignToToolbarAtEnd(2, gRedo);
    m_store->values.insert(QStringLiteral("shortcuts/gone/command"), QStringList {"F9"});
    m_store->values.insert(QStringLiteral("other/setting"), 3);
    // Four entries come from the registry (the keys of two commands, one of them an empty list,
    // and two toolbars) and two were put in directly. Counting them first makes sure the reset has
    // something to remove.
    QCOMPARE(m_store->values.size(), 6);

    registry.reset();
    // Only the entry outside "shortcuts/" may survive. "shortcuts/gone/command" belongs to no
    // registered command, so going through the commands alone would miss it.
    QCOMPARE(m_store->values.keys(), QStringList {"other/setting"});
    // The reset must also reach the running program: every record and every action is back on its
    // defaults, not just the store.
    for (const ShortCut &record : registry.getAllShortCuts()) {
        QCOMPARE(record.currentKeySeqs(), record.defaultKeySeqs());
        QCOMPARE(record.action()->shortcuts(), record.defaultKeySeqs());
    }
    QVERIFY(registry.getShortCutsForToolbar(1).isEmpty());
    // Undo had no keys before the reset; now a lookup finds it by Ctrl+Z again.
    QCOMPARE(registry.getShortCutByKey(QKeySequence(Qt::CTRL | Qt::Key_Z)).id(), gUndo);
}

void TestShortCutsRegistry::createIconModes()
{
    ShortCuts registry;
    // Going by the colours checked below, the arguments are the active, the normal and the
    // selected picture, in that order.
    const QIcon icon = registry.createIcon(QStringLiteral(":/icons/icon_play_on"), QStringLiteral(":/icons/icon_play"),
        QStringLiteral(":/icons/icon_stop"));
    QCOMPARE(iconColour(icon, QIcon::Normal), FixtureResources::colour(":/icons/icon_play"));
    QCOMPARE(iconColour(icon, QIcon::Active), FixtureResources::colour(":/icons/icon_play_on"));
    QCOMPARE(iconColour(icon, QIcon::Selected), FixtureResources::colour(":/icons/icon_stop"));

    MessageCapture capture;
    // A picture that cannot be found gives a null icon and a warning with its path. The empty
    // names on either side add no warning, since the list holds exactly one.
    const QIcon missing = registry.createIcon(QString(), QStringLiteral(":/icons/no_such"), QString());
    QVERIFY(missing.isNull());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Icon: :/icons/no_such not found!")});
}

// The QWidget in removeShortCut needs a QApplication, which this macro creates before the tests
// run. The .moc include after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestShortCutsRegistry)
#include "tst_registry.moc"
