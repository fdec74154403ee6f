// The shortcut editor: the tree, the selector and the key line edit working on a sandbox, with
// the questions about keys in use answered by the test.
#include "FixtureResources.h"
#include "ScriptedModalCalls.h"
#include "ShortCutsTestSupport.h"
#include "WidgetEvents.h"

#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCutEditor.h"
#include "ui/shortcuts/ShortCutLineEdit.h"
#include "ui/shortcuts/ShortCutSelector.h"
#include "ui/shortcuts/ShortCutTreeModel.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/shortcuts/ShortCutsSandbox.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// Id of the command the tests use as the reserved one: its key Ctrl+Q is refused to other
// commands, and its own keys cannot be edited.
const QString gQuit = QStringLiteral("misc/quit");

} // namespace

// Each test function, and each data row, runs between init() and cleanup(), so it starts with
// cleared settings, an empty script of answers and a newly built editor. The tests drive the
// widgets with simulated keys and clicks, then read the result from three places: the widgets, the
// sandbox and, after an apply, the registry, the toolbar and the settings.
class TestShortCutEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void firstCommandShown();
    void lineEditKeys_data();
    void lineEditKeys();
    void lineEditIgnoresKeys();
    void lineEditSequence_data();
    void lineEditSequence();
    void assign_data();
    void assign();
    void removeKeys();
    void reservedCommand();
    void checkBoxVisibility();
    void markForTheToolbar();
    void resetThenApplyEmptiesTheToolbar();
    void namesArePlainText();
    void keysOfCommandsNotYetApplied();

private:
    // Replaces the toolbar, sandbox and editor with new ones. With false both the sandbox and the
    // editor get a null toolbar.
    void build(bool withToolbar);
    void select(const QString &id);
    QString currentId() const;
    QStringList shownKeys() const;
    // Finds a widget of m_editor by object name and type. A missing one ends the whole run through
    // qFatal, so callers use the result without a null check. It looks only in m_editor, which is
    // why form() searches its own editor directly.
    template<typename T>
    T *part(const char *name) const
    {
        T *widget = m_editor->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }

    LocalSettings m_settings;
    // Stands in for real message boxes, which would block the run waiting for a user. The editor
    // keeps a pointer to it, so it is declared before m_editor and outlives it.
    ScriptedModalCalls m_calls;
    // Members are destroyed in reverse order of declaration: tester, editor, sandbox, toolbar.
    // Each is given pointers to ones declared earlier, so keep this order when adding to them.
    std::unique_ptr<QormToolbar> m_toolbar;
    std::unique_ptr<ShortCutsSandbox> m_sandbox;
    std::unique_ptr<ShortCutEditor> m_editor;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestShortCutEditor::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // Supplies the pictures whose colours firstCommandShown() compares with the icon on display.
    FixtureResources::install();
}

void TestShortCutEditor::init()
{
    // The settings must be cleared before build(), so that nothing a previous test stored reaches
    // the new toolbar, sandbox and editor.
    LocalSettings::clear();
    m_calls.clear();
    build(true);
}

void TestShortCutEditor::cleanup()
{
    // A test fails here if a box came up that it had not scripted; the message lists those boxes
    // one per line.
    QVERIFY2(m_calls.unexpected().isEmpty(), qPrintable(m_calls.unexpected().join(QLatin1Char('\n'))));
    // The opposite case: an answer was scripted but its box never came up.
    QCOMPARE(m_calls.pending(), 0);
    // Users go before what they use: the tester watches the model of the editor's tree, the editor
    // works on the sandbox, and the sandbox was given the toolbar. The registry is shared by all
    // tests, so it is put back last, once nothing built on it remains.
    m_tester.reset();
    m_editor.reset();
    m_sandbox.reset();
    m_toolbar.reset();
    registry()->reset();
}

