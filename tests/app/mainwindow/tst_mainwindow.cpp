// The main window offscreen: its own actions in the shortcut registry and on the window, the
// eight capture switches, the context menu, the dock layout, geometry, lock and logging mode kept
// in the settings database under their "//" keys and restored by the next window, the first
// show's full-screen decision, the first start's window on screens of given sizes, the text
// entry's hint and the zoom wheel; the panels it hosts, with the process's log list on its
// logging page for as long as the window lives.
#include "LogFixtures.h"
#include "MapSettingsStore.h"
#include "MemoryLogProvider.h"
#include "ScriptedModalCalls.h"

#include "app/capture/CaptureView.h"
#include "app/customfields/CustomFields.h"
#include "app/logging/Panel.h"
#include "app/logging/PanelPrivate.h"
#include "app/mainwindow/FullScreen.h"
#include "app/mainwindow/FullScreenDecision.h"
#include "app/mainwindow/Zuredi.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/mediabrowser/MediaBrowser.h"
#include "app/preview/LoggingPreview.h"
#include "app/settings/SettingsDialog.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/markers/MarkerDefaults.h"
#include "ui/resources/KitResources.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/textzoom/TextZoom.h"
#include "ui/widgets/ColorButton.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalMapper>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The style sheets the start-up gives the application and the window, which set the docks'
// title bars and frames.
QString styleSheet(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no style sheet %s", qPrintable(resource));
    return QString::fromUtf8(file.readAll());
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList found;
    for (const QAction *action : actions)
        found << action->text();
    return found;
}

// Where the window has its docks, as a user sees them: each shown dock's area and size, and the
// preview's size.
QString dockPlaces(QMainWindow *window)
{
    QStringList places;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        if (dock->isVisible())
            places << QStringLiteral("%1 in %2 %3x%4")
                          .arg(dock->objectName())
                          .arg(int(window->dockWidgetArea(dock)))
                          .arg(dock->width())
                          .arg(dock->height());
    }
    places.sort();
    const QSize preview = window->centralWidget()->size();
    return places.join(QStringLiteral(", "))
        + QStringLiteral(" | preview %1x%2").arg(preview.width()).arg(preview.height());
}

// A focus widget with its own text zoom that counts the steps it takes.
class ZoomCounter : public QWidget, public AbstractTextZoomInterface
{
public:
    explicit ZoomCounter(QWidget *parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    bool increaseFontSize() override
    {
        ++steps;
        return true;
    }
    bool decreaseFontSize() override
    {
        --steps;
        return true;
    }
    int steps = 0;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actions_data();
    void actions();
    void oneActionPerDefaultKey();
    void closeHandsTheSettingsToTheirThreads();
    void captureSwitches_data();
    void captureSwitches();
    void contextMenu_data();
    void contextMenu();
    void layoutRoundTrip();
    void noticeLeavesTheLayoutAlone();
    void layoutOfADatabaseThatAnswersLate_data();
    void layoutOfADatabaseThatAnswersLate();
    void markerDefaultsOfTheStoredSettings_data();
    void markerDefaultsOfTheStoredSettings();
    void settingsOfADatabaseThatAnswersLate_data();
    void settingsOfADatabaseThatAnswersLate();
    void fullScreenDecision_data();
    void fullScreenDecision();
    void firstStartOpensAWindow_data();
    void firstStartOpensAWindow();
    void fullScreenKeptWithTheLayout();
    void firstStartFitsTheScreen_data();
    void firstStartFitsTheScreen();
    void storedGeometryBroughtOntoASmallerScreen();
    void textHint();
    void zoomWheel_data();
    void zoomWheel();
    void hostsPanels_data();
    void hostsPanels();
    void closeWithUnsentEntries_data();
    void closeWithUnsentEntries();
    void closeAsksAgainAboutWhatIsLeft();
    void closeBoxCountsUnstoredSettings_data();
    void closeBoxCountsUnstoredSettings();

private:
    Zuredi *window();
    void closeWindow();

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_data;
    MapSettingsStores *m_stores = nullptr;
    QPointer<Zuredi> m_window;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Linked statically, the kit's style sheets are there only once installed, as the start-up does.
    KitResources::install();
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
}

void TestMainWindow::init()
{
    // The logging panel's journal of unsent entries lives in the data folder: a folder of each
    // test's own, so that no window takes over what an earlier test's window left unsent.
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    m_stores = new MapSettingsStores;
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
}

void TestMainWindow::cleanup()
{
    closeWindow();
    FullScreen::setAvailableGeometryForTesting({});
    qApp->setStyleSheet(QString());
    Settings::instance()->setDefaultStoreType(Settings::LocalStore);
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    delete m_stores;
    m_stores = nullptr;
}

Zuredi *TestMainWindow::window()
{
    if (!m_window)
        m_window = new Zuredi;
    return m_window;
}

void TestMainWindow::closeWindow()
{
    if (!m_window)
        return;
    m_window->close();
    // Deleted on close, later.
    QTRY_VERIFY(m_window.isNull());
}

// The close stores the window's state without waiting on the settings database: the stores are
// asked to write soon, on their own threads (by the window, and by each part that keeps its own
// state as it goes, such as the asset browser's header); the settings' shut-down writes what is
// left.
void TestMainWindow::closeHandsTheSettingsToTheirThreads()
{
    window();
    m_stores->database->flushes = 0;
    closeWindow();
    QVERIFY(m_stores->database->soonFlushes >= 1);
    QCOMPARE(m_stores->database->flushes, 0);
    QVERIFY(m_stores->database->values.keys().size() > 0);
}

void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QKeySequence>("sequence");
    const int control = ShortCuts::control();
    QTest::newRow("lock") << "misc/lock_dockable_windows"
                          << "Lock dockable windows" << QString() << QKeySequence();
    QTest::newRow("reset layout") << "misc/reset_layout"
                                  << "Reset layout" << QString() << QKeySequence();
    QTest::newRow("live logging") << "zuredi/switch_to_live_logging"
                                  << "Switch to Live Logging" << QString() << QKeySequence(Qt::AltModifier | Qt::Key_L);
    QTest::newRow("file logging") << "zuredi/switch_to_file_logging"
                                  << "Switch to File Logging" << QString() << QKeySequence(Qt::AltModifier | Qt::Key_B);
    QTest::newRow("ganged") << "zuredi/switch_to_ganged_mode"
                            << "Ganged capture logging" << QString() << QKeySequence();
    QTest::newRow("refresh") << "zuredi/refresh_thumbnails"
                             << "Refresh thumbnails" << QString() << QKeySequence(control | Qt::Key_R);
    QTest::newRow("timecode") << "misc/insert_timecode"
                              << "Insert Timecode"
                              << "Insert Timecode" << QKeySequence(control | Qt::ShiftModifier | Qt::Key_T);
    QTest::newRow("capture 5") << "zuredi/capture5"
                               << "Switch to Capture 5" << QString() << QKeySequence();
    QTest::newRow("in back") << "zuredi/move_in_point_back"
                             << "Move in-point back"
                             << "Move the in point of currently selected log entry back by 1s" << QKeySequence();
    QTest::newRow("out forward") << "zuredi/move_out_point_forward"
                                 << "Move out-point forward"
                                 << "Move the out point of currently selected log entry forward by 1s"
                                 << QKeySequence();
    QTest::newRow("slip back") << "zuredi/slip_entry_back"
                               << "Slip log entry back"
                               << "Move the currently selected log entry back by 1s" << QKeySequence();
    // Of the registry's own table, added to the window.
    QTest::newRow("undo") << "misc/undo" << QString() << QString() << QKeySequence();
    QTest::newRow("settings") << "settings" << QString() << QString() << QKeySequence();
}

