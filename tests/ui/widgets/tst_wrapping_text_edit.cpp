// The wrapping text entries: what each key does to the shown text, the committed text and the
// signals, the commit when the focus leaves, and the focus moved by Tab.
#include "TextEditsTestSupport.h"

#include "ui/widgets/WrappingTextEdit.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Either entry, seen through what both have.
struct Entry
{
    // Builds one of the two entry types and fills the same five members for it, so the tests below
    // run one body for both kinds.
    explicit Entry(bool yetAnother)
    {
        // Each branch keeps the pointer in its own type for the spy and the closures. A QTextEdit
        // pointer has no editingFinished or committedText to offer, and as QTextEdit::setText is
        // not virtual, a call through it would be bound to the base class.
        if (yetAnother) {
            auto *edit = new YetAnotherWrappingTextEdit;
            window = std::make_unique<EntryWindow>(edit);
            this->edit = edit;
            spy = std::make_unique<QSignalSpy>(edit, &YetAnotherWrappingTextEdit::editingFinished);
            setText = [edit](const QString &text) { edit->setText(text); };
            committed = [edit] { return edit->committedText(); };
        } else {
            auto *edit = new WrappingTextEdit;
            window = std::make_unique<EntryWindow>(edit);
            this->edit = edit;
            spy = std::make_unique<QSignalSpy>(edit, &WrappingTextEdit::editingFinished);
            setText = [edit](const QString &text) { edit->setText(text); };
            committed = [edit] { return edit->committedText(); };
        }
    }

    // Members are destroyed in reverse order, so the spy and the closures go before the window
    // that was built around the edit. Keep window first.
    std::unique_ptr<EntryWindow> window;
    QTextEdit *edit = nullptr;
    std::unique_ptr<QSignalSpy> spy;
    // Forwards to the setText of the concrete entry class, not to the one of QTextEdit.
    std::function<void(const QString &)> setText;
    std::function<QString()> committed;
};

} // namespace

// Qt Test runs a slot whose name has a _data partner once for each row of that partner, and the
// other slots once. Every run builds its own entry, so no text or signal count carries over from
// one row to the next.
class TestWrappingTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void tabMovesTheFocus_data();
    void tabMovesTheFocus();
    void setTextCommitsWithoutSignal_data();
    void setTextCommitsWithoutSignal();
    void ownContextMenuIsNoLeaving();
    void setTextIsPlain();
    void accessibleNames();
};

