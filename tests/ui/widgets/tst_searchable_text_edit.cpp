// The searchable text edits: the find bar's parts and keys, the count with overlapping matches,
// the marks painted by the highlighter agreeing with the count whatever the search holds,
// find next and previous, what closing the bar does in each, tool tips and focus.
#include "TextEditsTestSupport.h"

#include "ui/widgets/Highlighter.h"
#include "ui/widgets/SearchableTextCount.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Marks = QList<QPair<int, int>>; // start in the document, length

// Either searchable edit, seen through what both have.
struct Searchable
{
    // The tests reach the two widget classes through the same pointers and function objects, so
    // one test body serves both. The local widget keeps the concrete type for the lambdas and
    // hides the member of that name, hence this->widget.
    explicit Searchable(bool yetAnother)
    {
        if (yetAnother) {
            auto *widget = new YetAnotherSearchableTextEdit;
            yet = widget;
            edit = widget->textEdit();
            toggle = [widget] { widget->toggleFindUI(); };
            showUI = [widget](bool show) { widget->showUI(show); };
            setText = [widget](const QString &text) { widget->setText(text); };
            toText = [widget] { return widget->toText(); };
            this->widget = widget;
        } else {
            auto *widget = new SearchableTextEdit;
            plain = widget;
            edit = widget->textEdit();
            toggle = [widget] { widget->toggleFindUI(); };
            showUI = [widget](bool show) { widget->showUI(show); };
            setText = [widget](const QString &text) { widget->setText(text); };
            toText = [widget] { return widget->toText(); };
            this->widget = widget;
        }
        window = std::make_unique<EntryWindow>(widget);
        // The first line edit and the first label found are taken, which holds as long as the
        // widget has one of each. A second one would make this choice depend on the order of the
        // children.
        field = widget->findChild<QLineEdit *>();
        count = widget->findChild<QLabel *>();
        // The buttons are told apart by their captions. A caption that changes leaves its pointer
        // null, which parts() checks before anything is read from the buttons.
        for (QPushButton *button : widget->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("<"))
                previous = button;
            else if (button->text() == QLatin1String(">"))
                next = button;
            else if (button->text() == QLatin1String("x"))
                close = button;
        }
    }

    // The stretches the highlighter marked, in document positions.
    Marks marks() const
    {
        // The highlighter's formats lie in each block's layout and not in the document's own
        // character formats, so they are read from there. Their starts count from the block: in
        // "ab\none" a mark on "one" starts at 0 in a block at position 3, and is listed as 3.
        Marks result;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                // Only ranges with the highlighter's green background count; a range formatted in
                // another way is passed over.
                if (range.format.background() == QBrush(QColor(0x00, 0xff, 0x00)))
                    result.append({block.position() + range.start, range.length});
            }
        }
        return result;
    }

    // Typed into the shown field, as a user does.
    void search(const QString &text)
    {
        // Toggling a bar that is open would close it, so this happens only when the field is
        // hidden. isHidden() asks for the widget's own state, which also works in tests that never
        // show the window.
        if (field->isHidden())
            toggle();
        // The old search goes with one Backspace over the selection, so an empty text leaves the
        // field empty. The new one arrives letter by letter as key events, and the field's length
        // limit applies to it as to a user's typing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    QString selected() const { return edit->textCursor().selectedText(); }
    int selectionStart() const { return edit->textCursor().selectionStart(); }

    // Owned here, so each Searchable takes its window along when a test row ends.
    std::unique_ptr<EntryWindow> window;
    QWidget *widget = nullptr;
    // Just one of plain and yet is set, the other stays null. They are for what the function
    // objects below don't cover, such as connecting to a signal of the concrete class.
    SearchableTextEdit *plain = nullptr;
    YetAnotherSearchableTextEdit *yet = nullptr;
    QTextEdit *edit = nullptr;
    QLineEdit *field = nullptr;
    QLabel *count = nullptr;
    QPushButton *previous = nullptr;
    QPushButton *next = nullptr;
    QPushButton *close = nullptr;
    std::function<void()> toggle;
    std::function<void(bool)> showUI;
    std::function<void(const QString &)> setText;
    std::function<QString()> toText;
};