void TestMainWindow::actions()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QFETCH(QKeySequence, sequence);
    Zuredi *shown = window();
    QAction *action = ShortCuts::instance()->getAction(key);
    QVERIFY(action);
    QVERIFY(shown->actions().contains(action));
    if (text.isEmpty())
        return;
    QCOMPARE(action->text(), text);
    if (!tip.isEmpty())
        QCOMPARE(ShortCuts::instance()->getShortCutByID(key).description(), tip);
    QCOMPARE(action->shortcut(), sequence);
}

// Qt triggers neither of two actions of one window that share a key.
void TestMainWindow::oneActionPerDefaultKey()
{
    window();
    QMap<QKeySequence, QString> owners;
    for (const ShortCut &shortCut : ShortCuts::instance()->getAllShortCuts()) {
        for (const QKeySequence &sequence : shortCut.defaultKeySeqs()) {
            if (sequence.isEmpty())
                continue;
            const QString owner = owners.value(sequence);
            // (Every window made here registers its own actions again, under the same ids.)
            QVERIFY2(owner.isEmpty() || owner == shortCut.id(),
                qPrintable(
                    QStringLiteral("%1 is the key of %2 and %3").arg(sequence.toString(), owner, shortCut.id())));
            owners.insert(sequence, shortCut.id());
        }
    }
    QCOMPARE(owners.value(QKeySequence(ShortCuts::control() | Qt::Key_R)), QStringLiteral("zuredi/refresh_thumbnails"));
}

void TestMainWindow::captureSwitches_data()
{
    QTest::addColumn<int>("number");
    for (int n = 1; n <= 8; ++n)
        QTest::newRow(qPrintable(QStringLiteral("capture%1").arg(n))) << n;
}

void TestMainWindow::captureSwitches()
{
    QFETCH(int, number);
    Zuredi *shown = window();
    QAction *action = ShortCuts::instance()->getAction(QStringLiteral("zuredi/capture%1").arg(number));
    QVERIFY(shown->actions().contains(action));
    QCOMPARE(shown->privateObject()->captureMapper->mapping(number - 1), action);
}

void TestMainWindow::contextMenu_data()
{
    QTest::addColumn<bool>("ganged");
    QTest::newRow("ganged off") << false;
    QTest::newRow("ganged on") << true;
}

void TestMainWindow::contextMenu()
{
    QFETCH(bool, ganged);
    m_stores->database->values.insert(QStringLiteral("ganged-mode"), ganged);
    Zuredi *shown = window();
    const QList<QAction *> items = shown->privateObject()->contextMenu->actions();
    QCOMPARE(texts(items).mid(0, 5),
        QStringList({QStringLiteral("Switch to Live Logging"), QStringLiteral("Switch to File Logging"),
            QStringLiteral("Ganged capture logging"), QStringLiteral("Lock dockable windows"),
            QStringLiteral("Reset layout")}));
    QStringList keys;
    for (QAction *action : items)
        keys << ShortCuts::instance()->getShortCutForAction(action).id();
    QCOMPARE(keys,
        QStringList({QStringLiteral("zuredi/switch_to_live_logging"), QStringLiteral("zuredi/switch_to_file_logging"),
            QStringLiteral("zuredi/switch_to_ganged_mode"), QStringLiteral("misc/lock_dockable_windows"),
            QStringLiteral("misc/reset_layout"), QStringLiteral("misc/toggle_full_screen"), QStringLiteral("misc/undo"),
            QStringLiteral("misc/redo"), QStringLiteral("misc/quit")}));
    QCOMPARE(items.at(2)->isChecked(), ganged);
    // Undo and redo wait for the undo stack's texts.
    QVERIFY(!items.at(6)->isEnabled());
    QVERIFY(!items.at(7)->isEnabled());
    shown->privateObject()->onUndoTextChanged(QStringLiteral("Add log entry"));
    QVERIFY(items.at(6)->isEnabled());
    QVERIFY(!items.at(7)->isEnabled());
    shown->privateObject()->onUndoTextChanged(QString());
}

