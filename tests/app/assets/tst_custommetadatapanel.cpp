// The custom metadata panel offscreen, over templates with UI groups served by the metadata
// stand-in: where each editor and label goes, values loaded without a write, one asset write per
// edit, the required-field warnings, read-only states, rebuilds on template changes and the
// right-to-left tray.
#include "CustomPanelTestSupport.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "MarkupNames.h"
#include "MessageCapture.h"

#include "model/assets/AssetRegister.h"
#include "util/thread/GuiThreadCheck.h"

#include "ui/customui/CustomUIWidget.h"
#include "ui/sessions/AdminServer.h"
#include "ui/shared/WarningIcon.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QtTest>

using namespace CustomPanelTest;
using CustomMetaData::Panel;

namespace {

// Compared with the icon's message() for exact equality, so it has to match the text the panel
// sets, character for character. An empty message stands for no warning.
const QString gRequired = QStringLiteral("Required field has not been completed");

// Finds the sign where the editor carries it: below the label page if there is one, otherwise
// anywhere inside the editor, as for the check box. Returns null when the field has no sign at
// all, which requiredWarnings() relies on for Rating.
WarningIcon *warningOf(CustomUIStackedWidget *editor)
{
    if (editor->label())
        return editor->label()->findChild<WarningIcon *>();
    return editor->findChild<WarningIcon *>();
}

// Types into a wrapping text editor through the editor page and ends the entry with Return.
void typeInto(CustomUIStackedWidget *editor, const QString &text)
{
    editor->switchToEditor();
    // The cast gives null for any other kind of editor. The check after it then marks the test as
    // failed but returns from this helper only, so the caller carries on with its next line.
    auto *edit = qobject_cast<WrappingTextEdit *>(editor->innerWidget()->widget());
    QVERIFY(edit);
    edit->selectAll();
    // With everything selected, one Backspace empties the editor, so the entry that follows
    // replaces the old text instead of adding to it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Collects the texts of the labels that sit directly on the panel. Labels inside the editors' own
// pages are left out by the direct-children search, and the form's hidden placeholder by its
// object name. Sorting makes the result independent of creation order, so it can be compared with
// a fixed list.
QStringList labelTexts(QWidget *panel)
{
    QStringList texts;
    for (auto *label : panel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->objectName() != QLatin1String("label"))
            texts << label->text();
    }
    texts.sort();
    return texts;
}

} // namespace

// Qt Test runs initTestCase() once, then init() before each test function and each data row, and
// cleanupTestCase() at the end. The tests build their own panels and clips but share one
// environment and several application-wide singletons (settings, current template, optional
// features), so whatever a test changes there can reach the next one unless it is put back.
class TestCustomMetaDataPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void form();
    void layout_data();
    void layout();
    void fieldWithoutEditor();
    void namesAsWritten_data();
    void namesAsWritten();
    void stackedFields();
    void rightToLeft();
    void noAssetFields();

    void loadWritesNothing();
    void templateChangeReloadsWithoutWriting();
    void oneWritePerEdit_data();
    void oneWritePerEdit();
    void editWrittenOffTheGuiThread();
    void requiredWarnings_data();
    void requiredWarnings();
    void requiredWithoutLabel();
    void readOnlyStates_data();
    void readOnlyStates();
    void replacedAssetNoLongerFollowed();
    void featuresKnownLater();

private:
    // Started and stopped once for the whole run. It supplies the clips, switches templates and
    // records the requests that the write checks count.
    Environment m_environment;
};

void TestCustomMetaDataPanel::initTestCase()
{
    // Installed before a panel exists, because requiredWarnings() compares a painted pixel with
    // the colour of the fixture's warning icon.
    FixtureResources::install();
    QVERIFY(m_environment.start());
    // The panels ask the session's optional features; none are switched on here.
    Admin::Server::instance()->setOptionalFeatures({});
}

void TestCustomMetaDataPanel::cleanupTestCase()
{
    m_environment.stop();
}

