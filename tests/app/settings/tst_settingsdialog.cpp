// The settings dialog offscreen: what it shows from the stores (and without any value), what it
// writes to which store when accepted, clamping of the interval, the reset that stores nothing,
// the tabs, the log folder and the names of its controls.
#include "MapSettingsStore.h"
#include "MarkupNames.h"

#include "app/settings/SettingsDialog.h"
#include "model/markers/MarkerDefaults.h"
#include "ui/widgets/ColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a control by object name among all descendants of the dialog, so a control may move to
// another tab or layout without breaking the tests. Renaming one does break them. T has to be
// named by the caller, and a control of the right name but another type counts as not found.
template<typename T>
T *control(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    // QVERIFY cannot be used here, since it returns without a value from the enclosing function.
    // qFatal ends the whole test program instead, so callers can use the result without a null
    // check, even inside lambdas that return something.
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QCheckBox *box(QWidget *dialog, const char *name)
{
    return control<QCheckBox>(dialog, name);
}

// Receives the URLs the dialog hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // In order of arrival, so a test can compare the whole list and notice a second or an
    // unexpected request too.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, given as the string "open" in logFolder(). It has
    // to stay an invokable slot taking one QUrl; a rename would not be caught when compiling.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. init() and cleanup() surround
// each test function, and each data row of one, so a row starts with new stores and with the
// marker defaults cleared. A slot ending in _data fills the table for the test of the same name
// and is not a test itself.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunDefaults();
    void storedValuesShown();
    void acceptWritesEachKeyToItsStore_data();
    void acceptWritesEachKeyToItsStore();
    void everyOptionComesBackAtTheNextStart_data();
    void everyOptionComesBackAtTheNextStart();
    void interval_data();
    void interval();
    void autoRefreshEnablesInterval();
    void resetThenCancelStoresNothing();
    void markerTextTrimmed();
    void tabs();
    void logFolder();
    void controlsHaveAccessibleNames();

private:
    // Holds the configuration and state folders the environment points to during the run, and is
    // removed with the test object, so the user's own folders stay out of the test.
    QTemporaryDir m_home;
    // The in-memory local and database stores of the running test. Made in init() and deleted in
    // cleanup(), null in between. Tests fill their maps before the dialog is built and read them
    // after it is accepted or cancelled.
    MapSettingsStores *m_stores = nullptr;
};

// Runs once before the tests. The environment is set before the first use of Settings here, so
// that paths derived from it land under m_home. If the temporary folder could not be made, the
// failure here keeps the tests from running.
void TestSettingsDialog::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    // A folder whose name looks like markup: the log folder's path is shown as written.
    qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("<i>state")).toUtf8());
    // As the start-up registers it.
    Settings::addDefaultValue(Settings::Key("logging"), false);
}

// Settings and the marker defaults are shared by the whole process, so what one test or row
// changed is put back here. The local store becomes the default again because some rows switch to
// the database. The invalid colour and the empty text stand for "nothing chosen yet".
void TestSettingsDialog::init()
{
    m_stores = new MapSettingsStores;
    Settings::instance()->setDefaultStoreType(Settings::LocalStore);
    Markers::setDefaultMarkerColor(QColor());
    Markers::setDefaultMarkerText(QString());
}

// Takes the database store out of Settings before the stores object is deleted, so the order of
// these lines matters: Settings outlives every test and should not be left with a store that is
// going away.
void TestSettingsDialog::cleanup()
{
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    delete m_stores;
    m_stores = nullptr;
}