void TestMainWindow::layoutRoundTrip()
{
    Zuredi *first = window();
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    auto *logging = first->findChild<DockWidget *>(QStringLiteral("Logging"));
    QVERIFY(logging);
    logging->setFloating(true);
    logging->hide();
    first->privateObject()->loggingMode = 1;
    closeWindow();

    const QMap<QString, QVariant> &stored = m_stores->database->values;
    for (const char *key :
        {"geometry/zuredi//window", "geometry/zuredi//full-screen", "geometry/zuredi/dock-state//layout",
            "geometry/zuredi/dock-state//locked", "current_logging-mode", "geometry/zuredi/preview-rect"})
        QVERIFY2(stored.contains(QLatin1String(key)), key);
    QVERIFY(!stored.value(QStringLiteral("geometry/zuredi/dock-state//layout")).toByteArray().isEmpty());
    QCOMPARE(stored.value(QStringLiteral("current_logging-mode")).toInt(), 1);
    // The first start opened a window, and the window was left as one.
    QCOMPARE(stored.value(QStringLiteral("geometry/zuredi//full-screen")).toBool(), false);
    QVERIFY(stored.value(QStringLiteral("geometry/zuredi/preview-rect")).toString().contains(QLatin1Char(',')));
    // Nothing of the layout went to the local file.
    QVERIFY(!m_stores->local->values.contains(QStringLiteral("geometry/zuredi//window")));

    Zuredi *second = window();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    auto *restored = second->findChild<DockWidget *>(QStringLiteral("Logging"));
    QVERIFY(restored->isFloating());
    // Floating and hidden at close, so shown before the layout was saved.
    QVERIFY(restored->isVisible());
    QVERIFY(ShortCuts::instance()->getAction(QStringLiteral("misc/lock_dockable_windows"))->isChecked());
}

// A notice at the window's foot moves no dock as it comes and goes, and the layout a close stores
// while it shows is the one stored without it: closes while the settings database is away do not
// shrink the preview.
void TestMainWindow::noticeLeavesTheLayoutAlone()
{
    FullScreen::setAvailableGeometryForTesting([](const QWidget *) { return QRect(0, 0, 1600, 1000); });
    const auto open = [this] {
        Zuredi *shown = window();
        shown->show();
        return QTest::qWaitForWindowExposed(shown);
    };
    const auto docks = [this] {
        QStringList places;
        for (QDockWidget *dock : m_window->findChildren<QDockWidget *>())
            places << dock->objectName() + QLatin1Char(' ') + describe(dock->geometry());
        places.sort();
        return places.join(QStringLiteral(", ")) + QStringLiteral(" | preview ")
            + describe(m_window->centralWidget()->geometry());
    };
    const QStringList layoutKeys = {QStringLiteral("geometry/zuredi//window"),
        QStringLiteral("geometry/zuredi/dock-state//layout"), QStringLiteral("geometry/zuredi/preview-rect")};
    const auto stored = [&] {
        QVariantList values;
        for (const QString &key : layoutKeys)
            values << m_stores->database->values.value(key);
        return values;
    };
    // The user's layout, stored by a close without a notice.
    QVERIFY(open());
    closeWindow();
    const QVariantList without = stored();
    QVERIFY(!without.at(1).toByteArray().isEmpty());

    const QString text = QStringLiteral("Settings cannot be stored: the settings database does not answer. What you "
                                        "change is kept on this computer until it does.");
    for (int close = 1; close <= 2; ++close) {
        QVERIFY(open());
        QTRY_VERIFY(m_window->centralWidget()->height() > 0);
        const QString before = docks();
        m_window->setNotice(QStringLiteral("settings"), text);
        auto *notice = m_window->findChild<QLabel *>(QStringLiteral("windowNotice"));
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(docks(), before);
        // Readable: whole, at the window's foot, above the docks, and named for assistive tools.
        QCOMPARE(notice->text(), text);
        QCOMPARE(notice->accessibleName(), text);
        QCOMPARE(notice->geometry().bottom(), m_window->rect().bottom());
        QCOMPARE(notice->width(), m_window->width());
        QVERIFY(notice->height() >= notice->heightForWidth(notice->width()));
        QCOMPARE(m_window->childAt(notice->geometry().center()), notice);
        // The window closes with the notice shown.
        closeWindow();
        QCOMPARE(stored(), without);
    }
    QVERIFY(open());
    const QString before = docks();
    m_window->setNotice(QStringLiteral("settings"), text);
    m_window->setNotice(QStringLiteral("settings"), QString());
    auto *notice = m_window->findChild<QLabel *>(QStringLiteral("windowNotice"));
    QVERIFY(notice->isHidden());
    QCOMPARE(docks(), before);
    // It follows the window's size.
    m_window->setNotice(QStringLiteral("settings"), text);
    m_window->resize(m_window->width() - 200, m_window->height() - 100);
    QTRY_COMPARE(notice->width(), m_window->width());
    QCOMPARE(notice->geometry().bottom(), m_window->rect().bottom());
}

void TestMainWindow::layoutOfADatabaseThatAnswersLate_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("arrives");
    QTest::newRow("no database, then it answers") << false << true;
    QTest::newRow("not read yet, then read") << true << true;
    QTest::newRow("not read until the close") << true << false;
}