void TestCustomMetaDataPanel::init()
{
    // rightToLeft() turns this setting on, and a panel reads it while being built. Removing it
    // here gives each test the default direction, even after a check failed halfway through.
    Settings::instance()->remove(Settings::Key("mediabrowser/custom-fields-rtl-tray"));
    // Most tests expect template 4. It is applied again only if another one is current, for
    // example 5 after stackedFields(), so rows that never switch do not pay for a reload.
    if (CustomUI::instance()->configuration().id() != 4)
        m_environment.useTemplate(4);
}

void TestCustomMetaDataPanel::form()
{
    Panel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("CustomMetaDataTray"));
    QCOMPARE(panel.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    auto *outer = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_2"));
    QVERIFY(outer);
    QCOMPARE(outer->contentsMargins(), QMargins(11, 0, 11, 0));
    auto *inner = panel.findChild<QGridLayout *>(QStringLiteral("innerLayout"));
    QVERIFY(inner);
    QCOMPARE(inner->spacing(), 12);
    // This is the placeholder that labelTexts() skips by name. It stays hidden, and its object
    // name has to stay "label" or its text would turn up in the label lists.
    auto *label = panel.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("TextLabel"));
    QVERIFY(label->isHidden());
    // Text zoom on the panel itself, skipped by the application's zoom commands.
    QCOMPARE(panel.textZoomTarget(), &panel);
    QVERIFY(panel.skipsTextZoom());
    QVERIFY(!panel.asset());
}

// Rows and columns are grid positions within the named group, with editors starting at row 1. A
// label takes the column before its editor, so two fields on one line have their editors in
// columns 1 and 3 and their labels in 0 and 2.
void TestCustomMetaDataPanel::layout_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("label"); // empty: none
    QTest::addColumn<QString>("kind");

    QTest::newRow("first line") << "Reporter"
                                << "Story" << 1 << 1 << "Reporter:"
                                << "WrappingEditCustomUI";
    QTest::newRow("same line") << "Place"
                               << "Story" << 1 << 3 << "Place:"
                               << "ComboBoxCustomUI";
    QTest::newRow("next line") << "Rating"
                               << "Story" << 2 << 1 << "Rating:"
                               << "SpinBoxCustomUI";
    QTest::newRow("several values") << "Tags"
                                    << "Story" << 3 << 1 << "Tags:"
                                    << "CheckListComboBoxCustomUI";
    QTest::newRow("other group") << "Checked"
                                 << "Technical" << 1 << 1 << "Checked:"
                                 << "CheckBoxCustomUI";
    QTest::newRow("no label") << "Notes"
                              << "Technical" << 2 << 1 << ""
                              << "MetaDataTableCustomUI";
    QTest::newRow("no group") << "Extra"
                              << "" << 1 << 1 << "Extra:"
                              << "DoubleSpinBoxCustomUI";
}

void TestCustomMetaDataPanel::layout()
{
    QFETCH(QString, field);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, label);
    QFETCH(QString, kind);

    Panel panel;
    // Qt creates a widget without a parent in the hidden state, and the test never calls show().
    // This therefore holds only if the panel shows itself once it has fields.
    QVERIFY(!panel.isHidden());
    CustomUIStackedWidget *editor = editorNamed(&panel, field);
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->innerWidget()->metaObject()->className()), kind);
    const Place place = placeOf(&panel, editor);
    QCOMPARE(place.group, group);
    QCOMPARE(place.row, row);
    QCOMPARE(place.column, column);
    QCOMPARE(editor->innerWidget()->widget()->minimumHeight(), 16);
    // Notes, the table, is the one editor that may take up spare height; the others keep to their
    // minimum policy.
    QCOMPARE(editor->innerWidget()->widget()->sizePolicy().verticalPolicy(),
        field == QLatin1String("Notes") ? QSizePolicy::MinimumExpanding : QSizePolicy::Minimum);
    // Named after its field for assistive tools.
    QCOMPARE(editor->innerWidget()->widget()->accessibleName(), field);

    QLabel *fieldLabel = nullptr;
    // Searches all descendants, since the label's place is checked afterwards. In the row with an
    // empty label a match means nothing, and the branch below returns before using it.
    for (auto *candidate : panel.findChildren<QLabel *>()) {
        if (candidate->text() == label)
            fieldLabel = candidate;
    }
    if (label.isEmpty()) {
        // A field without a label must not get one made from its name: "Notes:" may not appear on
        // the panel.
        QVERIFY(!labelTexts(&panel).contains(field + QLatin1Char(':')));
        return;
    }
    QVERIFY(fieldLabel);
    const Place labelPlace = placeOf(&panel, fieldLabel);
    QCOMPARE(labelPlace.row, row);
    // For Place, with its editor in column 3, the label is expected in column 2 of the same row.
    QCOMPARE(labelPlace.column, column - 1);
    QVERIFY(fieldLabel->wordWrap());
}