// A row is one short session at the keyboard: start is set, typed is entered, key is pressed
// presses times, typedAfter is entered, and the focus may leave. The last three columns give the
// state expected after all of that.
void TestWrappingTextEdit::keys_data()
{
    QTest::addColumn<bool>("yetAnother");
    QTest::addColumn<QString>("start"); // set before typing
    QTest::addColumn<QString>("typed");
    // Rows with key 0 also have presses 0, so the zero never reaches keyClick as a key.
    QTest::addColumn<int>("key"); // 0: none
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("typedAfter");
    QTest::addColumn<bool>("leave"); // the focus moves to the next field at the end
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("committed");
    // Counts editingFinished over the whole session, from Return and from leaving together.
    QTest::addColumn<int>("signals");

    // These have the exact type of the modifiers column. Qt Test checks the type of each value
    // streamed into a row, so a bare Qt::ShiftModifier, which is an enum value and not a flags
    // object, has to be wrapped as some rows do.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Spaces at both ends make trimming visible: the entry goes on showing "  word  " while the
    // committed text becomes "word".
    const QString word = QStringLiteral("  word  ");
    for (bool yetAnother : {false, true}) {
        // The prefix keeps the row names apart, as both kinds go through the same list.
        const QByteArray kind = yetAnother ? "yet another: " : "wrapping: ";
        // Returns a pointer because a plain auto return type would drop the reference and try to
        // copy the QTestData, which cannot be copied. Hence the star in front of each row.
        auto row = [&](const char *name) { return &QTest::newRow((kind + name).constData()); };
        // The two kinds differ in what leaving does. Typing "word", Return, "s" and then leaving
        // gives two signals and commits "words" in a WrappingTextEdit, but one signal and "word"
        // in a YetAnotherWrappingTextEdit. Leaving counts as a change only if the trimmed text
        // differs from the committed one: "a " after "a" gives no signal in either. Return, by
        // contrast, signals even on an unchanged or empty text.
        const int leftBehind = yetAnother ? 0 : 1; // signals of a changed text left by the focus

        // The spaces stay shown; only the committed text is trimmed.
        *row("return") << yetAnother << "" << word << int(Qt::Key_Return) << none << 1 << "" << false << word << "word"
                       << 1;
        *row("keypad enter") << yetAnother << "" << word << int(Qt::Key_Enter) << keypad << 1 << "" << false << word
                             << "word" << 1;
        *row("shift+return") << yetAnother << "" << word << int(Qt::Key_Return)
                             << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << "" << false << word << "word" << 1;
        *row("alt+return") << yetAnother << "" << word << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier)
                           << 1 << "" << false << word << "word" << 1;
        *row("return twice") << yetAnother << ""
                             << "word" << int(Qt::Key_Return) << none << 2 << "" << false << "word"
                             << "word" << 2;
        *row("return on an unchanged text") << yetAnother << "word"
                                            << "" << int(Qt::Key_Return) << none << 1 << "" << false << "word"
                                            << "word" << 1;
        *row("return on an empty field") << yetAnother << ""
                                         << "" << int(Qt::Key_Return) << none << 1 << "" << false << ""
                                         << "" << 1;
        *row("return then leave") << yetAnother << "" << word << int(Qt::Key_Return) << none << 1 << "" << true << word
                                  << "word" << 1;
        *row("typing after return, then leave") << yetAnother << ""
                                                << "word" << int(Qt::Key_Return) << none << 1 << "s" << true << "words"
                                                << (yetAnother ? "word" : "words") << 1 + leftBehind;

        // Control makes a new line, whatever else is held, and commits nothing.
        *row("ctrl+return") << yetAnother << ""
                            << "one" << int(Qt::Key_Return) << ctrl << 1 << "two" << false << "one\ntwo"
                            << "" << 0;
        *row("ctrl+keypad enter") << yetAnother << ""
                                  << "one" << int(Qt::Key_Enter) << (ctrl | keypad) << 1 << "two" << false << "one\ntwo"
                                  << "" << 0;
        *row("ctrl+shift+return") << yetAnother << ""
                                  << "one" << int(Qt::Key_Return)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 1 << "two"
                                  << false << "one\ntwo"
                                  << "" << 0;
        *row("ctrl+return twice") << yetAnother << ""
                                  << "one" << int(Qt::Key_Return) << ctrl << 2 << "" << false << "one\n\n"
                                  << "" << 0;
        *row("new line, then return") << yetAnother << ""
                                      << "" << int(Qt::Key_Return) << ctrl << 1 << "two\r" << false << "\ntwo"
                                      << "two" << 1;

        // Leaving the field.
        *row("leave with a new text") << yetAnother << ""
                                      << " word " << 0 << none << 0 << "" << true << " word "
                                      << (yetAnother ? "" : "word") << leftBehind;
        *row("leave with a space after the text set") << yetAnother << "a"
                                                      << " " << 0 << none << 0 << "" << true << "a "
                                                      << "a" << 0;
        *row("leave with a letter after the text set")
            << yetAnother << "a"
            << "b" << 0 << none << 0 << "" << true << "ab" << (yetAnother ? "a" : "ab") << leftBehind;
        *row("leave with only spaces typed") << yetAnother << ""
                                             << "   " << 0 << none << 0 << "" << true << "   "
                                             << "" << 0;
        *row("leave unchanged") << yetAnother << "word"
                                << "" << 0 << none << 0 << "" << true << "word"
                                << "word" << 0;
    }
}