// A start while the settings database does not answer shows the default layout; the layout the
// database keeps is shown once its values arrive, and while they have not, the close leaves it
// alone. The next start shows the user's layout.
void TestMainWindow::layoutOfADatabaseThatAnswersLate()
{
    QFETCH(bool, installed);
    QFETCH(bool, arrives);
    FullScreen::setAvailableGeometryForTesting([](const QWidget *) { return QRect(0, 0, 1600, 1000); });
    const auto open = [this] {
        Zuredi *shown = window();
        shown->show();
        return QTest::qWaitForWindowExposed(shown);
    };
    const auto dock = [this](const char *name) { return m_window->findChild<DockWidget *>(QLatin1String(name)); };

    // The user's layout: the timeline moved to the top, the logging panel widened.
    QVERIFY(open());
    m_window->addDockWidget(Qt::TopDockWidgetArea, dock("Timeline"));
    m_window->resizeDocks({dock("Media Browser"), dock("Logging")}, {300, 700}, Qt::Horizontal);
    QTRY_COMPARE(dock("Logging")->width(), 700);
    const QString left = dockPlaces(m_window);
    closeWindow();
    const QMap<QString, QVariant> kept = m_stores->database->values;
    QVERIFY(kept.contains(QStringLiteral("geometry/zuredi/dock-state//layout")));

    // The start without it.
    LateMapSettingsStore *late = installLateDatabase(installed, kept);
    m_stores->database = nullptr;
    QVERIFY(open());
    QCOMPARE(m_window->dockWidgetArea(dock("Timeline")), Qt::BottomDockWidgetArea);
    const QString defaults = dockPlaces(m_window);
    QVERIFY2(defaults != left, qPrintable(defaults));
    MapSettingsStore *database = late;
    if (arrives) {
        database = answerLateDatabase(late, kept);
        QTRY_COMPARE(dockPlaces(m_window), left);
    }
    closeWindow();
    if (!arrives) {
        for (const char *key : {"geometry/zuredi//window", "geometry/zuredi/dock-state//layout",
                 "geometry/zuredi/dock-state//locked", "geometry/zuredi/preview-rect", "current_logging-mode"})
            QVERIFY2(database->values.value(QLatin1String(key)) == kept.value(QLatin1String(key)), key);
    }

    // The next start, with the database answering.
    auto *answering = new MapSettingsStore;
    answering->values = database->values;
    Settings::instance()->setStore(Settings::DatabaseStore, answering);
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    QVERIFY(open());
    QTRY_COMPARE(dockPlaces(m_window), left);
}

void TestMainWindow::markerDefaultsOfTheStoredSettings_data()
{
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("installed");
    QTest::newRow("database answering") << true << true;
    QTest::newRow("not read yet, then read") << false << true;
    QTest::newRow("no database, then it answers") << false << false;
}

// The default marker colour and text the settings dialog stored are the new markers' at the next
// start, and at a start whose settings database answers late once it does: the dialog shows them
// and the markers made from then on have them.
void TestMainWindow::markerDefaultsOfTheStoredSettings()
{
    QFETCH(bool, answering);
    QFETCH(bool, installed);
    const QColor stored(Qt::magenta);
    const QString text = QStringLiteral("roadmark");
    const QMap<QString, QVariant> kept
        = {{QStringLiteral("mediabrowser/marker-color"), stored}, {QStringLiteral("mediabrowser/marker-text"), text}};
    // A new run: what the last one set in memory is gone.
    Markers::setDefaultMarkerColor(QColor());
    Markers::setDefaultMarkerText(QString());
    LateMapSettingsStore *late = nullptr;
    if (answering) {
        m_stores->database->values = kept;
    } else {
        late = installLateDatabase(installed, kept);
        m_stores->database = nullptr;
    }
    window();
    const auto shown = [] {
        SettingsDialog dialog;
        return QStringLiteral("%1 %2").arg(
            dialog.findChild<ColorButton *>(QStringLiteral("pushButton_marker"))->color().name(),
            dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_marker"))->text());
    };
    const QString wanted = QStringLiteral("%1 %2").arg(stored.name(), text);
    if (!answering) {
        QCOMPARE(shown(), QStringLiteral("#00ff00 "));
        answerLateDatabase(late, kept);
    }
    QTRY_COMPARE(shown(), wanted);
    QCOMPARE(Markers::defaultMarkerColor(), stored);
    QCOMPARE(Markers::defaultMarkerText(), text);
}

void TestMainWindow::settingsOfADatabaseThatAnswersLate_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("not read yet, then read") << true;
    QTest::newRow("no database, then it answers") << false;
}