void TestCustomMetaDataPanel::fieldWithoutEditor()
{
    // Has to exist before the panel, because the warning is given while the panel is being built.
    MessageCapture capture;
    Panel panel;
    QVERIFY(capture.warnings().contains(
        QStringLiteral("CustomMetaDataPage::addCustomFieldGroup - no widget for custom field \"Blob\"")));
    QVERIFY(!editorNamed(&panel, QStringLiteral("Blob")));
    // Log fields are not the panel's.
    QVERIFY(!editorNamed(&panel, QStringLiteral("Shot")));
    // The seven fields of layout_data(). An editor for a skipped field, or a missing one, changes
    // this number.
    QCOMPARE(panel.findChildren<CustomUIStackedWidget *>().size(), 7);
    // The full list is compared, so it also shows that a skipped field leaves no stray label:
    // neither "Blob:" nor "Notes:" is in it.
    QCOMPARE(labelTexts(&panel),
        (QStringList {
            "", "Checked:", "Extra:", "Place:", "Rating:", "Reporter:", "Stack", "Story", "Tags:", "Technical"}));
}

void TestCustomMetaDataPanel::namesAsWritten_data()
{
    MarkupNames::addRows();
}

// Group and field names are set on the server by other users: the labels show them as written.
void TestCustomMetaDataPanel::namesAsWritten()
{
    QFETCH(QString, name);
    // Starts from a known field record and gives it an id, column and name of its own. The record
    // is then stored twice, on its own and inside template 7, under the same id 12.
    CustomMetaDataFieldData field = fieldRecord(fieldSpecs().first());
    field.setCustomFieldID(12);
    field.setDatabaseColumnName(QStringLiteral("named"));
    field.setName(name);
    field.clearDirty();
    m_environment.service().put(fieldsCollection, 12, field.toJSON(0).toMap());
    Qorm::CustomMetaDataConfigurationData named;
    named.setConfigurationID(7);
    named.setName(QStringLiteral("Named"));
    named.setFields({field});
    // The group gets the same name as the field, so each data row tests the header and the field
    // label together.
    named.setUIGrouping({group(1, name, 0, 0)});
    m_environment.service().put(templatesCollection, 7, named.toJSON(0).toMap());
    QVERIFY(m_environment.useTemplate(7));

    Panel panel;
    auto *header = panel.findChild<QLabel *>(QStringLiteral("group_header"));
    QVERIFY(header);
    QCOMPARE(header->text(), name);
    VERIFY_SHOWN_AS_WRITTEN(header, name);
    QLabel *fieldLabel = nullptr;
    for (auto *candidate : panel.findChildren<QLabel *>()) {
        // The colon tells the two labels apart: the header reads just the name, the field label
        // the name followed by ":".
        if (candidate->text() == name + QLatin1Char(':'))
            fieldLabel = candidate;
    }
    QVERIFY(fieldLabel);
    VERIFY_SHOWN_AS_WRITTEN(fieldLabel, name + QLatin1Char(':'));
}

