// The token properties panel: its pages and type entries for the offered types, the defaults of
// a new type, the fields a token is shown in and the tokens the user's edits build, the twenty
// time formats, and the metadata choices with custom fields.
#include "MessageCapture.h"
#include "TokensTestSupport.h"

#include "records/searchfields/SearchVocabulary.h"
#include "ui/tokens/StringTokenPropertiesWidget.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

using namespace TokensTest;

// Lets a list of token types be stored in a QVariant, and so be a column of a test's data table.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<StringToken::TokenType>)

namespace {

// Initialised before main() runs, so allTokenTypes() is called here before an application object
// exists. A panel built from this list has all seven pages.
const QList<StringToken::TokenType> everyType = StringToken::allTokenTypes();

// The key becomes the data of the field's entry in the metadata selector, and the name becomes its
// visible text.
Qorm::CustomMetaDataFieldData customField(const QString &key, const QString &name)
{
    Qorm::CustomMetaDataFieldData field;
    field.setDatabaseColumnName(key);
    field.setName(name);
    return field;
}

// Chooses the type's entry as the user does.
void chooseType(StringTokenPropertiesWidget &panel, StringToken::TokenType type)
{
    QComboBox *types = panel.form().comboBox_TokenType;
    const int index = types->findData(int(type));
    // In a helper QVERIFY returns from the helper only. A type without an entry is recorded as a
    // failure, but the calling test goes on.
    QVERIFY(index >= 0);
    types->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated, the signal QComboBox keeps for a choice by
    // the user. It is emitted after the index has moved, so a slot that reads the current entry
    // finds the new one.
    emit types->activated(index);
}

// The same two steps as in chooseType(), for a box whose index the caller knows. The index is not
// checked, so a failed findData() would pass on -1.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Lists the pages now in the stack, in stack order. Pages taken out of the stack do not appear
// here, even though the form still points to them.
QStringList pageNames(const StringTokenPropertiesWidget &panel)
{
    QStringList names;
    QStackedWidget *stack = panel.form().stackedWidget_TokenProperties;
    for (int i = 0; i < stack->count(); ++i)
        names << stack->widget(i)->objectName();
    return names;
}

QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Each test makes its own panel, puts a token in with setToken() and then acts on the form's
// fields. Two results are compared throughout: the token the panel then holds, and how often
// tokenPropertiesEdited was emitted. A slot whose name ends in _data fills the table for the test
// of the same name, which runs once for each row.
class TestTokenProperties : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void offeredTypes_data();
    void offeredTypes();
    void newTypeDefaults_data();
    void newTypeDefaults();
    void timeFormats_data();
    void timeFormats();
    void textEdits();
    void allowedValues_data();
    void allowedValues();
    void numbers();
    void counter();
    void metadataChoices();
    void customFieldNames();
    void tokensWithoutAnEntry();
};

void TestTokenProperties::form()
{
    StringTokenPropertiesWidget panel(everyType);
    QCOMPARE(panel.objectName(), "Tokens");
    QCOMPARE(panel.size(), QSize(251, 173));
    QCOMPARE(panel.windowTitle(), "Tokens Editor");
    // The order matters here, not only the set: offeredTypes_data() expects smaller selections in
    // this same order.
    QCOMPARE(pageNames(panel),
        QStringList({"page_free_text", "page_fixed_text", "page_allowed_value", "page_number", "page_time",
            "page_metadata", "page_auto_increment"}));
    // Before any token is set the stack stands on the metadata page, although that is neither its
    // first page nor the page of the first type entry.
    QCOMPARE(panel.form().stackedWidget_TokenProperties->currentWidget(), panel.form().page_metadata);
    // Only the starting limit. A number token brings its own range, as numbers() shows with a
    // default of 150.
    QCOMPARE(panel.form().spinBox_default->maximum(), 10);
    QCOMPARE(panel.form().spinBox_min_2->minimum(), 1);
    QCOMPARE(panel.form().comboBox_metadata->maxVisibleItems(), 6);

    // Every field the user types into or chooses in is named.
    for (QWidget *field :
        {static_cast<QWidget *>(panel.form().comboBox_TokenType),
            static_cast<QWidget *>(panel.form().lineEdit_free_text),
            static_cast<QWidget *>(panel.form().lineEdit_fixed_text),
            static_cast<QWidget *>(panel.form().lineEdit_allowed_values),
            static_cast<QWidget *>(panel.form().lineEdit_allowed_default),
            static_cast<QWidget *>(panel.form().spinBox_min), static_cast<QWidget *>(panel.form().spinBox_max),
            static_cast<QWidget *>(panel.form().spinBox_padding), static_cast<QWidget *>(panel.form().spinBox_default),
            static_cast<QWidget *>(panel.form().comboBox_time), static_cast<QWidget *>(panel.form().comboBox_metadata),
            static_cast<QWidget *>(panel.form().spinBox_min_2), static_cast<QWidget *>(panel.form().spinBox_padding_2)})
        QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));

    // Before any token: the type selector is on its first entry; the empty token hides the pages.
    panel.setToken(StringToken());
    QVERIFY(!panel.form().comboBox_TokenType->isEnabled());
    QVERIFY(panel.form().stackedWidget_TokenProperties->isHidden());
    // A real token undoes both effects of the empty one, and brings its own page to the front.
    panel.setToken(StringToken::fixedText("X"));
    QVERIFY(panel.form().comboBox_TokenType->isEnabled());
    QVERIFY(!panel.form().stackedWidget_TokenProperties->isHidden());
    QCOMPARE(panel.form().stackedWidget_TokenProperties->currentWidget(), panel.form().page_fixed_text);
}

