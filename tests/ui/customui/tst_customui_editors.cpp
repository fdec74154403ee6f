// The custom-field editors and the label-or-editor widget offscreen: which editor each field and
// value type gets (read-only fields, allowed values, the field's name for assistive tools), the
// values the editors give and take, and the stacked widget's committed value, label texts and
// change reports.
#include "MessageCapture.h"
#include "PinnedTimeZone.h"

#include "model/custom/CustomField.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/customui/CustomUIWidgets.h"
#include "ui/widgets/CheckListComboBox.h"
#include "ui/widgets/ColorButton.h"
#include "ui/widgets/MetaDataTable.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

using Qorm::CustomMetaDataFieldData;

namespace {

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
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        emit edit->editingFinished();
}

} // namespace

class TestCustomUIEditors : public QObject
{
    Q_OBJECT

private slots:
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
    void periodAndSizeValues_data();
    void periodAndSizeValues();
    void colourValues();

    void stackedPages_data();
    void stackedPages();
    void stackedReports();
    void stackedEscape();
    void stackedLabel_data();
    void stackedLabel();
    void stackedReadOnly();
    void stackedComboLabel();
};

void TestCustomUIEditors::typeFactory_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("kind");

    QTest::newRow("bool") << 1 << false << "CheckBoxCustomUI";
    QTest::newRow("int") << 2 << false << "SpinBoxCustomUI";
    QTest::newRow("unsigned 64") << 5 << false << "SpinBoxCustomUI";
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
    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, relative));
    if (kind.isEmpty()) {
        QVERIFY(!editor);
        QCOMPARE(capture.warnings(),
            QStringList {QStringLiteral("CustomUIWidget::createFor: failed to create widget for type %1").arg(type)});
        QVERIFY(!CustomUIStackedWidget::createFor(type));
        return;
    }
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), kind);
    QVERIFY(editor->widget());
    QVERIFY(!editor->widget()->parent());
    QVERIFY(capture.warnings().isEmpty());
    if (type == 67) {
        auto *button = qobject_cast<ColorButton *>(editor->widget());
        QVERIFY(button);
        QCOMPARE(button->color(), QColor(Qt::green));
    }
}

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
    QTest::newRow("read-only text stays enabled")
        << 10 << QStringList() << false << false << 1 << "WrappingEditCustomUI" << true;
    QTest::newRow("int") << 2 << QStringList() << false << false << 0 << "SpinBoxCustomUI" << true;
    QTest::newRow("read-only int") << 2 << QStringList() << false << false << 1 << "SpinBoxCustomUI" << false;
    QTest::newRow("write-once date") << 14 << QStringList() << false << false << 2 << "DateCustomUI" << false;
    QTest::newRow("bool") << 1 << QStringList() << false << false << 0 << "CheckBoxCustomUI" << true;
    QTest::newRow("map") << 8 << QStringList() << false << false << 0 << "MetaDataTableCustomUI" << true;
    QTest::newRow("text with several values")
        << 10 << colours << true << false << 0 << "CheckListComboBoxCustomUI" << true;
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
        CustomUIWidget *editor = CustomUIWidget::createFor(10, false);
        widget = editor->widget();
        delete editor;
    }
    QVERIFY(!widget);

    // Deleting the widget deletes the editor on the next turn of the event loop.
    QPointer<CustomUIWidget> editor = CustomUIWidget::createFor(2, false);
    delete editor->widget();
    QVERIFY(!editor->widget());
    editor->setEnabled(false);
    QTRY_VERIFY(!editor);
}

