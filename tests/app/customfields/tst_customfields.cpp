// The custom fields panel over panels that note what they are given, an in-memory log list and
// templates served by the metadata stand-in: which fields get panels and how the button panels
// are laid out, the values shown for the current entry (texts split at commas, in both ways of
// reading them), edits through the undo stack as one macro for several entries, and locks.
#include "GuiGapProbe.h"
#include "HostilePictures.h"
#include "MessageCapture.h"
#include "StandInTemplates.h"
#include "TestFilesService.h"

#include "app/customfields/CustomFields.h"
#include "app/customfields/FieldUIAdapter.h"
#include "logging/MemoryLogList.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"
#include "services/metadata/JSONClient.h"
#include "ui/widgets/FieldsPanel.h"

#include <QtTest>

using Logging::CustomFields;
using Logging::MemoryLogList;
using F = Qorm::CustomMetaDataFieldData;

namespace {

// A panel that shows nothing and keeps what it was told.
class NotingPanel : public FieldsPanel
{
public:
    explicit NotingPanel(bool icon)
        : icon(icon)
    {
    }
    void setTitle(const QString &text) override { title = text; }
    // Replaces both lists at once, so a later call that brings pictures has to repeat the texts.
    void setValues(const QStringList &texts, const QList<QPixmap> &given) override
    {
        values = texts;
        pictures = given;
    }
    // Handed to the base class without a note of its own.
    void setSelectionMode(QAbstractItemView::SelectionMode mode) override { FieldsPanel::setSelectionMode(mode); }
    // Sets the selection without a signal, as the program does it; choose() is the user's way and
    // emits one.
    void setSelected(const QStringList &texts) override { selection = texts; }
    QStringList selected() const override { return selection; }
    void setMinimumItemCount(int count) override { minimumItems = count; }
    void setColumnCount(int count) override { columns = count; }
    int itemCount() const override { return values.size(); }
    // Counts every call, even with the size it already has; iconSizeOnce() depends on that.
    void setIconSize(QSize size) override { iconSize = size, ++iconSizeCalls; }
    void setLocked(bool locked) override { isLocked = locked; }
    bool locked() const override { return isLocked; }
    void showLockIcon(bool show) override { lockIcon = show; }
    void filesDropped(const QList<QFileInfo> &) override { }

    // The user picks values.
    void choose(const QStringList &texts)
    {
        // Set before the signal, so a slot that asks selected() gets the new texts.
        selection = texts;
        emit selectionChanged();
    }

    bool icon;
    QString title;
    QStringList values;
    QList<QPixmap> pictures;
    QStringList selection;
    // -1 stands for a count the widget has never set.
    int minimumItems = -1;
    int columns = -1;
    QSize iconSize;
    int iconSizeCalls = 0;
    // This and the next flag start as true, the opposite of what a blank panel should show, so
    // noTemplate() fails if the widget never sets them.
    bool isLocked = true;
    bool lockIcon = true;
};

// A text field of log entries with a panel kind and allowed values.
F logField(int id, const QString &key, int ui, int values, QVariant::Type type = QVariant::String)
{
    // In these templates a kind of 1 leads to an icon panel, 2 to a button panel and 0 to none.
    // The allowed texts count from 0 and their ids from 1: "place" with 3 values gives "place 0"
    // to "place 2" with ids 1 to 3.
    F data = StandInTemplates::field(id, key, type, F::Logs);
    data.setCustomUI(F::CustomUI(ui));
    Qorm::CustomMetaDataFieldValuesData allowed;
    QList<Qorm::CustomMetaDataFieldValuesDataValue> list;
    for (int i = 0; i < values; ++i)
        list << Qorm::CustomMetaDataFieldValuesDataValue(i + 1, QStringLiteral("%1 %2").arg(key).arg(i), QString());
    allowed.setValues(list);
    data.setAllowedValues(allowed);
    // Comes after the setters, so that none of them leaves the field marked as changed.
    data.clearDirty();
    return data;
}

// Asks the widget for its adapters on every call instead of keeping a list, because a change of
// template can delete panels. It must only be used between make() and cleanup().
struct Panels
{
    QList<NotingPanel *> icons() const { return of(widget->iconAdapters()); }
    QList<NotingPanel *> buttons() const { return of(widget->buttonAdapters()); }
    // The unchecked cast holds because the factory in make() creates nothing but NotingPanel.
    static QList<NotingPanel *> of(const QList<Logging::CustomFieldsPanelAdapter *> &adapters)
    {
        QList<NotingPanel *> panels;
        for (Logging::CustomFieldsPanelAdapter *adapter : adapters)
            panels << static_cast<NotingPanel *>(adapter->panel());
        return panels;
    }
    // Keeps the order of the widget's adapters and includes blank panels as empty titles.
    QStringList buttonTitles() const
    {
        QStringList titles;
        for (NotingPanel *panel : buttons())
            titles << panel->title;
        return titles;
    }
    // Set by make(). The test class owns the widget and deletes it.
    CustomFields *widget = nullptr;
};

} // namespace