// What the window reads from the settings at start besides the layout (the user's keys, the
// toolbar's buttons, the options, the icon size, ganged mode) is what the settings database keeps
// once it answers after the window is shown, without the settings dialog.
void TestMainWindow::settingsOfADatabaseThatAnswersLate()
{
    QFETCH(bool, installed);
    const QString addMarker = QStringLiteral("markers/set_marker");
    const QStringList buttons = {QStringLiteral("zuredi/refresh_thumbnails"), QStringLiteral("misc/reset_layout")};
    const QMap<QString, QVariant> kept = {{QStringLiteral("shortcuts/") + addMarker, QStringList {"Shift+F8"}},
        {QStringLiteral("shortcuts/toolbars/1"), buttons}, {QStringLiteral("verbatim_text/visible"), false},
        {QStringLiteral("icon-size"), 90}, {QStringLiteral("ganged-mode"), true}};
    LateMapSettingsStore *late = installLateDatabase(installed, kept);
    m_stores->database = nullptr;
    ShortCuts *registry = ShortCuts::instance();
    // A new run: the keys an earlier test read are gone.
    registry->readStored();
    Zuredi *shown = window();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    Zuredi::ZurediPrivate *d = shown->privateObject();
    const auto state = [&] {
        QStringList onToolbar;
        for (QAction *action : d->toolbar->shortcutActions())
            onToolbar << registry->getShortCutForAction(action).id();
        return QStringLiteral("toolbar %1 | add marker %2 | text %3 | icons %4 | ganged %5")
            .arg(onToolbar.join(QLatin1Char(',')),
                registry->getAction(addMarker)->shortcut().toString(QKeySequence::PortableText))
            .arg(d->loggingText->isHidden() ? "hidden" : "shown")
            .arg(d->customFields->iconSize().width())
            .arg(registry->getAction(QStringLiteral("zuredi/switch_to_ganged_mode"))->isChecked());
    };
    QCOMPARE(state(), QStringLiteral("toolbar  | add marker Ctrl+M | text shown | icons 65 | ganged 0"));

    answerLateDatabase(late, kept);
    const QString wanted
        = QStringLiteral("toolbar %1 | add marker Shift+F8 | text hidden | icons 90 | ganged 1").arg(buttons.join(','));
    QTRY_COMPARE(state(), wanted);
    // The buttons stand before the window's own widgets, and the key the user set is the one
    // that adds a marker.
    QCOMPARE(d->toolbar->actions().mid(0, 2), d->toolbar->shortcutActions());
    QSignalSpy added(registry->getAction(addMarker), &QAction::triggered);
    shown->activateWindow();
    QTRY_VERIFY(shown->isActiveWindow());
    QTest::keyClick(shown, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(added.count(), 1);
    QTest::keyClick(shown, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(added.count(), 1);
}

void TestMainWindow::fullScreenDecision_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("now");
    QTest::addColumn<bool>("layout");
    QTest::addColumn<bool>("toggle");
    QTest::newRow("wanted, not yet") << true << false << true << true;
    QTest::newRow("wanted, already") << true << true << true << false;
    QTest::newRow("not wanted, full screen") << false << true << true << true;
    QTest::newRow("not wanted, normal") << false << false << true << false;
    // No layout stored: the first start opens a window whatever the wish says.
    QTest::newRow("no layout, not wanted, normal") << false << false << false << false;
    QTest::newRow("no layout, wanted, normal") << true << false << false << false;
    QTest::newRow("no layout, wanted, full screen") << true << true << false << true;
    QTest::newRow("no layout, not wanted, full screen") << false << true << false << true;
}

void TestMainWindow::fullScreenDecision()
{
    QFETCH(bool, stored);
    QFETCH(bool, now);
    QFETCH(bool, layout);
    QFETCH(bool, toggle);
    QCOMPARE(FullScreenDecision::toggleAtFirstShow(stored, now, layout), toggle);
}

void TestMainWindow::firstStartOpensAWindow_data()
{
    QTest::addColumn<QVariant>("fullScreen");
    QTest::newRow("nothing stored") << QVariant();
    QTest::newRow("full screen stored on") << QVariant(true);
    QTest::newRow("full screen stored off") << QVariant(false);
}

// Without a stored dock layout the window opens as a window with its title bar, never full
// screen, and its docks locked.
void TestMainWindow::firstStartOpensAWindow()
{
    QFETCH(QVariant, fullScreen);
    if (fullScreen.isValid())
        m_stores->database->values.insert(QStringLiteral("geometry/zuredi//full-screen"), fullScreen);
    Zuredi *shown = window();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QVERIFY(!shown->isFullScreen());
    QVERIFY(!(shown->windowHandle()->windowStates() & Qt::WindowFullScreen));
    QVERIFY(!(shown->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(ShortCuts::instance()->getAction(QStringLiteral("misc/lock_dockable_windows"))->isChecked());
}

// A user who left full screen on gets it back at the next start, with the stored layout.
void TestMainWindow::fullScreenKeptWithTheLayout()
{
    Zuredi *first = window();
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QVERIFY(!first->isFullScreen());
    ShortCuts::instance()->getAction(QStringLiteral("misc/toggle_full_screen"))->trigger();
    QTRY_VERIFY(first->isFullScreen());
    closeWindow();
    QCOMPARE(m_stores->database->values.value(QStringLiteral("geometry/zuredi//full-screen")).toBool(), true);

    Zuredi *second = window();
    second->show();
    QTRY_VERIFY(second->isFullScreen());
}

void TestMainWindow::firstStartFitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080);
    QTest::newRow("1600x1000 under a top panel") << QRect(0, 28, 1600, 972);
    QTest::newRow("1920x1080 above a bottom panel") << QRect(0, 0, 1920, 1032);
    QTest::newRow("1920x1080 right of another screen") << QRect(1600, 0, 1920, 1080);
}

// The first start on a screen whose free area is given: the window takes most of it, leaves
// room for its title bar, and every shown dock lies inside the area with its contents whole
// and its title on show.
void TestMainWindow::firstStartFitsTheScreen()
{
    QFETCH(QRect, available);
    FullScreen::setAvailableGeometryForTesting([available](const QWidget *) { return available; });
    qApp->setStyleSheet(styleSheet(QStringLiteral(":/style/style")));
    Zuredi *shown = window();
    shown->setStyleSheet(styleSheet(QStringLiteral(":/zuredi/style/style")));
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QVERIFY(!shown->isFullScreen());

    const QRect placed = shown->geometry();
    QVERIFY2(available.contains(placed), qPrintable(describe(placed)));
    QVERIFY2(placed.top() - available.top() >= 20, "no room for the title bar");
    QVERIFY2(placed.width() >= available.width() * 9 / 10 && placed.height() >= available.height() * 8 / 10,
        qPrintable(describe(placed)));
    // However the user resizes it, the window can stay on the screen.
    QVERIFY(shown->minimumSizeHint().width() <= available.width());
    QVERIFY(shown->minimumSizeHint().height() <= available.height());

    const QList<QDockWidget *> docks = shown->findChildren<QDockWidget *>();
    QCOMPARE(docks.size(), 6);
    int visible = 0;
    for (QDockWidget *dock : docks) {
        const QByteArray name = dock->windowTitle().toUtf8();
        QVERIFY2(!dock->windowTitle().isEmpty(), name);
        if (dock->isHidden())
            continue;
        ++visible;
        // The layout settles as the window's size reaches it.
        QTRY_VERIFY2(shown->rect().contains(dock->geometry()), name);
        const QRect global(dock->mapToGlobal(QPoint(0, 0)), dock->size());
        QVERIFY2(available.contains(global), name + " at " + describe(global).toUtf8());
        QVERIFY2(dock->rect().contains(dock->widget()->geometry()),
            name + " cuts its contents: " + describe(dock->widget()->geometry()).toUtf8());
        QVERIFY2(dock->widget()->height() >= dock->widget()->minimumHeight(), name);
        auto *title = qobject_cast<QLabel *>(dock->titleBarWidget());
        QVERIFY2(title, name);
        QCOMPARE(title->text(), dock->windowTitle());
        QVERIFY2(title->isVisible() && title->height() > 0 && title->width() > 0, name);
    }
    // Media browser, logging, timeline and fields in file logging.
    QCOMPARE(visible, 4);

    // The log table's comment, rating and user columns are in view without scrolling.
    auto *table = shown->findChild<QTableView *>(QStringLiteral("loggingTableView"));
    QVERIFY(table);
    const QHeaderView *header = table->horizontalHeader();
    for (Logging::Column column : {Logging::ColumnComment, Logging::ColumnRating, Logging::ColumnUser}) {
        QTRY_VERIFY2(header->sectionViewportPosition(column) >= 0
                && header->sectionViewportPosition(column) + header->sectionSize(column) <= table->viewport()->width(),
            qPrintable(QStringLiteral("column %1 at %2+%3 of %4")
                           .arg(column)
                           .arg(header->sectionViewportPosition(column))
                           .arg(header->sectionSize(column))
                           .arg(table->viewport()->width())));
    }
}

// A window left on a large screen and opened again on a smaller one comes back onto the screen.
void TestMainWindow::storedGeometryBroughtOntoASmallerScreen()
{
    const QRect large(0, 0, 1920, 1080);
    FullScreen::setAvailableGeometryForTesting([large](const QWidget *) { return large; });
    Zuredi *first = window();
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QTRY_VERIFY(first->geometry().width() > 1800);
    closeWindow();

    const QRect small(0, 0, 1280, 1024);
    FullScreen::setAvailableGeometryForTesting([small](const QWidget *) { return small; });
    Zuredi *second = window();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QVERIFY(!second->isFullScreen());
    QVERIFY2(small.contains(second->frameGeometry()), qPrintable(describe(second->frameGeometry())));
    for (QDockWidget *dock : second->findChildren<QDockWidget *>()) {
        if (dock->isHidden())
            continue;
        const QRect global(dock->mapToGlobal(QPoint(0, 0)), dock->size());
        QTRY_VERIFY2(small.contains(QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size())),
            qPrintable(dock->windowTitle() + QLatin1Char(' ') + describe(global)));
    }
}