void TestShortCutEditor::build(bool withToolbar)
{
    // Tests call build() again while the objects from init() still exist. Assigning the new ones
    // directly would destroy the old toolbar while the old sandbox and editor still point to it,
    // so everything is first released from the last user down.
    m_tester.reset();
    m_editor.reset();
    m_sandbox.reset();
    m_toolbar.reset();
    if (withToolbar) {
        m_toolbar = std::make_unique<QormToolbar>(nullptr, 1);
        // Undo is put on toolbar 1 both in the registry and as a button, before the sandbox is
        // created. Tests therefore start with one command on the toolbar, and commands such as
        // Redo off it.
        registry()->assignToToolbarAtEnd(1, gUndo);
        m_toolbar->addShortcutAction(registry()->getAction(gUndo));
    }
    m_sandbox = std::make_unique<ShortCutsSandbox>(m_toolbar.get());
    m_editor = std::make_unique<ShortCutEditor>();
    // Set before initialize(), so no question can reach the user as a real box.
    m_editor->setModalCalls(&m_calls);
    m_editor->initialize(m_sandbox.get(), m_toolbar.get());
    // Needs the model, so it comes after initialize(). From here on the tester checks the model at
    // every change it signals, and a broken rule counts as a failure of the running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        part<QTreeView>("treeView")->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_editor->show();
    // Tests call isVisible(), which is false for every child of a window that is not shown. A
    // failure here returns from build() only; the calling test runs on, already marked as failed.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
}

void TestShortCutEditor::select(const QString &id)
{
    auto *tree = part<QTreeView>("treeView");
    // The cast is unchecked: it relies on the tree showing a ShortCutTreeModel directly, with no
    // proxy model in between.
    tree->setCurrentIndex(static_cast<ShortCutTreeModel *>(tree->model())->indexFromId(id));
    // Confirms the tree really moved to the command, since the checks that follow would otherwise
    // describe another one.
    QCOMPARE(currentId(), id);
}

QString TestShortCutEditor::currentId() const
{
    // The model gives a command's id under Qt::UserRole. With no current row the index is invalid
    // and the result is an empty string.
    return part<QTreeView>("treeView")->currentIndex().data(Qt::UserRole).toString();
}

