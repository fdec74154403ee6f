// The custom-field editors and the label-or-editor widget offscreen: which editor each field and
// value type gets (read-only fields, allowed values, the field's name for assistive tools), the
// values the editors give and take, and the stacked widget's committed value, label texts and
// change reports.
#include "MessageCapture.h"
#include "PinnedTimeZone.h"

#include "model/custom/CustomField.h"
#include "ui/customui/CustomUIField.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/customui/CustomUIWidgets.h"
#include "ui/customui/PeriodEdits.h"
#include "ui/widgets/CheckListComboBox.h"
#include "ui/widgets/ColorButton.h"
#include "ui/widgets/MetaDataTable.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <memory>

using Qorm::CustomMetaDataFieldData;

namespace {

// Builds the field definition for the factory and binding tests. Column and name are fixed, so a
// test can expect "reporter" as the binding's key and "Reporter" as the accessible name. With an
// empty list the allowed values are not set at all, which leaves the field free to take any text.
Qorm::CustomField field(QVariant::Type type, const QStringList &allowed = {}, bool multiple = false,
    CustomMetaDataFieldData::Attributes attributes = CustomMetaDataFieldData::Editable)
{
    CustomMetaDataFieldData data;
    data.setCustomFieldID(7);
    data.setDatabaseColumnName(QStringLiteral("reporter"));
    data.setName(QStringLiteral("Reporter"));
    data.setType(type);
    data.setMultipleSelection(multiple);
    data.setAttributes(attributes);
    if (!allowed.isEmpty()) {
        Qorm::CustomMetaDataFieldValuesData values;
        QList<Qorm::CustomMetaDataFieldValuesDataValue> list;
        // The ids count up from 100 in list order, so Red and Blue get 100 and 101; they are
        // distinct and do not equal the item positions.
        int id = 100;
        for (const QString &text : allowed)
            list << Qorm::CustomMetaDataFieldValuesDataValue(id++, text, QImage());
        values.setValues(list);
        data.setAllowedValues(values);
    }
    return Qorm::CustomField(data);
}

// Commits what the user typed, as the end of an edit does.
void finishEdit(QWidget *editor)
{
    // An editor that is no QLineEdit is passed over in silence. QLineEdit::setText() does not emit
    // editingFinished, so a test that sets text must call this before it can expect a commit.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        emit edit->editingFinished();
}

} // namespace

// The tests build editors through the factories, act on the inner Qt widgets and count reports
// with signal spies. Where the user's action has no simple call, the signal that it would cause is
// emitted by hand. The type numbers in the tables are QMetaType ids, such as 14 for a date; those
// from 1025 on lie above QMetaType::User and belong to this program.
class TestCustomUIEditors : public QObject
{
    Q_OBJECT

private slots:
    // The user-list editors fetch their users on background threads that outlive them; the
    // program ends after those, not while they still read the settings it tears down.
    void cleanupTestCase() { Thread::backgroundPool()->waitForDone(); }
    // Nor does the next function start while they run: what they log between two functions
    // reaches QtTest's logger when no function is current, which it does not survive.
    void cleanup() { Thread::backgroundPool()->waitForDone(); }

    void typeFactory_data();
    void typeFactory();
    void fieldFactory_data();
    void fieldFactory();
    void ownership();

    void textValues();
    void comboValues();
    void checkListValues_data();
    void checkListValues();
    void tableValues_data();
    void tableValues();
    void dateValues();
    void clearedDateIsNull_data();
    void clearedDateIsNull();
    void emptyDateFocus_data();
    void emptyDateFocus();
    void wideValues_data();
    void wideValues();
    void wideTyping();
    void periodAndSizeValues_data();
    void periodAndSizeValues();
    void periodRoundTrip_data();
    void periodRoundTrip();
    void periodNear_data();
    void periodNear();
    void periodEdges();
    void badStoredValues_data();
    void badStoredValues();
    void colourValues();

    void stackedPages_data();
    void stackedPages();
    void stackedReports();
    void stackedEscape();
    void stackedLabel_data();
    void stackedLabel();
    void stackedLinks_data();
    void stackedLinks();
    void stackedSearchableFocus();
    void stackedReadOnly();
    void stackedComboLabel();

    void fieldBinding();
    void fieldBindingOwnership();
};

// The relative flag changes the editor for dates, date-times and string lists; time and colour get
// the same class either way. An empty kind means that the factory must return null.
void TestCustomUIEditors::typeFactory_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("kind");

    QTest::newRow("bool") << 1 << false << "CheckBoxCustomUI";
    QTest::newRow("int") << 2 << false << "SpinBoxCustomUI";
    QTest::newRow("unsigned") << 3 << false << "WideSpinBoxCustomUI";
    QTest::newRow("64") << 4 << false << "WideSpinBoxCustomUI";
    QTest::newRow("unsigned 64") << 5 << false << "WideSpinBoxCustomUI";
    QTest::newRow("double") << 6 << false << "DoubleSpinBoxCustomUI";
    QTest::newRow("map") << 8 << false << "MetaDataTableCustomUI";
    QTest::newRow("string") << 10 << false << "LineEditCustomUI";
    QTest::newRow("string list") << 11 << false << "ComboBoxCustomUI";
    QTest::newRow("string list, relative") << 11 << true << "CheckListComboBoxCustomUI";
    QTest::newRow("date") << 14 << false << "DateCustomUI";
    QTest::newRow("time") << 15 << false << "TimeCustomUI";
    QTest::newRow("time, relative") << 15 << true << "TimeCustomUI";
    QTest::newRow("date, relative") << 14 << true << "RelativeDateCustomUI";
    QTest::newRow("date-time") << 16 << false << "DateTimeCustomUI";
    QTest::newRow("date-time, relative") << 16 << true << "RelativeDateTimeCustomUI";
    QTest::newRow("file size") << 1025 << false << "FileSizeCustomUI";
    QTest::newRow("user list") << 1026 << false << "UserListCustomUI";
    QTest::newRow("group user list") << 1027 << false << "UserListCustomUI";
    QTest::newRow("url") << 17 << false << "LineEditCustomUI";
    QTest::newRow("colour") << 67 << false << "ColorCustomUI";
    QTest::newRow("colour, relative") << 67 << true << "ColorCustomUI";
    QTest::newRow("char") << 7 << false << "";
    QTest::newRow("byte array") << 12 << false << "";
}

void TestCustomUIEditors::typeFactory()
{
    QFETCH(int, type);
    QFETCH(bool, relative);
    QFETCH(QString, kind);

    MessageCapture capture;
    // The editor is held by a smart pointer and takes its widget with it, so an early return from
    // a failed check leaks nothing.
    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, relative));
    if (kind.isEmpty()) {
        QVERIFY(!editor);
        // The user-list editors of earlier rows may still warn from their fetch.
        const QStringList own = capture.warnings().filter(QStringLiteral("CustomUIWidget::"));
        QCOMPARE(own,
            QStringList {QStringLiteral("CustomUIWidget::createFor: failed to create widget for type %1").arg(type)});
        // The stacked factory must pass the null on instead of wrapping it. The warnings were
        // already compared above, so anything logged by this call does not count.
        QVERIFY(!CustomUIStackedWidget::createFor(type));
        return;
    }
    QVERIFY(editor);
    // metaObject() answers for the object's real class, so this fails for a base or a derived
    // class alike. An editor class needs Q_OBJECT to report its own name here.
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), kind);
    QVERIFY(editor->widget());
    // Without a parent nothing but the editor deletes the widget, until a layout adopts it.
    QVERIFY(!editor->widget()->parent());
    QVERIFY(capture.warnings().filter(QStringLiteral("CustomUIWidget::")).isEmpty());
    if (type == 67) {
        auto *button = qobject_cast<ColorButton *>(editor->widget());
        QVERIFY(button);
        // A new colour editor starts on green, a valid colour; it turns invalid only when an
        // invalid value is set, as colourValues() does.
        QCOMPARE(button->color(), QColor(Qt::green));
    }
}