void TestTokenProperties::offeredTypes_data()
{
    // The types are what the panel is built with. The pages and the entries are expected
    // separately, because a type can have a page without having an entry.
    QTest::addColumn<QList<StringToken::TokenType>>("types");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("every type") << everyType
                                << QStringList({"page_free_text", "page_fixed_text", "page_allowed_value",
                                       "page_number", "page_time", "page_metadata", "page_auto_increment"})
                                << QStringList({"Free Text", "Fixed Text", "Allowed Value", "Number", "Time",
                                       "Metadata", "Auto Increment"});
    // Number is offered before FreeText, but the pages and entries come out in the panel's own
    // order, with free text first.
    QTest::newRow("in any order") << QList<StringToken::TokenType> {StringToken::Number, StringToken::FreeText}
                                  << QStringList({"page_free_text", "page_number"})
                                  << QStringList({"Free Text", "Number"});
    QTest::newRow("channel keeps the metadata page, without an entry")
        << QList<StringToken::TokenType> {StringToken::Channel, StringToken::FixedText}
        << QStringList({"page_fixed_text", "page_metadata"}) << QStringList({"Fixed Text"});
    // With no types offered, the stack and the selector are both empty.
    QTest::newRow("none") << QList<StringToken::TokenType>() << QStringList() << QStringList();
}

void TestTokenProperties::offeredTypes()
{
    QFETCH(QList<StringToken::TokenType>, types);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, entries);
    StringTokenPropertiesWidget panel(types);
    QCOMPARE(pageNames(panel), pages);
    // The fetched variable hides the helper of the same name, so the helper is called with a
    // leading "::".
    QCOMPARE(::entries(panel.form().comboBox_TokenType), entries);
    // An entry's data is its type as an integer. It is turned back into a type here to make sure
    // that nothing beyond the offered types can be chosen.
    for (int i = 0; i < panel.form().comboBox_TokenType->count(); ++i)
        QVERIFY(types.contains(StringToken::TokenType(panel.form().comboBox_TokenType->itemData(i).toInt())));

    // A page is known for its type whether or not it is offered; removed pages stay hidden
    // children of the panel.
    QCOMPARE(panel.widgetForTokenType(StringToken::Channel), panel.form().page_metadata);
    QCOMPARE(panel.widgetForTokenType(StringToken::AutoIncrement), panel.form().page_auto_increment);
    // Invalid has no page, so a caller must be ready for a null pointer.
    QCOMPARE(panel.widgetForTokenType(StringToken::Invalid), nullptr);
    // A removed page stays a child of the panel, which keeps it alive and the form's pointer to it
    // valid.
    QVERIFY(panel.isAncestorOf(panel.form().page_time));
    if (!pages.contains("page_time"))
        QVERIFY(panel.form().page_time->isHidden());
}

