// The button panel: its buttons laid out in columns from the top, clicks and the selection in
// both modes (a relayout or an empty selection leaves no button checked, the exclusive one
// too), labels edited in place by double clicks and keys, lines of dropped text files added as
// values within their caps, the lock, and titles and values shown as the plain text they are.
#include "FieldPanelsTestSupport.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "WidgetEvents.h"

#include "ui/widgets/ButtonPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A button panel that keeps what reached filesDropped.
class RecordingPanel : public ButtonPanel
{
public:
    // Notes the files and then lets the base class handle them, so the panel behaves as it would
    // without the recording.
    void filesDropped(const QList<QFileInfo> &files) override
    {
        // Appends the files one by one, so the size of the list counts files and not calls.
        dropped << files;
        ButtonPanel::filesDropped(files);
    }
    QList<QFileInfo> dropped;
};

QStringList texts(const QList<QPushButton *> &buttons)
{
    QStringList list;
    for (QPushButton *button : buttons)
        list << button->text();
    return list;
}

// Returns x as the column and y as the row. The button must be in the panel's grid.
QPoint gridCell(ButtonPanel &panel, QPushButton *button)
{
    auto *grid = panel.findChild<QFrame *>(QStringLiteral("button_panel_button_frame"))->findChild<QGridLayout *>();
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

// Sends the double click alone, without the press and release that come before it from a real
// mouse, so no ordinary click is mixed in.
void doubleClick(QWidget *widget)
{
    WidgetEvents::mouse(widget, QEvent::MouseButtonDblClick, widget->rect().center(), Qt::LeftButton, Qt::LeftButton);
}

// The open label editor, if any.
QLineEdit *editor(ButtonPanel &panel)
{
    for (QLineEdit *edit : panel.findChildren<QLineEdit *>()) {
        // isHidden() also works for a panel that was never shown. A line edit that is already
        // hidden but still a child does not count as open.
        if (!edit->isHidden())
            return edit;
    }
    return nullptr;
}

} // namespace

// Every test makes its own panel. Most attach a PanelLog after the setup, so that the log holds
// only what the tested step emits.
class TestButtonPanel : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void clicksToggle();
    void exclusiveClicks();
    void setSelected_data();
    void setSelected();
    void relayoutClearsSelection_data();
    void relayoutClearsSelection();
    void relayoutFromClick();
    void plainTexts();
    void tilesSayWhatTheyAre_data();
    void tilesSayWhatTheyAre();
    void valuesAsWritten_data();
    void valuesAsWritten();
    void lock();
    void editLabel_data();
    void editLabel();
    void editingSwallowsClicksAndDelete();
    void notEditableDoesNotEdit();
    void closedWhileEditing();
    void droppedFiles_data();
    void droppedFiles();
    void dropsOnlyWhileEditable();
};

void TestButtonPanel::layout_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("rows");

    // The larger of values and minimum is rounded up to full columns. A new panel has 16 places in
    // 2 columns, so 8 rows.
    QTest::newRow("new panel") << 0 << 16 << 2 << 16 << 8;
    // 17 places in 2 columns need 9 rows, which makes 18 buttons, the last one blank.
    QTest::newRow("17 values") << 17 << 16 << 2 << 18 << 9;
    // A column count of 0 is taken as 1, which also keeps the row calculation from dividing by
    // zero.
    QTest::newRow("no columns is one") << 3 << 16 << 0 << 16 << 16;
    // 5 values are fewer than the minimum of 16, and 16 places in 3 columns need 6 rows, so 18
    // buttons.
    QTest::newRow("three columns") << 5 << 16 << 3 << 18 << 6;
    QTest::newRow("no minimum") << 3 << 0 << 2 << 4 << 2;
    // With no buttons the loop in layout() does not run, so its division by 0 rows is never
    // reached.
    QTest::newRow("nothing at all") << 0 << 0 << 2 << 0 << 0;
}