QStringList TestShortCutEditor::shownKeys() const
{
    // Texts are kept in row order, since the tests also check that a newly added key comes last.
    QStringList texts;
    auto *list = part<QListWidget>("listWidget");
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void TestShortCutEditor::form()
{
    // An editor on which initialize() is never called, so the values checked are the ones it is
    // constructed with. Checks that go through part() look at m_editor instead, which init() has
    // already connected to a sandbox.
    ShortCutEditor editor;
    QCOMPARE(editor.objectName(), QStringLiteral("ShortCutEditor"));
    QCOMPARE(editor.size(), QSize(514, 350));
    QCOMPARE(editor.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(editor.sizePolicy().horizontalStretch(), 1);
    auto *tree = editor.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QCOMPARE(tree->property("qorm-frame").toString(), QStringLiteral("sunken"));
    auto *selector = editor.findChild<ShortCutSelector *>(QStringLiteral("selector"));
    QVERIFY(selector);
    QCOMPARE(selector->sizePolicy().verticalStretch(), 1);
    for (const char *name : {"frame", "frame_2"}) {
        auto *frame = selector->findChild<QFrame *>(QLatin1String(name));
        QVERIFY(frame);
        QCOMPARE(frame->property("qorm-frame").toString(), QStringLiteral("sunken"));
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    }
    QCOMPARE(
        selector->findChild<QCheckBox *>(QStringLiteral("addToButton"))->text(), QStringLiteral("Show on the toolbar"));
    QCOMPARE(selector->findChild<QPushButton *>(QStringLiteral("assignButton"))->text(), QStringLiteral("Add"));
    QCOMPARE(selector->findChild<QPushButton *>(QStringLiteral("removeButton"))->text(), QStringLiteral("Remove"));
    auto *list = selector->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->minimumSize(), QSize(100, 100));
    // Every control a user types into has a name for assistive tools.
    auto *edit = selector->findChild<ShortCutLineEdit *>(QStringLiteral("scLineEdit"));
    QCOMPARE(edit->accessibleName(), QStringLiteral("Key combination"));
    // A line edit created on its own has the name too, so it does not depend on being placed in
    // the selector.
    QCOMPARE(ShortCutLineEdit().accessibleName(), QStringLiteral("Key combination"));
    // What assistive tools are told, through Qt's accessibility interfaces.
    const QList<QPair<QWidget *, QString>> named {{edit, QStringLiteral("Key combination")},
        {part<QTreeView>("treeView"), QStringLiteral("Commands")}, {list, QStringLiteral("Keys of the command")}};
    for (const auto &widget : named) {
        // Asks for the name the way a screen reader gets it, which also covers widgets whose name
        // is not read through accessibleName() above.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget.first);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), widget.second);
    }
    for (const char *name : {"nameLabel", "descLabel"})
        QCOMPARE(selector->findChild<QLabel *>(QLatin1String(name))->textFormat(), Qt::PlainText);
    QCOMPARE(selector->findChild<QLabel *>(QStringLiteral("iconLabel"))->maximumSize(), QSize(30, 30));
    // Without a command and a toolbar there is nothing to put on a toolbar.
    QVERIFY(selector->findChild<QCheckBox *>(QStringLiteral("addToButton"))->isHidden());

    QVERIFY(part<QTreeView>("treeView")->header()->isHidden());
}

// The first command of the first group, in id order, is shown at once.
void TestShortCutEditor::firstCommandShown()
{
    QCOMPARE(currentId(), QStringLiteral("logging/clear_in_out_points"));
    QCOMPARE(part<QLabel>("nameLabel")->text(), QStringLiteral("Remove log entry"));
    QCOMPARE(shownKeys(), (QStringList {"Shift+C", "Ctrl+Shift+C"}));
    // The ReturnByValue overload gives a QPixmap rather than a pointer, so a label without a
    // picture yields a null pixmap instead of a null pointer.
    const QPixmap picture = part<QLabel>("iconLabel")->pixmap(Qt::ReturnByValue);
    QCOMPARE(picture.size(), QSize(25, 25));
    // The centre of the 25 by 25 picture. Its colour tells which fixture icon was drawn.
    QCOMPARE(picture.toImage().pixelColor(12, 12), FixtureResources::colour(":/icons/icon_log_del"));
    QVERIFY(part<QCheckBox>("addToButton")->isVisible());
    // Only Undo was put on the toolbar by build(), so this box is clear, while the one for Undo
    // further down is checked.
    QVERIFY(!part<QCheckBox>("addToButton")->isChecked());
    QVERIFY(part<QPushButton>("removeButton")->isVisible());
    QVERIFY(part<ShortCutLineEdit>("scLineEdit")->isEnabled());
    // Row 4 is the fifth group. It is open although the current command sits in the first, so
    // groups are not expanded merely to reveal the selection.
    QVERIFY(part<QTreeView>("treeView")->isExpanded(part<QTreeView>("treeView")->model()->index(4, 0)));

    select(gUndo);
    QCOMPARE(part<QLabel>("nameLabel")->text(), QStringLiteral("Undo"));
    QCOMPARE(part<QLabel>("descLabel")->text(), QStringLiteral("Reverts the last action"));
    QVERIFY(part<QCheckBox>("addToButton")->isChecked());
}

// What a key press shows in the line edit.
void TestShortCutEditor::lineEditKeys_data()
{
    // Key and modifiers travel as plain ints, and lineEditKeys() casts them back to the Qt types.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << "Ctrl+Shift+K";
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << "F5";
    // A modifier key's own press carries the modifiers held before it, as the window system
    // delivers it; Qt adds the key's own modifier.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << 0 << "Shift+";
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << 0 << "Ctrl+";
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << 0 << "Alt+";
    QTest::newRow("Meta alone") << int(Qt::Key_Meta) << 0 << "Meta+";
    // Control is already held and Shift is the key pressed, so both appear, each followed by a
    // plus, with no key after them.
    QTest::newRow("Ctrl held, Shift pressed") << int(Qt::Key_Shift) << int(Qt::ControlModifier) << "Ctrl+Shift+";
    // A keypad digit reads as the main keyboard's.
    QTest::newRow("Ctrl+keypad 5") << int(Qt::Key_5) << int(Qt::ControlModifier | Qt::KeypadModifier) << "Ctrl+5";
    // Must give the same text as the keypad row above. A keypad modifier left in the key would
    // show as an extra "Num+" in Qt's text for it.
    QTest::newRow("Ctrl+5") << int(Qt::Key_5) << int(Qt::ControlModifier) << "Ctrl+5";
    QTest::newRow("keypad 0") << int(Qt::Key_0) << int(Qt::KeypadModifier) << "0";
    // The first plus joins the modifier to the key, the second is the key itself.
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier) << "Ctrl++";
    QTest::newRow("comma") << int(Qt::Key_Comma) << 0 << ",";
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "Return";
}