// Text without allowed values gets a wrapping edit, plain or searchable by the flag. Allowed
// values make it a combo box, and a check list when several may be chosen. Attributes of 1 and 2
// both leave the editor disabled, 0 leaves it enabled.
void TestCustomUIEditors::fieldFactory_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<bool>("searchable");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("enabled");

    const QStringList colours {QStringLiteral("Red"), QStringLiteral("Blue")};
    QTest::newRow("text") << 10 << QStringList() << false << false << 0 << "WrappingEditCustomUI" << true;
    QTest::newRow("text, searchable") << 10 << QStringList() << false << true << 0 << "WrappingSearchableEditCustomUI"
                                      << true;
    QTest::newRow("text with allowed values") << 10 << colours << false << false << 0 << "ComboBoxCustomUI" << true;
    // The attributes hold on every branch, the text ones too.
    QTest::newRow("read-only text") << 10 << QStringList() << false << false << 1 << "WrappingEditCustomUI" << false;
    QTest::newRow("write-once searchable text")
        << 10 << QStringList() << false << true << 2 << "WrappingSearchableEditCustomUI" << false;
    QTest::newRow("read-only pick list") << 10 << colours << false << false << 1 << "ComboBoxCustomUI" << false;
    QTest::newRow("write-once several values")
        << 10 << colours << true << false << 2 << "CheckListComboBoxCustomUI" << false;
    QTest::newRow("write-once 64-bit") << 4 << QStringList() << false << false << 2 << "WideSpinBoxCustomUI" << false;
    QTest::newRow("int") << 2 << QStringList() << false << false << 0 << "SpinBoxCustomUI" << true;
    QTest::newRow("read-only int") << 2 << QStringList() << false << false << 1 << "SpinBoxCustomUI" << false;
    QTest::newRow("write-once date") << 14 << QStringList() << false << false << 2 << "DateCustomUI" << false;
    QTest::newRow("bool") << 1 << QStringList() << false << false << 0 << "CheckBoxCustomUI" << true;
    QTest::newRow("map") << 8 << QStringList() << false << false << 0 << "MetaDataTableCustomUI" << true;
    QTest::newRow("text with several values")
        << 10 << colours << true << false << 0 << "CheckListComboBoxCustomUI" << true;
    // The enabled column is not read for this row, because the test returns once the factory has
    // given null.
    QTest::newRow("unknown type") << 7 << QStringList() << false << false << 0 << "" << false;
}

void TestCustomUIEditors::fieldFactory()
{
    QFETCH(int, type);
    QFETCH(QStringList, allowed);
    QFETCH(bool, multiple);
    QFETCH(bool, searchable);
    QFETCH(int, attributes);
    QFETCH(QString, kind);
    QFETCH(bool, enabled);

    MessageCapture capture;
    const Qorm::CustomField custom
        = field(QVariant::Type(type), allowed, multiple, CustomMetaDataFieldData::Attributes(attributes));
    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(custom, searchable));
    if (kind.isEmpty()) {
        QVERIFY(!editor);
        // Counted before the stacked factory is asked, since that call may log a warning of its
        // own.
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(!CustomUIStackedWidget::createFor(custom, searchable));
        return;
    }
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), kind);
    QCOMPARE(editor->widget()->isEnabled(), enabled);
    // Named for assistive tools after the field, down to the text the user types into.
    QCOMPARE(editor->widget()->accessibleName(), QStringLiteral("Reporter"));
    if (auto *searchableEdit = qobject_cast<YetAnotherSearchableTextEdit *>(editor->widget()))
        QCOMPARE(searchableEdit->textEdit()->accessibleName(), QStringLiteral("Reporter"));
    if (auto *box = qobject_cast<QComboBox *>(editor->widget())) {
        // One item for each allowed value and no blank entry: the two colours must give a count of
        // 2.
        QCOMPARE(box->count(), allowed.size());
        // Only the one-value box gives its items back.
        QCOMPARE(editor->defaults(), multiple ? QStringList() : allowed);
    }
}

void TestCustomUIEditors::ownership()
{
    // Deleting the editor deletes its widget.
    QPointer<QWidget> widget;
    {
        // The QPointer outside the block is the witness: it turns null by itself when the widget
        // is destroyed.
        CustomUIWidget *editor = CustomUIWidget::createFor(10, false);
        widget = editor->widget();
        delete editor;
    }
    QVERIFY(!widget);

    // Deleting the widget deletes the editor on the next turn of the event loop.
    QPointer<CustomUIWidget> editor = CustomUIWidget::createFor(2, false);
    delete editor->widget();
    QVERIFY(!editor->widget());
    // The editor outlives its widget until the event loop runs, and calls in that gap must cope
    // with the missing widget. Here setEnabled() has nothing left to act on and must simply
    // return.
    editor->setEnabled(false);
    // The check spins the event loop until the deferred deletion has taken place; a plain QVERIFY
    // at this point would find the editor still alive.
    QTRY_VERIFY(!editor);
}

void TestCustomUIEditors::textValues()
{
    std::unique_ptr<CustomUIWidget> line(CustomUIWidget::createFor(10, false));
    QSignalSpy changed(line.get(), &CustomUIWidget::valueChanged);
    line->setValue(QStringLiteral("  word  "));
    QCOMPARE(line->value(), QVariant(QStringLiteral("word")));
    line->setTrimming(false);
    // The spaces come back without a second setValue(), so trimming happens when the value is read
    // and the edit holds the text as it was given.
    QCOMPARE(line->value(), QVariant(QStringLiteral("  word  ")));
    // Neither setting a value nor switching the trimming is a change by the user, so no report has
    // come yet; the end of an edit brings the first.
    QCOMPARE(changed.size(), 0);
    finishEdit(line->widget());
    QCOMPARE(changed.size(), 1);

    // Completions offered from the defaults; a second list replaces the first.
    line->setDefaults(QStringList {QStringLiteral("Ada"), QStringLiteral("Bea")}, QStringList());
    auto *edit = qobject_cast<QLineEdit *>(line->widget());
    QCompleter *completer = edit->completer();
    QVERIFY(completer);
    // In this mode the popup offers the whole list whatever has been typed so far, where the
    // default mode would show matching entries only.
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    line->setDefaults(QStringList {QStringLiteral("Cy")}, QStringList());
    QCOMPARE(edit->completer(), completer);
    // The completer is kept and its list replaced: one row for Cy, not three with Ada and Bea
    // still there.
    QCOMPARE(completer->model()->rowCount(), 1);
    QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);

    std::unique_ptr<CustomUIWidget> wrapping(CustomUIWidget::createFor(field(QVariant::String), true));
    wrapping->setValue(QStringLiteral(" two\nlines "));
    // Trimming takes the outer spaces only; the line break inside the text has to survive.
    QCOMPARE(wrapping->value(), QVariant(QStringLiteral("two\nlines")));
    QCOMPARE(wrapping->valueType(), 10);
}