// Where the search text occurs, as written, ignoring case, and not overlapping.
Marks literal(const QString &text, const QString &search)
{
    // The positions can be compared with marks() because a line break takes one place in the
    // document, as "\n" does in the text. A text with "\r\n" would put the two out of step.
    Marks result;
    // The search must not be empty: it would be found at every place with a step of 0, and the
    // loop would not end. Stepping over the whole match finds "aa" once in "aaa", where the count
    // says 2, so this suits only searches whose matches don't overlap.
    for (int at = text.indexOf(search, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(search, at + search.size(), Qt::CaseInsensitive))
        result.append({at, search.size()});
    return result;
}

// The column's name must be the one the tests give to QFETCH. Each test using this table runs once
// for either widget.
void bothKinds()
{
    QTest::addColumn<bool>("yetAnother");
    QTest::newRow("searchable") << false;
    QTest::newRow("yet another") << true;
}

} // namespace

// QtTest calls a slot ending in _data first and then runs the test of that name once for each row.
// The widget tests build a new Searchable each time, so no search, mark or focus setting is
// carried from one row to the next by the fixture.
class TestSearchableTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void parts_data() { bothKinds(); }
    void parts();
    void count_data();
    void count();
    void countMatches_data();
    void countMatches();
    void highlightAgreesWithCount_data();
    void highlightAgreesWithCount();
    void marksOverALongText_data() { bothKinds(); }
    void marksOverALongText();
    void emptySearchClearsAll_data() { bothKinds(); }
    void emptySearchClearsAll();
    void countFollowsTheText_data() { bothKinds(); }
    void countFollowsTheText();
    void fieldTakesAtMost32_data() { bothKinds(); }
    void fieldTakesAtMost32();
    void ctrlFOpensAndCloses_data();
    void ctrlFOpensAndCloses();
    void findNextAndPrevious_data();
    void findNextAndPrevious();
    void findWhileHidden_data() { bothKinds(); }
    void findWhileHidden();
    void closing_data();
    void closing();
    void showUIMovesNothing_data() { bothKinds(); }
    void showUIMovesNothing();
    void toolTipsStopHere_data() { bothKinds(); }
    void toolTipsStopHere();
    void focusGoesToTheText();
    void returnEndsTheEntry_data() { bothKinds(); }
    void returnEndsTheEntry();
    void highlighterOnItsOwn();
};

void TestSearchableTextEdit::parts()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    // All five parts must have been found before the checks below read from them.
    QVERIFY(s.field && s.count && s.previous && s.next && s.close);
    QVERIFY(s.widget->autoFillBackground());
    QCOMPARE(s.field->maxLength(), 32);
    QCOMPARE(s.previous->toolTip(), QStringLiteral("Ctrl+Shift+<"));
    QCOMPARE(s.next->toolTip(), QStringLiteral("Ctrl+Shift+>"));
    QCOMPARE(s.close->toolTip(), QStringLiteral("Close"));
    // Before a search the label is empty; "0 results found" is kept for a search that found
    // nothing.
    QVERIFY(s.count->text().isEmpty());
    QVERIFY(yetAnother ? qobject_cast<YetAnotherWrappingTextEdit *>(s.edit) != nullptr
                       : qobject_cast<WrappingTextEdit *>(s.edit) != nullptr);

    // The bar over the text and the count under it, all without margins or spacing.
    auto *layout = qobject_cast<QVBoxLayout *>(s.widget->layout());
    // The casts give null for another kind of layout, and QVERIFY then leaves the test before the
    // pointer is used.
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->count(), 3);
    auto *bar = qobject_cast<QHBoxLayout *>(layout->itemAt(0)->layout());
    QVERIFY(bar);
    QCOMPARE(bar->contentsMargins(), QMargins());
    QCOMPARE(bar->spacing(), 0);
    QCOMPARE(bar->count(), 4);
    QCOMPARE(bar->itemAt(0)->widget(), s.field);
    QCOMPARE(bar->itemAt(1)->widget(), s.previous);
    QCOMPARE(bar->itemAt(2)->widget(), s.next);
    QCOMPARE(bar->itemAt(3)->widget(), s.close);
    QCOMPARE(layout->itemAt(1)->widget(), s.edit);
    QCOMPARE(layout->itemAt(2)->widget(), s.count);

    // The bar starts hidden.
    for (QWidget *part : {static_cast<QWidget *>(s.field), static_cast<QWidget *>(s.previous),
             static_cast<QWidget *>(s.next), static_cast<QWidget *>(s.close), static_cast<QWidget *>(s.count)})
        QVERIFY(part->isHidden());
    QVERIFY(!s.edit->isHidden());

    // Every field a user types into has a name.
    for (QWidget *typedInto : {static_cast<QWidget *>(s.field), static_cast<QWidget *>(s.edit)}) {
        // The name is asked of the accessibility interface, which is what a screen reader sees,
        // and not only of the widget's property.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(typedInto);
        QVERIFY(accessible);
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
    }
    QCOMPARE(s.field->accessibleName(), QStringLiteral("Find"));
}