void TestShortCutEditor::lineEditKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    ShortCutLineEdit edit;
    // Text already present shows that a key press replaces the content rather than adding to it.
    edit.setText(QStringLiteral("before"));
    // Sends a press and a release, so the text also has to survive the release. This matters for a
    // modifier alone, where "Shift+" must remain after Shift is let go.
    QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit.text(), shown);
}

// Ignored keys leave the text and go no further; typing never reaches the text.
void TestShortCutEditor::lineEditIgnoresKeys()
{
    QWidget parent;
    // Qt passes a key press that a widget does not accept on to its parent. Counting presses at
    // the parent therefore shows whether the line edit let one through.
    WidgetEvents::Counter counter(QEvent::KeyPress);
    parent.installEventFilter(&counter);
    ShortCutLineEdit edit(&parent);
    edit.setIgnoreKeycodes({Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Escape});
    QTest::keyClick(&edit, Qt::Key_F5);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Escape);
    // F5 was shown first, and the three ignored keys after it neither replaced nor edited it.
    // Backspace in particular did not delete a character.
    QCOMPARE(edit.text(), QStringLiteral("F5"));
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    // Two presses, each replacing the text: "A", then "B". Ordinary typing would have left "F5ab".
    QCOMPARE(edit.text(), QStringLiteral("B"));
    QCOMPARE(counter.count(), 0);
    // A new set replaces the old one, so with an empty set Return is a key like any other again.
    edit.setIgnoreKeycodes({});
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), QStringLiteral("Return"));
}

// The key a text names; a modifier alone or garbage names none.
void TestShortCutEditor::lineEditSequence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("sequence");
    QTest::newRow("combination") << "Ctrl+Shift+K" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K);
    QTest::newRow("punctuation") << "Ctrl+/" << QKeySequence(Qt::CTRL | Qt::Key_Slash);
    QTest::newRow("Shift alone") << "Shift+" << QKeySequence();
    QTest::newRow("Ctrl+Alt alone") << "Ctrl+Alt+" << QKeySequence();
    QTest::newRow("garbage") << "garbage" << QKeySequence();
    QTest::newRow("empty") << "" << QKeySequence();
}

void TestShortCutEditor::lineEditSequence()
{
    QFETCH(QString, text);
    QFETCH(QKeySequence, sequence);
    ShortCutLineEdit edit;
    edit.setText(text);
    QCOMPARE(edit.sequence(), sequence);
    // An empty sequence must hold no keys at all, so a modifier alone or garbage cannot come back
    // as a sequence containing an unknown key.
    QVERIFY(!edit.sequence().isEmpty() || edit.sequence().count() == 0);
    // The way back: setSequence() must produce the very text the sequence was read from. Clearing
    // first makes sure the text is not simply left over. Empty sequences are skipped, as "garbage"
    // and "Shift+" cannot be recovered from one.
    if (!sequence.isEmpty()) {
        edit.clear();
        edit.setSequence(sequence);
        QCOMPARE(edit.text(), text);
    }
}