// Buttons fill each column from the top; values first, then blank uncheckable ones.
void TestButtonPanel::layout()
{
    QFETCH(int, values);
    QFETCH(int, minimum);
    QFETCH(int, columns);
    QFETCH(int, buttons);
    QFETCH(int, rows);

    ButtonPanel panel;
    // Numbered from v0, so that each name carries its button's index.
    const QStringList names = numbered(QStringLiteral("v"), values, 0);
    panel.setMinimumItemCount(minimum);
    panel.setColumnCount(columns);
    panel.setValues(names, {});
    const QList<QPushButton *> shown = valueButtons(panel);
    QCOMPARE(shown.size(), buttons);
    QCOMPARE(panel.itemCount(), values);
    for (int i = 0; i < shown.size(); ++i) {
        // With 9 rows, button 8 ends the first column at (0, 8) and button 9 starts the second at
        // (1, 0).
        QCOMPARE(gridCell(panel, shown.at(i)), QPoint(i / rows, i % rows));
        // value() gives an empty string past the last name, which is just what a blank button has
        // to show.
        QCOMPARE(shown.at(i)->text(), names.value(i));
        QCOMPARE(shown.at(i)->isCheckable(), i < values);
        // The panel is never shown, so the height must be set on the button itself and not come
        // from a window's layout.
        QCOMPARE(shown.at(i)->height(), 30);
        QCOMPARE(shown.at(i)->property("qorm-button").toString(), QStringLiteral("metapanel"));
    }
}

void TestButtonPanel::clicksToggle()
{
    ButtonPanel panel;
    panel.setSelectionMode(QAbstractItemView::MultiSelection);
    panel.setValues({"a", "b", "c"}, {});
    PanelLog log(&panel);
    const QList<QPushButton *> buttons = valueButtons(panel);
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    // The selection comes in button order, not click order: c was clicked first and still stands
    // last.
    QCOMPARE(panel.selected(), (QStringList {"a", "c"}));
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);
    QCOMPARE(panel.selected(), QStringList {"a"});
    // A blank button cannot be checked and says nothing.
    QTest::mouseClick(buttons.at(5), Qt::LeftButton);
    QVERIFY(!buttons.at(5)->isChecked());
    // One line for each of the three clicks on a value, none for the blank button, which is among
    // those that fill the panel up to 16.
    QCOMPARE(log.lines, (QStringList {"selection", "selection", "selection"}));
}

// A new panel allows one checked button, as SingleSelection does.
void TestButtonPanel::exclusiveClicks()
{
    // The first round leaves the mode alone, the second sets SingleSelection; both must behave
    // alike.
    for (bool explicitMode : {false, true}) {
        ButtonPanel panel;
        if (explicitMode)
            panel.setSelectionMode(QAbstractItemView::SingleSelection);
        panel.setValues({"a", "b", "c"}, {});
        PanelLog log(&panel);
        const QList<QPushButton *> buttons = valueButtons(panel);
        QTest::mouseClick(buttons.at(0), Qt::LeftButton);
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QCOMPARE(panel.selected(), QStringList {"b"});
        // Moving the check from a to b unchecks one button and checks another but is reported
        // once, so two clicks give two lines.
        QCOMPARE(log.lines.size(), 2);
    }
}