// In template 5 the two fields of a group lie one below the other: the second goes to row 2 and
// starts again at column 1, instead of following the first on its line.
void TestCustomMetaDataPanel::stackedFields()
{
    m_environment.useTemplate(5);
    Panel panel;
    const Place first = placeOf(&panel, editorNamed(&panel, QStringLiteral("First")));
    const Place second = placeOf(&panel, editorNamed(&panel, QStringLiteral("Second")));
    QCOMPARE(first.group, QStringLiteral("Stack"));
    QCOMPARE(first.row, 1);
    QCOMPARE(second.row, 2);
    QCOMPARE(second.column, 1);
}

void TestCustomMetaDataPanel::rightToLeft()
{
    // Set before the panel is built, since the constructor is where the direction is taken from.
    Settings::instance()->setValue(Settings::Key("mediabrowser/custom-fields-rtl-tray"), true);
    Panel panel;
    QCOMPARE(panel.layoutDirection(), Qt::RightToLeft);
    // The colon moves to the front of the text, so "Reporter:" becomes ":Reporter" and the old
    // form must be gone.
    QVERIFY(labelTexts(&panel).contains(QStringLiteral(":Reporter")));
    QVERIFY(!labelTexts(&panel).contains(QStringLiteral("Reporter:")));
    // Read once: the setting changed later waits for the next panel.
    Settings::instance()->setValue(Settings::Key("mediabrowser/custom-fields-rtl-tray"), false);
    // Applies the template with the setting already off. The existing panel must keep the
    // direction it was built with, while the new one below picks up the change.
    m_environment.useTemplate(4);
    QCOMPARE(panel.layoutDirection(), Qt::RightToLeft);

    Panel leftToRight;
    QCOMPARE(leftToRight.layoutDirection(), Qt::LeftToRight);
}

// A template without fields for this panel empties and hides it. The panel must keep listening
// while hidden, because the switch back to template 4 has to bring back all seven editors.
void TestCustomMetaDataPanel::noAssetFields()
{
    Panel panel;
    QVERIFY(!panel.isHidden());
    m_environment.useTemplate(6);
    QVERIFY(panel.isHidden());
    QVERIFY(panel.findChildren<CustomUIStackedWidget *>().isEmpty());
    QCOMPARE(labelTexts(&panel), QStringList());
    m_environment.useTemplate(4);
    QVERIFY(!panel.isHidden());
    QCOMPARE(panel.findChildren<CustomUIStackedWidget *>().size(), 7);
}

void TestCustomMetaDataPanel::loadWritesNothing()
{
    Panel panel;
    const Qorm::ClipPtr clip = m_environment.clip(
        {{"reporter", QStringLiteral("Ada")}, {"rating", 3}, {"place", QStringLiteral("Street")}, {"checked", true}});
    panel.setAsset(Qorm::AssetPtr(clip.data()));
    QCOMPARE(panel.asset().data(), clip.data());
    QCOMPARE(editorNamed(&panel, QStringLiteral("Reporter"))->value(), QVariant(QStringLiteral("Ada")));
    QCOMPARE(editorNamed(&panel, QStringLiteral("Reporter"))->displayText(), QStringLiteral("Ada"));
    QCOMPARE(editorNamed(&panel, QStringLiteral("Rating"))->displayText(), QStringLiteral("3"));
    QCOMPARE(editorNamed(&panel, QStringLiteral("Place"))->displayText(), QStringLiteral("Street"));
    QVERIFY(qobject_cast<QCheckBox *>(editorNamed(&panel, QStringLiteral("Checked"))->innerWidget()->widget())
                ->isChecked());
    // A value changed on the asset by someone else shows, and is not written back.
    clip->setCustomData(QStringLiteral("rating"), 4, Database::NoUpdate);
    QCOMPARE(editorNamed(&panel, QStringLiteral("Rating"))->displayText(), QStringLiteral("4"));
    // Counts all requests and not just asset writes, so a read triggered by filling the editors
    // would fail here too.
    QCOMPARE(m_environment.requestCount(), 0);
}