void TestMainWindow::textHint()
{
    Zuredi *shown = window();
    auto *text = shown->findChild<WrappingTextEdit *>(QStringLiteral("loggingText"));
    QVERIFY(text);
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("Text entry area")));
    QVERIFY(shown->privateObject()->hintShown);

    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(text, &in);
    QVERIFY(text->toPlainText().isEmpty());
    QVERIFY(!shown->privateObject()->hintShown);
    QCOMPARE(text->cursorWidth(), 1);

    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(text, &out);
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("Text entry area")));
    QVERIFY(shown->privateObject()->hintShown);
    QCOMPARE(text->cursorWidth(), 0);

    // Typed text stays when the entry loses the focus.
    QCoreApplication::sendEvent(text, &in);
    text->setPlainText(QStringLiteral("Goal"));
    QCoreApplication::sendEvent(text, &out);
    QCOMPARE(text->toPlainText(), QStringLiteral("Goal"));
    QVERIFY(!shown->privateObject()->hintShown);
}

void TestMainWindow::zoomWheel_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("steps");
    QTest::newRow("window, away") << "Zuredi" << 120 << int(Qt::MetaModifier) << 1;
    QTest::newRow("media browser, towards") << "Media Browser" << -120 << int(Qt::MetaModifier) << -1;
    QTest::newRow("logging, zero") << "Logging" << 0 << int(Qt::MetaModifier) << -1;
    QTest::newRow("capture view, away") << "Capture view" << 120 << int(Qt::MetaModifier) << 1;
    QTest::newRow("without the key") << "Zuredi" << 120 << int(Qt::NoModifier) << 0;
}

void TestMainWindow::zoomWheel()
{
    QFETCH(QString, target);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(int, steps);
    Zuredi *shown = window();
    QObject *watched
        = target == QLatin1String("Zuredi") ? static_cast<QObject *>(shown) : shown->findChild<DockWidget *>(target);
    QVERIFY(watched);
    shown->show();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    ZoomCounter counter(shown->centralWidget());
    counter.show();
    counter.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), &counter);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    const bool consumed = shown->privateObject()->eventFilter(watched, &wheel);
    QCOMPARE(consumed, steps != 0);
    QCOMPARE(counter.steps, steps);
}

void TestMainWindow::hostsPanels_data()
{
    QTest::addColumn<bool>("logsEnabled");
    QTest::newRow("logs on") << true;
    QTest::newRow("logs off") << false;
}