void TestTokenProperties::newTypeDefaults_data()
{
    // The type travels as an int and is cast back when used, so the table needs no column of the
    // enum type.
    QTest::addColumn<int>("type");
    QTest::addColumn<StringToken>("token");
    QTest::addColumn<QString>("page");

    QTest::newRow("free text") << int(StringToken::FreeText) << StringToken::freeText(QString()) << "page_free_text";
    QTest::newRow("fixed text") << int(StringToken::FixedText) << StringToken::fixedText("-") << "page_fixed_text";
    // A new list starts with three sample values and an empty default, so no value is preselected.
    QTest::newRow("allowed value") << int(StringToken::AllowedValues)
                                   << StringToken::allowedValues({"A", "B", "C"}, QString()) << "page_allowed_value";
    QTest::newRow("number") << int(StringToken::Number) << StringToken::number(0, 9999, 0, 0) << "page_number";
    QTest::newRow("time") << int(StringToken::Time) << StringToken::time("dd") << "page_time";
    QTest::newRow("metadata") << int(StringToken::Metadata) << StringToken::metadata("CLIPNAME") << "page_metadata";
    QTest::newRow("auto increment") << int(StringToken::AutoIncrement) << StringToken::autoIncrement(1, 0)
                                    << "page_auto_increment";
}

void TestTokenProperties::newTypeDefaults()
{
    QFETCH(int, type);
    QFETCH(StringToken, token);
    QFETCH(QString, page);
    StringTokenPropertiesWidget panel(everyType);
    // From a token of another type.
    const StringToken start = type == StringToken::FixedText ? StringToken::freeText("x") : StringToken::fixedText("x");
    // The start token must differ in type from the row, because choosing the type a token already
    // has emits nothing. Hence the fixed text row starts from free text and the others start from
    // fixed text.
    panel.setToken(start);
    // Attached after the start token is in place, so only the choice of the type is counted.
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);
    chooseType(panel, StringToken::TokenType(type));
    QCOMPARE(edited.count(), 1);
    // The token sent with the signal and the token the panel keeps are both compared, as a
    // receiver may use either.
    QCOMPARE(edited.at(0).at(0).value<StringToken>(), token);
    QCOMPARE(panel.token(), token);
    QCOMPARE(panel.token().userFormat(), token.userFormat());
    QCOMPARE(panel.form().stackedWidget_TokenProperties->currentWidget()->objectName(), page);

    // Choosing the type the token has emits nothing.
    chooseType(panel, StringToken::TokenType(type));
    QCOMPARE(edited.count(), 1);

    // The boxes must hold the defaults too, not only the token: a later edit of one box builds the
    // token from all of them.
    if (type == StringToken::Number) {
        QCOMPARE(panel.form().spinBox_min->value(), 0);
        QCOMPARE(panel.form().spinBox_max->value(), 9999);
        QCOMPARE(panel.form().spinBox_padding->value(), 0);
        QCOMPARE(panel.form().spinBox_default->value(), 0);
    }
}

void TestTokenProperties::timeFormats_data()
{
    // Several codes differ only in case, such as "M" and "m", "MM" and "mm", or "AP" and "ap". A
    // lookup that ignored case would mix up month and minute.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("d") << "d"
                       << "Day of the month as a number without leading 0";
    QTest::newRow("dd") << "dd"
                        << "Day of the month as a number with leading 0";
    QTest::newRow("ddd") << "ddd"
                         << "Abbreviated day name";
    QTest::newRow("dddd") << "dddd"
                          << "Full day name";
    QTest::newRow("M") << "M"
                       << "Month of the year as a number without leading 0";
    QTest::newRow("MM") << "MM"
                        << "Month of the year as a number with leading 0";
    QTest::newRow("MMM") << "MMM"
                         << "Abbreviated month name";
    QTest::newRow("MMMM") << "MMMM"
                          << "Full month name";
    QTest::newRow("yy") << "yy"
                        << "Year as 2 digit number";
    QTest::newRow("yyyy") << "yyyy"
                          << "Year as 4 digit number";
    QTest::newRow("h") << "h"
                       << "Hour without a leading 0";
    QTest::newRow("hh") << "hh"
                        << "Hour with a leading 0";
    QTest::newRow("m") << "m"
                       << "Minute without a leading 0";
    QTest::newRow("mm") << "mm"
                        << "Minute with a leading 0";
    QTest::newRow("s") << "s"
                       << "Second without a leading 0";
    QTest::newRow("ss") << "ss"
                        << "Second with a leading 0";
    QTest::newRow("z") << "z"
                       << "Milliseconds without a leading 0";
    QTest::newRow("zzz") << "zzz"
                         << "Milliseconds with a leading 0";
    QTest::newRow("AP") << "AP"
                        << "Use AM/PM display";
    QTest::newRow("ap") << "ap"
                        << "Use am/pm display";
}