void TestCustomMetaDataPanel::templateChangeReloadsWithoutWriting()
{
    Panel panel;
    // The clip has a value for each of the two templates: "first" is shown by template 5 and
    // "reporter" by template 4. Each must come back after its switch.
    const Qorm::ClipPtr clip = m_environment.clip({{"first", QStringLiteral("one")}, {"reporter", "Ada"}});
    panel.setAsset(Qorm::AssetPtr(clip.data()));
    // A QPointer turns null when its widget is deleted. The check after the switch thus proves
    // that the old editors are gone once useTemplate() returns, so a plain pointer to one must not
    // be kept across it.
    QPointer<CustomUIStackedWidget> before = editorNamed(&panel, QStringLiteral("Reporter"));
    m_environment.useTemplate(5);
    QVERIFY(!before);
    QCOMPARE(editorNamed(&panel, QStringLiteral("First"))->value(), QVariant(QStringLiteral("one")));
    // The new editors are editable only if the panel still holds its asset after the rebuild,
    // since without one they are read-only.
    QVERIFY(!editorNamed(&panel, QStringLiteral("First"))->isReadOnly());
    m_environment.useTemplate(4);
    QCOMPARE(editorNamed(&panel, QStringLiteral("Reporter"))->value(), QVariant(QStringLiteral("Ada")));
    QVERIFY(m_environment.assetWrites().isEmpty());
}

void TestCustomMetaDataPanel::oneWritePerEdit_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    // Each value differs from what the clip starts with (Ada to Bea, Street to Studio, 3 to 7,
    // true to false), so each row is a real change that has to be written.
    QTest::newRow("text") << "Reporter" << QVariant(QStringLiteral("Bea"));
    QTest::newRow("choice") << "Place" << QVariant(QStringLiteral("Studio"));
    QTest::newRow("number") << "Rating" << QVariant(7);
    QTest::newRow("check box") << "Checked" << QVariant(false);
}

void TestCustomMetaDataPanel::oneWritePerEdit()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);

    Panel panel;
    const Qorm::ClipPtr clip = m_environment.clip(
        {{"reporter", QStringLiteral("Ada")}, {"rating", 3}, {"place", QStringLiteral("Street")}, {"checked", true}});
    panel.setAsset(Qorm::AssetPtr(clip.data()));
    CustomUIStackedWidget *editor = editorNamed(&panel, field);
    QWidget *inner = editor->innerWidget()->widget();
    if (field == QLatin1String("Reporter")) {
        typeInto(editor, value.toString());
    } else if (field == QLatin1String("Place")) {
        editor->switchToEditor();
        auto *box = qobject_cast<QComboBox *>(inner);
        box->setCurrentIndex(box->findData(value));
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(), so the test sends it itself.
        emit box->activated(box->currentIndex());
    } else if (field == QLatin1String("Rating")) {
        editor->switchToEditor();
        auto *spin = qobject_cast<QSpinBox *>(inner);
        spin->setValue(value.toInt());
        // setValue() alone does not end an entry. The signal stands in for the user pressing
        // Return or leaving the box.
        emit spin->editingFinished();
    } else {
        // click() toggles the box, and the clip starts with true, so the new value is false as the
        // data row expects.
        qobject_cast<QCheckBox *>(inner)->click();
    }

    const QString key = editor->field().key();
    QCOMPARE(clip->customData(key), value);
    const QList<QByteArray> writes = m_environment.assetWrites();
    QCOMPARE(writes.size(), 1);
    QVERIFY2(writes.constFirst().contains(key.toUtf8()), writes.constFirst().constData());
    // Compared as text, because a value that went through JSON may come back as another number
    // type: 7 is "7" either way.
    QCOMPARE(m_environment.service()
                 .record(assetsCollection, assetId)
                 .value(QStringLiteral("custom"))
                 .toMap()
                 .value(key)
                 .toString(),
        value.toString());
    // The editor shows the stored value, and the label page again.
    QCOMPARE(editorNamed(&panel, field)->value(), value);
    // The check box has no label page to return to, so there is nothing to compare for it.
    if (editor->label())
        QCOMPARE(editor->currentWidget(), editor->label());
}