// Builds the dialog over stores without any value. The logging box is expected to be checked
// although initTestCase() registers false as the default of "logging", so the registered default
// is not what the dialog shows when the key is missing.
void TestSettingsDialog::firstRunDefaults()
{
    SettingsDialog dialog;
    for (const char *on : {"checkBox_enable_logging", "checkBox_enable_proxycache", "checkBox_show_text",
             "checkBox_enable_markers", "checkBox_show_markers"})
        QVERIFY2(box(&dialog, on)->isChecked(), on);
    QVERIFY(!box(&dialog, "checkBox_autoRefresh")->isChecked());
    QVERIFY(!box(&dialog, "checkBox_autoRefreshScanIngest")->isChecked());
    auto *interval = control<QSpinBox>(&dialog, "spinBox_refreshInterval");
    QCOMPARE(interval->value(), 30);
    // The interval and its label follow the auto refresh box, which is off here, so both are
    // disabled from the start and not only after the box is toggled.
    QVERIFY(!interval->isEnabled());
    QVERIFY(!control<QLabel>(&dialog, "label_refresh")->isEnabled());
    auto *reaction = control<QDoubleSpinBox>(&dialog, "spinBox_reaction_time");
    QCOMPARE(reaction->value(), 0.0);
    // The text is compared besides the value to pin the two decimals and the unit suffix the user
    // sees.
    QCOMPARE(reaction->text(), QStringLiteral("0.00[s]"));
    QCOMPARE(control<QComboBox>(&dialog, "comboBox_tab")->currentText(), QStringLiteral("Media Spaces"));
    QCOMPARE(control<QComboBox>(&dialog, "comboBox_capture_view")->currentText(), QStringLiteral("Clip Name"));
    // The marker colour was reset to an invalid QColor in init(); the button shows green in its
    // place.
    QCOMPARE(control<ColorButton>(&dialog, "pushButton_marker")->color(), QColor(Qt::green));
    QCOMPARE(control<QLineEdit>(&dialog, "lineEdit_marker")->text(), QString());
    QVERIFY(control<QLabel>(&dialog, "buildID")->text().startsWith(QLatin1Char('v')));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    // Index 1 is the Options tab, as tabs() checks, so the dialog does not open on its first tab.
    QCOMPARE(dialog.currentTab(), 1);
}

// Stores the opposite of the first-run state for the check boxes, so a control that ignored its
// store would still show its default and fail. The mediabrowser and capture keys sit in the local
// map because init() makes the local store the default one.
void TestSettingsDialog::storedValuesShown()
{
    m_stores->local->values
        = {{QStringLiteral("logging"), false}, {QStringLiteral("proxy-file-cache/file-cache-enabled"), false},
            {QStringLiteral("mediabrowser/auto-refresh-file-list"), true},
            {QStringLiteral("mediabrowser/auto-refresh-scan-ingest"), true},
            {QStringLiteral("mediabrowser/tab"), QStringLiteral("projects")},
            // Matches no item: the first stays selected.
            {QStringLiteral("zuredi/capture/display-preference"), QStringLiteral("tape")}};
    m_stores->database->values
        = {{QStringLiteral("verbatim_text/visible"), false}, {QStringLiteral("logs/enabled"), false},
            {QStringLiteral("zuredi/timeline/show-log-entries"), false}, {QStringLiteral("marker_reaction_time"), 1.5}};
    // The marker colour and text are handed over in memory rather than through a store: the dialog
    // takes these two from Markers, so they have to be set before it is built.
    Markers::setDefaultMarkerColor(QColor(Qt::blue));
    Markers::setDefaultMarkerText(QStringLiteral("Goal"));

    SettingsDialog dialog;
    for (const char *off : {"checkBox_enable_logging", "checkBox_enable_proxycache", "checkBox_show_text",
             "checkBox_enable_markers", "checkBox_show_markers"})
        QVERIFY2(!box(&dialog, off)->isChecked(), off);
    QVERIFY(box(&dialog, "checkBox_autoRefresh")->isChecked());
    QVERIFY(control<QSpinBox>(&dialog, "spinBox_refreshInterval")->isEnabled());
    QVERIFY(box(&dialog, "checkBox_autoRefreshScanIngest")->isChecked());
    QCOMPARE(control<QDoubleSpinBox>(&dialog, "spinBox_reaction_time")->value(), 1.5);
    QCOMPARE(control<QComboBox>(&dialog, "comboBox_tab")->currentData().toString(), QStringLiteral("projects"));
    QCOMPARE(control<QComboBox>(&dialog, "comboBox_capture_view")->currentIndex(), 0);
    QCOMPARE(control<ColorButton>(&dialog, "pushButton_marker")->color(), QColor(Qt::blue));
    QCOMPARE(control<QLineEdit>(&dialog, "lineEdit_marker")->text(), QStringLiteral("Goal"));
}