// The template service lives for the whole run, while the log list and the widget are made anew
// for each test. A usual test adds entries, selects them in the log list, calls make() and then
// setLog(), and reads the result from the noting panels. User actions are played by choose() or by
// emitting a panel's signal. The undo stack and QormSignals are single instances shared with the
// code under test, so their state has to be reset or spied on with care.
class TestCustomFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noTemplate();
    void fieldsGetPanels();
    void sixButtonFieldsSizeThemselves();
    void surplusPanelsGo();
    void selectionTexts_data();
    void selectionTexts();
    void currentValueShown_data();
    void currentValueShown();
    void editsGoThroughTheUndoStack_data();
    void editsGoThroughTheUndoStack();
    void laterChangesShowAsUpdateReadsThem_data();
    void laterChangesShowAsUpdateReadsThem();
    void changesOfOtherEntriesAreNotShown();
    void locks();
    void noLogBlanksThePanels();
    void iconSizeOnce();
    void valuePicturesComeLater();

private:
    CustomFields *make();
    int addEntry(const QVariant &value);

    StandInTemplates::Service m_service;
    // Created by init(), before the widget that will follow it, and deleted after that widget.
    MemoryLogList *m_log = nullptr;
    CustomFields *m_widget = nullptr;
    Panels m_panels;
};

void TestCustomFields::initTestCase()
{
    QVERIFY(m_service.start());
    // Template 10: two button fields, an icon field, a number field, a text field without a panel.
    m_service.putTemplate(10,
        {logField(101, "place", 2, 3), logField(102, "mood", 1, 4), logField(103, "count", 2, 0, QVariant::Int),
            logField(104, "note", 0, 2), logField(105, "shot", 2, 20)});
    // The third field gets 20 values and the others 3 + i, which gives 3, 4, 20, 6, 7 and 8;
    // sixButtonFieldsSizeThemselves() repeats these counts.
    QList<F> six;
    for (int i = 0; i < 6; ++i)
        six << logField(201 + i, QStringLiteral("f%1").arg(i), 2, i == 2 ? 20 : 3 + i);
    m_service.putTemplate(11, six);
}

void TestCustomFields::cleanupTestCase()
{
    m_service.stop();
}

void TestCustomFields::init()
{
    // The stack outlives each test; emptying it lets the tests compare count() with plain numbers.
    QormUndoStack::instance()->clear();
    m_log = new MemoryLogList();
    // Template 10 is the starting point; a test that wants another one switches after this.
    StandInTemplates::Service::use(10);
}

void TestCustomFields::cleanup()
{
    // The widget goes first, as it may still be following the log list.
    delete m_widget;
    // Some tests never call make(). With the pointer reset, their cleanup deletes a null pointer,
    // which does nothing.
    m_widget = nullptr;
    delete m_log;
    m_log = nullptr;
}

CustomFields *TestCustomFields::make()
{
    // The widget takes a function that builds its panels, which is how the noting panels get in.
    // It has no parent, so cleanup() has to delete it.
    m_widget = new CustomFields(nullptr, [](bool icon) { return new NotingPanel(icon); });
    m_panels.widget = m_widget;
    return m_widget;
}