void TestSearchableTextEdit::count_data()
{
    QTest::addColumn<bool>("yetAnother");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("label");

    for (bool yetAnother : {false, true}) {
        // The prefix keeps the row names apart, as each name is used for both widgets.
        const QByteArray kind = yetAnother ? "yet another: " : "searchable: ";
        // Returns the address of the new row, so that the caller can go on streaming the other
        // columns into *row(...). The row has its first column already, and QtTest copies the
        // name, so the joined temporary may go.
        auto row = [&](const char *name) { return &(QTest::newRow((kind + name).constData()) << yetAnother); };
        *row("mixed case") << "Goal, goal and GOAL."
                           << "goal"
                           << "3 results found";
        *row("overlapping pair in three") << "aaa"
                                          << "aa"
                                          << "2 results found";
        *row("overlapping pair in four") << "xaaaax"
                                         << "AA"
                                         << "3 results found";
        *row("overlapping words") << "abababa"
                                  << "aba"
                                  << "3 results found";
        *row("none") << "Goal"
                     << "miss"
                     << "0 results found";
        *row("dot counted as written") << "a.b axb ayb"
                                       << "a.b"
                                       << "1 results found";
        *row("over lines") << "ab\nab\r\nab"
                           << "ab"
                           << "3 results found";
        *row("longer than the text") << "ab"
                                     << "abc"
                                     << "0 results found";
    }
}

void TestSearchableTextEdit::count()
{
    QFETCH(bool, yetAnother);
    QFETCH(QString, text);
    QFETCH(QString, search);
    Searchable s(yetAnother);
    s.setText(text);
    // The bar is opened and the search typed after the text is set, so the label checked here
    // comes from the search; countFollowsTheText() covers the other order.
    s.search(search);
    QTEST(s.count->text(), "label");
}

void TestSearchableTextEdit::countMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("count");

    // An empty search counts as nothing, not as a match at every position.
    QTest::newRow("empty search") << "abc"
                                  << "" << 0;
    QTest::newRow("empty text") << ""
                                << "a" << 0;
    QTest::newRow("one letter") << "banana"
                                << "A" << 3;
    // Overlapping matches start at every place with room for the whole search: 1000 - 2 + 1 = 999.
    QTest::newRow("run of one letter") << QString(1000, QLatin1Char('a')) << "aa" << 999;
    // The same sum with the longest search the field takes: 1000 - 32 + 1 = 969. Stepping over
    // whole matches would give 31.
    QTest::newRow("run, long search") << QString(1000, QLatin1Char('a')) << QString(32, QLatin1Char('a')) << 969;
    QTest::newRow("at both ends") << "abXYab"
                                  << "ab" << 2;
    // Case is ignored but "ß" is not taken for "ss", so "Straße" and "straße" count and "STRASSE"
    // doesn't.
    QTest::newRow("non-latin case") << QStringLiteral("Straße STRASSE straße") << QStringLiteral("STRAßE") << 2;
    // The search is text and not a pattern: it counts where these characters stand, at both ends,
    // and the run of "a" between them adds nothing.
    QTest::newRow("regular expression text") << "(a+)+$ aaaa (a+)+$"
                                             << "(a+)+$" << 2;
}

void TestSearchableTextEdit::countMatches()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QTEST(SearchableText::countMatches(text, search), "count");
}