// "Add" with a key pressed in the line edit, on Undo (Ctrl+Z); the box asked, the answer,
// and the keys after.
void TestShortCutEditor::assign_data()
{
    // A key of 0 means nothing is pressed, and an empty title means no box may come up. otherId
    // names a second command whose keys are checked as well, to show whether a key was taken from
    // it.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("undoKeys");
    QTest::addColumn<QString>("otherId");
    QTest::addColumn<QStringList>("otherKeys");

    const int ok = QMessageBox::Ok;
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("nothing pressed") << 0 << 0 << ""
                                     << "" << 0 << 0 << QStringList {"Ctrl+Z"} << gRedo << QStringList {"Ctrl+Y"};
    QTest::newRow("free key") << int(Qt::Key_F12) << 0 << ""
                              << "" << 0 << 0 << QStringList {"Ctrl+Z", "F12"} << gRedo << QStringList {"Ctrl+Y"};
    QTest::newRow("modifier alone") << int(Qt::Key_Shift) << 0 << "Incomplete key"
                                    << "Shift+ is not a complete shortcut key. Hold the modifiers and press a key."
                                    << ok << ok << QStringList {"Ctrl+Z"} << gRedo << QStringList {"Ctrl+Y"};
    QTest::newRow("reserved key") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "Reserved"
                                  << "Ctrl+Q is a reserved shortcut key. It cannot be used" << ok << ok
                                  << QStringList {"Ctrl+Z"} << gQuit << QStringList {"Ctrl+Q"};
    // The command already owns the key, so there is nothing to replace and the box offers only OK.
    QTest::newRow("its own key") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "In use"
                                 << "Ctrl+Z is already used by \"Undo\"" << ok << ok << QStringList {"Ctrl+Z"} << gRedo
                                 << QStringList {"Ctrl+Y"};
    // The text is compared exactly, including the space after the question mark.
    QTest::newRow("another's key, kept") << int(Qt::Key_Y) << int(Qt::ControlModifier) << "In use"
                                         << "Ctrl+Y is currently assigned to \"Redo\".\nDo you want to replace it? "
                                         << yesNo << int(QMessageBox::No) << QStringList {"Ctrl+Z"} << gRedo
                                         << QStringList {"Ctrl+Y"};
    QTest::newRow("another's key, moved")
        << int(Qt::Key_Y) << int(Qt::ControlModifier) << "In use"
        << "Ctrl+Y is currently assigned to \"Redo\".\nDo you want to replace it? " << yesNo << int(QMessageBox::Yes)
        << QStringList {"Ctrl+Z", "Ctrl+Y"} << gRedo << QStringList();
    // The other command has two keys, Ctrl+Space and Space. Only the one asked about moves, and
    // Ctrl+Space stays where it was.
    QTest::newRow("another's second key, moved")
        << int(Qt::Key_Space) << 0 << "In use"
        << "Space is currently assigned to \"Toggle play\".\nDo you want to replace it? " << yesNo
        << int(QMessageBox::Yes) << QStringList {"Ctrl+Z", "Space"} << "playback/toggle_play"
        << QStringList {"Ctrl+Space"};
}