void TestButtonPanel::setSelected_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("warned");

    // The modes travel as ints and are cast back in setSelected().
    const int multi = QAbstractItemView::MultiSelection;
    const int single = QAbstractItemView::SingleSelection;
    // The given values replace the old selection and are not added to it; the result is again in
    // button order.
    QTest::newRow("multi") << multi << QStringList {"a"} << QStringList {"c", "b"} << QStringList {"b", "c"} << false;
    // Values are matched with their case, so "B" does not select "b".
    QTest::newRow("multi, other case") << multi << QStringList() << QStringList {"B"} << QStringList() << false;
    QTest::newRow("multi, none") << multi << QStringList {"a", "b"} << QStringList() << QStringList() << false;
    QTest::newRow("single") << single << QStringList() << QStringList {"b"} << QStringList {"b"} << false;
    // "Later" means later among the buttons: c comes first in the given list but stands behind a
    // in the panel.
    QTest::newRow("single, two: the later wins")
        << single << QStringList() << QStringList {"c", "a"} << QStringList {"c"} << true;
    // The entry shown has no value: no button may stay checked.
    QTest::newRow("single, none") << single << QStringList {"b"} << QStringList() << QStringList() << false;
    // A value the panel does not have clears the checked button, as an empty selection does.
    QTest::newRow("single, unknown") << single << QStringList {"b"} << QStringList {"z"} << QStringList() << false;
}

void TestButtonPanel::setSelected()
{
    QFETCH(int, mode);
    QFETCH(QStringList, before);
    QFETCH(QStringList, given);
    QFETCH(QStringList, selected);
    QFETCH(bool, warned);

    ButtonPanel panel;
    panel.setSelectionMode(QAbstractItemView::SelectionMode(mode));
    panel.setValues({"a", "b", "c"}, {});
    panel.setSelected(before);
    // Log and capture start after the first setSelected(), so they hold only what the second call
    // causes.
    PanelLog log(&panel);
    MessageCapture capture;
    panel.setSelected(given);
    QCOMPARE(panel.selected(), selected);
    // A selection set by code is not reported, only one made by a click; otherwise a caller
    // showing an entry would hear its own change as the user's.
    QVERIFY(log.lines.isEmpty());
    // Compared with the flag in both directions: the warning must come for two values in single
    // mode and stay away in every other row.
    QCOMPARE(capture.warnings().contains(
                 QStringLiteral("ButtonPanel::setSelected: setting multiple selected values for SingleSelection mode")),
        warned);
}

void TestButtonPanel::relayoutClearsSelection_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("multi") << int(QAbstractItemView::MultiSelection);
    QTest::newRow("single") << int(QAbstractItemView::SingleSelection);
}

// New values, a new minimum or new columns: the checked button showed a value the entry may
// not have.
void TestButtonPanel::relayoutClearsSelection()
{
    QFETCH(int, mode);
    ButtonPanel panel;
    panel.setSelectionMode(QAbstractItemView::SelectionMode(mode));
    panel.setValues({"a", "b", "c"}, {});
    for (int step = 0; step < 3; ++step) {
        panel.setSelected({"b"});
        // Makes sure that something is selected, or the empty selection below would prove nothing.
        QCOMPARE(panel.selected(), QStringList {"b"});
        if (step == 0)
            panel.setValues({"x", "y", "z"}, {});
        else if (step == 1)
            panel.setColumnCount(3);
        else
            panel.setMinimumItemCount(4);
        QCOMPARE(panel.selected(), QStringList());
        // Looks at the buttons as well, since what the user sees must agree with selected().
        for (QPushButton *button : valueButtons(panel))
            QVERIFY(!button->isChecked());
        // Step 0 replaced the values, so b has to be put back for the next step to select it.
        panel.setValues({"a", "b", "c"}, {});
    }
}

// The caller may answer a click with new values, which removes the clicked button.
void TestButtonPanel::relayoutFromClick()
{
    ButtonPanel panel;
    // Without a minimum the six values get six buttons and the one new value only two, so the last
    // button is really taken away.
    panel.setMinimumItemCount(0);
    panel.setValues(numbered(QStringLiteral("v"), 6), {});
    // The new values arrive while the clicked button is still handling its mouse release, so the
    // panel must not destroy it on the spot.
    connect(&panel, &FieldsPanel::selectionChanged, &panel, [&panel] { panel.setValues({"only"}, {}); });
    QPointer<QPushButton> last = valueButtons(panel).last();
    QTest::mouseClick(last, Qt::LeftButton);
    // One value in two columns leaves one blank button beside it.
    QCOMPARE(texts(valueButtons(panel)), (QStringList {"only", QString()}));
    // The QPointer turns null once the button is deleted, which may wait for the event loop, so
    // the check is repeated while events run.
    QTRY_VERIFY(last.isNull());
}