// Crosses both default stores with both states of the check boxes. The default store decides where
// keys without a fixed store go, and the two states show that switching an option off is written
// as well as switching it on.
void TestSettingsDialog::acceptWritesEachKeyToItsStore_data()
{
    QTest::addColumn<int>("defaultStore");
    QTest::addColumn<bool>("on");
    // The database as the default store is how a logged-in user runs; the local file, how a run
    // without the settings database does.
    QTest::newRow("database default, options on") << int(Settings::DatabaseStore) << true;
    QTest::newRow("database default, options off") << int(Settings::DatabaseStore) << false;
    QTest::newRow("local default, options on") << int(Settings::LocalStore) << true;
    QTest::newRow("local default, options off") << int(Settings::LocalStore) << false;
}

// Changes the controls, presses OK and looks up every expected key in the map of the store it
// belongs to. Some keys have a fixed store, local or database, while the others follow the default
// store of the row.
void TestSettingsDialog::acceptWritesEachKeyToItsStore()
{
    QFETCH(int, defaultStore);
    QFETCH(bool, on);
    Settings::instance()->setDefaultStoreType(Settings::StoreType(defaultStore));
    // The opposite of what is chosen below, so that every key has to be written.
    m_stores->local->values
        = {{QStringLiteral("logging"), !on}, {QStringLiteral("proxy-file-cache/file-cache-enabled"), !on}};

    SettingsDialog dialog;
    for (const char *name :
        {"checkBox_enable_logging", "checkBox_enable_proxycache", "checkBox_autoRefresh",
            "checkBox_autoRefreshScanIngest", "checkBox_show_text", "checkBox_enable_markers", "checkBox_show_markers"})
        box(&dialog, name)->setChecked(on);
    control<QSpinBox>(&dialog, "spinBox_refreshInterval")->setValue(45);
    control<QDoubleSpinBox>(&dialog, "spinBox_reaction_time")->setValue(2.25);
    // Items are chosen by index and checked by the data stored for them: index 3 of the tab list
    // is written as "search", and index 2 of the capture view as "source". Reordering the items in
    // the dialog changes what this test expects.
    control<QComboBox>(&dialog, "comboBox_tab")->setCurrentIndex(3);
    control<QComboBox>(&dialog, "comboBox_capture_view")->setCurrentIndex(2);
    control<ColorButton>(&dialog, "pushButton_marker")->setColor(QColor(Qt::red));
    control<QLineEdit>(&dialog, "lineEdit_marker")->setText(QStringLiteral("Cut"));
    // Attached before the click, since a spy records only what is emitted after it was made.
    // Exactly one signal shows that OK does not accept the dialog twice.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    control<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Where the keys without a fixed store are expected: the database map in the first two rows,
    // the local map in the last two. The interval among them is shown in seconds but stored in
    // milliseconds, so 45 becomes 45000.
    MapSettingsStore *fallback = defaultStore == Settings::DatabaseStore ? m_stores->database : m_stores->local;
    const QList<std::tuple<MapSettingsStore *, QString, QVariant>> expected = {
        {m_stores->local, QStringLiteral("logging"), on},
        {m_stores->local, QStringLiteral("proxy-file-cache/file-cache-enabled"), on},
        {m_stores->database, QStringLiteral("logs/enabled"), on},
        {m_stores->database, QStringLiteral("verbatim_text/visible"), on},
        {m_stores->database, QStringLiteral("zuredi/timeline/show-log-entries"), on},
        {m_stores->database, QStringLiteral("marker_reaction_time"), 2.25},
        {fallback, QStringLiteral("mediabrowser/auto-refresh-file-list"), on},
        {fallback, QStringLiteral("mediabrowser/auto-refresh-interval"), 45000},
        {fallback, QStringLiteral("mediabrowser/auto-refresh-scan-ingest"), on},
        {fallback, QStringLiteral("mediabrowser/tab"), QStringLiteral("search")},
        {fallback, QStringLiteral("zuredi/capture/display-preference"), QStringLiteral("source")},
        {fallback, QStringLiteral("mediabrowser/marker-color"), QColor(Qt::red)},
        {fallback, QStringLiteral("mediabrowser/marker-text"), QStringLiteral("Cut")},
    };
    // The key serves as the failure message, which tells which of the entries went to the wrong
    // store or has the wrong value.
    for (const auto &[store, key, value] : expected)
        QVERIFY2(store->values.value(key) == value, qPrintable(key));
    // The local file holds what the user chose for it, whatever the default store is.
    QCOMPARE(m_stores->local->values.value(QStringLiteral("logging")), QVariant(on));
    QCOMPARE(m_stores->local->values.value(QStringLiteral("proxy-file-cache/file-cache-enabled")), QVariant(on));
    // Accepting also updates the defaults in memory, so markers made later in the same run can use
    // them without a restart.
    QCOMPARE(Markers::defaultMarkerColor(), QColor(Qt::red));
    QCOMPARE(Markers::defaultMarkerText(), QStringLiteral("Cut"));
}