void TestCustomUIEditors::comboValues()
{
    std::unique_ptr<CustomUIWidget> combo(
        CustomUIWidget::createFor(field(QVariant::String, {QStringLiteral("Red"), QStringLiteral("Blue")}), false));
    QSignalSpy changed(combo.get(), &CustomUIWidget::valueChanged);
    combo->setValue(QStringLiteral("Blue"));
    QCOMPARE(combo->value(), QVariant(QStringLiteral("Blue")));
    QCOMPARE(combo->labelValue(), QVariant(QStringLiteral("Blue")));
    {
        MessageCapture capture;
        // A value that is not among the items is logged and clears the selection. The box must not
        // go on showing Blue, or a later commit would store a value that nobody chose.
        combo->setValue(QStringLiteral("Green"));
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().constFirst().startsWith(QStringLiteral("combobox widget: couldn't find value")));
    }
    QCOMPARE(qobject_cast<QComboBox *>(combo->widget())->currentIndex(), -1);
    // The unknown text is not kept: with no item selected the value is an empty string, not Green.
    QCOMPARE(combo->value(), QVariant(QString()));
    QCOMPARE(changed.size(), 0);
    // The second list labels the first by position and may be shorter. Here a is shown as Alpha,
    // while b has no label and is shown by its value.
    combo->setDefaults(QStringList {QStringLiteral("a"), QStringLiteral("b")}, QStringList {QStringLiteral("Alpha")});
    QCOMPARE(combo->defaults(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    combo->setValue(QStringLiteral("b"));
    QCOMPARE(combo->labelValue(), QVariant(QStringLiteral("b")));
    combo->setValue(QStringLiteral("a"));
    QCOMPARE(combo->labelValue(), QVariant(QStringLiteral("Alpha")));
}

// The value type decides the shape of the answer. A text field (10) gives one checked entry as a
// plain string, but none or several as a list; a list field (11) gives a list even for one. The
// label has the same shape as the value, with the shown texts in place of the stored ones.
void TestCustomUIEditors::checkListValues_data()
{
    QTest::addColumn<int>("valueType");
    QTest::addColumn<QVariant>("set");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("label");

    const QStringList none;
    const QStringList two {QStringLiteral("red"), QStringLiteral("blue")};
    QTest::newRow("text field, none") << 10 << QVariant(none) << QVariant(none) << QVariant(none);
    QTest::newRow("text field, one as text") << 10 << QVariant(QStringLiteral("blue"))
                                             << QVariant(QStringLiteral("blue")) << QVariant(QStringLiteral("Blue"));
    QTest::newRow("text field, two") << 10 << QVariant(two) << QVariant(two)
                                     << QVariant(QStringList {QStringLiteral("Red"), QStringLiteral("Blue")});
    // A QVariantList is taken like a QStringList, yet the single entry still comes back as a plain
    // string.
    QTest::newRow("variant list") << 10 << QVariant(QVariantList {QStringLiteral("red")})
                                  << QVariant(QStringLiteral("red")) << QVariant(QStringLiteral("Red"));
    QTest::newRow("list field, one") << 11 << QVariant(QStringLiteral("blue")) << QVariant(QStringList {"blue"})
                                     << QVariant(QStringList {"Blue"});
    QTest::newRow("a number checks nothing") << 10 << QVariant(3) << QVariant(none) << QVariant(none);
}

void TestCustomUIEditors::checkListValues()
{
    QFETCH(int, valueType);
    QFETCH(QVariant, set);
    QFETCH(QVariant, value);
    QFETCH(QVariant, label);

    // Built directly, so that the same class can be tried with either value type. The allowed
    // values stay empty and the items come from setDefaults() below, which therefore has to run
    // before setValue().
    CheckListComboBoxCustomUI editor(CustomUIAllowedValues(), valueType);
    QSignalSpy changed(&editor, &CustomUIWidget::valueChanged);
    editor.setDefaults(QStringList {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")},
        QStringList {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    editor.setValue(set);
    QCOMPARE(editor.value(), value);
    QCOMPARE(editor.labelValue(), label);
    QCOMPARE(changed.size(), 0);
    // Closing the list reports the change.
    qobject_cast<CheckListComboBox *>(editor.widget())->hidePopup();
    // The report comes although no tick was changed: the editor announces the end of an edit and
    // leaves it to its holder to find out whether the value differs.
    QCOMPARE(changed.size(), 1);
}

// The stored text is a JSON array of pairs. Entries of another length are dropped when loading and
// are missing from the value given back. A table without rows gives an empty string, not an empty
// JSON array.
void TestCustomUIEditors::tableValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("two pairs") << R"([["a","b"],["c","d"]])" << 2 << R"([["a","b"],["c","d"]])";
    QTest::newRow("a triple left out") << R"([["a","b"],["x","y","z"]])" << 1 << R"([["a","b"]])";
    QTest::newRow("not a list") << R"({"a":"b"})" << 0 << "";
}

void TestCustomUIEditors::tableValues()
{
    QFETCH(QString, stored);
    QFETCH(int, rows);
    QFETCH(QString, value);

    std::unique_ptr<CustomUIWidget> table(CustomUIWidget::createFor(8, false));
    MessageCapture capture;
    table->setValue(stored);
    QCOMPARE(qobject_cast<MetaDataTable *>(table->widget())->subject().size(), rows);
    QCOMPARE(table->value(), QVariant(value));
    // Checked apart from the value because QVariant's comparison may convert between types, so
    // equal variants need not hold the same type.
    QCOMPARE(table->value().type(), QVariant::String);
}

void TestCustomUIEditors::dateValues()
{
    std::unique_ptr<CustomUIWidget> date(CustomUIWidget::createFor(14, false));
    // A new date editor holds no date at all, neither today's nor the edit's least one.
    QVERIFY(!date->value().toDate().isValid());
    date->setValue(QDate(2024, 2, 29));
    QCOMPARE(date->value(), QVariant(QDate(2024, 2, 29)));
    // An invalid value is kept null and shows nothing, not today.
    date->setValue(QVariant());
    QVERIFY(date->value().toDate().isNull());
    auto *dateEdit = qobject_cast<QDateEdit *>(date->widget());
    QVERIFY(dateEdit->text().trimmed().isEmpty());
    // The format must not show the year in two digits, as 1924 and 2024 would then look the same.
    QVERIFY(dateEdit->displayFormat().count(QLatin1Char('y')) != 2);
    date->setValue(QStringLiteral("not a date"));
    QVERIFY(date->value().toDate().isNull());
    // A date the user picks is taken.
    dateEdit->setDate(QDate(2023, 5, 6));
    QCOMPARE(date->value(), QVariant(QDate(2023, 5, 6)));

    std::unique_ptr<CustomUIWidget> time(CustomUIWidget::createFor(15, false));
    // The seconds are part of the format, so a stored time such as 07:05:03 is shown in full.
    QCOMPARE(qobject_cast<QTimeEdit *>(time->widget())->displayFormat(), QStringLiteral("hh:mm:ss"));
    time->setValue(QVariant());
    QVERIFY(time->value().toTime().isNull());
    std::unique_ptr<CustomUIWidget> dateTime(CustomUIWidget::createFor(16, false));
    QVERIFY(dateTime->value().toDateTime().isNull());
    // There is no month 13, so the text converts to a null date-time and the edit stays blank.
    dateTime->setValue(QStringLiteral("2024-13-45"));
    QVERIFY(dateTime->value().toDateTime().isNull());
    QVERIFY(qobject_cast<QDateTimeEdit *>(dateTime->widget())->text().trimmed().isEmpty());
}

// Clearing a date or date-time field that held a stored value (the edit back at its blank least
// value) gives the null value, whether the user clears it at once or after picking another, and
// whether the stored value was one the edit could show or a text it could not.
void TestCustomUIEditors::clearedDateIsNull_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("pickFirst");

    QTest::newRow("date") << 14 << QVariant(QDate(2024, 2, 29)) << false;
    QTest::newRow("date, another picked first") << 14 << QVariant(QDate(2024, 2, 29)) << true;
    // The unreadable text already leaves the edit at its blank least value. Another date has to be
    // picked first, or going back to that value would change nothing in the edit and no clearing
    // would be seen.
    QTest::newRow("date stored as text it cannot show") << 14 << QVariant(QStringLiteral("31/02/20x")) << true;
    QTest::newRow("date-time") << 16 << QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC)) << false;
    QTest::newRow("date-time, another picked first")
        << 16 << QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC)) << true;
    QTest::newRow("date-time stored as text it cannot show") << 16 << QVariant(QStringLiteral("2024-13-45")) << true;
}

