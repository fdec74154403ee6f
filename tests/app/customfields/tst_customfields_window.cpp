// The custom fields panel's road in a real window with the kit's button panel: the user clicks a
// value and the selected log entry takes it through the undo stack.
#include "FixtureResources.h"
#include "RealWindows.h"
#include "StandInTemplates.h"

#include "app/customfields/CustomFields.h"
#include "app/customfields/FieldUIAdapter.h"
#include "logging/MemoryLogList.h"
#include "model/undo/QormUndoStack.h"
#include "ui/widgets/ButtonPanel.h"

#include <QAbstractButton>
#include <QtTest>

using F = Qorm::CustomMetaDataFieldData;

// Shows the custom fields panel as an active window, with one field whose two allowed values
// appear as buttons, and clicks one of them. The click has to pass from the button through the
// field's adapter to the entry selected in the in-memory log, and to leave one command on the undo
// stack. The template service is started and filled once before the test and stopped after it.
class TestCustomFieldsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void clickAValue();

private:
    StandInTemplates::Service m_service;
};

void TestCustomFieldsWindow::initTestCase()
{
    FixtureResources::install();
    QVERIFY(m_service.start());
    F place = StandInTemplates::field(101, "place", QVariant::String, F::Logs);
    place.setCustomUI(F::Buttons);
    Qorm::CustomMetaDataFieldValuesData allowed;
    allowed.setValues({Qorm::CustomMetaDataFieldValuesDataValue(1, "Studio", QString()),
        Qorm::CustomMetaDataFieldValuesDataValue(2, "Field", QString())});
    place.setAllowedValues(allowed);
    place.clearDirty();
    m_service.putTemplate(10, {place});
    // Has to be the id the template was stored under just above, or the panel would not be built
    // from the "place" field.
    StandInTemplates::Service::use(10);
}

void TestCustomFieldsWindow::cleanupTestCase()
{
    m_service.stop();
}

void TestCustomFieldsWindow::clickAValue()
{
    Logging::MemoryLogList log;
    const int id
        = log.insert(Logging::LogListEntry(QImage(), "entry", Media::Timecode(), Media::Timecode(), QString(), 0));
    // Selected before the panel is given the log, so the click has an entry to write to.
    log.setSelection({id});
    Logging::CustomFields fields;
    fields.setLog(&log);
    fields.resize(600, 400);
    QVERIFY(RealWindows::showActive(&fields));

    FieldsPanel *panel = fields.buttonAdapters().first()->panel();
    QAbstractButton *field = nullptr;
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
        if (button->text() == QLatin1String("Field"))
            field = button;
    }
    // Buttons are looked up by their label, so null here means that the panel made no button for
    // allowed value 2.
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible());
    RealWindows::click(field);
    // A single choice is still stored as a list, hence {"Field"} and not the bare string.
    QTRY_COMPARE(log.byID(id).customData().value("place"), QVariant(QVariantList {"Field"}));
    QCOMPARE(QormUndoStack::instance()->count(), 1);
}

QTEST_MAIN(TestCustomFieldsWindow)
#include "tst_customfields_window.moc"
