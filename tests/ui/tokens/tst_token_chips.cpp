// Token chips and the chip row: what each token type shows and lets the user fill in, the values
// the chips hand back, the spacer rule, and the row's filling of values.
#include "MessageCapture.h"
#include "TokensTestSupport.h"
#include "WidgetEvents.h"

#include "ui/tokens/StringTokenListWidget.h"
#include "ui/widgets/DragArea.h"

#include <QLayout>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QtTest>

using namespace TokensTest;

namespace {

// Reads the second item of the drag area's layout, so that layout must hold at least two items. A
// widget item gives a null spacerItem(), and a spacer that does not expand sideways counts as
// hidden, though it is still in the layout.
bool spacerShown(StringTokenListWidget &list)
{
    QSpacerItem *spacer = list.dragArea()->layout()->itemAt(1)->spacerItem();
    return spacer && spacer->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
}

// Gives null when the item at the index is not a chip. The tests use the result unchecked, so the
// index has to lie inside the row.
StringTokenWidget *chipAt(StringTokenListWidget &list, int index)
{
    return qobject_cast<StringTokenWidget *>(list.dragArea()->item(index));
}

} // namespace

// QtTest runs the private slots as tests in the order declared here. shows_data() is not a test
// itself: it is called first and supplies the rows that shows() runs through.
class TestTokenChips : public QObject
{
    Q_OBJECT

private slots:
    void shows_data();
    void shows();
    void textsArePlain();
    void paddedNumbers();
    void userEdits();
    void refreshReportsAClampedNumber();
    void equalTokensChangeNothing();
    void clearKeepsTypedText();
    void rowTokensAndText();
    void spacerRule();
    void setTextFillsValues();
    void positionsOutsideTheRow();
    void rowReports();
};

void TestTokenChips::shows_data()
{
    // Names and types have to match the QFETCH lines in shows(). StringToken can be a column
    // because the support header declares it as a metatype.
    QTest::addColumn<StringToken>("token");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("warns");

    QTest::newRow("free text: its value") << withValue(StringToken::freeText("d"), "typed") << "edit"
                                          << "typed"
                                          << "typed" << false;
    QTest::newRow("free text: the default") << StringToken::freeText("d") << "edit"
                                            << "d"
                                            << "d" << false;
    QTest::newRow("fixed text") << StringToken::fixedText("CAM") << "label"
                                << "CAM"
                                << "CAM" << false;
    QTest::newRow("list: its value") << withValue(StringToken::allowedValues({"A", "B", "C"}, "C"), "B") << "combo"
                                     << "B"
                                     << "B" << false;
    QTest::newRow("list: the default") << StringToken::allowedValues({"A", "B", "C"}, "C") << "combo"
                                       << "C"
                                       << "C" << false;
    // With an empty default the combo box still displays its first entry, while the token's value
    // stays empty. What is shown and what is handed back differ here, and one warning is expected.
    QTest::newRow("list without value: A shown, nothing given")
        << StringToken::allowedValues({"A", "B", "C"}, QString()) << "combo"
        << "A" << QString() << true;
    // The arguments are minimum, maximum, digits and default: 7 lies within 5 to 20 and is filled
    // up to three digits, giving 007.
    QTest::newRow("number: 007") << StringToken::number(5, 20, 3, 7) << "spin"
                                 << "007"
                                 << "007" << false;
    // "abc" reads as 0, which is below the minimum 5, so the box moves to 5 and the value handed
    // back is the padded 005.
    QTest::newRow("number: no number reads 0, clamped to 005")
        << withDefault(StringToken::number(5, 20, 3, 7), "abc") << "spin"
        << "005"
        << "005" << false;
    QTest::newRow("number: its value") << withValue(StringToken::number(5, 20, 3, 7), "12") << "spin"
                                       << "012"
                                       << "012" << false;
    // Quoted text in a Qt date format is copied as it stands, so the expected text does not depend
    // on the clock.
    QTest::newRow("time: now in its format") << StringToken::time("'Cam'") << "label"
                                             << "Cam"
                                             << "Cam" << false;
    QTest::newRow("time: its value") << withValue(StringToken::time("yyyy"), "1999") << "label"
                                     << "1999"
                                     << "1999" << false;
    // Without a value the label shows the user format, but the value handed back stays empty, so
    // the field's name cannot pass for its content.
    QTest::newRow("metadata: the field's name")
        << withUserFormat(StringToken::metadata("CLIPNAME"), "Clipname") << "label"
        << "Clipname" << QString() << false;
    QTest::newRow("metadata: its value") << withValue(StringToken::metadata("CLIPNAME"), "Goal") << "label"
                                         << "Goal"
                                         << "Goal" << false;
    StringToken channel;
    channel.fromJSON(QVariantMap {{"type", "channel"}, {"format", "CHANNEL"}});
    QTest::newRow("channel: as metadata") << withUserFormat(channel, "Channel") << "label"
                                          << "Channel" << QString() << false;
    // Counter 3 filled up to four digits.
    QTest::newRow("auto increment: padded counter") << StringToken::autoIncrement(3, 4) << "label"
                                                    << "0003"
                                                    << "0003" << false;
    // The chip holds the empty token already, so nothing is made.
    QTest::newRow("empty token: nothing") << StringToken() << "none" << QString() << QString() << false;
}