// With the service slow, a typed value is the asset's at once and its write goes to the register's
// update thread: the window keeps serving its loop, makes no blocking call, and the value reaches
// the service once it answers.
void TestCustomMetaDataPanel::editWrittenOffTheGuiThread()
{
    // Declared first and so destroyed last, after the panel and the clip that use it.
    Qorm::AssetRegister assets;
    Panel panel;
    const Qorm::ClipPtr clip = m_environment.clip({{"reporter", QStringLiteral("Ada")}});
    panel.setAsset(Qorm::AssetPtr(clip.data()));
    CustomUIStackedWidget *editor = editorNamed(&panel, QStringLiteral("Reporter"));
    QVERIFY(editor);
    // A whole write of the clip ends with FieldValid, sent from the update thread.
    bool written = false;
    QObject receiver;
    // The receiver lives on this thread, so a signal sent from the update thread is queued and the
    // lambda runs here, in the event loop. That is why the flag needs no lock. The receiver is
    // also destroyed before the flag, which ends the connection in time.
    connect(clip.data(), &Qorm::Asset::valueChanged, &receiver,
        [&written](Qorm::Field field) { written = written || field == Qorm::FieldValid; });

    // Slowed down only after the asset is set, so the delay falls on the edit's write.
    m_environment.service().setReplyDelay(400);
    // Drops warnings left by earlier work, so the list compared below holds only those from this
    // edit.
    Thread::GuiThreadCheck::reset();
    GuiGapProbe probe(400);
    typeInto(editor, QStringLiteral("Bea"));
    // Checked right after typing, before the wait below: the asset must have the value without
    // waiting for the service's answer.
    QCOMPARE(clip->customData(QStringLiteral("reporter")), QVariant(QStringLiteral("Bea")));
    // The wait runs the event loop, without which the queued signal would never set the flag.
    QTRY_VERIFY_WITH_TIMEOUT(written, 5000);
    m_environment.service().setReplyDelay(0);

    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
    QCOMPARE(m_environment.assetWrites().size(), 1);
    QCOMPARE(m_environment.service()
                 .record(assetsCollection, assetId)
                 .value(QStringLiteral("custom"))
                 .toMap()
                 .value(QStringLiteral("reporter"))
                 .toString(),
        QStringLiteral("Bea"));
}

void TestCustomMetaDataPanel::requiredWarnings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // An invalid variant means the clip has no such key at all, while the next row stores an empty
    // text. Both count as not completed.
    QTest::newRow("absent, then filled") << QVariant() << "Cy" << gRequired << "";
    QTest::newRow("empty text, then filled") << QVariant(QString()) << "Cy" << gRequired << "";
    QTest::newRow("filled") << QVariant(QStringLiteral("Ada")) << ""
                            << ""
                            << "";
    // An empty "typed" means that nothing is typed, so the field is emptied with a single space.
    // That must count as not completed too.
    QTest::newRow("filled, then emptied") << QVariant(QStringLiteral("Ada")) << " "
                                          << "" << gRequired;
}