void TestSettingsDialog::everyOptionComesBackAtTheNextStart_data()
{
    QTest::addColumn<int>("defaultStore");
    QTest::newRow("database default") << int(Settings::DatabaseStore);
    QTest::newRow("local default") << int(Settings::LocalStore);
}

// Every option of the options tab, set to what it is not by default and accepted, is what a dialog
// of the next run shows over the same stores, once the start has read what it keeps in memory.
void TestSettingsDialog::everyOptionComesBackAtTheNextStart()
{
    QFETCH(int, defaultStore);
    Settings::instance()->setDefaultStoreType(Settings::StoreType(defaultStore));
    // As the first start leaves it.
    m_stores->local->values.insert(QStringLiteral("logging"), true);
    // Turns the state of the options tab into a list of "name=value" strings, so two dialogs can
    // be compared in one step and a mismatch is readable. The check boxes are found by type, not
    // by name, so one added to the tab is covered without a change here. Other kinds of control
    // have to be added by hand.
    const auto shown = [](QWidget *dialog) {
        QStringList values;
        for (QCheckBox *box : control<QWidget>(dialog, "tab_options")->findChildren<QCheckBox *>())
            values << box->objectName() + QLatin1Char('=') + QString::number(box->isChecked());
        values << QStringLiteral("interval=%1").arg(control<QSpinBox>(dialog, "spinBox_refreshInterval")->value())
               << QStringLiteral("reaction=%1").arg(control<QDoubleSpinBox>(dialog, "spinBox_reaction_time")->value())
               << QStringLiteral("tab=") + control<QComboBox>(dialog, "comboBox_tab")->currentData().toString()
               << QStringLiteral("capture view=")
                + control<QComboBox>(dialog, "comboBox_capture_view")->currentData().toString()
               << QStringLiteral("colour=") + control<ColorButton>(dialog, "pushButton_marker")->color().name()
               << QStringLiteral("text=") + control<QLineEdit>(dialog, "lineEdit_marker")->text();
        return values;
    };
    QStringList chosen;
    {
        // The first dialog lives in its own block and is destroyed before the second is built, so
        // nothing can be carried over through it.
        SettingsDialog dialog;
        const QStringList defaults = shown(&dialog);
        // Inverting the boxes, rather than setting them, moves each one off its default whichever
        // way that default points. The loop variable hides the box() helper inside the loop.
        for (QCheckBox *box : control<QWidget>(&dialog, "tab_options")->findChildren<QCheckBox *>())
            box->setChecked(!box->isChecked());
        control<QSpinBox>(&dialog, "spinBox_refreshInterval")->setValue(45);
        control<QDoubleSpinBox>(&dialog, "spinBox_reaction_time")->setValue(2.25);
        control<QComboBox>(&dialog, "comboBox_tab")->setCurrentIndex(2);
        control<QComboBox>(&dialog, "comboBox_capture_view")->setCurrentIndex(1);
        control<ColorButton>(&dialog, "pushButton_marker")->setColor(QColor(Qt::magenta));
        control<QLineEdit>(&dialog, "lineEdit_marker")->setText(QStringLiteral("roadmark"));
        chosen = shown(&dialog);
        // Each one differs from its default.
        for (int i = 0; i < chosen.size(); ++i)
            QVERIFY2(chosen.at(i) != defaults.at(i), qPrintable(chosen.at(i)));
        dialog.accept();
    }
    // The next run: nothing of this one's memory, the stores as it left them.
    Markers::setDefaultMarkerColor(QColor());
    Markers::setDefaultMarkerText(QString());
    // Loads the marker colour and text from the stores back into Markers. It has to run after the
    // memory was cleared and before the next dialog is built, because the dialog shows these two
    // from Markers; without it they would come back as green and empty.
    SettingsDialog::readMarkerDefaults();
    SettingsDialog again;
    QCOMPARE(shown(&again), chosen);
    QCOMPARE(Markers::defaultMarkerColor(), QColor(Qt::magenta));
    QCOMPARE(Markers::defaultMarkerText(), QStringLiteral("roadmark"));
}