void TestTokenProperties::timeFormats()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    StringTokenPropertiesWidget panel(everyType);
    QComboBox *times = panel.form().comboBox_time;
    QCOMPARE(times->count(), 20);
    // The "d" row looks at index 0 and so also fixes that entry as the first. The other rows find
    // theirs by the code held as the entry's data.
    QCOMPARE(times->itemText(QTest::currentDataTag() == QByteArray("d") ? 0 : times->findData(code)), text);

    // Shown: the entry of the token's format, matched exactly.
    panel.setToken(StringToken::time(code));
    QCOMPARE(times->currentText(), text);
    QCOMPARE(times->currentData().toString(), code);

    // Chosen: a time token of that code, from another entry.
    panel.setToken(StringToken::time(code == "d" ? "dd" : "d"));
    // The token set just before has another format, "dd" for the "d" row and "d" for the rest, so
    // the choice below is a real change.
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);
    choose(times, times->findData(code));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(panel.token(), StringToken::time(code));

    // A format that no entry has leaves the selector as it was.
    panel.setToken(StringToken::time("HH:mm"));
    // "HH:mm" is a valid token format without an entry. The selector still shows the code chosen
    // above, so its current entry does not always describe the token.
    QCOMPARE(times->currentData().toString(), code);
}

void TestTokenProperties::textEdits()
{
    StringTokenPropertiesWidget panel(everyType);
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);

    panel.setToken(StringToken::freeText("Home"));
    QCOMPARE(panel.form().lineEdit_free_text->text(), "Home");
    // The field now holds "Home " with the blank at its end, but the token is built from the
    // trimmed text and stays "Home".
    QTest::keyClicks(panel.form().lineEdit_free_text, " ");
    QCOMPARE(panel.token(), StringToken::freeText("Home"));
    // Typing goes on after that blank and gives "Home Away". This works only if the panel leaves
    // the field alone after an edit; writing the trimmed token back would give "HomeAway".
    QTest::keyClicks(panel.form().lineEdit_free_text, "Away");
    QCOMPARE(panel.token(), StringToken::freeText("Home Away"));

    panel.setToken(StringToken::fixedText("A"));
    QCOMPARE(panel.form().lineEdit_fixed_text->text(), "A");
    // Taken after the token is set, so the next count covers just the one key typed.
    const int before = edited.count();
    QTest::keyClicks(panel.form().lineEdit_fixed_text, " ");
    QCOMPARE(edited.count(), before + 1);
    // Untrimmed.
    QCOMPARE(panel.token(), StringToken::fixedText("A "));

    // Writing a token into the fields reports nothing.
    const int written = edited.count();
    panel.setToken(StringToken::number(1, 50, 2, 9));
    panel.setToken(StringToken::autoIncrement(4, 3));
    panel.setToken(StringToken::allowedValues({"x", "y"}, "y"));
    // Filling the boxes changes their values, and their signals must not come back as edits.
    // Otherwise merely selecting a token would count as a change by the user.
    QCOMPARE(edited.count(), written);
    // The values are joined with a comma and a blank. The blank does no harm when the text is read
    // back, since each part is trimmed.
    QCOMPARE(panel.form().lineEdit_allowed_values->text(), "x, y");
    QCOMPARE(panel.form().lineEdit_allowed_default->text(), "y");
}