// Plays the row's session on a fresh entry and compares the result with the last three columns.
void TestWrappingTextEdit::keys()
{
    QFETCH(bool, yetAnother);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, presses);
    QFETCH(QString, typedAfter);
    QFETCH(bool, leave);

    Entry entry(yetAnother);
    QVERIFY(entry.window->showActive());
    // The spy is already listening, so a signal sent by setText would be added to the row's count
    // and fail it.
    entry.setText(start);
    entry.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), entry.edit);
    // Typing goes in at the cursor. With the cursor in front of the start text "a", typing "b"
    // would show "ba" and not the expected "ab".
    entry.edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(entry.edit, typed);
    for (int press = 0; press < presses; ++press)
        QTest::keyClick(entry.edit, Qt::Key(key), modifiers);
    // A carriage return typed is a Return.
    for (const QChar c : typedAfter) {
        // In the row "new line, then return" the text after Ctrl+Return is "two\r": the letters
        // make "\ntwo", and the final Return commits it trimmed to "two" with one signal.
        if (c == QLatin1Char('\r'))
            QTest::keyClick(entry.edit, Qt::Key_Return);
        else
            QTest::keyClick(entry.edit, c.toLatin1());
    }
    // Moves the focus directly, without a Tab key event, so these rows test the leaving alone.
    // tabMovesTheFocus covers the key.
    if (leave) {
        entry.window->after->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), entry.window->after);
    }

    QTEST(entry.edit->toPlainText(), "shown");
    QTEST(entry.committed(), "committed");
    // QTEST compares a value with a column of the same type, so the count is made an int like the
    // signals column.
    QTEST(int(entry.spy->count()), "signals");
    // Return never moves the focus.
    if (!leave)
        QCOMPARE(QApplication::focusWidget(), entry.edit);
}

// Going back is tested in two forms, since Shift+Tab can arrive as Key_Backtab or as Key_Tab with
// Shift held.
void TestWrappingTextEdit::tabMovesTheFocus_data()
{
    QTest::addColumn<bool>("yetAnother");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("forward");

    for (bool yetAnother : {false, true}) {
        const QByteArray kind = yetAnother ? "yet another: " : "wrapping: ";
        QTest::newRow((kind + "tab").constData()) << yetAnother << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << true;
        QTest::newRow((kind + "backtab").constData())
            << yetAnother << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow((kind + "shift+tab").constData())
            << yetAnother << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }
}

// Tab has to leave the entry and not be typed into it, which is what a QTextEdit does with it by
// default.
void TestWrappingTextEdit::tabMovesTheFocus()
{
    QFETCH(bool, yetAnother);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, forward);

    Entry entry(yetAnother);
    QVERIFY(entry.window->showActive());
    entry.setText(QStringLiteral("word"));
    entry.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), entry.edit);
    entry.edit->moveCursor(QTextCursor::End);
    QTest::keyClick(entry.edit, Qt::Key(key), modifiers);
    // The entry window holds a neighbour on either side of the entry, so the direction can be told
    // from which of the two gets the focus.
    QCOMPARE(QApplication::focusWidget(), forward ? entry.window->after : entry.window->before);
    // An inserted tab character would show up here as "word\t".
    QCOMPARE(entry.edit->toPlainText(), QStringLiteral("word"));
    // The text is still the one set, so leaving has nothing to commit in either kind.
    QCOMPARE(entry.spy->count(), 0);
}

void TestWrappingTextEdit::setTextCommitsWithoutSignal_data()
{
    QTest::addColumn<bool>("yetAnother");
    QTest::newRow("wrapping") << false;
    QTest::newRow("yet another") << true;
}

// The text set becomes the committed text as given, spaces and all, and is shown as it is.
void TestWrappingTextEdit::setTextCommitsWithoutSignal()
{
    QFETCH(bool, yetAnother);
    Entry entry(yetAnother);
    QVERIFY(entry.window->showActive());
    entry.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), entry.edit);
    // Leaves typed text that is not yet committed, with the focus still in the entry. The setText
    // that follows must replace it without committing or signalling it first.
    QTest::keyClicks(entry.edit, QStringLiteral("typed"));
    entry.setText(QStringLiteral(" set "));
    QCOMPARE(entry.edit->toPlainText(), QStringLiteral(" set "));
    QCOMPARE(entry.committed(), QStringLiteral(" set "));
    QCOMPARE(entry.spy->count(), 0);
}