// A field name or value from the server is text, not markup or mnemonics.
void TestButtonPanel::plainTexts()
{
    ButtonPanel panel;
    auto *title = panel.findChild<QLabel *>(QStringLiteral("button_panel_label"));
    panel.setTitle(QStringLiteral("<b>Shot</b> type"));
    QCOMPARE(title->text(), QStringLiteral("<b>Shot</b> type"));
    // By default a QLabel guesses the format and would draw the tags as bold text.
    QCOMPARE(title->textFormat(), Qt::PlainText);

    panel.setSelectionMode(QAbstractItemView::MultiSelection);
    panel.setValues({"R&D", "Q&&A"}, {});
    const QList<QPushButton *> buttons = valueButtons(panel);
    // A single & in a button's text marks the next letter as a mnemonic, so the panel has to
    // escape it for display.
    QVERIFY(QKeySequence::mnemonic(buttons.at(0)->text()).isEmpty());
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    // The values come back as they were given, without the escaping. "Q&&A" keeps both its
    // characters, so the value cannot simply be read off by turning && into & in an unescaped
    // text.
    QCOMPARE(panel.selected(), (QStringList {"R&D", "Q&&A"}));
    panel.setSelected({"Q&&A"});
    QCOMPARE(panel.selected(), QStringList {"Q&&A"});
}

void TestButtonPanel::valuesAsWritten_data()
{
    // The rows fill the column "name" that valuesAsWritten() fetches.
    MarkupNames::addRows();
}

// Template values are other users' words: a tile's tooltip shows them as written.
void TestButtonPanel::valuesAsWritten()
{
    QFETCH(QString, name);
    ButtonPanel panel;
    panel.setValues({name}, {});
    const QList<QPushButton *> buttons = valueButtons(panel);
    QVERIFY(!buttons.isEmpty());
    // Qt draws a tool tip that looks like markup as rich text, so the tip needs care that the
    // accessible name, compared as the bare value, does not. Without a title the tip holds the
    // value alone.
    VERIFY_SHOWN_AS_WRITTEN(buttons.first()->toolTip(), name);
    QCOMPARE(buttons.first()->accessibleName(), name);
}

void TestButtonPanel::tilesSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("titleLast"); // the title given after the values
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("said");
    QTest::newRow("a value") << "Shot" << false << 0 << "Shot: Wide";
    // Two values fill tiles 0 and 1, so tile 2 is the first blank one.
    QTest::newRow("a place without a value") << "Shot" << false << 2 << "Shot: no value here";
    // The tiles exist already when the title arrives, so setTitle() has to renew their texts.
    QTest::newRow("the title given later") << "Shot" << true << 1 << "Shot: Close-up";
    QTest::newRow("no field") << QString() << false << 5 << "No field of the template here";
}

// Tool tip and accessible name of each tile: a panel of grey tiles tells nobody anything.
void TestButtonPanel::tilesSayWhatTheyAre()
{
    QFETCH(QString, title);
    QFETCH(bool, titleLast);
    QFETCH(int, tile);
    QFETCH(QString, said);
    ButtonPanel panel;
    if (!titleLast)
        panel.setTitle(title);
    // An empty title stands for a panel without a field, which gets no values either.
    panel.setValues(title.isEmpty() ? QStringList() : QStringList {"Wide", "Close-up"}, {});
    if (titleLast)
        panel.setTitle(title);
    const QList<QPushButton *> buttons = valueButtons(panel);
    QVERIFY(buttons.size() > tile);
    VERIFY_SHOWN_AS_WRITTEN(buttons.at(tile)->toolTip(), said);
    QCOMPARE(buttons.at(tile)->accessibleName(), said);
}