void TestCustomUIEditors::clearedDateIsNull()
{
    QFETCH(int, type);
    QFETCH(QVariant, stored);
    QFETCH(bool, pickFirst);

    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, false));
    editor->setValue(stored);
    // Before any edit the editor gives back what it was handed, and for the text rows that means
    // the unreadable text itself.
    QCOMPARE(editor->value(), stored);
    auto *edit = qobject_cast<QDateTimeEdit *>(editor->widget());
    QVERIFY(edit);
    if (pickFirst) {
        edit->setDateTime(QDateTime(QDate(2023, 5, 6), QTime(8, 0)));
        // toDateTime() also converts the QDate of the date editor, so one check serves both types.
        QVERIFY(editor->value().toDateTime().isValid());
    }
    edit->setDateTime(edit->minimumDateTime());
    QVERIFY(edit->text().trimmed().isEmpty());
    const QVariant value = editor->value();
    QVERIFY2(type == 14 ? value.toDate().isNull() : value.toDateTime().isNull(), qPrintable(value.toString()));
    // The null check alone is not enough for the text rows: "31/02/20x" converts to a null date as
    // well and would pass if the old text were still held. This tells a cleared field from an
    // unchanged one.
    QVERIFY(value != stored);
}

// Clicking into an empty date field and out again stores nothing.
void TestCustomUIEditors::emptyDateFocus_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("date") << 14;
    QTest::newRow("time") << 15;
    QTest::newRow("date-time") << 16;
}

void TestCustomUIEditors::emptyDateFocus()
{
    QFETCH(int, type);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The pointer is plain because the layout hands the widget to the window, which deletes it at
    // the end of the test.
    CustomUIStackedWidget *stacked = CustomUIStackedWidget::createFor(type);
    layout->addWidget(stacked);
    auto *other = new QLineEdit;
    layout->addWidget(other);
    window.show();
    // Only a widget in the active window can have the focus, so the focus checks below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy changed(stacked, &CustomUIStackedWidget::valueChanged);
    stacked->setValue(QVariant());
    QTest::mouseClick(stacked, Qt::LeftButton);
    QCOMPARE(stacked->currentIndex(), 0);
    // The click has to move the focus into the inner edit. If it did not, moving it to the other
    // field would be no focus out for the editor, and the rest of the test would prove nothing.
    QTRY_VERIFY(stacked->innerWidget()->widget()->hasFocus());
    other->setFocus();
    // Back on the label page, which is page 1; the editor is page 0.
    QTRY_COMPARE(stacked->currentIndex(), 1);
    QCOMPARE(changed.size(), 0);
    // The stored value is still the invalid variant, not the edit's least date or midnight.
    QVERIFY(!stacked->value().isValid());
    QCOMPARE(stacked->displayText(), QString());
}

void TestCustomUIEditors::wideValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // 3000000000 is more than the 2147483647 that an int can hold. The answer is a qulonglong
    // although the field's type is the 32-bit one.
    QTest::newRow("unsigned past int") << 3 << QVariant(3000000000u) << QVariant(qulonglong(3000000000u));
    // 2 to the 40th is 1099511627776, far above the field's range, so it is held at 4294967295,
    // which is 2 to the 32nd less one. Cutting off the high bits would give 0 instead.
    QTest::newRow("unsigned kept to its range")
        << 3 << QVariant(qulonglong(1) << 40) << QVariant(qulonglong(4294967295u));
    QTest::newRow("64 past int") << 4 << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
    QTest::newRow("64 least") << 4 << QVariant(std::numeric_limits<qlonglong>::min())
                              << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("unsigned 64 most") << 5 << QVariant(std::numeric_limits<qulonglong>::max())
                                      << QVariant(std::numeric_limits<qulonglong>::max());
    // The digits are those of 2 to the 64th less one. Read through a signed integer they would not
    // fit, and through a double they would be rounded.
    QTest::newRow("unsigned 64 from text")
        << 5 << QVariant(QStringLiteral("18446744073709551615")) << QVariant(std::numeric_limits<qulonglong>::max());
    // A negative number becomes 0; wrapped around as unsigned it would turn into
    // 18446744073709551612.
    QTest::newRow("negative into unsigned") << 5 << QVariant(-4) << QVariant(qulonglong(0));
}

// The 64-bit kinds keep stored values whole, set and after an edit that changes nothing.
void TestCustomUIEditors::wideValues()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, false));
    // The field's own type is still reported, even where the value itself is carried in a wider
    // one.
    QCOMPARE(editor->valueType(), type);
    QSignalSpy changed(editor.get(), &CustomUIWidget::valueChanged);
    editor->setValue(value);
    QCOMPARE(editor->value(), expected);
    auto *box = qobject_cast<QAbstractSpinBox *>(editor->widget());
    QVERIFY(box);
    emit box->editingFinished();
    QCOMPARE(editor->value(), expected);
    // One report for the one end of edit above; setValue() added none.
    QCOMPARE(changed.size(), 1);
}

void TestCustomUIEditors::wideTyping()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Declared after the window, so it is destroyed first and takes its widget out of the layout
    // while the window still exists.
    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(4, false));
    layout->addWidget(editor->widget());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *box = qobject_cast<QAbstractSpinBox *>(editor->widget());
    box->setFocus();
    // Selects all the text, so that the keys typed next replace the number shown instead of adding
    // to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // The box has to accept the text at each key, the lone minus sign included, and a number below
    // the least int, -2147483648.
    QTest::keyClicks(box, QStringLiteral("-9000000000"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(editor->value(), QVariant(qlonglong(-9000000000)));
    QTest::keyClick(box, Qt::Key_Up);
    // One step up adds 1 to the typed number: -9000000000 becomes -8999999999.
    QCOMPARE(editor->value(), QVariant(qlonglong(-8999999999)));
}

// A period is stored as a date counted from 1900-01-01 or as a time counted from midnight. Three
// days are thus 1900-01-04, two months 1900-03-01 and seven seconds 00:00:07. The relative
// date-time editor (16) carries a QTime, not a QDateTime.
void TestCustomUIEditors::periodAndSizeValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("three days") << 14 << QVariant(QDate(1900, 1, 4));
    QTest::newRow("two months") << 14 << QVariant(QDate(1900, 3, 1));
    QTest::newRow("five years") << 14 << QVariant(QDate(1905, 1, 1));
    // An hour and a half is not a whole number of hours, nor one that the minutes can show after
    // loading. It comes back because the loaded value is held until an edit.
    QTest::newRow("ninety minutes, kept") << 16 << QVariant(QTime(1, 30));
    QTest::newRow("seven seconds") << 16 << QVariant(QTime(0, 0, 7));
    // 2 to the 20th is 1048576 bytes, a whole multiple of 1024, while the 1000 bytes of the next
    // row fit no unit above the byte.
    QTest::newRow("a megabyte") << 1025 << QVariant(qulonglong(1) << 20);
    QTest::newRow("1000 bytes") << 1025 << QVariant(qulonglong(1000));
}

// What a period or size editor is given it gives back, in the type it carries.
void TestCustomUIEditors::periodAndSizeValues()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);

    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, true));
    QVERIFY(editor);
    QSignalSpy changed(editor.get(), &CustomUIWidget::valueChanged);
    editor->setValue(value);
    QCOMPARE(editor->value(), value);
    QCOMPARE(changed.size(), 0);
}