void TestTokenProperties::allowedValues_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("byDefault");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("expectedDefault");

    // The text splits into " Home " and " Away", and both lose their outer blanks. The default is
    // trimmed in the same way, from " Away " to "Away".
    QTest::newRow("trimmed parts") << " Home , Away"
                                   << " Away " << QStringList({"Home", "Away"}) << "Away";
    // Splitting gives "a", "", "b" and "". Both empty parts are dropped, including the one after
    // the closing comma.
    QTest::newRow("empty parts skipped") << "a,,b," << QString() << QStringList({"a", "b"}) << QString();
    // The middle part is a single blank, so it is not empty when empty parts are dropped. Trimming
    // comes later and turns it into an empty value, which stays in the list.
    QTest::newRow("blanks make an empty value") << "a, ,b" << QString() << QStringList({"a", "", "b"}) << QString();
    QTest::newRow("a default outside the values is kept") << "a,b"
                                                          << "c" << QStringList({"a", "b"}) << "c";
    QTest::newRow("nothing") << QString() << QString() << QStringList() << QString();
}

void TestTokenProperties::allowedValues()
{
    QFETCH(QString, values);
    QFETCH(QString, byDefault);
    QFETCH(QStringList, expected);
    QFETCH(QString, expectedDefault);
    StringTokenPropertiesWidget panel(everyType);
    panel.setToken(StringToken::allowedValues({"A"}, QString()));
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);
    // The default goes in before the values are typed, because an edit of either field builds the
    // token from both.
    panel.form().lineEdit_allowed_default->setText(byDefault);
    panel.form().lineEdit_allowed_values->clear();
    // An empty text has no keys to type, so that row types "x" and then deletes it. This leaves
    // the field empty through a user's edit, which clear() alone would not do.
    QTest::keyClicks(panel.form().lineEdit_allowed_values, values.isEmpty() ? QString("x") : values);
    if (values.isEmpty())
        QTest::keyClick(panel.form().lineEdit_allowed_values, Qt::Key_Backspace);
    // Each key typed can emit a signal, so the number depends on the length of the text. Only the
    // token after the last key is compared.
    QVERIFY(edited.count() >= 1);
    QCOMPARE(panel.token(), StringToken::allowedValues(expected, expectedDefault));

    // The default's own edits build the token too.
    QTest::keyClicks(panel.form().lineEdit_allowed_default, "!");
    // The whole field is trimmed, not the added part: " Away " followed by "!" becomes "Away !",
    // with the inner blank kept.
    QCOMPARE(panel.token().defaultValue(), (byDefault + "!").trimmed());
}

void TestTokenProperties::numbers()
{
    StringTokenPropertiesWidget panel(everyType);
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);
    const auto &ui = panel.form();

    // A default within its own range, outside the range the box had before.
    panel.setToken(StringToken::number(100, 200, 3, 150));
    // The default box starts with a maximum of 10, and a spin box clamps what it is given. The
    // token's range of 100 to 200 therefore has to be applied before the value 150.
    QCOMPARE(ui.spinBox_default->value(), 150);
    QCOMPARE(ui.spinBox_min->value(), 100);
    QCOMPARE(ui.spinBox_padding->value(), 3);
    QCOMPARE(edited.count(), 0);

    // A change of one box builds a new token from all the number boxes, so the range and the
    // default stay as they were while the padding goes from 3 to 4.
    ui.spinBox_padding->setValue(4);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(panel.token(), StringToken::number(100, 200, 4, 150));

    // The maximum narrows the default's range and clamps it.
    ui.spinBox_max->setValue(120);
    // The old default of 150 lies above the new maximum of 120, so it drops to 120. The token must
    // carry the clamped default, not the one from before the change.
    QCOMPARE(panel.token(), StringToken::number(100, 120, 4, 120));
    QCOMPARE(ui.spinBox_default->value(), 120);

    // A minimum above the maximum: the default box holds one value only, and the token keeps
    // both bounds as set.
    ui.spinBox_min->setValue(300);
    // The bounds are crossed now, 300 against 120, and a spin box cannot hold such a range. It
    // narrows to one value, and the token's default has to agree with that value, whatever it is.
    QCOMPARE(ui.spinBox_default->minimum(), ui.spinBox_default->maximum());
    QCOMPARE(panel.token().minimum(), 300);
    QCOMPARE(panel.token().maximum(), 120);
    QCOMPARE(panel.token().defaultValue(), QString::number(ui.spinBox_default->value()));

    // Not a number token: the boxes' changes build nothing.
    panel.setToken(StringToken::fixedText("x"));
    // Counted after the fixed text token is set, so a rise could come only from the box changed
    // next.
    const int count = edited.count();
    ui.spinBox_min->setValue(1);
    QCOMPARE(edited.count(), count);
}