void TestButtonPanel::lock()
{
    ButtonPanel panel;
    auto *lockButton = panel.findChild<QPushButton *>(QStringLiteral("lock_button"));
    QVERIFY(lockButton);
    // A new panel starts out locked, so the first click on the lock opens it.
    QVERIFY(panel.locked());
    PanelLog log(&panel);
    QTest::mouseClick(lockButton, Qt::LeftButton);
    QCOMPARE(log.lines, QStringList {"lock false"});
    QVERIFY(!panel.locked());
    panel.setLocked(true);
    QVERIFY(panel.locked());
    // Still the one line from the click: a lock set by code is not reported.
    QCOMPARE(log.lines.size(), 1);
    panel.showLockIcon(false);
    QVERIFY(lockButton->isHidden());
}

void TestButtonPanel::editLabel_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("typed"); // empty: the text cleared
    // The lines as PanelLog writes them, in the order the signals come.
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("after");

    const QStringList abc {"a", "b", "c"};
    QTest::newRow("rename") << abc << 1 << "bee" << QStringList {"changed 1 bee"} << QStringList {"a", "bee", "c"};
    // Ending the edit with the text unchanged must not look like a change.
    QTest::newRow("same text") << abc << 1 << "b" << QStringList() << abc;
    QTest::newRow("cleared last") << abc << 2 << "" << QStringList {"removed 2"} << QStringList {"a", "b"};
    // Clearing a removes index 0 and leaves b and a blank. The blank now stands last, at index 1,
    // and is removed too. Each index counts in the list as it is at that moment, so a listener
    // must apply the removals in order.
    QTest::newRow("cleared, then trailing blanks")
        << QStringList {"a", "b", ""} << 0 << "" << QStringList {"removed 0", "removed 1"} << QStringList {"b"};
    // Button 3 is the first blank one after three values; text typed there is a new value,
    // reported as added and not as changed.
    QTest::newRow("first blank appends") << abc << 3 << "d" << QStringList {"added d"}
                                         << QStringList {"a", "b", "c", "d"};
    QTest::newRow("first blank left blank") << abc << 3 << "" << QStringList() << abc;
}

// A double click on a value or the first blank button edits its label in place; Return ends it.
void TestButtonPanel::editLabel()
{
    QFETCH(QStringList, values);
    QFETCH(int, button);
    QFETCH(QString, typed);
    QFETCH(QStringList, emitted);
    QFETCH(QStringList, after);

    ButtonPanel panel;
    panel.setSelectionMode(QAbstractItemView::MultiSelection);
    panel.setEditable(true);
    panel.setValues(values, {});
    // The editor can take the keyboard focus only in a window that is shown.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    PanelLog log(&panel);
    QPushButton *target = valueButtons(panel).at(button);
    doubleClick(target);
    QLineEdit *edit = editor(panel);
    QVERIFY(edit);
    // The editor stands in for the button, which comes back when the edit ends.
    QVERIFY(target->isHidden());
    QCOMPARE(edit->text(), values.value(button));
    QVERIFY(!edit->accessibleName().isEmpty());
    QTRY_VERIFY(edit->hasFocus());
    // A second double click while the editor is open opens no other.
    doubleClick(valueButtons(panel).at(0));
    // Counts every line edit in the panel, hidden ones too, so a second editor could not go
    // unnoticed.
    QCOMPARE(panel.findChildren<QLineEdit *>().size(), 1);

    // Selects the old text, so that what is typed replaces it and does not extend it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (typed.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(log.lines, emitted);
    QVERIFY(!editor(panel));
    QCOMPARE(panel.itemCount(), after.size());
    // Fetched anew, because adding or removing a value may rebuild the buttons and leave target
    // behind.
    const QList<QPushButton *> buttons = valueButtons(panel);
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(buttons.at(i)->text(), after.at(i));
    for (QPushButton *each : buttons)
        QVERIFY(!each->isHidden());
}