void TestCustomUIEditors::periodRoundTrip_data()
{
    // The unit columns hold positions in the unit box: days, months and years for a date, hours,
    // minutes and seconds for a time. For a size each step is 1024 times the one before, so 0 is
    // B, 3 is GB and 5 is PB.
    QTest::addColumn<int>("edit"); // 0 date period, 1 time period, 2 size
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("loadedCount");
    QTest::addColumn<int>("loadedUnit");

    // The count and unit entered, the value they give, and what loading that value shows.
    QTest::newRow("5 Months") << 0 << 5 << 1 << QVariant(QDate(1900, 6, 1)) << 5 << 1;
    // Changed by the mend: these loaded as 1 Months and 1 Days.
    QTest::newRow("45 Days (mended)") << 0 << 45 << 0 << QVariant(QDate(1900, 2, 15)) << 45 << 0;
    // A hundred years from the origin reach 2000-01-01, and the count must come back with all its
    // digits.
    QTest::newRow("100 Years (mended)") << 0 << 100 << 2 << QVariant(QDate(2000, 1, 1)) << 100 << 2;
    // The least period there is: the date lies one day after the origin, as the origin itself
    // would mean no time at all.
    QTest::newRow("1 Days") << 0 << 1 << 0 << QVariant(QDate(1900, 1, 2)) << 1 << 0;
    // Twelve months and one year give the same date, 1901-01-01, so the entry cannot be told apart
    // afterwards. Loading prefers the larger unit and shows 1 with years.
    QTest::newRow("12 Months") << 0 << 12 << 1 << QVariant(QDate(1901, 1, 1)) << 1 << 2;
    QTest::newRow("2 Hours") << 1 << 2 << 0 << QVariant(QTime(2, 0)) << 2 << 0;
    QTest::newRow("30 Minutes") << 1 << 30 << 1 << QVariant(QTime(0, 30)) << 30 << 1;
    QTest::newRow("59 Seconds") << 1 << 59 << 2 << QVariant(QTime(0, 0, 59)) << 59 << 2;
    // The product is 3221225472, more than an int holds, so the multiplication has to be done in
    // 64 bits.
    QTest::newRow("3 GB") << 2 << 3 << 3 << QVariant(qlonglong(3) * 1073741824) << 3 << 3;
    // 1536 bytes are one and a half times 1024. No larger unit gives a whole count, so the value
    // stays in bytes.
    QTest::newRow("1536 B") << 2 << 1536 << 0 << QVariant(qlonglong(1536)) << 1536 << 0;
    // The product is 2 to the 63rd less 2 to the 50th. One more, 8192, would make it 2 to the
    // 63rd, just past the largest signed 64-bit number.
    QTest::newRow("8191 PB, the most that fits")
        << 2 << 8191 << 5 << QVariant(qlonglong(8191) * 1125899906842624) << 8191 << 5;
}

void TestCustomUIEditors::periodRoundTrip()
{
    QFETCH(int, edit);
    QFETCH(int, count);
    QFETCH(int, unit);
    QFETCH(QVariant, value);
    QFETCH(int, loadedCount);
    QFETCH(int, loadedUnit);

    std::unique_ptr<CountAndUnitEdit> widget;
    // The three edits share the base class for their boxes and signal, but each has a value of its
    // own type. The casts try the date and the time edit and take whatever is left for the size
    // edit.
    auto valueOf = [&](CountAndUnitEdit *w) -> QVariant {
        if (auto *d = qobject_cast<RelativeDateEdit *>(w))
            return d->value();
        if (auto *t = qobject_cast<RelativeDateTimeEdit *>(w))
            return t->value();
        return qobject_cast<FileSizeEdit *>(w)->value();
    };
    auto load = [&](CountAndUnitEdit *w, const QVariant &v) {
        if (auto *d = qobject_cast<RelativeDateEdit *>(w))
            d->setValue(v.toDate());
        else if (auto *t = qobject_cast<RelativeDateTimeEdit *>(w))
            t->setValue(v.toTime());
        else
            qobject_cast<FileSizeEdit *>(w)->setValue(v.toULongLong());
    };
    if (edit == 0)
        widget.reset(new RelativeDateEdit);
    else if (edit == 1)
        widget.reset(new RelativeDateTimeEdit);
    else
        widget.reset(new FileSizeEdit);
    QSignalSpy changed(widget.get(), &CountAndUnitEdit::valueChanged);

    // Entered as a user does: the unit chosen, then the count typed.
    widget->unitBox()->setCurrentIndex(unit);
    emit widget->unitBox()->activated(unit);
    widget->countBox()->setValue(count);
    emit widget->countBox()->editingFinished();
    // One report for the unit and one for the count. Setting the number in the box and ending the
    // edit must not add up to two reports.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(valueOf(widget.get()), value);

    // Loaded into a fresh edit: shown exactly, reported not at all.
    std::unique_ptr<CountAndUnitEdit> fresh;
    if (edit == 0)
        fresh.reset(new RelativeDateEdit);
    else if (edit == 1)
        fresh.reset(new RelativeDateTimeEdit);
    else
        fresh.reset(new FileSizeEdit);
    QSignalSpy freshChanged(fresh.get(), &CountAndUnitEdit::valueChanged);
    load(fresh.get(), value);
    QCOMPARE(fresh->countBox()->value(), loadedCount);
    QCOMPARE(fresh->unitBox()->currentIndex(), loadedUnit);
    // Even where the boxes show another count and unit than the ones entered, as with the 12
    // months, the value has to be the same.
    QCOMPARE(valueOf(fresh.get()), value);
    QCOMPARE(freshChanged.size(), 0);
}

// The shown columns give the nearest count and unit after loading, and the last column gives the
// value once the user has made an edit. The two differ because the boxes cannot express the loaded
// value, so a single edit replaces it for good.
void TestCustomUIEditors::periodNear_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("shownCount");
    QTest::addColumn<int>("shownUnit");
    QTest::addColumn<QVariant>("afterEdit");

    // Values no count and unit give: shown as near as can be, given back unchanged until the
    // user edits; an edit gives what the edit shows. (Mended: these were rewritten on load.)
    QTest::newRow("1900-01-01") << 0 << QVariant(QDate(1900, 1, 1)) << 1 << 0 << QVariant(QDate(1900, 1, 2));
    QTest::newRow("a present-day date") << 0 << QVariant(QDate(2024, 5, 17)) << 24 << 2 << QVariant(QDate(1924, 1, 1));
    // The count does not go below 1, so midnight is shown as 1 hour. An edit then gives 01:00
    // instead of 00:00.
    QTest::newRow("00:00:00") << 1 << QVariant(QTime(0, 0)) << 1 << 0 << QVariant(QTime(1, 0));
    // Only the minutes are shown, so the hour is absent from the boxes; after an edit the value is
    // 00:30.
    QTest::newRow("01:30:00") << 1 << QVariant(QTime(1, 30)) << 30 << 1 << QVariant(QTime(0, 30));
    // The number is no multiple of 1024 and is shown in bytes, where the count box ends at
    // 10000000. The remaining 2345678 bytes are lost only when the user edits.
    QTest::newRow("12345678 B") << 2 << QVariant(qlonglong(12345678)) << 10000000 << 0 << QVariant(qlonglong(10000000));
    // Zero is below the least count. The box shows 1, and the value becomes 1 only after an edit.
    QTest::newRow("0 B") << 2 << QVariant(qlonglong(0)) << 1 << 0 << QVariant(qlonglong(1));
}

void TestCustomUIEditors::periodNear()
{
    QFETCH(int, edit);
    QFETCH(QVariant, value);
    QFETCH(int, shownCount);
    QFETCH(int, shownUnit);
    QFETCH(QVariant, afterEdit);

    std::unique_ptr<CountAndUnitEdit> widget;
    if (edit == 0)
        widget.reset(new RelativeDateEdit);
    else if (edit == 1)
        widget.reset(new RelativeDateTimeEdit);
    else
        widget.reset(new FileSizeEdit);
    auto valueOf = [&]() -> QVariant {
        if (auto *d = qobject_cast<RelativeDateEdit *>(widget.get()))
            return d->value();
        if (auto *t = qobject_cast<RelativeDateTimeEdit *>(widget.get()))
            return t->value();
        return qobject_cast<FileSizeEdit *>(widget.get())->value();
    };
    if (auto *d = qobject_cast<RelativeDateEdit *>(widget.get()))
        d->setValue(value.toDate());
    else if (auto *t = qobject_cast<RelativeDateTimeEdit *>(widget.get()))
        t->setValue(value.toTime());
    else
        qobject_cast<FileSizeEdit *>(widget.get())->setValue(value.toULongLong());
    QCOMPARE(widget->countBox()->value(), shownCount);
    QCOMPARE(widget->unitBox()->currentIndex(), shownUnit);
    // While this holds, value() answers with the loaded value and not with what the boxes would
    // give.
    QVERIFY(widget->keepsLoadedValue());
    QCOMPARE(valueOf(), value);
    // The end of an edit that changed nothing keeps it too.
    emit widget->countBox()->editingFinished();
    QCOMPARE(valueOf(), value);
    // A unit chosen is an edit.
    emit widget->unitBox()->activated(shownUnit);
    // Choosing the unit that is already shown is enough: from here on the value comes from the
    // boxes alone.
    QCOMPARE(valueOf(), afterEdit);
}