void TestTokenProperties::counter()
{
    StringTokenPropertiesWidget panel(everyType);
    panel.setToken(StringToken::autoIncrement(5, 2));
    QCOMPARE(panel.form().spinBox_min_2->value(), 5);
    QCOMPARE(panel.form().spinBox_padding_2->value(), 2);
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);
    // Each of the two boxes changes its own part and keeps the other: start 5 with padding 2
    // becomes 10 with 2, then 10 with 6.
    panel.form().spinBox_min_2->setValue(10);
    QCOMPARE(panel.token(), StringToken::autoIncrement(10, 2));
    panel.form().spinBox_padding_2->setValue(6);
    QCOMPARE(panel.token(), StringToken::autoIncrement(10, 6));
    QCOMPARE(edited.count(), 2);
}

void TestTokenProperties::metadataChoices()
{
    StringTokenPropertiesWidget panel(everyType);
    QComboBox *fields = panel.form().comboBox_metadata;
    // Computed from the search vocabulary instead of written as a number, so the test still holds
    // when fields are added there. The later indexes are offsets from this count.
    const int fixed
        = Search::allFields().size() + Search::allRangedMarkerFields().size() + Search::allOldMarkerFields().size();
    QCOMPARE(fields->count(), fixed);
    // Compares each entry with the one before it, by the locale's order of the visible names.
    // Equal names may stand side by side.
    for (int i = 1; i < fields->count(); ++i)
        QVERIFY2(QString::localeAwareCompare(fields->itemText(i - 1), fields->itemText(i)) <= 0,
            qPrintable(fields->itemText(i)));
    // Found by its stored name, because its position depends on how the names sort in the current
    // locale.
    const int clipName = fields->findData("CLIPNAME");
    QVERIFY(clipName >= 0);
    QCOMPARE(fields->itemText(clipName), Search::fieldAsUserName(Search::CLIPNAME));

    panel.setIncludeSDIOptions(true);
    QCOMPARE(fields->count(), fixed + 2);
    QVERIFY(fields->findData(Search::fieldAsString(Search::SDI_CHANNEL)) >= 0);

    panel.setCustomMetadataFields({customField("z_first", "Zebra"), customField("a_second", "Apple")});
    // Three entries for two fields, because a blank entry separates them from the built-in ones.
    QCOMPARE(fields->count(), fixed + 2 + 3);
    // The blank is at fixed + 2, followed by the custom fields in the order given. "Zebra" stays
    // ahead of "Apple", so custom fields are not sorted as the built-in ones are.
    QCOMPARE(fields->itemText(fixed + 2), QString());
    QCOMPARE(fields->itemText(fixed + 3), "Zebra");
    QCOMPARE(fields->itemData(fixed + 4).toString(), "a_second");

    // Choosing a field builds a metadata token named after it.
    panel.setToken(StringToken::metadata("CLIPNAME"));
    QCOMPARE(fields->currentIndex(), fields->findData("CLIPNAME"));
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);
    choose(fields, fixed + 3);
    QCOMPARE(panel.token(), StringToken::metadata("z_first"));
    // The token's format is the key "z_first", while its user format is the field's name, so the
    // two must be set together on every choice.
    QCOMPARE(panel.token().userFormat(), "Zebra");
    QVERIFY(panel.token().isCustomMetadata());
    // Going back to a built-in field must replace the custom field's name too.
    choose(fields, fields->findData("CLIPNAME"));
    QCOMPARE(panel.token().userFormat(), Search::fieldAsUserName(Search::CLIPNAME));

    // The blank entry: an empty format and user format, with the lookups' warnings.
    {
        // The capture lives in this block only, around the single choice that is expected to warn.
        MessageCapture capture;
        choose(fields, fixed + 2);
        QCOMPARE(panel.token(), StringToken::metadata(QString()));
        QCOMPARE(panel.token().userFormat(), QString());
        // One warning comes from turning the empty key into a field, the next from asking for that
        // field's name. Their order is checked below.
        QCOMPARE(capture.warnings().size(), 2);
        QVERIFY(capture.warnings().at(0).startsWith("fieldFromString: unknown Field:"));
        QVERIFY(capture.warnings().at(1).startsWith("Search::fieldAsUserName: unhandled for"));
    }
    // The three choices since the spy was made: the custom field, CLIPNAME and the blank entry.
    QCOMPARE(edited.count(), 3);

    // A metadata token shown by its value's field when it has a value.
    panel.setToken(withValue(StringToken::metadata("CLIPNAME"), "a_second"));
    // The format is CLIPNAME but the value is "a_second", and the value decides which entry is
    // current.
    QCOMPARE(fields->currentData().toString(), "a_second");

    // Refilling keeps no choice.
    panel.setCustomMetadataFields({customField("z_first", "Zebra")});
    // The new list replaces the old one: one blank and one field, with the SDI entries still
    // there.
    QCOMPARE(fields->count(), fixed + 2 + 2);

    // Without a metadata page the hidden selector is still refilled.
    StringTokenPropertiesWidget plain({StringToken::FreeText});
    QVERIFY(!pageNames(plain).contains("page_metadata"));
    // A panel that does not offer metadata leaves the selector empty at first. The next call fills
    // it with the built-in and SDI fields, so the code that refills it must not depend on the page
    // being in the stack.
    QCOMPARE(plain.form().comboBox_metadata->count(), 0);
    plain.setIncludeSDIOptions(true);
    QCOMPARE(plain.form().comboBox_metadata->count(), fixed + 2);
}