void TestMainWindow::hostsPanels()
{
    QFETCH(bool, logsEnabled);
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, logsEnabled, Settings::DatabaseStore);
    Zuredi *shown = window();
    Zuredi::ZurediPrivate *d = shown->privateObject();

    auto dockOf = [shown](const QString &title) { return shown->findChild<DockWidget *>(title); };
    QCOMPARE(dockOf(QStringLiteral("Media Browser"))->widget(), d->mediaBrowser);
    QVERIFY(qobject_cast<Logging::MediaBrowser *>(d->mediaBrowser));
    QCOMPARE(dockOf(QStringLiteral("Capture view"))->widget(), d->captureView);
    QVERIFY(qobject_cast<CaptureView *>(d->captureView));
    QVERIFY(dockOf(QStringLiteral("Capture view"))->isHidden());
    QVERIFY(dockOf(QStringLiteral("Fields"))->isAncestorOf(d->customFields));
    QVERIFY(shown->findChild<QFrame *>(QStringLiteral("previewFrame"))->isAncestorOf(d->capturePreview));

    // The log list is the logging panel, built on the page the tab shows when logs are on.
    Logging::Panel *panel = Logging::Panel::instance();
    QVERIFY(panel);
    QCOMPARE(Logging::LogList::instance(), panel);
    QCOMPARE(d->loggingTabWidget->indexOf(d->loggingPage) >= 0, logsEnabled);
    QVERIFY(d->loggingTabWidget->isAncestorOf(d->loggingPage));
    QCOMPARE(d->logButtonsFrame->isHidden(), !logsEnabled);

    closeWindow();
    QVERIFY(!Logging::Panel::instance());
    QVERIFY(!Logging::LogList::instance());
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, true, Settings::DatabaseStore);
}

QTEST_MAIN(TestMainWindow)
// A close that leaves log entries the service holds up says so first: that they are kept for the
// next start, or, with a disk that refuses the journal's writes (the kernel's full device in
// place of its temporary file), that closing loses them; the user may keep the window open.
// Entries on their way, or none, close without a word.
void TestMainWindow::closeWithUnsentEntries_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("said");

    QTest::newRow("all stored") << true << false << int(QMessageBox::NoButton) << QString();
    // Sent at the close, within its moment.
    QTest::newRow("on its way, stored") << true << false << int(QMessageBox::NoButton) << QString();
    // One entry: each sentence speaks of it in the singular.
    QTest::newRow("kept, closed") << false << false << int(QMessageBox::Close)
                                  << "It is kept on this computer and will be sent at the next start.";
    QTest::newRow("kept, kept open") << false << false << int(QMessageBox::Cancel)
                                     << "It is kept on this computer and will be sent at the next start.";
    QTest::newRow("disk full, closed") << false << true << int(QMessageBox::Close)
                                       << QStringLiteral("It cannot be kept on this computer (%1): closing now "
                                                         "loses it.")
                                              .arg(qt_error_string(ENOSPC));
}

void TestMainWindow::closeWithUnsentEntries()
{
    QFETCH(bool, reachable);
    QFETCH(bool, diskFull);
    QFETCH(int, answer);
    QFETCH(QString, said);
    const auto provider = std::make_shared<MemoryLogProvider>();
    ScriptedModalCalls calls;
    window()->privateObject()->modalCalls = &calls;
    window()->show();
    Logging::Panel *panel = Logging::Panel::instance();
    Logging::LoggingModelPrivate *model = panel->impl()->model->impl();
    // The window's own journal, in this test's data folder.
    QVERIFY(model->journal());
    QTRY_VERIFY(!model->journal()->runFolder().isEmpty());
    const QString full = QDir(model->journal()->runFolder()).filePath(QStringLiteral("write.tmp"));
    if (diskFull)
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    panel->setLogDataProviderInterface(provider);
    panel->setSequences({LogFixtures::loggingSequence("10:00:00:00", "10:10:00:00")});
    panel->addEntry(Logging::LogListEntry(QList<int> {7}, QImage(), QStringLiteral("Goal"),
                        LogFixtures::tc("10:01:00:00"), LogFixtures::tc("10:02:00:00"), QStringLiteral("late"), 3),
        -1);
    QCOMPARE(panel->count(), 1);
    for (int i = 0; i < (reachable ? 0 : 10); ++i)
        provider->script << MemoryLogProvider::Failure::Unreachable;
    const bool onItsWay = QByteArray(QTest::currentDataTag()) == "on its way, stored";
    if (onItsWay)
        model->flushTimer->stop();
    else
        model->onTimeout();
    QTRY_COMPARE(panel->unsent().count, reachable && !onItsWay ? 0 : 1);
    if (!reachable)
        QTRY_COMPARE(panel->unsent().kept, !diskFull);

    if (answer != int(QMessageBox::NoButton))
        calls.answerNext(QMessageBox::StandardButton(answer));
    m_window->close();
    QFile::remove(full);
    QCOMPARE(calls.boxes().size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty()) {
        const ModalCalls::MessageBox box = calls.boxes().first();
        QCOMPARE(box.text, QStringLiteral("1 log entry is not stored on the metadata service yet."));
        QVERIFY2(box.informativeText.endsWith(said), qPrintable(box.informativeText));
        QVERIFY2(box.informativeText.contains(QStringLiteral("cannot be reached")), qPrintable(box.informativeText));
        QCOMPARE(box.defaultButton, diskFull ? QMessageBox::Cancel : QMessageBox::Close);
        QCOMPARE(box.icon, diskFull ? QMessageBox::Warning : QMessageBox::Information);
    }
    if (answer == int(QMessageBox::Cancel)) {
        QVERIFY(m_window->isVisible());
        // Once the service answers, the close goes without a word.
        provider->script.clear();
        model->onTimeout();
        QTRY_COMPARE(panel->unsent().count, 0);
        m_window->close();
        QCOMPARE(calls.boxes().size(), 1);
    }
    QTRY_VERIFY(m_window.isNull());
}

