// The token template editor: adding, removing, reordering and editing tokens, what the panel and
// the remove button show for the selection, the chips' texts of metadata tokens, and which changes
// count as changes of the template.
#include "FixtureResources.h"
#include "TokensTestSupport.h"
#include "WidgetEvents.h"

#include "records/searchfields/SearchVocabulary.h"
#include "ui/tokens/StringTokenListWidget.h"
#include "ui/tokens/StringTokenPropertiesWidget.h"
#include "ui/tokens/StringTokensEditor.h"
#include "ui/widgets/DragArea.h"
#include "ui/widgets/ImageButton.h"

#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

using namespace TokensTest;

namespace {

// Reads the chips in the drag area's item order, so comparing the list checks the order of the
// chips as well as their texts. The cast is not tested for null, so each item must be a
// StringTokenWidget.
QStringList chipTexts(StringTokensEditor &editor)
{
    QStringList texts;
    for (QWidget *item : editor.tokenList()->dragArea()->items())
        texts << shown(*qobject_cast<StringTokenWidget *>(item));
    return texts;
}

// The key is what a metadata token's format refers to; the name is the text its chip shows.
Qorm::CustomMetaDataFieldData customField(const QString &key, const QString &name)
{
    Qorm::CustomMetaDataFieldData field;
    field.setDatabaseColumnName(key);
    field.setName(name);
    return field;
}

// Asks isHidden(), not isVisible(): a child of a window that was never shown is not visible in any
// case, and most tests here never show the editor.
bool panelShown(StringTokensEditor &editor)
{
    return !editor.propertiesPanel()->isHidden();
}

} // namespace

// Each test builds its own editor, so no selection or token passes from one to the next. The tests
// drive the editor through its buttons, chip list and panel, and count tokensChanged to tell
// changes of the template from mere loading or selecting.
class TestTokenEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function. buttons() compares images with the
    // resources' colours, so they must be installed by then.
    void initTestCase() { FixtureResources::install(); }
    void buttons();
    void addToAnEmptyTemplate();
    void labelsCountChips();
    void removing();
    void removingWithoutSelection();
    void metadataChipTexts();
    void typeChangeInThePanel();
    void reorderAndValues();
};

void TestTokenEditor::buttons()
{
    StringTokensEditor editor(StringToken::allTokenTypes());
    for (const auto &[button, name] : {std::make_pair(editor.addButton(), QString("add")),
             std::make_pair(editor.removeButton(), QString("remove"))}) {
        QVERIFY(!button->isCheckable());
        QVERIFY(button->autoExclusive());
        QVERIFY(!button->accessibleName().isEmpty());
        const QString base = ":/buttons/" + name;
        // One pixel is compared with the fixture's colour for that path, for example
        // ":/buttons/add_hover", so an image assigned to the wrong button state shows up as a
        // wrong colour.
        QCOMPARE(button->image().toImage().pixelColor(2, 2), FixtureResources::colour(base));
        QCOMPARE(button->hoverImage().toImage().pixelColor(2, 2), FixtureResources::colour(base + "_hover"));
        QCOMPARE(button->pressedImage().toImage().pixelColor(2, 2), FixtureResources::colour(base + "_on"));
        QCOMPARE(button->disabledImage().toImage().pixelColor(2, 2), FixtureResources::colour(base + "_disabled"));
    }
    // Before the first template the remove button is enabled.
    QVERIFY(editor.removeButton()->isEnabled());
}

void TestTokenEditor::addToAnEmptyTemplate()
{
    StringTokensEditor editor(StringToken::allTokenTypes());
    // An empty template still has to be set: until then the remove button is enabled, as buttons()
    // checks.
    editor.setTokens({});
    QVERIFY(!panelShown(editor));
    QVERIFY(!editor.removeButton()->isEnabled());
    QSignalSpy changed(&editor, &StringTokensEditor::tokensChanged);

    editor.addButton()->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(editor.tokens(), StringTokenList({StringToken::fixedText("LABEL 1")}));
    // The added chip becomes the selected one, which brings back the panel and enables the remove
    // button.
    QCOMPARE(editor.tokenList()->currentIndex(), 0);
    QVERIFY(panelShown(editor));
    QVERIFY(editor.removeButton()->isEnabled());
    QCOMPARE(editor.propertiesPanel()->token(), StringToken::fixedText("LABEL 1"));
    QCOMPARE(editor.propertiesPanel()->form().lineEdit_fixed_text->text(), "LABEL 1");
}