// While editable, a click checks nothing and Delete removes nothing.
void TestButtonPanel::editingSwallowsClicksAndDelete()
{
    ButtonPanel panel;
    panel.setEditable(true);
    panel.setValues({"a", "b"}, {});
    // Attached after setEditable() and setValues(), and read once after the click, the key and the
    // double click: none of the three may be reported.
    PanelLog log(&panel);
    QPushButton *button = valueButtons(panel).at(0);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QVERIFY(QApplication::sendEvent(button, &del));
    // An accepted key stops at the button and does not travel on to its parent widgets.
    QVERIFY(del.isAccepted());
    QCOMPARE(panel.itemCount(), 2);
    // The second blank button after the values opens nothing.
    doubleClick(valueButtons(panel).at(3));
    QVERIFY(!editor(panel));
    QVERIFY(log.lines.isEmpty());

    panel.setEditable(false);
    // The same button as before is clicked, so leaving edit mode has to keep the buttons and only
    // change how they answer.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
}

void TestButtonPanel::notEditableDoesNotEdit()
{
    ButtonPanel panel;
    // Nothing is called to forbid editing: a new panel is not editable.
    panel.setValues({"a"}, {});
    doubleClick(valueButtons(panel).at(0));
    QVERIFY(!editor(panel));
}

// The editor finishes as the panel goes; the panel is gone by then and says nothing.
void TestButtonPanel::closedWhileEditing()
{
    // Held by a pointer so that the test can destroy the panel while the editor is open and the
    // log lives on.
    auto panel = std::make_unique<ButtonPanel>();
    panel->setEditable(true);
    panel->setValues({"a"}, {});
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    PanelLog log(panel.get());
    doubleClick(valueButtons(*panel).at(0));
    QLineEdit *edit = editor(*panel);
    QVERIFY(edit);
    // The focus matters: a line edit that loses it finishes editing, and destroying the panel
    // takes it away.
    QTRY_VERIFY(edit->hasFocus());
    // Makes the text differ from the value, so a late commit would show up as a line in the log.
    QTest::keyClicks(edit, QStringLiteral("bc"));
    panel.reset();
    QVERIFY(log.lines.isEmpty());
}

void TestButtonPanel::droppedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("added");

    QByteArray thirty;
    for (int i = 1; i <= 30; ++i)
        thirty += "line " + QByteArray::number(i) + "\n";
    QStringList first25 = numbered(QStringLiteral("line "), 25);
    // At most 25 lines are taken from a drop, and the remaining five are ignored without a signal.
    QTest::newRow("30 lines add 25") << thirty << first25;
    // Existing values count among the 25 read, and are not added again.
    QTest::newRow("existing values skipped") << QByteArray("a\nnew\nb\n") << QStringList {"new"};
    // Space around a line is cut off, so "  x  " with its carriage return becomes "x", and a line
    // of spaces or tabs counts as blank.
    QTest::newRow("blank lines do not count")
        << QByteArray("\n   \n\t\r\n  x  \r\ny\n") + QByteArray(30, '\n') << QStringList {"x", "y"};
    // The second x is compared with what the same drop has already added, not only with the values
    // from before.
    QTest::newRow("repeated line once") << QByteArray("x\nx\n") << QStringList {"x"};
    QTest::newRow("no last newline") << QByteArray("x\ny") << QStringList {"x", "y"};
    // The 5000 characters are dropped as a whole, not cut to a shorter value, and reading goes on
    // with the next line.
    QTest::newRow("too long a line skipped")
        << QByteArray("x\n") + QByteArray(5000, 'z') + QByteArray("\ny\n") << QStringList {"x", "y"};
    // 1024 characters still fit, and the line ending is not counted among them.
    QTest::newRow("longest line kept") << QByteArray(1024, 'k') + "\r\n"
                                       << QStringList {QString(1024, QLatin1Char('k'))};
    // Past the first megabyte nothing is read.
    QTest::newRow("read no further than a megabyte") << QByteArray(2 * 1024 * 1024, ' ') + "\nlate\n" << QStringList();
    // The two bytes c3 a9 have to become one character, so the file is read as UTF-8 whatever the
    // locale.
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9\n") << QStringList {QStringLiteral("caf\u00e9")};
}