void TestCustomUIEditors::periodEdges()
{
    // 30 Hours is no time of day.
    RelativeDateTimeEdit time;
    time.unitBox()->setCurrentIndex(0);
    emit time.unitBox()->activated(0);
    time.countBox()->setValue(30);
    // The count box takes 30 whatever the unit is, so an entry can miss the range of a day; the
    // value is then an invalid time and does not wrap around to 06:00.
    QVERIFY(!time.value().isValid());
    // An invalid time leaves the count as it was and shows no unit.
    time.setValue(QTime());
    QCOMPARE(time.countBox()->value(), 30);
    QCOMPARE(time.unitBox()->currentIndex(), -1);
    QVERIFY(!time.value().isValid());

    // No unit: the date origin, midnight, nothing.
    RelativeDateEdit date;
    date.unitBox()->setCurrentIndex(-1);
    // Emitted by hand, the signal counts as an edit without altering the box. The value is then
    // worked out anew with no unit selected, and that must not fail.
    emit date.countBox()->valueChanged(2);
    QCOMPARE(date.value(), QDate(1900, 1, 1));
    FileSizeEdit size;
    size.unitBox()->setCurrentIndex(-1);
    emit size.countBox()->valueChanged(2);
    // The size without a unit is plain 0, while the date falls back on its origin.
    QCOMPARE(size.value(), 0);

    // 1024 to the sixth: 1024 PB (it loaded as no unit and value 0 before the mend).
    FileSizeEdit huge;
    huge.setValue(quint64(1) << 60);
    QCOMPARE(huge.countBox()->value(), 1024);
    QCOMPARE(huge.unitBox()->currentIndex(), 5);
    QCOMPARE(huge.value(), qint64(1) << 60);

    // The unit's multipliers, powers of 1024, "B" as int.
    QCOMPARE(huge.unitBox()->itemData(0).userType(), int(QMetaType::Int));
    QCOMPARE(huge.unitBox()->itemData(5), QVariant(qulonglong(1125899906842624)));
    // A count that would overflow with its unit is kept within the signed 64 bits.
    huge.unitBox()->setCurrentIndex(5);
    emit huge.unitBox()->activated(5);
    huge.countBox()->setValue(10000000);
    // The unit chosen first sets the limit: the largest signed 64-bit number divided by 2 to the
    // 50th gives 8191 whole units. Ten million of them would be more than a thousand times too
    // many.
    QCOMPARE(huge.countBox()->value(), 8191);
    QVERIFY(huge.value() > 0);
}

void TestCustomUIEditors::badStoredValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shownUnit"); // -2: not a count and unit

    // The shown unit of -1 means that no entry of the unit box is selected.
    QTest::newRow("period of -3 Days") << 14 << true << QVariant(QStringLiteral("-3 Days")) << -1;
    // A valid date three days before the origin. It is the one row here that shows a unit, and
    // still the stored date is what comes back.
    QTest::newRow("period before the origin") << 14 << true << QVariant(QDate(1899, 12, 29)) << 2;
    QTest::newRow("period of an unknown unit") << 16 << true << QVariant(QStringLiteral("3 Fortnights")) << -1;
    // The largest unsigned 64-bit number is 18446744073709551615, so this text converts to no
    // size. It has to be held as the string it is.
    QTest::newRow("size beyond 64 bits") << 1025 << false << QVariant(QStringLiteral("99999999999999999999")) << -1;
    QTest::newRow("negative size") << 1025 << false << QVariant(-5) << -1;
    QTest::newRow("date text that does not parse") << 14 << false << QVariant(QStringLiteral("31/02/20x")) << -2;
}

// Values the editors cannot show stay as stored, never rewritten without an edit.
void TestCustomUIEditors::badStoredValues()
{
    QFETCH(int, type);
    QFETCH(bool, relative);
    QFETCH(QVariant, stored);
    QFETCH(int, shownUnit);

    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, relative));
    QSignalSpy changed(editor.get(), &CustomUIWidget::valueChanged);
    editor->setValue(stored);
    QCOMPARE(editor->value(), stored);
    if (shownUnit == -2) {
        // A date that does not parse shows empty.
        QVERIFY(qobject_cast<QDateEdit *>(editor->widget())->text().trimmed().isEmpty());
    } else {
        auto *edit = qobject_cast<CountAndUnitEdit *>(editor->widget());
        QVERIFY(edit);
        QCOMPARE(edit->unitBox()->currentIndex(), shownUnit);
        // Ends the edit without touching either box. The editor reports it all the same, but the
        // value it then gives is the stored one.
        emit edit->countBox()->editingFinished();
        QCOMPARE(editor->value(), stored);
        QCOMPARE(changed.size(), 1);
    }

    // Through the stacked widget: a focus out commits nothing.
    std::unique_ptr<CustomUIStackedWidget> stacked(
        new CustomUIStackedWidget(CustomUIWidget::createFor(type, relative), QMetaType::Type(type)));
    // The stacked widget compares before it reports, so the signal that the bare editor sends
    // above must not get through here.
    QSignalSpy stackedChanged(stacked.get(), &CustomUIStackedWidget::valueChanged);
    stacked->setValue(stored);
    // This and the next call stand for opening the editor and leaving it again; no window or focus
    // is needed for that.
    stacked->switchToEditor();
    stacked->onValueChanged();
    QCOMPARE(stackedChanged.size(), 0);
    QCOMPARE(stacked->value(), stored);
}

void TestCustomUIEditors::colourValues()
{
    std::unique_ptr<CustomUIWidget> colour(CustomUIWidget::createFor(67, false));
    colour->setValue(QColor(Qt::red));
    QCOMPARE(colour->value(), QVariant(QColor(Qt::red)));
    // A colour stored as text is read by its name, and the value comes back as a QColor, no longer
    // as the string.
    colour->setValue(QStringLiteral("#0000ff"));
    QCOMPARE(colour->value(), QVariant(QColor(Qt::blue)));
    colour->setValue(QVariant());
    QVERIFY(!colour->value().value<QColor>().isValid());
}

// Bool, map and colour fields have no label page: their editor is the only page and is in view all
// the time. The others show a label and turn to the editor when clicked.
void TestCustomUIEditors::stackedPages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasLabel");

    QTest::newRow("bool") << 1 << false;
    QTest::newRow("map") << 8 << false;
    QTest::newRow("colour") << 67 << false;
    QTest::newRow("text") << 10 << true;
    QTest::newRow("int") << 2 << true;
    QTest::newRow("url") << 17 << true;
}

void TestCustomUIEditors::stackedPages()
{
    QFETCH(int, type);
    QFETCH(bool, hasLabel);

    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(type));
    QVERIFY(stacked);
    QCOMPARE(stacked->focusPolicy(), Qt::TabFocus);
    // The page numbers are fixed: 0 is the editor and 1, where there is one, the label. The tests
    // that follow read currentIndex() with this meaning.
    QCOMPARE(stacked->widget(0), stacked->innerWidget()->widget());
    QCOMPARE(bool(stacked->label()), hasLabel);
    QCOMPARE(stacked->count(), hasLabel ? 2 : 1);
    if (!hasLabel) {
        QCOMPARE(stacked->currentIndex(), 0);
        stacked->setReadOnly(true);
        QCOMPARE(stacked->currentIndex(), 0);
        // There is no label page to fall back on, so read-only can show itself only in the
        // disabled editor.
        QVERIFY(!stacked->innerWidget()->widget()->isEnabled());
        return;
    }
    QCOMPARE(stacked->currentIndex(), 1);
    // Until a value is set the label shows this text; the first setValue() replaces it.
    QCOMPARE(stacked->label()->text(), QStringLiteral("test"));
    QVERIFY(stacked->label()->wordWrap());
    // The least height leaves an area to click even when the value is empty and the label has no
    // text.
    QCOMPARE(stacked->label()->minimumHeight(), 25);
    // Links open through the scheme check, not the label's own.
    QVERIFY(!stacked->label()->openExternalLinks());
    // Only the URL field needs markup for its link. Plain text elsewhere makes the label show
    // angle brackets as they were typed.
    QCOMPARE(stacked->label()->textFormat(), type == 17 ? Qt::RichText : Qt::PlainText);
    // A click opens the editor.
    QTest::mouseClick(stacked.get(), Qt::LeftButton);
    QCOMPARE(stacked->currentIndex(), 0);
}