// Returns the id of the new entry in the log list. An invalid value leaves the "place" key out
// altogether, which the tests tell apart from an empty one.
int TestCustomFields::addEntry(const QVariant &value)
{
    Logging::LogListEntry entry(QImage(), QStringLiteral("entry"), Media::Timecode(), Media::Timecode(), QString(), 0);
    if (value.isValid())
        entry.setCustomData(QStringLiteral("place"), value);
    return m_log->insert(entry);
}

void TestCustomFields::noTemplate()
{
    // With no template the widget still keeps one icon panel and four button panels, all blank.
    StandInTemplates::Service::use(0);
    make();
    QCOMPARE(m_panels.icons().size(), 1);
    QCOMPARE(m_panels.buttons().size(), 4);
    for (NotingPanel *panel : m_panels.icons() + m_panels.buttons()) {
        QVERIFY(panel->title.isEmpty());
        QVERIFY(panel->values.isEmpty());
        QVERIFY(!panel->isLocked);
        QVERIFY(!panel->lockIcon);
    }
    for (NotingPanel *panel : m_panels.buttons()) {
        QCOMPARE(panel->columns, 2);
        // Two columns of 8 rows make 16 places, even with no values to fill them.
        QCOMPARE(panel->minimumItems, 16);
        QCOMPARE(panel->minimumWidth(), 200);
    }
}

void TestCustomFields::fieldsGetPanels()
{
    // Starts before make(), because the complaints checked at the end come while the panels are
    // being set up.
    MessageCapture messages;
    make();
    QCOMPARE(m_panels.icons().size(), 1);
    // The title is the field's key in capitals.
    QCOMPARE(m_panels.icons().first()->title, QStringLiteral("MOOD"));
    QCOMPARE(m_panels.icons().first()->values.size(), 4);
    // "count" is a number and "note" has no panel kind, so "shot" moves up to the second place and
    // the last two panels stay blank.
    QCOMPARE(m_panels.buttonTitles(), QStringList({"PLACE", "SHOT", "", ""}));
    QCOMPARE(m_panels.buttons().first()->values, QStringList({"place 0", "place 1", "place 2"}));
    // Four panels share one layout: the largest count, 20, needs 3 columns of 8 rows.
    for (NotingPanel *panel : m_panels.buttons()) {
        QCOMPARE(panel->columns, 3);
        QCOMPARE(panel->minimumItems, 24);
    }
    QVERIFY(messages.mentions("Only strings are currently supported. Field"));
    QVERIFY(messages.mentions("Ignoring custom field:"));
}

void TestCustomFields::sixButtonFieldsSizeThemselves()
{
    StandInTemplates::Service::use(11);
    make();
    QCOMPARE(m_panels.buttons().size(), 6);
    // The numbers of values given to template 11 in initTestCase(), in the same order.
    const QList<int> counts = {3, 4, 20, 6, 7, 8};
    for (int i = 0; i < 6; ++i) {
        NotingPanel *panel = m_panels.buttons().at(i);
        QCOMPARE(panel->values.size(), counts.at(i));
        // Division by 8 rounded up: 8 values give 15 / 8 = 1 column, 20 give 27 / 8 = 3. Unlike
        // the four-panel layout, each panel here goes by its own count.
        const int columns = (counts.at(i) + 7) / 8;
        QCOMPARE(panel->columns, columns);
        QCOMPARE(panel->minimumItems, 8 * columns);
        // Six panels are allowed to be narrower than four, 120 instead of 200.
        QCOMPARE(panel->minimumWidth(), 120);
    }
    // Written out as a number, so the case does not rest on the loop's formula alone.
    QCOMPARE(m_panels.buttons().at(2)->minimumItems, 24);
}

void TestCustomFields::surplusPanelsGo()
{
    StandInTemplates::Service::use(11);
    make();
    // A QPointer turns null when its object is destroyed, so it can be asked about a panel that
    // may be gone.
    QPointer<FieldsPanel> sixth = m_panels.buttons().last();
    // Nothing is called on the widget: it has to notice the change of template by itself.
    StandInTemplates::Service::use(10);
    QCOMPARE(m_panels.buttons().size(), 4);
    // The sixth panel must be destroyed by now, not merely hidden or dropped from the adapters.
    QVERIFY(!sixth);
    QCOMPARE(m_panels.buttonTitles(), QStringList({"PLACE", "SHOT", "", ""}));
}