void TestTokenProperties::customFieldNames()
{
    StringTokenPropertiesWidget panel(everyType);
    QCOMPARE(panel.customMetadataFieldUserName("venue"), "<no_list>");
    // Two fields share one key. The lookup takes the first, so "Venue" wins over "Second".
    panel.setCustomMetadataFields({customField("venue", "Venue"), customField("venue", "Second")});
    QCOMPARE(panel.customMetadataFieldUserName("venue"), "Venue");
    // Keys are compared with their case, so "VENUE" does not match "venue". The text differs from
    // the one for a panel that was given no list.
    QCOMPARE(panel.customMetadataFieldUserName("VENUE"), "<not_found>");
}

// A channel token has no entry: the selector has none current and the stack keeps its page;
// no edit acts on it.
void TestTokenProperties::tokensWithoutAnEntry()
{
    StringTokenPropertiesWidget panel(everyType);
    // Puts the stack on a known page first, so that the check below can tell a page that was kept
    // from one that was chosen.
    panel.setToken(StringToken::fixedText("x"));
    StringToken channel;
    channel.fromJSON(QVariantMap {{"type", "channel"}, {"format", "CHANNEL"}});
    panel.setToken(channel);
    // With no current entry there is no type to read, and the result is 0. Code that asks for the
    // current type must allow for this.
    QCOMPARE(panel.currentTokenType(), 0);
    QCOMPARE(panel.form().comboBox_TokenType->currentIndex(), -1);
    QCOMPARE(panel.form().stackedWidget_TokenProperties->currentWidget(), panel.form().page_fixed_text);
    QSignalSpy edited(&panel, &StringTokenPropertiesWidget::tokenPropertiesEdited);
    // The fixed text page is still in front, so its field can be typed into although the token is
    // a channel. The edits that follow try the fields of other pages as well; the panel has to
    // check the type before it builds a token from any of them.
    QTest::keyClicks(panel.form().lineEdit_fixed_text, "y");
    QTest::keyClicks(panel.form().lineEdit_free_text, "y");
    panel.form().spinBox_min->setValue(3);
    panel.form().spinBox_min_2->setValue(3);
    choose(panel.form().comboBox_time, 2);
    choose(panel.form().comboBox_metadata, 2);
    QCOMPARE(edited.count(), 0);
    // The token must come through all these edits unchanged, not just unreported.
    QCOMPARE(panel.token(), channel);

    // A panel that does not offer the token's type.
    StringTokenPropertiesWidget numbers({StringToken::Number});
    // Fixed text is an ordinary type, but this panel offers numbers only, so the selector finds no
    // entry and the type reads 0 as for the channel token.
    numbers.setToken(StringToken::fixedText("x"));
    QCOMPARE(numbers.currentTokenType(), 0);
}

// Supplies main() with the application object that the panel's widgets need. The moc output is
// included after it because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestTokenProperties)
#include "tst_token_properties.moc"