// A report needs two things: the editor page is in view, and the committed value differs from the
// one held. Along the way the value goes from Ada to Bea, Cy and Dee, and only the step to Cy is
// counted.
void TestCustomUIEditors::stackedReports()
{
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(QMetaType::QString));
    QSignalSpy changed(stacked.get(), &CustomUIStackedWidget::valueChanged);
    auto *edit = qobject_cast<QLineEdit *>(stacked->innerWidget()->widget());
    QVERIFY(edit);

    stacked->setValue(QStringLiteral("Ada"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(stacked->displayText(), QStringLiteral("Ada"));

    // A change committed while the label shows is taken but not reported.
    edit->setText(QStringLiteral("Bea"));
    finishEdit(edit);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(stacked->value(), QVariant(QStringLiteral("Bea")));
    QCOMPARE(stacked->displayText(), QStringLiteral("Bea"));

    // Through the editor page: reported once, then the label shows again.
    stacked->switchToEditor();
    edit->setText(QStringLiteral("Cy"));
    finishEdit(edit);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(stacked->value(), QVariant(QStringLiteral("Cy")));
    // The commit itself turns back to the label, so each further edit in this test has to switch
    // to the editor again.
    QCOMPARE(stacked->currentIndex(), 1);

    // The same value again reports nothing.
    stacked->switchToEditor();
    finishEdit(edit);
    QCOMPARE(changed.size(), 1);
    // Nor does an edit back to the value last set from outside.
    stacked->setValue(QStringLiteral("Dee"));
    stacked->switchToEditor();
    // The value set from outside has become the one to compare with, so Dee is no change although
    // Cy was the last value reported.
    edit->setText(QStringLiteral("Dee"));
    finishEdit(edit);
    QCOMPARE(changed.size(), 1);
}

void TestCustomUIEditors::stackedEscape()
{
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(QMetaType::QString));
    QSignalSpy changed(stacked.get(), &CustomUIStackedWidget::valueChanged);
    auto *edit = qobject_cast<QLineEdit *>(stacked->innerWidget()->widget());
    stacked->setValue(QStringLiteral("Ada"));
    stacked->switchToEditor();
    edit->setText(QStringLiteral("Typed"));
    // The key goes to the line edit itself; the stacked widget has to catch it there before the
    // edit is done with it.
    QTest::keyClick(edit, Qt::Key_Escape);
    // The edit's own text is put back as well. If only the held value stayed, a later end of the
    // edit would still commit the abandoned text.
    QCOMPARE(edit->text(), QStringLiteral("Ada"));
    QCOMPARE(stacked->value(), QVariant(QStringLiteral("Ada")));
    QCOMPARE(changed.size(), 0);
}

// The format has two meanings. For dates and times it is a Qt date format, for other values a text
// in which %1 stands for the value. The suffix follows after a space.
void TestCustomUIEditors::stackedLabel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");

    const QVariant list = QStringList {QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("invalid") << 10 << QVariant() << ""
                             << ""
                             << "";
    // The suffix is added even without a value, so the label begins with the space that separates
    // the two.
    QTest::newRow("invalid with suffix") << 10 << QVariant() << ""
                                         << "fps"
                                         << " fps";
    QTest::newRow("int with suffix") << 2 << QVariant(25) << ""
                                     << "fps"
                                     << "25 fps";
    QTest::newRow("text in a format") << 10 << QVariant(QStringLiteral("x")) << "<%1>"
                                      << ""
                                      << "<x>";
    // The entries are joined with a comma and a space first, and the format is put around the
    // whole, not around each entry.
    QTest::newRow("list as text, formatted") << 10 << list << "[%1]"
                                             << ""
                                             << "[a, b]";
    // The missing scheme is added to the link's target only; the visible text stays as the user
    // wrote it.
    QTest::newRow("url without scheme")
        << 17 << QVariant(QStringLiteral("example.org")) << ""
        << ""
        << R"(<a style="color: rgb(187,187,187);" href="http://example.org">example.org</a>)";
    QTest::newRow("url with scheme") << 17 << QVariant(QStringLiteral("ftp://h/f")) << ""
                                     << ""
                                     << R"(<a style="color: rgb(187,187,187);" href="ftp://h/f">ftp://h/f</a>)";
    // Users' texts are never markup: plain labels, escaped links.
    QTest::newRow("markup in text") << 10 << QVariant(QStringLiteral("<b>bold</b>")) << ""
                                    << ""
                                    << "<b>bold</b>";
    // An unescaped quote would end the href attribute early and let the rest of the value into the
    // label as markup. Escaping covers both the target and the visible text.
    QTest::newRow("markup in a url")
        << 17 << QVariant(QStringLiteral("a.org/\"><b>x</b>")) << ""
        << ""
        << R"(<a style="color: rgb(187,187,187);" href="http://a.org/&quot;&gt;&lt;b&gt;x&lt;/b&gt;">a.org/&quot;&gt;&lt;b&gt;x&lt;/b&gt;</a>)";
    QTest::newRow("empty url") << 17 << QVariant(QString()) << ""
                               << ""
                               << "";
    QTest::newRow("date in a format") << 14 << QVariant(QDate(2024, 3, 9)) << "yyyy-MM-dd"
                                      << ""
                                      << "2024-03-09";
    QTest::newRow("time in a format") << 15 << QVariant(QTime(7, 5, 3)) << "hh.mm.ss"
                                      << ""
                                      << "07.05.03";
    // Noon in UTC is 13:00 in Berlin on this day, as summer time begins there only at the end of
    // March.
    QTest::newRow("date-time in local time")
        << 16 << QVariant(QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)) << "yyyy-MM-dd hh:mm"
        << ""
        << "2024-03-09 13:00";
}

void TestCustomUIEditors::stackedLabel()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    QFETCH(QString, text);

    // Holds the time zone for the whole test, as the date-time row would otherwise depend on the
    // machine it runs on.
    PinnedTimeZone zone("Europe/Berlin");
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(type));
    QVERIFY(stacked);
    // Format and suffix are in place before the value here; stackedComboLabel() covers the other
    // order.
    stacked->setDisplayFormat(format);
    stacked->setSuffix(suffix);
    MessageCapture capture;
    stacked->setValue(value);
    QCOMPARE(stacked->displayText(), text);
}

namespace {

// Stands in for the desktop's handlers of the schemes a label might open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Filled by open() in the order of the calls, so its size tells whether a link got through.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, so it must remain a slot called open that takes a
    // QUrl; a new name here has to be repeated where the handler is set.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

void TestCustomUIEditors::stackedLinks_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("opens");

    // A host without a scheme is opened as http, since the label's link adds that scheme.
    QTest::newRow("bare host") << "example.org" << true;
    QTest::newRow("https") << "https://example.org/a" << true;
    QTest::newRow("mailto") << "mailto:ann@example.org" << true;
    QTest::newRow("javascript") << "javascript://alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("smb") << "smb://share/x" << false;
}