void TestShortCutEditor::assign()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(int, answer);
    QFETCH(QStringList, undoKeys);
    QFETCH(QString, otherId);
    QFETCH(QStringList, otherKeys);

    select(gUndo);
    auto *edit = part<ShortCutLineEdit>("scLineEdit");
    if (key)
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Read before the click, because a successful "Add" clears the line edit.
    const QString typed = edit->text();
    // The answer has to be waiting before the click, since the box is asked while the click is
    // being handled. It is queued only for rows that expect a box, as an unused answer fails
    // cleanup().
    if (!title.isEmpty())
        m_calls.answerNext(QMessageBox::StandardButton(answer));
    QTest::mouseClick(part<QPushButton>("assignButton"), Qt::LeftButton);

    if (title.isEmpty()) {
        QVERIFY(m_calls.boxes().isEmpty());
    } else {
        QCOMPARE(m_calls.boxes().size(), 1);
        const ModalCalls::MessageBox box = m_calls.boxes().first();
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        QCOMPARE(int(box.buttons), buttons);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(!box.parent);
    }
    // Both sides are compared as one text with "; " between keys, for example "Ctrl+Z; F12", so
    // order counts too.
    QCOMPARE(keyTexts(m_sandbox->getShortCut(gUndo).currentKeySeqs()), undoKeys.join(QStringLiteral("; ")));
    QCOMPARE(keyTexts(m_sandbox->getShortCut(otherId).currentKeySeqs()), otherKeys.join(QStringLiteral("; ")));
    // The same command stays selected and shows its keys, the new one last.
    QCOMPARE(currentId(), gUndo);
    QCOMPARE(shownKeys(), undoKeys);
    // Undo starts with one key, so two expected keys mean the new one was taken and the line edit
    // is emptied. In refused rows the text stays for correction: "Shift+" is still there after the
    // incomplete key box.
    const bool accepted = undoKeys.size() == 2;
    QCOMPARE(edit->text(), accepted ? QString() : typed);
    // Nothing reaches the registry before the dialog applies the sandbox.
    QCOMPARE(registry()->getShortCutByID(gUndo).currentKeySeqs(), keyList("Ctrl+Z"));
}

void TestShortCutEditor::removeKeys()
{
    select(gUndo);
    // F12 is free, so it is added without a question and there are two keys to remove from.
    QTest::keyClick(part<ShortCutLineEdit>("scLineEdit"), Qt::Key_F12);
    QTest::mouseClick(part<QPushButton>("assignButton"), Qt::LeftButton);
    QCOMPARE(shownKeys(), (QStringList {"Ctrl+Z", "F12"}));
    auto *list = part<QListWidget>("listWidget");
    auto *remove = part<QPushButton>("removeButton");

    // Nothing selected: nothing removed.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(shownKeys(), (QStringList {"Ctrl+Z", "F12"}));
    // Row 1 is F12. Removing the last row first shows that the selected key goes, not simply the
    // first one.
    list->item(1)->setSelected(true);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(shownKeys(), QStringList {"Ctrl+Z"});
    QCOMPARE(m_sandbox->getShortCut(gUndo).currentKeySeqs(), keyList("Ctrl+Z"));
    QCOMPARE(currentId(), gUndo);
    // One key is left, so the button stays; it is hidden only once the list is empty.
    QVERIFY(remove->isVisible());
    list->item(0)->setSelected(true);
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(shownKeys().isEmpty());
    QVERIFY(m_sandbox->getShortCut(gUndo).currentKeySeqs().isEmpty());
    // No keys, nothing to remove.
    QVERIFY(remove->isHidden());
    QCOMPARE(currentId(), gUndo);
}