// Text is split at commas, its parts are trimmed and empty ones dropped. Items of a list are taken
// as they stand: "x, y" stays whole, " a " keeps its spaces and the number 3 becomes "3".
void TestCustomFields::selectionTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("supported");

    QTest::newRow("text with empty and padded parts") << QVariant("a, b,,c") << QStringList({"a", "b", "c"}) << true;
    // Supported although nothing comes out, so an empty result alone does not mean a value of the
    // wrong kind.
    QTest::newRow("only commas and spaces") << QVariant(" , ,") << QStringList() << true;
    QTest::newRow("list") << QVariant(QVariantList {"x, y", 3}) << QStringList({"x, y", "3"}) << true;
    QTest::newRow("string list") << QVariant(QStringList {" a "}) << QStringList {" a "} << true;
    QTest::newRow("number") << QVariant(7) << QStringList() << false;
    QTest::newRow("none") << QVariant() << QStringList() << false;
}

void TestCustomFields::selectionTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, texts);
    QFETCH(bool, supported);
    // Starts as the opposite of what is expected, so the function has to write the flag for the
    // test to pass.
    bool isSupported = !supported;
    QCOMPARE(Logging::selectionTexts(value, &isSupported), texts);
    QCOMPARE(isSupported, supported);
}

void TestCustomFields::currentValueShown_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("lockIcon");
    QTest::addColumn<bool>("warning");

    QTest::newRow("text") << QVariant("a, b,,c") << QStringList({"a", "b", "c"}) << true << false;
    QTest::newRow("list") << QVariant(QVariantList {"place 1"}) << QStringList {"place 1"} << true << false;
    QTest::newRow("number") << QVariant(5) << QStringList() << false << true;
    // A missing value looks like an unsupported one on the panel, but is no reason for a warning.
    QTest::newRow("absent") << QVariant() << QStringList() << false << false;
}

void TestCustomFields::currentValueShown()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, selected);
    QFETCH(bool, lockIcon);
    QFETCH(bool, warning);
    const int id = addEntry(value);
    // Selected before setLog(), which is when the widget reads the entry to show.
    m_log->setSelection({id});
    make();
    // Starts after make(), because building the panels of template 10 already gives the same kind
    // of warning for the field "count".
    MessageCapture messages;
    m_widget->setLog(m_log);
    // "place" is the first button field of template 10, so its panel comes first.
    NotingPanel *place = m_panels.buttons().first();
    QCOMPARE(place->selection, selected);
    QCOMPARE(place->lockIcon, lockIcon);
    QCOMPARE(messages.mentions("Only strings are currently supported"), warning);
}

void TestCustomFields::editsGoThroughTheUndoStack_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("holding"); // of them, entries that hold the chosen values already
    QTest::addColumn<QString>("text");

    QTest::newRow("one entry") << 1 << 0 << "Update Log";
    QTest::newRow("three entries") << 3 << 0 << "Update Logs";
    // The wording follows the number of entries that really change: of two entries one already
    // holds the values, so the text is the singular one.
    QTest::newRow("two entries, one holding the values") << 2 << 1 << "Update Log";
}