void TestSearchableTextEdit::highlightAgreesWithCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");

    QTest::newRow("word") << "Goal, goal and GOAL."
                          << "goal";
    // Read as a pattern, the dot would also take "axb" and give 3 marks in place of 2. The rows
    // below do the same with other characters that mean something in a regular expression.
    QTest::newRow("dot") << "a.b axb a.b"
                         << "a.b";
    QTest::newRow("plus") << "1+1 11 111 1+1"
                          << "1+1";
    QTest::newRow("star") << "a*b aab b"
                          << "a*";
    QTest::newRow("question mark") << "why? why whyy"
                                   << "why?";
    QTest::newRow("brackets") << "[x] x [x]"
                              << "[x]";
    // As a pattern this would not even compile; as text it occurs twice.
    QTest::newRow("unbalanced bracket") << "[x x [x"
                                        << "[x";
    QTest::newRow("unbalanced parenthesis") << "f(x f(y) fx"
                                            << "f(";
    // As a pattern this would mark four single letters; as text it is one mark of three
    // characters.
    QTest::newRow("alternation") << "a|b a b"
                                 << "a|b";
    QTest::newRow("anchors") << "^a$ a ^a$"
                             << "^a$";
    // As a pattern "\d1" would mark "71" at the end; as text it stands only inside "path\d1".
    QTest::newRow("backslash class") << "path\\d1 d1 71"
                                     << "\\d1";
    QTest::newRow("backslash at the end") << "C:\\ C:"
                                          << "C:\\";
    QTest::newRow("braces") << "a{2} aa"
                            << "a{2}";
    // As a pattern this could backtrack over the 40 letters for an exponential time, as the "b"
    // keeps the run from reaching the end. As text it occurs once, at position 42.
    QTest::newRow("catastrophic pattern") << QString(40, QLatin1Char('a')) + QStringLiteral("b (a+)+$") << "(a+)+$";
    // A search that holds "\E" would end a quotation made with "\Q" and "\E" too early, so
    // wrapping the search in these would not be enough.
    QTest::newRow("quote sequence") << "\\Q.\\E x"
                                    << "\\Q.\\E";
    // The second match lies in the second block, at position 4 of the document, which checks that
    // the block's position is added.
    QTest::newRow("over lines") << "x.y\nx.y\nxzy"
                                << "x.y";
    // The pattern would match everything; as text it is not there, so there are no marks and the
    // label says 0.
    QTest::newRow("no match") << "text"
                              << ".*";
}

// The marks are the places where the search text occurs as written, as many as counted.
void TestSearchableTextEdit::highlightAgreesWithCount()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    for (bool yetAnother : {false, true}) {
        Searchable s(yetAnother);
        s.setText(text);
        s.search(search);
        // The expected marks come from a plain search of the text, independent of the highlighter
        // and the counter. Both must agree with it, which works because no search in these rows
        // can overlap itself in its text.
        const Marks expected = literal(text, search);
        QCOMPARE(s.marks(), expected);
        QCOMPARE(s.count->text(), QStringLiteral("%1 results found").arg(expected.size()));
        QCOMPARE(SearchableText::countMatches(text, search), expected.size());
    }
}

// Marks far apart in a long text (more than five hundred lines between them) come and go with
// the search, are laid out where they are, and follow edits of the text.
void TestSearchableTextEdit::marksOverALongText()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    QStringList lines;
    for (int i = 0; i < 3000; ++i) {
        // The matches lie in the first and last lines, close together and far apart. They are
        // written with a capital while the search is in lower case, so ignoring case is tested as
        // well.
        const bool alpha = i == 0 || i == 10 || i == 1500 || i == 2999;
        // These lines differ from those with "Alpha", so the second search has to clear each old
        // mark and set new ones elsewhere.
        const bool beta = i == 5 || i == 2000;
        lines << QStringLiteral("line %1%2%3").arg(i).arg(alpha ? " Alpha" : "").arg(beta ? " beta" : "");
    }
    const QString text = lines.join(QLatin1Char('\n'));
    s.setText(text);
    QTextDocument *const document = s.edit->document();

    s.search(QStringLiteral("alpha"));
    QCOMPARE(s.marks(), literal(text, QStringLiteral("alpha")));
    QCOMPARE(s.marks().size(), 4);
    // A block without a layout has an empty rectangle, so this shows that the marked lines have
    // been laid out, including those far below the visible part.
    for (const auto &mark : s.marks())
        QVERIFY(!document->documentLayout()->blockBoundingRect(document->findBlock(mark.first)).isEmpty());

    s.search(QStringLiteral("beta"));
    // The whole list is compared, so an "Alpha" mark left from the search before would fail here
    // too.
    QCOMPARE(s.marks(), literal(text, QStringLiteral("beta")));
    QCOMPARE(s.count->text(), QStringLiteral("2 results found"));

    // An edit breaks one match: the highlighter marks the changed block itself.
    QTextCursor cursor(document->findBlockByNumber(2000));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.deletePreviousChar();
    QCOMPARE(s.marks(), literal(s.edit->toPlainText(), QStringLiteral("beta")));
    QCOMPARE(s.marks().size(), 1);
    QCOMPARE(s.count->text(), QStringLiteral("1 results found"));

    // With an empty string, search() only clears the field, which must take away the last mark.
    s.search(QString());
    QVERIFY(s.marks().isEmpty());
}