void TestTokenChips::shows()
{
    QFETCH(StringToken, token);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(bool, warns);

    // Has to exist before setToken(), as the expected warning is raised while the chip takes its
    // token.
    MessageCapture capture;
    StringTokenWidget chip;
    chip.setToken(token);
    QCOMPARE(editorKind(chip), kind);
    QCOMPARE(shown(chip), text);
    QCOMPARE(chip.token().value(), value);
    QCOMPARE(capture.warnings().size(), warns ? 1 : 0);
    if (warns)
        QVERIFY(capture.warnings().first().startsWith("StringToken::setValue"));

    // Every control a user types into carries a name.
    if (QWidget *editor = chip.lineEdit() ? static_cast<QWidget *>(chip.lineEdit())
            : chip.comboBox()             ? static_cast<QWidget *>(chip.comboBox())
                                          : static_cast<QWidget *>(chip.spinBox()))
        QVERIFY(!editor->accessibleName().isEmpty());

    // The editable flag changes nothing that is shown (the refresh gives the empty token its
    // empty label).
    chip.setEditable(false);
    QCOMPARE(editorKind(chip), kind == "none" ? QString("label") : kind);
    QCOMPARE(shown(chip), text);
    QVERIFY(!chip.editable());
}

// Texts of templates come from users and servers: labels never take them as markup.
void TestTokenChips::textsArePlain()
{
    const QString markup = QStringLiteral("<img src=\"http://example.invalid/x.png\"><b>bold</b>");
    // The three token types that end in a label with text from outside: fixed text, metadata with
    // a value and time with a value.
    for (const StringToken &token : {StringToken::fixedText(markup), withValue(StringToken::metadata("X"), markup),
             withValue(StringToken::time("yyyy"), markup)}) {
        StringTokenWidget chip;
        chip.setToken(token);
        QVERIFY(chip.label());
        // This is the check that matters. A QLabel left on its automatic format would render the
        // string as rich text, yet text() would still return it unchanged.
        QCOMPARE(chip.label()->textFormat(), Qt::PlainText);
        QCOMPARE(chip.label()->text(), markup);
    }
}

void TestTokenChips::paddedNumbers()
{
    PrefixedSpinBox box;
    // The range must reach 23456, the largest number set below, or the box would clamp it.
    box.setRange(0, 99999);
    box.setValue(42);
    QCOMPARE(box.text(), "42");
    box.setPadding(4);
    QCOMPARE(box.text(), "0042");
    // The remainder is 23456. Its five digits exceed the padding of 4 and are shown uncut: padding
    // fills up but does not shorten.
    box.setValue(123456 % 100000);
    QCOMPARE(box.text(), "23456");
    box.setPadding(0);
    QCOMPARE(box.text(), "23456");
}

void TestTokenChips::userEdits()
{
    StringTokenWidget number;
    number.setToken(StringToken::number(0, 50, 2, 3));
    // Created after setToken(), so signals from the first filling are not counted.
    QSignalSpy numberChanged(&number, &StringTokenWidget::valueChanged);
    number.spinBox()->setValue(9);
    QCOMPARE(numberChanged.count(), 1);
    QCOMPARE(number.token().value(), "09");

    StringTokenWidget list;
    list.setToken(StringToken::allowedValues({"A", "B"}, "A"));
    QSignalSpy listChanged(&list, &StringTokenWidget::valueChanged);
    list.comboBox()->setCurrentIndex(1);
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test emits it
    // by hand. The two steps together must give one report.
    emit list.comboBox()->activated(1);
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(list.token().value(), "B");
    // Choosing the entry that is already the value, "B", reports nothing new.
    emit list.comboBox()->activated(1);
    QCOMPARE(listChanged.count(), 1);

    StringTokenWidget text;
    text.setToken(StringToken::freeText(QString()));
    QSignalSpy textChanged(&text, &StringTokenWidget::valueChanged);
    text.lineEdit()->setText("  Goal  ");
    // setText() does not emit editingFinished(), so it is emitted here. The token gets the trimmed
    // "Goal" while the line edit keeps its spaces.
    emit text.lineEdit()->editingFinished();
    QCOMPARE(textChanged.count(), 1);
    QCOMPARE(text.token().value(), "Goal");
    QCOMPARE(text.lineEdit()->text(), "  Goal  ");
    // The trimmed text equals the value already held, so the count stays at 1.
    emit text.lineEdit()->editingFinished();
    QCOMPARE(textChanged.count(), 1);

    // A handler without its editor does nothing.
    text.onSpinValueChanged(3);
    text.onComboValueChanged(0);
    number.onEditValueChanged();
    QCOMPARE(textChanged.count() + numberChanged.count(), 2);
}