// A reserved command's keys cannot be edited; it may still go on the toolbar.
void TestShortCutEditor::reservedCommand()
{
    select(gQuit);
    QCOMPARE(shownKeys(), QStringList {"Ctrl+Q"});
    QVERIFY(!part<ShortCutLineEdit>("scLineEdit")->isEnabled());
    QVERIFY(!part<QPushButton>("assignButton")->isEnabled());
    QVERIFY(!part<QPushButton>("removeButton")->isEnabled());
    QVERIFY(!part<QListWidget>("listWidget")->isEnabled());
    auto *box = part<QCheckBox>("addToButton");
    QVERIFY(box->isVisible() && box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    // The click is written to the sandbox at once, without waiting for an apply.
    QVERIFY(m_sandbox->getShortCut(gQuit).onToolbar);
    QCOMPARE(currentId(), gQuit);
    QVERIFY(box->isChecked());

    // Moving to an ordinary command enables the controls again, so the state follows the
    // selection.
    select(gRedo);
    QVERIFY(part<ShortCutLineEdit>("scLineEdit")->isEnabled());
    QVERIFY(part<QListWidget>("listWidget")->isEnabled());
}

void TestShortCutEditor::checkBoxVisibility()
{
    // Changes the sandbox's own record through the map, before the command is selected, so that
    // the selection is what brings the new value to the check box.
    m_sandbox->getShortCutMap()[gRedo].allowOnToolbar = false;
    select(gRedo);
    QVERIFY(part<QCheckBox>("addToButton")->isHidden());
    select(gUndo);
    QVERIFY(part<QCheckBox>("addToButton")->isVisible());

    // Without a toolbar the box is hidden for all three, including Undo and Quit, for which it is
    // shown when a toolbar exists.
    build(false);
    for (const QString &id : {gUndo, gRedo, gQuit}) {
        select(id);
        QVERIFY(part<QCheckBox>("addToButton")->isHidden());
    }
}

void TestShortCutEditor::markForTheToolbar()
{
    select(gRedo);
    QTest::mouseClick(part<QCheckBox>("addToButton"), Qt::LeftButton);
    QVERIFY(m_sandbox->getShortCut(gRedo).onToolbar);
    QCOMPARE(currentId(), gRedo);
    select(gUndo);
    // Undo starts on the toolbar, so the same click that marked Redo takes Undo off.
    QTest::mouseClick(part<QCheckBox>("addToButton"), Qt::LeftButton);
    QVERIFY(!m_sandbox->getShortCut(gUndo).onToolbar);
    // Up to here only the sandbox has changed. Applying carries both marks to the live toolbar and
    // stores its commands as a list of ids, leaving Redo alone in each.
    m_sandbox->applyChanges();
    QCOMPARE(m_toolbar->actions(), QList<QAction *> {registry()->getAction(gRedo)});
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(QStringList {gRedo}));
}

// Reset gives every command its default keys and takes every command off the toolbar; the
// dialog's apply then leaves the toolbar without command buttons.
void TestShortCutEditor::resetThenApplyEmptiesTheToolbar()
{
    // Gives Redo the key F11 in place of its default Ctrl+Y, so the reset has something to undo.
    // The second build() is needed because the sandbox from init() was created before this change.
    registry()->setAction(gRedo, "Redo", "Repeats last reverted action", QIcon(), keyList("F11"));
    build(true);
    select(gUndo);
    QTest::keyClick(part<ShortCutLineEdit>("scLineEdit"), Qt::Key_F12);
    QTest::mouseClick(part<QPushButton>("assignButton"), Qt::LeftButton);
    QCOMPARE(m_sandbox->getShortCut(gUndo).currentKeySeqs(), keyList("Ctrl+Z; F12"));

    // Both spies start after the key was added, so they count only what reset() causes.
    QSignalSpy changed(m_sandbox.get(), &ShortCutsSandbox::shortCutsChanged);
    QSignalSpy resets(part<QTreeView>("treeView")->model(), &QAbstractItemModel::modelReset);
    m_editor->reset();
    // The reset reaches the tree as a single model reset, without a shortCutsChanged signal. A
    // model reset makes a view lose its current row, so the checks that follow show that the
    // editor selects Undo again and refreshes its keys.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(currentId(), gUndo);
    QCOMPARE(shownKeys(), QStringList {"Ctrl+Z"});
    // build() had put Undo on the toolbar, so the clear box is the work of the reset.
    QVERIFY(!part<QCheckBox>("addToButton")->isChecked());
    for (const ShortCut &record : m_sandbox->getShortCutList()) {
        QVERIFY(!record.onToolbar);
        QCOMPARE(record.currentKeySeqs(), record.defaultKeySeqs());
    }

    m_sandbox->applyChanges();
    QVERIFY(m_toolbar->actions().isEmpty());
    // An invalid value means the key is absent from the settings, which differs from a stored
    // empty list.
    QVERIFY(!Settings::instance()->value(toolbarKey(1)).isValid());
    // Redo is back at its default keys, so no override is stored for it; its action gets Ctrl+Y
    // instead of F11.
    QVERIFY(!Settings::instance()->value(overrideKey(gRedo)).isValid());
    QCOMPARE(registry()->getAction(gRedo)->shortcuts(), keyList("Ctrl+Y"));
}