void TestSearchableTextEdit::emptySearchClearsAll()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    s.setText(QStringLiteral("one two one"));
    s.search(QStringLiteral("one"));
    QCOMPARE(s.marks().size(), 2);
    QCOMPARE(s.count->text(), QStringLiteral("2 results found"));
    s.field->selectAll();
    // Deleting the search by key must empty the label and not leave "0 results found", and must
    // take both marks away.
    QTest::keyClick(s.field, Qt::Key_Backspace);
    QVERIFY(s.field->text().isEmpty());
    QVERIFY(s.count->text().isEmpty());
    QVERIFY(s.marks().isEmpty());
}

// Typing in the text counts again; the highlighter marks the changed block itself.
void TestSearchableTextEdit::countFollowsTheText()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    s.setText(QStringLiteral("one"));
    s.search(QStringLiteral("one"));
    QCOMPARE(s.count->text(), QStringLiteral("1 results found"));
    s.edit->setFocus();
    // Focus can arrive only once the window's events have been handled, so it is waited for and
    // not just checked.
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);
    // Setting the text leaves the cursor at the start, where the typing would give " ONEone". At
    // the end it gives "one ONE", with matches at 0 and 4.
    s.edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(s.edit, QStringLiteral(" ONE"));
    QCOMPARE(s.count->text(), QStringLiteral("2 results found"));
    QCOMPARE(s.marks(), (Marks {{0, 3}, {4, 3}}));
    // A match inside a word counts: "none" holds "one" at position 1. Text set by the program is
    // counted again just like typed text, with the search left as it was.
    s.setText(QStringLiteral("none here"));
    QCOMPARE(s.count->text(), QStringLiteral("1 results found"));
    s.setText(QStringLiteral("nothing"));
    QCOMPARE(s.count->text(), QStringLiteral("0 results found"));
    QVERIFY(s.marks().isEmpty());
}

void TestSearchableTextEdit::fieldTakesAtMost32()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    // The text has 42 characters, ten more than the field takes. The last ten key presses are
    // dropped, so the search is the first 32 and still matches once, with one mark of that length.
    const QString text = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEF");
    s.setText(text);
    s.search(text);
    QCOMPARE(s.field->text(), text.left(32));
    QCOMPARE(s.count->text(), QStringLiteral("1 results found"));
    QCOMPARE(s.marks(), (Marks {{0, 32}}));
}

void TestSearchableTextEdit::ctrlFOpensAndCloses_data()
{
    QTest::addColumn<bool>("yetAnother");
    // Each widget is closed once from either place, as the key press goes to a different child in
    // each case.
    QTest::addColumn<bool>("fromField"); // closing with the key pressed in the find field, else in the text
    for (bool yetAnother : {false, true}) {
        const QByteArray kind = yetAnother ? "yet another, " : "searchable, ";
        QTest::newRow((kind + "closed from the field").constData()) << yetAnother << true;
        QTest::newRow((kind + "closed from the text").constData()) << yetAnother << false;
    }
}