void TestCustomUIEditors::textValues()
{
    std::unique_ptr<CustomUIWidget> line(CustomUIWidget::createFor(10, false));
    QSignalSpy changed(line.get(), &CustomUIWidget::valueChanged);
    line->setValue(QStringLiteral("  word  "));
    QCOMPARE(line->value(), QVariant(QStringLiteral("word")));
    line->setTrimming(false);
    QCOMPARE(line->value(), QVariant(QStringLiteral("  word  ")));
    QCOMPARE(changed.size(), 0);
    finishEdit(line->widget());
    QCOMPARE(changed.size(), 1);

    // Completions offered from the defaults; a second list replaces the first.
    line->setDefaults(QStringList {QStringLiteral("Ada"), QStringLiteral("Bea")}, QStringList());
    auto *edit = qobject_cast<QLineEdit *>(line->widget());
    QCompleter *completer = edit->completer();
    QVERIFY(completer);
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    line->setDefaults(QStringList {QStringLiteral("Cy")}, QStringList());
    QCOMPARE(edit->completer(), completer);
    QCOMPARE(completer->model()->rowCount(), 1);
    QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);

    std::unique_ptr<CustomUIWidget> wrapping(CustomUIWidget::createFor(field(QVariant::String), true));
    wrapping->setValue(QStringLiteral(" two\nlines "));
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
        combo->setValue(QStringLiteral("Green"));
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().constFirst().startsWith(QStringLiteral("combobox widget: couldn't find value")));
    }
    QCOMPARE(qobject_cast<QComboBox *>(combo->widget())->currentIndex(), -1);
    QCOMPARE(combo->value(), QVariant(QString()));
    QCOMPARE(changed.size(), 0);
    combo->setDefaults(QStringList {QStringLiteral("a"), QStringLiteral("b")}, QStringList {QStringLiteral("Alpha")});
    QCOMPARE(combo->defaults(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    combo->setValue(QStringLiteral("b"));
    QCOMPARE(combo->labelValue(), QVariant(QStringLiteral("b")));
    combo->setValue(QStringLiteral("a"));
    QCOMPARE(combo->labelValue(), QVariant(QStringLiteral("Alpha")));
}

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
    QCOMPARE(changed.size(), 1);
}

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
    QCOMPARE(table->value().type(), QVariant::String);
}

void TestCustomUIEditors::dateValues()
{
    std::unique_ptr<CustomUIWidget> date(CustomUIWidget::createFor(14, false));
    QVERIFY(!date->value().toDate().isValid());
    date->setValue(QDate(2024, 2, 29));
    QCOMPARE(date->value(), QVariant(QDate(2024, 2, 29)));
    date->setValue(QVariant());
    QCOMPARE(date->value().toDate(), QDate::currentDate());
    QVERIFY(qobject_cast<QDateEdit *>(date->widget())->displayFormat().count(QLatin1Char('y')) != 2);

    std::unique_ptr<CustomUIWidget> time(CustomUIWidget::createFor(15, false));
    QCOMPARE(qobject_cast<QTimeEdit *>(time->widget())->displayFormat(), QStringLiteral("hh:mm:ss"));
    std::unique_ptr<CustomUIWidget> dateTime(CustomUIWidget::createFor(16, false));
    QVERIFY(dateTime->value().toDateTime().isNull());
}

void TestCustomUIEditors::periodAndSizeValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("three days") << 14 << QVariant(QDate(1900, 1, 4));
    QTest::newRow("two months") << 14 << QVariant(QDate(1900, 3, 1));
    QTest::newRow("five years") << 14 << QVariant(QDate(1905, 1, 1));
    QTest::newRow("ninety minutes") << 16 << QVariant(QTime(1, 30));
    QTest::newRow("seven seconds") << 16 << QVariant(QTime(0, 0, 7));
    QTest::newRow("a megabyte") << 1025 << QVariant(quint64(1) << 20);
    QTest::newRow("1000 bytes") << 1025 << QVariant(quint64(1000));
    QTest::newRow("two users") << 1026 << QVariant(QStringList {QStringLiteral("ann"), QStringLiteral("bob")});
}

// What an editor is given it gives back, in the type it carries.
void TestCustomUIEditors::periodAndSizeValues()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);

    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, type != 1025 && type != 1026));
    QVERIFY(editor);
    editor->setValue(value);
    QCOMPARE(editor->value(), value);
}