void TestButtonPanel::droppedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, added);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.txt"));
    QVERIFY(writeFile(path, content));
    ButtonPanel panel;
    panel.setEditable(true);
    panel.setValues({"a", "b"}, {});
    PanelLog log(&panel);
    const auto mime = fileDrag({path});
    // Enter, move and drop are sent in the order of a real drag, and the panel has to accept each
    // of them.
    QVERIFY(WidgetEvents::dragEnter(&panel, QPoint(5, 5), mime.get(), Qt::CopyAction));
    QVERIFY(WidgetEvents::dragMove(&panel, QPoint(6, 6), mime.get(), Qt::CopyAction));
    QVERIFY(WidgetEvents::drop(&panel, QPoint(6, 6), mime.get(), Qt::CopyAction));
    QStringList expected;
    for (const QString &line : added)
        expected << QStringLiteral("added ") + line;
    // One signal for each value, in the order of the lines in the file.
    QCOMPARE(log.lines, expected);
    QCOMPARE(panel.itemCount(), 2 + added.size());
    const QList<QPushButton *> buttons = valueButtons(panel);
    // The new values follow the two existing ones, so the first of them is on button 2.
    for (int i = 0; i < added.size(); ++i)
        QCOMPARE(buttons.at(2 + i)->text(), added.at(i));
}

// Not editable: no drops. A folder, a FIFO and a missing file add nothing; the folder still
// reaches filesDropped (it exists), the missing file does not.
void TestButtonPanel::dropsOnlyWhileEditable()
{
    RecordingPanel panel;
    QVERIFY(!panel.acceptDrops());
    panel.setEditable(true);
    // Whether the panel takes drops follows setEditable() each time, in both directions.
    QVERIFY(panel.acceptDrops());
    panel.setEditable(false);
    QVERIFY(!panel.acceptDrops());
    panel.setEditable(true);

    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Opening a FIFO to read waits for a writer, and none ever comes here, so a panel that opened
    // it would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PanelLog log(&panel);
    const auto mime = fileDrag({dir.path(), fifo, dir.filePath(QStringLiteral("missing.txt"))});
    QVERIFY(WidgetEvents::dragEnter(&panel, QPoint(5, 5), mime.get(), Qt::CopyAction));
    QVERIFY(WidgetEvents::drop(&panel, QPoint(5, 5), mime.get(), Qt::CopyAction));
    // Of the three paths the folder and the FIFO arrive. The override sees them before the base
    // class passes over them.
    QCOMPARE(panel.dropped.size(), 2);
    // Neither of the two has lines to offer, so no value is added and no signal sent.
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(panel.itemCount(), 0);

    // Remote URLs and drags without URLs are refused at the door.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("http://example.com/values.txt"))});
    // The URL ends like a text file, but only local files are taken, so the name does not help it.
    QVERIFY(!WidgetEvents::dragEnter(&panel, QPoint(5, 5), &remote, Qt::CopyAction));
    QMimeData text;
    text.setText(QStringLiteral("values"));
    QVERIFY(!WidgetEvents::dragEnter(&panel, QPoint(5, 5), &text, Qt::CopyAction));
    // The drop is refused on its own as well, without relying on the refused enter before it.
    QVERIFY(!WidgetEvents::drop(&panel, QPoint(5, 5), &remote, Qt::CopyAction));
}

QTEST_MAIN(TestButtonPanel)
#include "tst_button_panel.moc"