void TestCustomFields::editsGoThroughTheUndoStack()
{
    QFETCH(int, entries);
    QFETCH(int, holding);
    QFETCH(QString, text);
    // A choice is stored as a list, even though a value may also reach the panel as text with
    // commas.
    const QVariant chosen(QVariantList {"place 1", "place 2"});
    // The same for every row: however many entries an edit touches, the stack holds one command
    // for it.
    const int commands = 1;
    QList<int> ids;
    // The first "holding" entries get the values beforehand, the others have no "place" at all.
    for (int i = 0; i < entries; ++i)
        ids << addEntry(i < holding ? chosen : QVariant());
    m_log->setSelection(ids);
    make();
    m_widget->setLog(m_log);
    // Attached after the setup, so it counts only what the edit causes: one signal for each
    // changed entry, none for those that held the values already.
    QSignalSpy updated(QormSignals::instance(), &QormSignals::signalLogUpdated);
    NotingPanel *place = m_panels.buttons().first();
    place->choose({"place 1", "place 2"});
    QCOMPARE(QormUndoStack::instance()->count(), commands);
    QCOMPARE(QormUndoStack::instance()->undoText(), text);
    QCOMPARE(updated.count(), entries - holding);
    for (int id : ids)
        QCOMPARE(m_log->byID(id).customData().value("place"), chosen);
    // The panel's own edits do not echo back into it.
    QCOMPARE(place->selection, QStringList({"place 1", "place 2"}));
    // The entries now hold a value, and with one the lock icon appears.
    QVERIFY(place->lockIcon);

    // The same choice again changes nothing and pushes nothing.
    place->choose({"place 1", "place 2"});
    QCOMPARE(QormUndoStack::instance()->count(), commands);
    // A single undo has to take the edit back in all the entries.
    QormUndoStack::instance()->undo();
    // The entries that held the values beforehand keep them; in the others the key is gone again,
    // not just emptied.
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(m_log->byID(ids.at(i)).customData().value("place").isValid(), i < holding);
}

void TestCustomFields::laterChangesShowAsUpdateReadsThem_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("text split at commas") << QVariant("a, b") << QStringList({"a", "b"});
    QTest::newRow("list") << QVariant(QVariantList {"place 0"}) << QStringList {"place 0"};
    QTest::newRow("number as its text") << QVariant(4) << QStringList {"4"};
}

// A change from elsewhere (another panel, an undo) shows the way update() reads the value, so one
// entry never shows two selections.
void TestCustomFields::laterChangesShowAsUpdateReadsThem()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, selected);
    const int id = addEntry(QVariant());
    m_log->setSelection({id});
    make();
    m_widget->setLog(m_log);
    // Written straight into the log list, past the panel and the undo stack, the way a change from
    // elsewhere arrives.
    m_log->setCustomData("place", value, id);
    // The signal carries only the id, so the value has to be in the log list before it is sent.
    QormSignals::instance()->emitSignalLogUpdated(id);
    QCOMPARE(m_panels.buttons().first()->selection, selected);
    if (value.type() == QVariant::String) {
        // Reading the entry afresh has to give the same selection as the signal did.
        m_widget->setLog(m_log);
        QCOMPARE(m_panels.buttons().first()->selection, selected);
    }
}

void TestCustomFields::changesOfOtherEntriesAreNotShown()
{
    const int shown = addEntry(QVariant("place 0"));
    const int other = addEntry(QVariant());
    m_log->setSelection({shown});
    make();
    m_widget->setLog(m_log);
    m_log->setCustomData("place", QVariant("place 2"), other);
    // The id names an entry outside the selection; the widget has to compare it before touching
    // its panels.
    QormSignals::instance()->emitSignalLogUpdated(other);
    QCOMPARE(m_panels.buttons().first()->selection, QStringList {"place 0"});
    // An id taken to be unknown to the list; it has to be passed over without disturbing the
    // panel.
    QormSignals::instance()->emitSignalLogUpdated(9999);
    QCOMPARE(m_panels.buttons().first()->selection, QStringList {"place 0"});
}

void TestCustomFields::locks()
{
    const int id = addEntry(QVariant("place 0"));
    m_log->setSelection({id});
    make();
    m_widget->setLog(m_log);
    NotingPanel *place = m_panels.buttons().first();
    QVERIFY(!place->isLocked);
    // Stands for the user's click on the lock. The lock is kept in the log list under the field's
    // key, not in the panel.
    emit place->lockChanged(true);
    QVERIFY(m_log->fieldIsLocked("place"));
    // The noting panel does not change its own flag on the signal, so the log is set again to have
    // the lock read back into it.
    m_widget->setLog(m_log);
    QVERIFY(place->isLocked);
    emit place->lockChanged(false);
    QVERIFY(!m_log->fieldIsLocked("place"));
    // A blank panel locks nothing.
    emit m_panels.buttons().last()->lockChanged(true);
    QVERIFY(!m_log->fieldIsLocked(QString()));
}