// Log entries the service holds up and a setting the settings database has not taken: each close
// asks about both in one box, and a Keep Open answers nothing for the next close, which asks again
// about what is left then: the entry the journal kept at the first is changed and its change can
// no longer be kept by the second (its writes refused), and the box says that the entry is kept
// as it was before and that closing loses the change (not the entry, which the next start sends).
void TestMainWindow::closeAsksAgainAboutWhatIsLeft()
{
    const auto provider = std::make_shared<MemoryLogProvider>();
    ScriptedModalCalls calls;
    Zuredi::ZurediPrivate *d = window()->privateObject();
    d->modalCalls = &calls;
    Qorm::SettingUpdateThreadManager::Unstored unstored;
    unstored.count = 1;
    unstored.kept = true;
    d->unstoredSettings = [unstored] { return unstored; };
    const auto answered = qScopeGuard([this] {
        if (m_window)
            m_window->privateObject()->unstoredSettings = nullptr;
    });
    window()->show();
    Logging::Panel *panel = Logging::Panel::instance();
    Logging::LoggingModelPrivate *model = panel->impl()->model->impl();
    QVERIFY(model->journal());
    QTRY_VERIFY(!model->journal()->runFolder().isEmpty());
    panel->setLogDataProviderInterface(provider);
    panel->setSequences({LogFixtures::loggingSequence("10:00:00:00", "10:10:00:00")});
    const int id = panel->addEntry(
        Logging::LogListEntry(QList<int> {7}, QImage(), QStringLiteral("Goal"), LogFixtures::tc("10:01:00:00"),
            LogFixtures::tc("10:02:00:00"), QStringLiteral("late"), 3),
        -1);
    for (int i = 0; i < 100; ++i)
        provider->script << MemoryLogProvider::Failure::Unreachable;
    model->onTimeout();
    QTRY_COMPARE(panel->unsent().count, 1);
    QTRY_VERIFY(panel->unsent().kept);
    const QString entries = QStringLiteral("1 log entry is not stored on the metadata service yet.");
    const QString settings
        = QStringLiteral("The settings database does not answer: 1 setting you changed is not stored in it yet.");

    // The settings get their moment first; the close then comes back by itself.
    calls.answerNext(QMessageBox::Cancel);
    m_window->close();
    QTRY_COMPARE_WITH_TIMEOUT(calls.boxes().size(), 1, 10000);
    QVERIFY(m_window->isVisible());
    const ModalCalls::MessageBox first = calls.boxes().at(0);
    QCOMPARE(first.text, entries + QLatin1Char('\n') + settings);
    QVERIFY2(
        first.informativeText.contains(QStringLiteral("kept on this computer and will be sent at the next start.")),
        qPrintable(first.informativeText));
    QCOMPARE(first.defaultButton, QMessageBox::Close);

    // The entry changes, and the journal can no longer keep it (the kernel's full device in place
    // of its temporary file).
    const QString full = QDir(model->journal()->runFolder()).filePath(QStringLiteral("write.tmp"));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    const auto removed = qScopeGuard([full] { QFile::remove(full); });
    QVERIFY(panel->impl()->model->setData(
        panel->impl()->model->indexForEntry(id, Logging::ColumnComment), QStringLiteral("later"), Qt::EditRole));
    QTRY_VERIFY(!panel->unsent().kept);
    // The log says what is left and that the journal does not keep it all, not that it is kept.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Unsent log entries: 1, not all of them kept for the next start")));
    calls.answerNext(QMessageBox::Close);
    m_window->close();
    QTRY_COMPARE_WITH_TIMEOUT(calls.boxes().size(), 2, 10000);
    const ModalCalls::MessageBox second = calls.boxes().at(1);
    QCOMPARE(second.text, entries + QLatin1Char('\n') + settings);
    QVERIFY2(second.informativeText.contains(
                 QStringLiteral("It is kept on this computer as it was before its latest change, which cannot be kept "
                                "(%1): closing now loses that change, and the next start sends it as it was.")
                     .arg(qt_error_string(ENOSPC))),
        qPrintable(second.informativeText));
    QCOMPARE(second.defaultButton, QMessageBox::Cancel);
    QCOMPARE(second.icon, QMessageBox::Warning);
    QTRY_VERIFY(m_window.isNull());
}

// The close box's sentences about settings not stored yet, each in the number of the settings:
// kept on this computer, not kept for a reason the disk gave, and not kept with the disk's word
// still to come.
void TestMainWindow::closeBoxCountsUnstoredSettings_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    const QString one
        = QStringLiteral("The settings database does not answer: 1 setting you changed is not stored in it yet.");
    const QString three
        = QStringLiteral("The settings database does not answer: 3 settings you changed are not stored in it yet.");
    QTest::newRow("one kept") << 1 << true << QString() << one
                              << QStringLiteral("It is kept on this computer and stored when the settings database "
                                                "answers, at the next start if not before.");
    QTest::newRow("several kept") << 3 << true << QString() << three
                                  << QStringLiteral("They are kept on this computer and stored when the settings "
                                                    "database answers, at the next start if not before.");
    QTest::newRow("one not kept") << 1 << false << QStringLiteral("No space left on device") << one
                                  << QStringLiteral("It cannot be kept on this computer either (No space left on "
                                                    "device): it is lost if Zuredi closes now.");
    QTest::newRow("several not kept") << 3 << false << QStringLiteral("No space left on device") << three
                                      << QStringLiteral("They cannot be kept on this computer either (No space left "
                                                        "on device): they are lost if Zuredi closes now.");
    QTest::newRow("one not taken yet") << 1 << false << QString() << one
                                       << QStringLiteral("It cannot be kept on this computer either (the disk has not "
                                                         "taken it yet): it is lost if Zuredi closes now.");
    QTest::newRow("several not taken yet")
        << 3 << false << QString() << three
        << QStringLiteral("They cannot be kept on this computer either (the disk has not taken them yet): they are "
                          "lost if Zuredi closes now.");
}

void TestMainWindow::closeBoxCountsUnstoredSettings()
{
    QFETCH(int, count);
    QFETCH(bool, kept);
    QFETCH(QString, failure);
    Qorm::SettingUpdateThreadManager::Unstored unstored;
    unstored.count = count;
    unstored.kept = kept;
    unstored.failure = failure;
    QTEST(Zuredi::ZurediPrivate::unstoredCloseText(unstored), "text");
    QTEST(Zuredi::ZurediPrivate::unstoredCloseDetail(unstored), "detail");
}

#include "tst_mainwindow.moc"