// The stored and written columns are in milliseconds, the shown one in seconds, with a range of 5
// to 300. 2500 is below the range and shows 5, 900000 would be 900 seconds and shows 300, and
// 45999 loses its fraction and shows 45 instead of being rounded to 46.
void TestSettingsDialog::interval_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("written");
    QTest::newRow("none") << QVariant() << 30 << 30000;
    QTest::newRow("45 s") << QVariant(45000) << 45 << 45000;
    QTest::newRow("below the range") << QVariant(2500) << 5 << 5000;
    QTest::newRow("above the range") << QVariant(900000) << 300 << 300000;
    QTest::newRow("not whole seconds") << QVariant(45999) << 45 << 45000;
}

// Accepts the dialog without touching the interval, so what is written is the value as shown: a
// stored 900000 is replaced by 300000 just by pressing OK.
void TestSettingsDialog::interval()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(int, written);
    const QString key = QStringLiteral("mediabrowser/auto-refresh-interval");
    // For the "none" row the key is left out altogether, which differs from a key that is present
    // with an invalid value.
    if (stored.isValid())
        m_stores->local->values.insert(key, stored);
    SettingsDialog dialog;
    QCOMPARE(control<QSpinBox>(&dialog, "spinBox_refreshInterval")->value(), shown);
    dialog.accept();
    QCOMPARE(Settings::instance()->value(Settings::Key("mediabrowser/auto-refresh-interval")).toInt(), written);
}

// Toggles the box on an open dialog, in both directions, while the tests above check only the
// state it is built with.
void TestSettingsDialog::autoRefreshEnablesInterval()
{
    SettingsDialog dialog;
    auto *interval = control<QSpinBox>(&dialog, "spinBox_refreshInterval");
    auto *label = control<QLabel>(&dialog, "label_refresh");
    box(&dialog, "checkBox_autoRefresh")->setChecked(true);
    QVERIFY(interval->isEnabled());
    QVERIFY(label->isEnabled());
    box(&dialog, "checkBox_autoRefresh")->setChecked(false);
    QVERIFY(!interval->isEnabled());
    QVERIFY(!label->isEnabled());
}

// Starts from stored values that differ from the defaults, so the reset has something visible to
// change. The reset acts on the controls alone; only accepting would write, and here the dialog is
// cancelled.
void TestSettingsDialog::resetThenCancelStoresNothing()
{
    m_stores->local->values
        = {{QStringLiteral("logging"), false}, {QStringLiteral("proxy-file-cache/file-cache-enabled"), false},
            {QStringLiteral("mediabrowser/auto-refresh-file-list"), true},
            {QStringLiteral("mediabrowser/auto-refresh-interval"), 60000},
            {QStringLiteral("mediabrowser/tab"), QStringLiteral("local")},
            {QStringLiteral("zuredi/capture/display-preference"), QStringLiteral("channel")}};
    m_stores->database->values
        = {{QStringLiteral("logs/enabled"), false}, {QStringLiteral("marker_reaction_time"), 3.0}};
    Markers::setDefaultMarkerColor(QColor(Qt::cyan));
    Markers::setDefaultMarkerText(QStringLiteral("Goal"));
    // Copies taken before the dialog exists, so a write while it is built, on reset or on cancel
    // would show up in the comparison at the end.
    const auto local = m_stores->local->values;
    const auto database = m_stores->database->values;

    SettingsDialog dialog;
    control<QPushButton>(&dialog, "pushButton_reset")->click();
    for (const char *on : {"checkBox_enable_logging", "checkBox_enable_proxycache", "checkBox_show_text",
             "checkBox_enable_markers", "checkBox_show_markers"})
        QVERIFY2(box(&dialog, on)->isChecked(), on);
    QVERIFY(!box(&dialog, "checkBox_autoRefresh")->isChecked());
    QVERIFY(!control<QSpinBox>(&dialog, "spinBox_refreshInterval")->isEnabled());
    // The stored 60000 would show as 60, so 30 can only come from the reset.
    QCOMPARE(control<QSpinBox>(&dialog, "spinBox_refreshInterval")->value(), 30);
    QCOMPARE(control<QDoubleSpinBox>(&dialog, "spinBox_reaction_time")->value(), 0.0);
    QCOMPARE(control<QComboBox>(&dialog, "comboBox_tab")->currentData().toString(), QStringLiteral("media spaces"));
    QCOMPARE(
        control<QComboBox>(&dialog, "comboBox_capture_view")->currentData().toString(), QStringLiteral("clipname"));
    // The default marker colour and text are not the reset's.
    QCOMPARE(control<ColorButton>(&dialog, "pushButton_marker")->color(), QColor(Qt::cyan));
    QCOMPARE(control<QLineEdit>(&dialog, "lineEdit_marker")->text(), QStringLiteral("Goal"));

    control<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_stores->local->values, local);
    QCOMPARE(m_stores->database->values, database);
}