// Names of commands are users' texts (predefined markers): shown and asked about as typed.
void TestShortCutEditor::namesArePlainText()
{
    // Built with a null action, so id, name and description are filled in by hand.
    ShortCut marker(keyList("Ctrl+F12"), nullptr);
    marker.commandId = QStringLiteral("markers/predefined_1");
    marker.commandName = QStringLiteral("<b>Goal</b> & <i>save</i>");
    marker.commandDescription = QStringLiteral("<img src=\"x\">");
    m_sandbox->setShortCut(marker);
    select(marker.id());
    // text() returns the string as it was set, whatever the label draws. The format checks that
    // follow matter more: in QLabel's automatic mode this name would be drawn as bold and italic
    // text without its tags.
    QCOMPARE(part<QLabel>("nameLabel")->text(), marker.name());
    QCOMPARE(part<QLabel>("nameLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(part<QLabel>("descLabel")->textFormat(), Qt::PlainText);
    // With no action there is no icon, and the picture of the command selected before must not
    // remain.
    QVERIFY(part<QLabel>("iconLabel")->pixmap(Qt::ReturnByValue).isNull());

    select(gUndo);
    QTest::keyClick(part<ShortCutLineEdit>("scLineEdit"), Qt::Key_F12, Qt::ControlModifier);
    // Only the wording is of interest here, so the key is left with the marker.
    m_calls.answerNext(QMessageBox::No);
    QTest::mouseClick(part<QPushButton>("assignButton"), Qt::LeftButton);
    QCOMPARE(m_calls.boxes().size(), 1);
    // The name appears in the question with its tags and ampersand as typed, neither escaped nor
    // shortened.
    QCOMPARE(m_calls.boxes().first().text,
        QStringLiteral(
            "Ctrl+F12 is currently assigned to \"<b>Goal</b> & <i>save</i>\".\nDo you want to replace it? "));
}

// A command the sandbox holds without an action yet (a predefined marker added on the same
// dialog) still holds its keys: taking one asks, and moves it.
void TestShortCutEditor::keysOfCommandsNotYetApplied()
{
    ShortCut marker(keyList("Ctrl+F12"), nullptr);
    marker.commandId = QStringLiteral("markers/predefined_2");
    marker.commandName = QStringLiteral("Goal");
    // The marker is put in the sandbox only; the registry is not told of it. A search for the
    // key's owner through registered actions alone would find Ctrl+F12 free.
    m_sandbox->setShortCut(marker);
    select(gUndo);
    QTest::keyClick(part<ShortCutLineEdit>("scLineEdit"), Qt::Key_F12, Qt::ControlModifier);
    m_calls.answerNext(QMessageBox::Yes);
    QTest::mouseClick(part<QPushButton>("assignButton"), Qt::LeftButton);
    QCOMPARE(m_calls.boxes().size(), 1);
    QVERIFY(m_sandbox->getShortCut(marker.id()).currentKeySeqs().isEmpty());
    QCOMPARE(m_sandbox->getShortCut(gUndo).currentKeySeqs(), keyList("Ctrl+Z; Ctrl+F12"));
    // After the move a search by key leads to Undo, so the key has one owner and the marker no
    // longer answers to it.
    QCOMPARE(m_sandbox->getShortCutByKey(keyList("Ctrl+F12").first()).id(), gUndo);
}

// Generates main() with the application object the widgets need. The class is declared in this
// source file, so the moc output has to be included after it for the slots to be found and run.
QTEST_MAIN(TestShortCutEditor)
#include "tst_editor.moc"