// Ctrl+F in the text opens the bar with the last search selected, so typing replaces it; the
// same key closes it again from the field or the text.
void TestSearchableTextEdit::ctrlFOpensAndCloses()
{
    QFETCH(bool, yetAnother);
    QFETCH(bool, fromField);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    s.setText(QStringLiteral("one two one"));
    s.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);

    // The key is sent to the text and not to the bar, so the edit has to pass it on to the widget.
    // The bar must have the focus right after it, without waiting.
    QTest::keyClick(s.edit, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(s.field->isVisible());
    QVERIFY(s.count->isVisible());
    QCOMPARE(QApplication::focusWidget(), s.field);
    QTest::keyClicks(s.field, QStringLiteral("one"));
    QCOMPARE(s.count->text(), QStringLiteral("2 results found"));
    // The shortcut must not type an "f" into the text, nor may the search end up there.
    QCOMPARE(s.toText(), QStringLiteral("one two one"));

    if (fromField) {
        QTest::keyClick(s.field, Qt::Key_F, Qt::ControlModifier);
    } else {
        s.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), s.edit);
        QTest::keyClick(s.edit, Qt::Key_F, Qt::ControlModifier);
    }
    QVERIFY(s.field->isHidden());
    QVERIFY(s.close->isHidden());
    QCOMPARE(s.toText(), QStringLiteral("one two one"));
    // Closing hides the field but keeps its text, which the next opening relies on.
    QCOMPARE(s.field->text(), QStringLiteral("one"));

    s.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);
    QTest::keyClick(s.edit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), s.field);
    // With the old search selected, typing "two" replaces it; otherwise the letters would be added
    // to "one" and nothing would be found.
    QCOMPARE(s.field->selectedText(), QStringLiteral("one"));
    QTest::keyClicks(s.field, QStringLiteral("two"));
    QCOMPARE(s.field->text(), QStringLiteral("two"));
    QCOMPARE(s.count->text(), QStringLiteral("1 results found"));
}

void TestSearchableTextEdit::findNextAndPrevious_data()
{
    QTest::addColumn<bool>("yetAnother");
    // The buttons and the keys must take the same steps, so both run through the same lists of
    // positions.
    QTest::addColumn<bool>("byKeys");
    for (bool yetAnother : {false, true}) {
        const QByteArray kind = yetAnother ? "yet another, " : "searchable, ";
        QTest::newRow((kind + "buttons").constData()) << yetAnother << false;
        QTest::newRow((kind + "keys").constData()) << yetAnother << true;
    }
}

// Each step selects the next or previous match from the cursor; at either end the selection
// stays, nothing wraps round. The keys type nothing into the text.
void TestSearchableTextEdit::findNextAndPrevious()
{
    QFETCH(bool, yetAnother);
    QFETCH(bool, byKeys);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    const QString text = QStringLiteral("One two one two ONE");
    s.setText(text);
    s.search(QStringLiteral("one"));
    s.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);

    // The modifiers named in the buttons' tool tips; the keys go to the text, where the focus is.
    const Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;
    auto next = [&] {
        if (byKeys)
            QTest::keyClick(s.edit, Qt::Key_Greater, commandShift);
        else
            QTest::mouseClick(s.next, Qt::LeftButton);
    };
    auto previous = [&] {
        if (byKeys)
            QTest::keyClick(s.edit, Qt::Key_Less, commandShift);
        else
            QTest::mouseClick(s.previous, Qt::LeftButton);
    };

    // The matches in "One two one two ONE" start at 0, 8 and 16. The cursor is at the start, so
    // the first step takes the match there; the fourth finds nothing further and must leave the
    // selection at 16.
    const QList<int> forward {0, 8, 16, 16};
    for (int start : forward) {
        next();
        QCOMPARE(s.selectionStart(), start);
        QCOMPARE(s.selected().toLower(), QStringLiteral("one"));
    }
    // From the match at 16 the steps back go to 8 and 0, and the third stays at 0. A search that
    // began after the selection in place of before it would find 16 again.
    const QList<int> backward {8, 0, 0};
    for (int start : backward) {
        previous();
        QCOMPARE(s.selectionStart(), start);
        QCOMPARE(s.selected().toLower(), QStringLiteral("one"));
    }
    // Neither "<" nor ">" may have been typed over the selected match, which would also change the
    // count below.
    QCOMPARE(s.toText(), text);
    QCOMPARE(s.marks().size(), 3);
    QCOMPARE(s.count->text(), QStringLiteral("3 results found"));
}