// The spaces around the text are dropped on accept, both in the stored value and in the default
// kept in memory, so the two cannot differ within a run.
void TestSettingsDialog::markerTextTrimmed()
{
    SettingsDialog dialog;
    control<QLineEdit>(&dialog, "lineEdit_marker")->setText(QStringLiteral("  Goal  "));
    dialog.accept();
    QCOMPARE(
        m_stores->local->values.value(QStringLiteral("mediabrowser/marker-text")).toString(), QStringLiteral("Goal"));
    QCOMPARE(Markers::defaultMarkerText(), QStringLiteral("Goal"));
}

// Fixes the order of the tabs, because callers pass plain indexes to setCurrentTab(). Both
// directions are checked: setting the index through the dialog moves the tab widget, and a change
// in the tab widget is seen by currentTab().
void TestSettingsDialog::tabs()
{
    SettingsDialog dialog;
    auto *tabs = control<QTabWidget>(&dialog, "tabWidget");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Shortcuts"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Options"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Predefined Markers"));
    dialog.setCurrentTab(2);
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tab_predefined_marks"));
    QCOMPARE(dialog.currentTab(), 2);
    tabs->setCurrentIndex(0);
    QCOMPARE(dialog.currentTab(), 0);
}

void TestSettingsDialog::logFolder()
{
    UrlCatcher catcher;
    // From here on file URLs go to the catcher instead of the desktop, so the click opens no file
    // manager and the requested URL can be inspected.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    SettingsDialog dialog;
    const QString folder
        = m_home.filePath(QStringLiteral("<i>state/velmorant/logs/%1").arg(QCoreApplication::applicationName()));
    const QString tip = QStringLiteral("Log Location: %1").arg(folder);
    VERIFY_SHOWN_AS_WRITTEN(box(&dialog, "checkBox_enable_logging")->toolTip(), tip);
    auto *browse = control<QPushButton>(&dialog, "pushButton_BrowseLogs");
    VERIFY_SHOWN_AS_WRITTEN(browse->toolTip(), tip);
    browse->click();
    // The catcher is local to this function, so the handler has to be removed before it goes out
    // of scope. Doing it ahead of the comparison matters too, since a failing QCOMPARE returns at
    // once.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl> {QUrl::fromLocalFile(folder)});
    // Opening the folder decides nothing about the dialog.
    QVERIFY(dialog.result() == 0);
}

// Collects the controls a user can operate on the options tab and requires a name for each that a
// screen reader can announce. Labels and plain containers are left out.
void TestSettingsDialog::controlsHaveAccessibleNames()
{
    SettingsDialog dialog;
    QWidget *options = control<QWidget>(&dialog, "tab_options");
    QList<QWidget *> controls;
    for (QWidget *widget : options->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget))
            controls << widget;
    }
    for (QWidget *widget : controls) {
        // A spin box's inner line edit is named by its box.
        if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue;
        // A button without an accessible name of its own is announced by its text, so that text is
        // accepted for it. Spin boxes, combo boxes and line edits have no such text and need the
        // name set explicitly.
        const QString name = widget->accessibleName().isEmpty() && qobject_cast<QAbstractButton *>(widget)
            ? static_cast<QAbstractButton *>(widget)->text()
            : widget->accessibleName();
        QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
    }
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