// The number counts chips; it is no free number searched for.
void TestTokenEditor::labelsCountChips()
{
    StringTokensEditor editor(StringToken::allTokenTypes());
    editor.setTokens({});
    editor.addButton()->click();
    editor.addButton()->click();
    QCOMPARE(chipTexts(editor), QStringList({"LABEL 1", "LABEL 2"}));
    // Removing "LABEL 1" leaves one chip, so the next label is one plus one, "LABEL 2", although a
    // chip of that text exists already. Equal texts are allowed.
    editor.tokenList()->setCurrentIndex(0);
    editor.removeButton()->click();
    editor.addButton()->click();
    QCOMPARE(chipTexts(editor), QStringList({"LABEL 2", "LABEL 2"}));
}

void TestTokenEditor::removing()
{
    StringTokensEditor editor(StringToken::allTokenTypes());
    editor.setTokens({StringToken::fixedText("A"), StringToken::fixedText("B"), StringToken::fixedText("C")});
    QSignalSpy changed(&editor, &StringTokensEditor::tokensChanged);

    // Removing the last chip moves the selection from 2 to 1, the new last chip, and the panel
    // follows to B.
    editor.tokenList()->setCurrentIndex(2);
    editor.removeButton()->click();
    QCOMPARE(chipTexts(editor), QStringList({"A", "B"}));
    QCOMPARE(editor.tokenList()->currentIndex(), 1);
    QCOMPARE(editor.propertiesPanel()->token(), StringToken::fixedText("B"));
    QVERIFY(panelShown(editor));

    // Removing the first chip keeps index 0, which now stands for B, so the next click removes B
    // without a new selection.
    editor.tokenList()->setCurrentIndex(0);
    editor.removeButton()->click();
    QCOMPARE(chipTexts(editor), QStringList({"B"}));
    QCOMPARE(editor.tokenList()->currentIndex(), 0);

    editor.removeButton()->click();
    QVERIFY(editor.tokens().isEmpty());
    QCOMPARE(editor.tokenList()->currentIndex(), -1);
    QVERIFY(!panelShown(editor));
    QVERIFY(!editor.removeButton()->isEnabled());
    // One signal for each of the three removals. The spy also saw the selection changes, and they
    // add nothing.
    QCOMPARE(changed.count(), 3);
}

void TestTokenEditor::removingWithoutSelection()
{
    StringTokensEditor editor(StringToken::allTokenTypes());
    QSignalSpy changed(&editor, &StringTokensEditor::tokensChanged);
    // The spy exists before the tokens are set, so the zero below shows that loading a template is
    // not reported as a change.
    editor.setTokens({StringToken::fixedText("A"), StringToken::fixedText("B")});
    QCOMPARE(changed.count(), 0);
    QCOMPARE(editor.tokenList()->currentIndex(), -1);
    // Calls the slot directly. With index -1 no chip goes, yet tokensChanged is emitted.
    editor.onRemove(false);
    QCOMPARE(chipTexts(editor), QStringList({"A", "B"}));
    QCOMPARE(changed.count(), 1);

    // An edit in the panel with no chip selected still counts.
    editor.onPropertiesEdited(StringToken::fixedText("Z"));
    // The edited token reaches no chip, as none is selected, while the count still rises from 1 to
    // 2.
    QCOMPARE(chipTexts(editor), QStringList({"A", "B"}));
    QCOMPARE(changed.count(), 2);
}