void TestCustomUIEditors::colourValues()
{
    std::unique_ptr<CustomUIWidget> colour(CustomUIWidget::createFor(67, false));
    colour->setValue(QColor(Qt::red));
    QCOMPARE(colour->value(), QVariant(QColor(Qt::red)));
    colour->setValue(QStringLiteral("#0000ff"));
    QCOMPARE(colour->value(), QVariant(QColor(Qt::blue)));
    colour->setValue(QVariant());
    QVERIFY(!colour->value().value<QColor>().isValid());
}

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
    QCOMPARE(stacked->widget(0), stacked->innerWidget()->widget());
    QCOMPARE(bool(stacked->label()), hasLabel);
    QCOMPARE(stacked->count(), hasLabel ? 2 : 1);
    if (!hasLabel) {
        QCOMPARE(stacked->currentIndex(), 0);
        stacked->setReadOnly(true);
        QCOMPARE(stacked->currentIndex(), 0);
        QVERIFY(!stacked->innerWidget()->widget()->isEnabled());
        return;
    }
    QCOMPARE(stacked->currentIndex(), 1);
    QCOMPARE(stacked->label()->text(), QStringLiteral("test"));
    QVERIFY(stacked->label()->wordWrap());
    QCOMPARE(stacked->label()->minimumHeight(), 25);
    QCOMPARE(stacked->label()->openExternalLinks(), type == 17);
    // A click opens the editor.
    QTest::mouseClick(stacked.get(), Qt::LeftButton);
    QCOMPARE(stacked->currentIndex(), 0);
}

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
    QCOMPARE(stacked->currentIndex(), 1);

    // The same value again reports nothing.
    stacked->switchToEditor();
    finishEdit(edit);
    QCOMPARE(changed.size(), 1);
    // Nor does an edit back to the value last set from outside.
    stacked->setValue(QStringLiteral("Dee"));
    stacked->switchToEditor();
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
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QStringLiteral("Ada"));
    QCOMPARE(stacked->value(), QVariant(QStringLiteral("Ada")));
    QCOMPARE(changed.size(), 0);
}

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
    QTest::newRow("invalid with suffix") << 10 << QVariant() << ""
                                         << "fps"
                                         << " fps";
    QTest::newRow("int with suffix") << 2 << QVariant(25) << ""
                                     << "fps"
                                     << "25 fps";
    QTest::newRow("text in a format") << 10 << QVariant(QStringLiteral("x")) << "<%1>"
                                      << ""
                                      << "<x>";
    QTest::newRow("list as text, formatted") << 10 << list << "[%1]"
                                             << ""
                                             << "[a, b]";
    QTest::newRow("url without scheme")
        << 17 << QVariant(QStringLiteral("example.org")) << ""
        << ""
        << R"(<a style="color: rgb(187,187,187);" href="http://example.org">example.org</a>)";
    QTest::newRow("url with scheme") << 17 << QVariant(QStringLiteral("ftp://h/f")) << ""
                                     << ""
                                     << R"(<a style="color: rgb(187,187,187);" href="ftp://h/f">ftp://h/f</a>)";
    QTest::newRow("empty url") << 17 << QVariant(QString()) << ""
                               << ""
                               << "";
    QTest::newRow("date in a format") << 14 << QVariant(QDate(2024, 3, 9)) << "yyyy-MM-dd"
                                      << ""
                                      << "2024-03-09";
    QTest::newRow("time in a format") << 15 << QVariant(QTime(7, 5, 3)) << "hh.mm.ss"
                                      << ""
                                      << "07.05.03";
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

    PinnedTimeZone zone("Europe/Berlin");
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(type));
    QVERIFY(stacked);
    stacked->setDisplayFormat(format);
    stacked->setSuffix(suffix);
    MessageCapture capture;
    stacked->setValue(value);
    QCOMPARE(stacked->displayText(), text);
}

void TestCustomUIEditors::stackedReadOnly()
{
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(QMetaType::Int));
    stacked->setReadOnly(true);
    QVERIFY(stacked->isReadOnly());
    QVERIFY(!stacked->innerWidget()->widget()->isEnabled());
    QTest::mouseClick(stacked.get(), Qt::LeftButton);
    QCOMPARE(stacked->currentIndex(), 1);
    stacked->setReadOnly(false);
    QVERIFY(stacked->innerWidget()->widget()->isEnabled());
    QTest::mouseClick(stacked.get(), Qt::LeftButton);
    QCOMPARE(stacked->currentIndex(), 0);
}

void TestCustomUIEditors::stackedComboLabel()
{
    // A combo box's label is the shown text of its item, not the stored value.
    std::unique_ptr<CustomUIStackedWidget> stacked(CustomUIStackedWidget::createFor(QMetaType::QStringList));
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
    several->setValue(QStringList {QStringLiteral("Green"), QStringLiteral("Red")});
    QCOMPARE(several->displayText(), QStringLiteral("Red, Green"));
    several->setDisplayFormat(QStringLiteral("(%1)"));
    QCOMPARE(several->displayText(), QStringLiteral("(Red, Green)"));
}

QTEST_MAIN(TestCustomUIEditors)
#include "tst_customui_editors.moc"