// The entry's own context menu takes the focus for a while: the user has not left the entry.
// Once the focus really leaves, the text is committed once.
void TestWrappingTextEdit::ownContextMenuIsNoLeaving()
{
    // Only the WrappingTextEdit is used: it is the kind that commits on leaving, so a focus loss
    // wrongly taken for leaving would show in its signal count.
    Entry entry(false);
    QVERIFY(entry.window->showActive());
    entry.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), entry.edit);
    QTest::keyClicks(entry.edit, QStringLiteral("Goal by 9"));

    QWidget *viewport = entry.edit->viewport();
    const QPoint at = viewport->rect().center();
    // The event goes to the viewport, where a right click on a scroll area arrives. sendEvent
    // works synchronously, so the menu must open without an event loop of its own, or the checks
    // below would not be reached before it closes.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menuEvent);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QCOMPARE(entry.spy->count(), 0);
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(QApplication::focusWidget(), entry.edit);
    // Checked again after the focus has come back: neither opening nor closing the menu may
    // commit, so the committed text is still empty.
    QCOMPARE(entry.spy->count(), 0);
    QCOMPARE(entry.committed(), QString());

    // Another window's popup is leaving the entry.
    QMenu other;
    // This menu does not belong to the entry, so its popup must commit the typed text at once,
    // while it is still open.
    other.addAction(QStringLiteral("Other"));
    other.popup(entry.window->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(QApplication::activePopupWidget() == &other);
    QCOMPARE(entry.spy->count(), 1);
    QCOMPARE(entry.committed(), QStringLiteral("Goal by 9"));
    other.close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The window has to be active again before the focus can be moved inside it.
    QVERIFY(entry.window->showActive());

    entry.window->after->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), entry.window->after);
    // Still one signal: the popup has already committed "Goal by 9", and the text has not changed
    // since.
    QCOMPARE(entry.spy->count(), 1);
}

// Text that looks like markup is shown as written.
void TestWrappingTextEdit::setTextIsPlain()
{
    WrappingTextEdit edit;
    // QTextEdit::setText guesses the format and would take this for HTML. toPlainText would then
    // give "bold &", without the tags and with the entity resolved.
    const QString markup = QStringLiteral("<b>bold</b> &amp;");
    edit.setText(markup);
    QCOMPARE(edit.toPlainText(), markup);
    YetAnotherWrappingTextEdit other;
    other.setText(markup);
    QCOMPARE(other.toPlainText(), markup);
    // Also when set through the base class's slot by name, as forms and delegates do.
    QVERIFY(QMetaObject::invokeMethod(&edit, "setText", Q_ARG(QString, QStringLiteral("<i>x</i>"))));
    // invokeMethod looks the name up in the object's own class before its bases, so the entry's
    // setText must be known to the meta-object system. Otherwise the base slot would run and show
    // just "x".
    QCOMPARE(edit.toPlainText(), QStringLiteral("<i>x</i>"));
    // The call by name has to commit as well, not merely show the text.
    QCOMPARE(edit.committedText(), QStringLiteral("<i>x</i>"));
}

// The entries must bring a name for screen readers themselves, as none is set on them here.
void TestWrappingTextEdit::accessibleNames()
{
    WrappingTextEdit edit;
    YetAnotherWrappingTextEdit other;
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (QWidget *widget : {static_cast<QWidget *>(&edit), static_cast<QWidget *>(&other)}) {
        // Qt owns the returned interface and keeps it in its cache, so it is not deleted here.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
    }
}

QTEST_MAIN(TestWrappingTextEdit)
#include "tst_wrapping_text_edit.moc"