void TestTokenEditor::metadataChipTexts()
{
    const StringTokenList tokens {StringToken::metadata("venue"), StringToken::metadata("CLIPNAME")};
    StringTokensEditor editor(StringToken::allTokenTypes());
    editor.setTokens(tokens);
    // CLIPNAME takes its name from the search vocabulary and needs no list. "venue" is a custom
    // key, and without a list of custom fields it shows the placeholder.
    QCOMPARE(chipTexts(editor), QStringList({"<no_list>", Search::fieldAsUserName(Search::CLIPNAME)}));

    editor.setCustomMetadataFields({customField("venue", "Venue")});
    // The tokens are set again so that their chips are made with the custom fields already known.
    editor.setTokens(tokens);
    QCOMPARE(chipTexts(editor), QStringList({"Venue", Search::fieldAsUserName(Search::CLIPNAME)}));
    // A list exists now but lacks this key, which gives a different placeholder from having no
    // list at all.
    editor.setTokens({StringToken::metadata("pitch")});
    QCOMPARE(chipTexts(editor), QStringList({"<not_found>"}));

    // The SDI fields reach the panel's choices.
    const int before = editor.propertiesPanel()->form().comboBox_metadata->count();
    editor.setIncludeSDIOptions(true);
    QCOMPARE(editor.propertiesPanel()->form().comboBox_metadata->count(), before + 2);
}

void TestTokenEditor::typeChangeInThePanel()
{
    StringTokensEditor editor(StringToken::allTokenTypes());
    editor.setTokens({StringToken::fixedText("A"), StringToken::freeText("x")});
    editor.tokenList()->setCurrentIndex(0);
    QSignalSpy changed(&editor, &StringTokensEditor::tokensChanged);
    QComboBox *types = editor.propertiesPanel()->form().comboBox_TokenType;
    const int number = types->findData(int(StringToken::Number));
    types->setCurrentIndex(number);
    // QComboBox emits activated only when the user chooses, not on setCurrentIndex(), so the test
    // emits it itself.
    emit types->activated(number);
    QCOMPARE(changed.count(), 1);
    // The new type replaces the whole token: the old text "A" is gone, and the value starts as the
    // default, "0".
    QCOMPARE(editor.tokens().first(), withValue(StringToken::number(0, 9999, 0, 0), "0"));
    QCOMPARE(chipTexts(editor).first(), "0");

    // Edits of the selected token's fields go to its chip.
    editor.propertiesPanel()->form().spinBox_padding->setValue(3);
    // Padding 3 widens the value 0 to "000".
    QCOMPARE(chipTexts(editor).first(), "000");
    QCOMPARE(changed.count(), 2);
}

void TestTokenEditor::reorderAndValues()
{
    StringTokensEditor editor(StringToken::allTokenTypes());
    editor.resize(500, 200);
    editor.setTokens({StringToken::fixedText("A"), StringToken::freeText(QString()), StringToken::fixedText("C")});
    editor.show();
    editor.layout()->activate();
    QSignalSpy changed(&editor, &StringTokensEditor::tokensChanged);

    // A value typed into a chip is no change of the template.
    auto *free = qobject_cast<StringTokenWidget *>(editor.tokenList()->dragArea()->item(1));
    free->lineEdit()->setText("typed");
    // setText() does not emit editingFinished, so the end of typing is signalled by hand.
    emit free->lineEdit()->editingFinished();
    QCOMPARE(changed.count(), 0);
    // The list's text joins the chips in order: "A", "typed" and "C".
    QCOMPARE(editor.tokenList()->text(), "AtypedC");

    DragArea *area = editor.tokenList()->dragArea();
    // Both rectangles are copied before the press, so the drag's end point does not depend on
    // chips that move meanwhile.
    const QRect first = area->item(0)->geometry();
    const QRect last = area->item(2)->geometry();
    WidgetEvents::press(area, QPoint(first.left() + 2, first.top() + 2));
    WidgetEvents::drag(area, QPoint(last.right() - 2, last.top() + 2));
    WidgetEvents::release(area, QPoint(last.right() - 2, last.top() + 2));
    QCOMPARE(changed.count(), 1);
    // The first chip went from index 0 to 2, and the value typed into the free text chip moved
    // along with it.
    QCOMPARE(chipTexts(editor), QStringList({"typed", "C", "A"}));
    // The press selected the chip moved.
    QCOMPARE(editor.propertiesPanel()->token(), StringToken::fixedText("A"));
}

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTokenEditor)
#include "tst_token_editor.moc"