// A click on the link opens only http, https and mailto.
void TestCustomUIEditors::stackedLinks()
{
    QFETCH(QString, value);
    QFETCH(bool, opens);

    UrlCatcher catcher;
    const QStringList schemes {"http", "https", "mailto", "javascript", "file", "smb"};
    // The schemes to be refused get a handler too. A link that is opened by mistake then lands in
    // the catcher and fails the test instead of starting a program on the desktop.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(QMetaType::QUrl));
    stacked->setValue(value);
    QLabel *label = stacked->label();
    // The link the label carries, as a click hands it over.
    const QString text = label->text();
    // The 6 added is the length of the searched text, so start points at the first character of
    // the target.
    const int start = text.indexOf(QStringLiteral("href=\"")) + 6;
    // The target runs to the next quote. That holds because a quote inside a value is escaped in
    // the label's text.
    const QString link = text.mid(start, text.indexOf(QLatin1Char('"'), start) - start);
    MessageCapture capture;
    emit label->linkActivated(link);
    // The handlers belong to the whole process and point at a local object. They are removed
    // before the checks, because a failed check returns at once and would leave them behind.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
    // A refused link is not dropped in silence: exactly one warning is logged for it.
    if (!opens)
        QCOMPARE(capture.warnings().size(), 1);
}

// A searchable text editor commits when the focus leaves the widget, not on its own focus out.
void TestCustomUIEditors::stackedSearchableFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    CustomUIStackedWidget *stacked = CustomUIStackedWidget::createFor(field(QVariant::String), true);
    layout->addWidget(stacked);
    auto *other = new QLineEdit;
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy changed(stacked, &CustomUIStackedWidget::valueChanged);
    stacked->setValue(QStringLiteral("Ada"));

    // This editor is a container, and the focus sits in the text edit inside it. The container
    // losing its own focus therefore does not mean that the user is done.
    auto *searchable = qobject_cast<YetAnotherSearchableTextEdit *>(stacked->innerWidget()->widget());
    QVERIFY(searchable);
    QTest::mouseClick(stacked, Qt::LeftButton);
    QCOMPARE(stacked->currentIndex(), 0);
    searchable->textEdit()->setFocus();
    QTRY_VERIFY(searchable->textEdit()->hasFocus());
    // Moves the cursor behind the loaded Ada, so that the typed text follows it and does not land
    // in front.
    QTest::keyClick(searchable->textEdit(), Qt::Key_End);
    QTest::keyClicks(searchable->textEdit(), QStringLiteral(" Lovelace"));
    // Its own focus out is swallowed: nothing commits yet.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    // The filter is called directly with a made-up event. True means that the event goes no
    // further, so the editor's usual commit on focus out does not run.
    QVERIFY(stacked->eventFilter(searchable, &out));
    QCOMPARE(changed.size(), 0);
    // The focus leaving the widget commits.
    other->setFocus();
    // Waits for the count to reach 1, since the commit comes from the focus change and need not
    // have happened when setFocus() returns.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(stacked->value(), QVariant(QStringLiteral("Ada Lovelace")));
    QCOMPARE(stacked->currentIndex(), 1);
}

void TestCustomUIEditors::stackedReadOnly()
{
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(QMetaType::Int));
    stacked->setReadOnly(true);
    QVERIFY(stacked->isReadOnly());
    QVERIFY(!stacked->innerWidget()->widget()->isEnabled());
    QTest::mouseClick(stacked.get(), Qt::LeftButton);
    // The click is ignored while the field is read-only, so the label page stays in view.
    QCOMPARE(stacked->currentIndex(), 1);
    stacked->setReadOnly(false);
    QVERIFY(stacked->innerWidget()->widget()->isEnabled());
    QTest::mouseClick(stacked.get(), Qt::LeftButton);
    // Read-only leaves nothing behind: the same click now opens the editor.
    QCOMPARE(stacked->currentIndex(), 0);
}

void TestCustomUIEditors::stackedComboLabel()
{
    // A combo box's label is the shown text of its item, not the stored value.
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(QMetaType::QStringList));
    // The items have to be in the box before the value is set, since the box can select only what
    // it holds.
    stacked->innerWidget()->setDefaults(
        QStringList {QStringLiteral("a"), QStringLiteral("b")}, QStringList {QStringLiteral("Alpha")});
    stacked->setValue(QStringLiteral("a"));
    QCOMPARE(stacked->displayText(), QStringLiteral("Alpha"));
    QCOMPARE(stacked->labelValue(), QVariant(QStringLiteral("Alpha")));
    QCOMPARE(stacked->value(), QVariant(QStringLiteral("a")));
    stacked->setValue(QStringLiteral("b"));
    QCOMPARE(stacked->displayText(), QStringLiteral("b"));

    // A text field of several values shows the labels of the checked ones.
    std::unique_ptr<CustomUIStackedWidget> several(CustomUIStackedWidget::createFor(
        field(QVariant::String, {QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Green")}, true),
        false));
    // The values are given as Green, Red but shown as Red, Green: the order of the items counts,
    // not that of the stored list.
    several->setValue(QStringList {QStringLiteral("Green"), QStringLiteral("Red")});
    QCOMPARE(several->displayText(), QStringLiteral("Red, Green"));
    // A new format redraws the label at once for the value already set.
    several->setDisplayFormat(QStringLiteral("(%1)"));
    QCOMPARE(several->displayText(), QStringLiteral("(Red, Green)"));
}

// The binding without a label page reports only edits that change the value.
void TestCustomUIEditors::fieldBinding()
{
    const Qorm::CustomField custom = field(QVariant::Int);
    // Plain pointers, for the editor and the caption belong to the binding made below, which
    // deletes them.
    CustomUIWidget *editor = CustomUIWidget::createFor(custom, false);
    auto *caption = new QLabel(QStringLiteral("Reporter"));
    CustomUIField binding(custom, editor, caption);
    // The key is the database column's name in lower case as the field gives it, not the name
    // shown to the user.
    QCOMPARE(binding.key(), QStringLiteral("reporter"));
    QCOMPARE(binding.widget(), editor->widget());
    QCOMPARE(binding.caption(), caption);
    QSignalSpy changed(&binding, &CustomUIField::valueChanged);
    auto *box = qobject_cast<QSpinBox *>(editor->widget());

    // A value set from outside also becomes the one that later edits are compared with; here that
    // is 5.
    binding.setValue(5);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(binding.value(), QVariant(5));
    // An edit that ends on the same value reports nothing.
    emit box->editingFinished();
    QCOMPARE(changed.size(), 0);
    // Changing the number does not commit it. The report comes with editingFinished, when 7 is
    // found to differ from 5.
    box->setValue(7);
    emit box->editingFinished();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(binding.value(), QVariant(7));
    // After the report 7 is the value to compare with, so ending the edit once more adds nothing.
    emit box->editingFinished();
    QCOMPARE(changed.size(), 1);
    binding.setEnabled(false);
    QVERIFY(!box->isEnabled());
}

void TestCustomUIEditors::fieldBindingOwnership()
{
    // The binding deletes its editor and caption.
    QPointer<CustomUIWidget> editor = CustomUIWidget::createFor(10, false);
    QPointer<QWidget> widget = editor->widget();
    QPointer<QLabel> caption = new QLabel;
    // Built and destroyed in one statement. The pointers are checked without running the event
    // loop, so the binding must delete its parts directly and not later.
    delete new CustomUIField(Qorm::CustomField(), editor, caption);
    QVERIFY(!editor);
    QVERIFY(!widget);
    QVERIFY(!caption);

    // Once the editor is gone it gives an invalid value and takes none.
    CustomUIWidget *gone = CustomUIWidget::createFor(10, false);
    // A binding may go without a caption. The editor stays in a plain pointer because the test
    // deletes it before the binding does.
    CustomUIField binding(Qorm::CustomField(), gone, nullptr);
    delete gone;
    QVERIFY(!binding.widget());
    // The binding has to notice that its editor is gone and answer without it.
    QVERIFY(!binding.value().isValid());
    binding.setValue(QStringLiteral("x"));
    binding.setEnabled(true);
    // A late report must be harmless as well. Nothing is compared after these calls: the test is
    // that they return, and that the binding's end does not delete the editor a second time.
    binding.onValueChanged();
}

// Makes a QApplication, which the widgets need. The moc file included after it is required because
// classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestCustomUIEditors)
#include "tst_customui_editors.moc"