void TestCustomMetaDataPanel::requiredWarnings()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(QString, before);
    QFETCH(QString, after);

    Panel panel;
    // The check box is also a required field. It is filled here so that Reporter alone decides the
    // outcome.
    QVariantMap values {{"checked", true}};
    if (stored.isValid())
        values.insert(QStringLiteral("reporter"), stored);
    const Qorm::ClipPtr clip = m_environment.clip(values);
    CustomUIStackedWidget *editor = editorNamed(&panel, QStringLiteral("Reporter"));
    WarningIcon *warning = warningOf(editor);
    QVERIFY(warning);
    QCOMPARE(warning->alignment(), Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    // No asset, no warning.
    QCOMPARE(warning->message(), QString());

    panel.setAsset(Qorm::AssetPtr(clip.data()));
    // Looked up again after setAsset(), so the test does not depend on the editors surviving a
    // change of asset.
    editor = editorNamed(&panel, QStringLiteral("Reporter"));
    warning = warningOf(editor);
    QCOMPARE(warning->message(), before);
    // The sign is painted on the field's text.
    if (!before.isEmpty()) {
        // The panel is never shown, so its layout has not given the label a dependable size; it
        // needs one before it can be painted.
        editor->label()->resize(120, 25);
        QImage image(editor->label()->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Only child widgets are drawn, onto a transparent image. A coloured pixel at 0,0
        // therefore comes from the icon, which is aligned to the top left, and not from the
        // label's own background or text.
        editor->label()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(image.pixelColor(0, 0), FixtureResources::colour(QStringLiteral(":/icons/warning")));
    }
    if (typed.isEmpty())
        return;
    typeInto(editor, typed);
    QCOMPARE(warningOf(editorNamed(&panel, QStringLiteral("Reporter")))->message(), after);
    // Fields that are not required carry no sign.
    QVERIFY(!warningOf(editorNamed(&panel, QStringLiteral("Rating"))));
}

void TestCustomMetaDataPanel::requiredWithoutLabel()
{
    // A required check box has no label page: its editor carries the attention mark instead.
    Panel panel;
    // The clip has no value for "checked", and that alone makes the field incomplete: a box that
    // was never set is not the same as one set to false.
    const Qorm::ClipPtr clip = m_environment.clip({{"reporter", QStringLiteral("Ada")}});
    MessageCapture capture;
    panel.setAsset(Qorm::AssetPtr(clip.data()));
    CustomUIStackedWidget *editor = editorNamed(&panel, QStringLiteral("Checked"));
    QVERIFY(!editor->label());
    QWidget *box = editor->innerWidget()->widget();
    QCOMPARE(box->property("attention"), QVariant(true));
    QCOMPARE(box->styleSheet(), QStringLiteral("foo"));
    QCOMPARE(warningOf(editor)->message(), gRequired);

    qobject_cast<QCheckBox *>(box)->click();
    QCOMPARE(clip->customData(QStringLiteral("checked")), QVariant(true));
    box = editorNamed(&panel, QStringLiteral("Checked"))->innerWidget()->widget();
    // The property has to be present and false; one that was never set would give an invalid
    // variant and fail.
    QCOMPARE(box->property("attention"), QVariant(false));
    QCOMPARE(warningOf(editorNamed(&panel, QStringLiteral("Checked")))->message(), QString());
}

// The last column is the expected state: read-only if the panel is, or if there is no valid asset.
// An editable panel alone is not enough, as the first two rows show.
void TestCustomMetaDataPanel::readOnlyStates_data()
{
    QTest::addColumn<QString>("asset"); // none, valid, invalid
    QTest::addColumn<bool>("panelReadOnly");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("no asset, panel editable") << "none" << false << true;
    QTest::newRow("invalid asset, panel editable") << "invalid" << false << true;
    QTest::newRow("valid asset, panel editable") << "valid" << false << false;
    QTest::newRow("valid asset, panel read-only") << "valid" << true << true;
}

void TestCustomMetaDataPanel::readOnlyStates()
{
    QFETCH(QString, asset);
    QFETCH(bool, panelReadOnly);
    QFETCH(bool, readOnly);

    Panel panel;
    const Qorm::ClipPtr clip = m_environment.clip({{"reporter", QStringLiteral("Ada")}, {"rating", 3}});
    if (asset == QLatin1String("invalid"))
        clip->makeInvalid();
    if (asset != QLatin1String("none"))
        panel.setAsset(Qorm::AssetPtr(clip.data()));
    // Called after setAsset(), so it has to reach editors that already exist.
    panel.setReadOnly(panelReadOnly);

    for (CustomUIStackedWidget *editor : panel.findChildren<CustomUIStackedWidget *>()) {
        QCOMPARE(editor->isReadOnly(), readOnly);
        QCOMPARE(editor->innerWidget()->widget()->isEnabled(), !readOnly);
    }
    CustomUIStackedWidget *rating = editorNamed(&panel, QStringLiteral("Rating"));
    if (asset != QLatin1String("valid")) {
        // Without a valid asset the editors show invalid values.
        QCOMPARE(rating->value(), QVariant());
        QCOMPARE(rating->displayText(), QString());
    }
    // A click opens no editor on a read-only field; a committed change of a field without a
    // valid asset writes nothing.
    QTest::mouseClick(rating, Qt::LeftButton);
    // Holds in both directions: a read-only field still shows its label page after the click, an
    // editable one has left it.
    QCOMPARE(rating->currentWidget() == rating->label(), readOnly);
    auto *spin = qobject_cast<QSpinBox *>(rating->innerWidget()->widget());
    // Opens the editor directly, past the click that a read-only field ignores, so that the commit
    // itself is tested.
    rating->switchToEditor();
    spin->setValue(9);
    emit spin->editingFinished();
    // The asset's validity decides, not the read-only state: the row with a valid asset on a
    // read-only panel expects one write as well.
    QCOMPARE(m_environment.assetWrites().size(), asset == QLatin1String("valid") ? 1 : 0);
}

void TestCustomMetaDataPanel::replacedAssetNoLongerFollowed()
{
    Panel panel;
    const Qorm::ClipPtr first = m_environment.clip({{"reporter", QStringLiteral("Ada")}});
    panel.setAsset(Qorm::AssetPtr(first.data()));
    // The second clip is built by hand with ids of its own. Its dirty flags are cleared on both
    // the clip and the asset part, so the value counts as loaded and not as a pending change.
    Qorm::ClipData data;
    data.setClipID(71);
    data.assetData().setAssetID(51);
    data.assetData().setCustomData(QStringLiteral("reporter"), QStringLiteral("Bea"));
    data.clearDirty();
    data.assetData().clearDirty();
    const Qorm::ClipPtr second(new Qorm::Clip(data, false));
    panel.setAsset(Qorm::AssetPtr(second.data()));
    QCOMPARE(editorNamed(&panel, QStringLiteral("Reporter"))->value(), QVariant(QStringLiteral("Bea")));
    // The first clip is still alive and really changes here; the panel must no longer react to it.
    first->setCustomData(QStringLiteral("reporter"), QStringLiteral("Cy"), Database::NoUpdate);
    QCOMPARE(editorNamed(&panel, QStringLiteral("Reporter"))->value(), QVariant(QStringLiteral("Bea")));
    panel.setAsset(Qorm::AssetPtr());
    QVERIFY(!panel.asset());
    // Without an asset the editor falls back to an invalid value instead of keeping "Bea".
    QCOMPARE(editorNamed(&panel, QStringLiteral("Reporter"))->value(), QVariant());
}

// The admin service's features come after the panel is built: until then the text fields have
// the plain editor, as without comment search; the answer turns them into searchable ones.
void TestCustomMetaDataPanel::featuresKnownLater()
{
    Admin::Server::instance()->setOptionalFeatures({});
    Panel panel;
    const Qorm::ClipPtr clip = m_environment.clip({{"reporter", QStringLiteral("Ada")}});
    panel.setAsset(Qorm::AssetPtr(clip.data()));
    // Finds the editor afresh on each call, because a change of features swaps the text widget for
    // one of another type.
    const auto searchable = [&panel] {
        CustomUIStackedWidget *editor = editorNamed(&panel, QStringLiteral("Reporter"));
        return editor && editor->innerWidget()
            && qobject_cast<YetAnotherSearchableTextEdit *>(editor->innerWidget()->widget());
    };
    // searchable() is also false when the editor is missing, so its presence is checked first;
    // otherwise the next line could pass for the wrong reason.
    QVERIFY(editorNamed(&panel, QStringLiteral("Reporter")));
    QVERIFY(!searchable());

    Admin::Server::instance()->setOptionalFeatures({QStringLiteral("browsecommentsearch")});
    QVERIFY(searchable());
    QCOMPARE(editorNamed(&panel, QStringLiteral("Reporter"))->displayText(), QStringLiteral("Ada"));
    QVERIFY(m_environment.assetWrites().isEmpty());
    // Checks the way back to the plain editor, and also leaves the shared server object without
    // features for later tests.
    Admin::Server::instance()->setOptionalFeatures({});
    QVERIFY(!searchable());
}

QTEST_MAIN(TestCustomMetaDataPanel)
#include "tst_custommetadatapanel.moc"