// The hidden field's text is still searched for; the marks go, as the bar is hidden.
void TestSearchableTextEdit::findWhileHidden()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    s.setText(QStringLiteral("one two one"));
    s.search(QStringLiteral("two"));
    QCOMPARE(s.marks().size(), 1);
    // Hiding the bar this way leaves the marks alone, as the next check shows. They go only with
    // the find step further down, which keeps these two effects apart.
    s.showUI(false);
    QCOMPARE(s.marks().size(), 1);
    s.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);
    // The step works with the bar hidden because the field still holds "two", found at position 4.
    QTest::keyClick(s.edit, Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.selectionStart(), 4);
    QCOMPARE(s.selected(), QStringLiteral("two"));
    // The selection shows the match now; the step has cleared the marks while the hidden label
    // keeps its last count.
    QVERIFY(s.marks().isEmpty());
    QVERIFY(s.field->isHidden());
    QCOMPARE(s.count->text(), QStringLiteral("1 results found"));
}

void TestSearchableTextEdit::closing_data()
{
    QTest::addColumn<bool>("yetAnother");
    // The two widgets differ on purpose in this table: closing leaves the marks in one and removes
    // them in the other, so shared code must not make them alike.
    QTest::addColumn<bool>("marksAfterClosing");
    QTest::newRow("searchable keeps the marks") << false << true;
    QTest::newRow("yet another takes them away") << true << false;
}

// Closing with the button; opening again shows the last search in both.
void TestSearchableTextEdit::closing()
{
    QFETCH(bool, yetAnother);
    QFETCH(bool, marksAfterClosing);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    s.setText(QStringLiteral("one two one"));
    s.search(QStringLiteral("one"));
    const Marks marks {{0, 3}, {8, 3}};
    QCOMPARE(s.marks(), marks);

    QTest::mouseClick(s.close, Qt::LeftButton);
    QVERIFY(s.field->isHidden());
    QVERIFY(s.count->isHidden());
    // Both marks or none are expected, depending on the widget; a part of them would fail either
    // way.
    QCOMPARE(s.marks(), marksAfterClosing ? marks : Marks());

    // Opening again has to bring back the marks for the kept search, also in the widget that
    // removed them on closing. The field takes the focus at once.
    s.toggle();
    QVERIFY(s.field->isVisible());
    QCOMPARE(QApplication::focusWidget(), s.field);
    QCOMPARE(s.marks(), marks);
    QCOMPARE(s.count->text(), QStringLiteral("2 results found"));
}

void TestSearchableTextEdit::showUIMovesNothing()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    s.setText(QStringLiteral("one two one"));
    s.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);
    // The search is set by the program while the bar is hidden. The check for no marks below shows
    // that neither this nor showUI(true) starts the highlighting.
    s.field->setText(QStringLiteral("one"));

    s.showUI(true);
    for (QWidget *part : {static_cast<QWidget *>(s.field), static_cast<QWidget *>(s.previous),
             static_cast<QWidget *>(s.next), static_cast<QWidget *>(s.close), static_cast<QWidget *>(s.count)})
        QVERIFY(part->isVisible());
    // Opening with showUI() leaves the focus in the text, whereas toggling moves it to the field.
    QCOMPARE(QApplication::focusWidget(), s.edit);
    QVERIFY(s.marks().isEmpty());

    // The bar is open already, so search() types without toggling. Typing marks the matches, and
    // hiding the bar with showUI(false) then leaves them.
    s.search(QStringLiteral("one"));
    QCOMPARE(s.marks().size(), 2);
    s.showUI(false);
    QVERIFY(s.field->isHidden());
    QCOMPARE(s.marks().size(), 2);
}