// The number box is connected before the refresh sets its range, so a value the range clamps is
// reported before the refresh ends.
void TestTokenChips::refreshReportsAClampedNumber()
{
    StringTokenWidget chip;
    // The spy must be connected before setToken(), because the report comes from inside that call:
    // 3 is raised to the minimum 5 and the value becomes "005".
    QSignalSpy changed(&chip, &StringTokenWidget::valueChanged);
    chip.setToken(withValue(StringToken::number(5, 20, 3, 7), "3"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(chip.token().value(), "005");
    QCOMPARE(chip.spinBox()->text(), "005");
}

void TestTokenChips::equalTokensChangeNothing()
{
    StringTokenWidget chip;
    chip.setToken(withUserFormat(StringToken::metadata("CLIPNAME"), "Clipname"));
    // Differs from the first token in its user format alone. The chip treats it as the same token
    // and keeps the old format along with the old label.
    chip.setToken(withUserFormat(StringToken::metadata("CLIPNAME"), "Something else"));
    QCOMPARE(shown(chip), "Clipname");
    QCOMPARE(chip.token().userFormat(), "Clipname");
}

void TestTokenChips::clearKeepsTypedText()
{
    StringTokenWidget chip;
    chip.setToken(StringToken::freeText(QString()));
    chip.lineEdit()->setText("typed");
    // No editingFinished() came before this, yet after clear() the token holds the text of the
    // line edit.
    chip.clear();
    QCOMPARE(chip.lineEdit()->text(), "typed");
    QCOMPARE(chip.token().value(), "typed");

    StringTokenWidget list;
    list.setToken(withValue(StringToken::allowedValues({"A", "B"}, "B"), "A"));
    MessageCapture capture;
    list.clear();
    // The set value "A" is dropped and the default "B" returns, unlike the free text above.
    QCOMPARE(list.token().value(), "B");
}

void TestTokenChips::rowTokensAndText()
{
    StringTokenListWidget list;
    list.setTokens(
        {StringToken::fixedText("CAM-"), StringToken::number(0, 99, 2, 3), StringToken::autoIncrement(7, 0)});
    QCOMPARE(list.count(), 3);
    // The chips' texts joined in row order: "CAM-", then 3 padded to "03", then the counter 7
    // without padding.
    QCOMPARE(list.text(), "CAM-037");
    QCOMPARE(list.tokens().size(), 3);
    QCOMPARE(list.tokens().at(1).value(), "03");

    list.setEditable(false);
    QVERIFY(!chipAt(list, 0)->editable());
    // A chip added later takes over the row's flag, not just those present when it was set.
    list.addToken(StringToken::fixedText("!"));
    QVERIFY(!chipAt(list, 3)->editable());
    QCOMPARE(list.text(), "CAM-037!");

    // A replaced template deletes the old chips.
    QPointer<StringTokenWidget> old = chipAt(list, 0);
    list.setTokens({StringToken::fixedText("X")});
    // QPointer turns null once its object is destroyed. No event loop runs in between, so the old
    // chip must be gone when setTokens() returns, and pointers to chips must not be kept across
    // that call.
    QVERIFY(old.isNull());
    QCOMPARE(list.text(), "X");
}

// The spacer expands while the row holds fixed texts alone and stops once a free text is in it.
// Adding, updating and removing a token each have to apply the rule again.
void TestTokenChips::spacerRule()
{
    StringTokenListWidget list;
    list.addToken(StringToken::fixedText("A"));
    QVERIFY(spacerShown(list));
    list.addToken(StringToken::freeText("x"));
    QVERIFY(!spacerShown(list));
    list.updateToken(1, StringToken::fixedText("B"));
    QVERIFY(spacerShown(list));
    list.updateToken(1, StringToken::freeText("y"));
    QVERIFY(!spacerShown(list));
    list.removeToken(1);
    QVERIFY(spacerShown(list));
}

void TestTokenChips::setTextFillsValues()
{
    // A lone free-text token takes the text; the spacer stays hidden.
    StringTokenListWidget single;
    single.setTokens({StringToken::freeText(QString())});
    QPointer<StringTokenWidget> chip = chipAt(single, 0);
    single.setText("Goal", {});
    QCOMPARE(single.text(), "Goal");
    // The chip is filled in place. Had it been replaced, the QPointer would be null or point to
    // another chip.
    QCOMPARE(chipAt(single, 0), chip.data());
    QVERIFY(!spacerShown(single));

    // One value per token: the chips are made again.
    StringTokenListWidget three;
    three.setTokens({StringToken::allowedValues({"A", "B"}, QString()), StringToken::number(0, 99, 2, 0),
        StringToken::freeText(QString())});
    // Selected before the spy is made, so this selection is not counted in the check below.
    three.setCurrentIndex(1);
    QSignalSpy selection(&three, &StringTokenListWidget::selectionChanged);
    {
        MessageCapture capture;
        // Three values for three tokens: the text argument is not used, and the number turns "7"
        // into "07".
        three.setText("ignored", {"B", "7", "x"});
    }
    QCOMPARE(three.text(), "B07x");
    // Making the chips again drops the selection without a selectionChanged signal, so a listener
    // has to ask the row for its current index.
    QCOMPARE(three.currentIndex(), -1);
    QCOMPARE(selection.count(), 0);

    // A value outside a list's values is kept, with the token's warning.
    {
        MessageCapture capture;
        three.setText(QString(), {"Z", "1", "y"});
        QCOMPARE(three.text(), "Z01y");
        QVERIFY(!capture.warnings().isEmpty());
    }

    // A count that does not match clears every chip.
    {
        MessageCapture capture;
        // Two values for three tokens: neither the text nor the values are used. The list has no
        // default and ends up empty, while the number goes back to its default 0, padded to "00".
        three.setText("two values", {"A", "2"});
    }
    QCOMPARE(three.token(0).value(), QString());
    QCOMPARE(three.token(1).value(), "00");
    // The line edit keeps its text and gives it back.
    QCOMPARE(three.token(2).value(), "y");
}

void TestTokenChips::positionsOutsideTheRow()
{
    StringTokenListWidget list;
    list.setTokens({StringToken::fixedText("A"), StringToken::fixedText("B")});
    // Valid positions are 0 and 1, so -1 and 2 are the nearest ones outside. Reading there gives
    // an empty token; updating or removing there leaves the row as it is.
    QCOMPARE(list.token(-1), StringToken());
    QCOMPARE(list.token(2), StringToken());
    list.updateToken(2, StringToken::fixedText("C"));
    list.updateToken(-1, StringToken::fixedText("C"));
    list.removeToken(2);
    list.removeToken(-1);
    QCOMPARE(list.text(), "AB");
    // Filling the row selects nothing, so there is neither a current token nor a current chip.
    QCOMPARE(list.currentToken(), StringToken());
    QCOMPARE(list.currentSelectedTokenWidget(), nullptr);
}

void TestTokenChips::rowReports()
{
    StringTokenListWidget list;
    list.resize(400, 60);
    list.setTokens({StringToken::fixedText("A"), StringToken::number(0, 9, 0, 1), StringToken::fixedText("C")});
    list.show();
    // Applies the layout at once. The drag below takes its mouse positions from the chips'
    // geometry, which would otherwise wait for a later event.
    list.dragArea()->layout()->activate();
    QSignalSpy selection(&list, &StringTokenListWidget::selectionChanged);
    QSignalSpy edited(&list, &StringTokenListWidget::textEdited);
    QSignalSpy layout(&list, &StringTokenListWidget::layoutChanged);

    list.setCurrentIndex(2);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).value<StringToken>(), StringToken::fixedText("C"));
    QCOMPARE(list.currentToken(), StringToken::fixedText("C"));
    QCOMPARE(list.currentSelectedTokenWidget(), chipAt(list, 2));

    chipAt(list, 1)->spinBox()->setValue(4);
    // One edit in a chip gives one textEdited signal from the row, carrying the whole joined text:
    // 1 becomes 4, so "A4C".
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), "A4C");

    // A chip dragged over another.
    DragArea *area = list.dragArea();
    // Both rectangles are read before the drag, since moving a chip changes the geometry. The
    // points lie two pixels inside the edges so that they hit the chips.
    const QRect first = chipAt(list, 0)->geometry();
    const QRect last = chipAt(list, 2)->geometry();
    WidgetEvents::press(area, QPoint(first.left() + 2, first.top() + 2));
    WidgetEvents::drag(area, QPoint(last.right() - 2, last.top() + 2));
    WidgetEvents::release(area, QPoint(last.right() - 2, last.top() + 2));
    // The whole drag reports one layout change. "A" lands behind "C", which turns "A4C" into
    // "4CA".
    QCOMPARE(layout.count(), 1);
    QCOMPARE(list.text(), "4CA");

    // The index is asked from the row because the drag has changed the order. After the selected
    // chip is removed, the last selection report carries an empty token.
    list.removeToken(list.currentIndex());
    QCOMPARE(selection.last().at(0).value<StringToken>(), StringToken());
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTokenChips)
#include "tst_token_chips.moc"