void TestCustomFields::noLogBlanksThePanels()
{
    const int id = addEntry(QVariant("place 0"));
    m_log->setSelection({id});
    make();
    m_widget->setLog(m_log);
    // Locked first, so that the unlocked state found below is the work of setLog(nullptr) and not
    // just the state the panel was in.
    emit m_panels.buttons().first()->lockChanged(true);
    m_widget->setLog(m_log);
    // A null log list is allowed and means that none is followed.
    m_widget->setLog(nullptr);
    for (NotingPanel *panel : m_panels.icons() + m_panels.buttons()) {
        QVERIFY(panel->selection.isEmpty());
        QVERIFY(!panel->isLocked);
        QVERIFY(!panel->lockIcon);
    }
    // Nothing is written while no log list is followed.
    m_panels.buttons().first()->choose({"place 1"});
    // The panel keeps the user's choice, but no command is made from it.
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

void TestCustomFields::iconSizeOnce()
{
    make();
    NotingPanel *mood = m_panels.icons().first();
    m_widget->setIconSize(QSize(64, 48));
    // The same size again must not reach the panel, so the count below stays at 1.
    m_widget->setIconSize(QSize(64, 48));
    QCOMPARE(mood->iconSizeCalls, 1);
    QCOMPARE(mood->iconSize, QSize(64, 48));
    m_widget->setIconSize(QSize(32, 24));
    QCOMPARE(mood->iconSizeCalls, 2);
}

// The allowed values' pictures come from a files service that answers late: the panel shows the
// texts at once and the pictures once they have come; the GUI thread does not wait.
void TestCustomFields::valuePicturesComeLater()
{
    TestFilesService files;
    QVERIFY(files.start());
    // Set before make(), since building the panels is what asks for the pictures.
    Metadata::JSONClient::setFilesHttpPortForTesting(files.port());
    files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("sun.png"),
        HostilePictures::encoded(QSize(8, 8), "PNG", Qt::yellow));
    // The delay gives the test time to see the panel with its texts before the picture arrives.
    files.setReplyDelay(400);
    F weather = logField(301, "weather", 1, 2);
    // The allowed values are copied out, changed and put back in two steps, because editing a copy
    // alone would not reach the field.
    Qorm::CustomMetaDataFieldValuesData allowed = weather.allowedValues();
    QList<Qorm::CustomMetaDataFieldValuesDataValue> values = allowed.values();
    // Only the first value gets a picture; the second shows that a value without one stays blank.
    values[0].setThumbnailID(QStringLiteral("sun.png"));
    allowed.setValues(values);
    weather.setAllowedValues(allowed);
    weather.clearDirty();
    // An id of its own, so templates 10 and 11 stay as the other tests expect them.
    m_service.putTemplate(12, {weather});
    StandInTemplates::Service::use(12);

    // Starts before make(), so that building the panels is watched as well.
    GuiGapProbe probe(400);
    make();
    // value(0) gives a null pointer when there is no icon panel, so the next line reports a
    // failure instead of an index error.
    NotingPanel *panel = m_panels.icons().value(0);
    QVERIFY(panel);
    QCOMPARE(panel->values, (QStringList {"weather 0", "weather 1"}));
    // There is one picture for each text from the start, a null one where nothing has come yet, so
    // the two lists stay in step.
    QCOMPARE(panel->pictures.size(), 2);
    QVERIFY(panel->pictures.at(0).isNull());
    // Runs the event loop while it waits, which is what lets the late answer in.
    QTRY_VERIFY(!panel->pictures.value(0).isNull());
    QCOMPARE(panel->pictures.at(0).toImage().pixelColor(4, 4), QColor(Qt::yellow));
    QVERIFY(panel->pictures.at(1).isNull());
    // The texts are the same after the pictures were filled in.
    QCOMPARE(panel->values, (QStringList {"weather 0", "weather 1"}));
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
}

// Provides the QApplication without which the panels, being widgets, cannot be created.
QTEST_MAIN(TestCustomFields)
#include "tst_customfields.moc"