// A tool tip asked of the editor or of a part without one is swallowed: none shows, not even
// the parent's.
void TestSearchableTextEdit::toolTipsStopHere()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    // This text tells whether an event got through: Qt passes a tool tip request that nobody
    // accepts on to the parent, and the window would then show its tip.
    s.window->setToolTip(QStringLiteral("parent tip"));
    QVERIFY(s.window->showActive());

    QWidget *viewport = s.edit->viewport();
    const QPoint at = viewport->rect().center();
    // The request goes to the viewport, as it lies under the mouse in a text edit and gets such
    // events first.
    QHelpEvent ask(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QVERIFY(QApplication::sendEvent(viewport, &ask));
    QVERIFY(ask.isAccepted());
    QVERIFY(QToolTip::text() != QLatin1String("parent tip"));

    // One shown already goes.
    QToolTip::showText(s.window->mapToGlobal(QPoint(5, 5)), QStringLiteral("shown"), s.window.get());
    QVERIFY(QToolTip::isVisible());
    QHelpEvent again(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    // This time the widget itself is asked, not the viewport, so both ways in are covered. The tip
    // on show may go only after a short delay, hence the retry below.
    QVERIFY(QApplication::sendEvent(s.widget, &again));
    QTRY_VERIFY(!QToolTip::isVisible());
    QVERIFY(QToolTip::text() != QLatin1String("parent tip"));
}

// Focus given to the widget itself goes on to its text.
void TestSearchableTextEdit::focusGoesToTheText()
{
    // Only the yet-another widget is built here; the test makes no statement about the other one.
    Searchable s(true);
    QVERIFY(s.window->showActive());
    // The focus starts in another field of the window, so that finding it in the text afterwards
    // proves that it moved.
    s.window->before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.window->before);
    s.widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);
}

// Return in the text ends the entry: the text edit says so, and the yet-another widget too.
void TestSearchableTextEdit::returnEndsTheEntry()
{
    QFETCH(bool, yetAnother);
    Searchable s(yetAnother);
    QVERIFY(s.window->showActive());
    // The spies are made in the branches because the signals belong to different classes.
    // widgetSpy stays null for the plain widget, and its check below is then left out.
    std::unique_ptr<QSignalSpy> widgetSpy;
    std::unique_ptr<QSignalSpy> editSpy;
    if (yetAnother) {
        widgetSpy = std::make_unique<QSignalSpy>(s.yet, &YetAnotherSearchableTextEdit::editingFinished);
        editSpy = std::make_unique<QSignalSpy>(s.yet->textEdit(), &YetAnotherWrappingTextEdit::editingFinished);
    } else {
        editSpy = std::make_unique<QSignalSpy>(s.plain->textEdit(), &WrappingTextEdit::editingFinished);
    }
    s.setText(QStringLiteral("long text"));
    s.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.edit);
    s.edit->moveCursor(QTextCursor::End);
    // The trailing space shows that ending the entry does not trim the text, and the last check
    // that Return adds no line break.
    QTest::keyClicks(s.edit, QStringLiteral(" more "));
    QTest::keyClick(s.edit, Qt::Key_Return);
    // One Return must give one signal; typing the letters before it must give none.
    QCOMPARE(editSpy->count(), 1);
    if (widgetSpy)
        QCOMPARE(widgetSpy->count(), 1);
    QCOMPARE(s.toText(), QStringLiteral("long text more "));
}

// The highlighter on a document of its own: the format, and the marks following each text.
void TestSearchableTextEdit::highlighterOnItsOwn()
{
    QTextDocument document(QStringLiteral("a+b a+b\nab"));
    // The document becomes the highlighter's parent and deletes it at the end of the test, so
    // there is no delete here.
    auto *highlighter = new Highlighter(&document);
    QCOMPARE(highlighter->parent(), &document);
    // The formats are read right after this call without running the event loop, so the marks must
    // be in place when it returns. Matches start at 0 and 4 in the first block.
    highlighter->highlightText(QStringLiteral("A+B"));
    const QVector<QTextLayout::FormatRange> first = document.begin().layout()->formats();
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.at(0).start, 0);
    QCOMPARE(first.at(1).start, 4);
    QCOMPARE(first.at(0).length, 3);
    QCOMPARE(first.at(0).format.background().color(), QColor(0x00, 0xff, 0x00));
    QCOMPARE(first.at(0).format.background().style(), Qt::SolidPattern);
    // Read as a pattern, "a+b" would match the "ab" of this second line; as text it must not be
    // marked.
    QVERIFY(document.begin().next().layout()->formats().isEmpty());

    // An empty search has to remove the old formats and not merely add no new ones.
    highlighter->highlightText(QString());
    QVERIFY(document.begin().layout()->formats().isEmpty());
}

// Provides main() with a QApplication, which the widgets need. The class with Q_OBJECT stands in a
// .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestSearchableTextEdit)
#include "tst_searchable_text_edit.moc"
