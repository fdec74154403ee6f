// The main window in a real window (run under Xvfb): its commands' keys work whichever part of
// the window has the focus (the text entry, the timeline), and the text entry the user clicks
// into starts empty, never from the hint.
#include "MapSettingsStore.h"
#include "RealWindows.h"

#include "app/mainwindow/Zuredi.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAction>
#include <QGraphicsView>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

// One window serves all the tests, so focus and logging mode carry over from row to row; each test
// therefore sets the focus it needs first.
class TestMainWindowWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysWorkAnywhere_data();
    void keysWorkAnywhere();
    void typingStartsFromAnEmptyEntry();

private:
    QTemporaryDir m_home;
    MapSettingsStores *m_stores = nullptr;
    QPointer<Zuredi> m_window;
};

void TestMainWindowWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
    m_stores = new MapSettingsStores;
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    // A window of its usual size rather than full screen, so that the window manager-less
    // server shows it at once.
    m_stores->database->values.insert(QStringLiteral("geometry/zuredi//full-screen"), false);
    // Both entries go in before the window is made, as it could not start from them otherwise.
    // These bytes are no state that QMainWindow::saveState() would write.
    m_stores->database->values.insert(QStringLiteral("geometry/zuredi/dock-state//layout"), QByteArray("none"));
    m_window = new Zuredi;
    m_window->resize(1000, 700);
    // The window must be active, not just visible: Qt gives keyboard focus and window shortcuts
    // only to the active window.
    QVERIFY(RealWindows::showActive(m_window));
}

void TestMainWindowWindow::cleanupTestCase()
{
    // Null if the setup failed before the window was made.
    if (m_window)
        m_window->close();
    // The window deletes itself after closing, once events are processed. Waiting for that keeps
    // the stores alive as long as it may still use them.
    QTRY_VERIFY(m_window.isNull());
    Settings::instance()->setDefaultStoreType(Settings::LocalStore);
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    delete m_stores;
}

void TestMainWindowWindow::keysWorkAnywhere_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QKeySequence>("sequence");
    // The modifier is asked of ShortCuts rather than written out, so the keys sent here agree with
    // those the commands are given.
    const int control = ShortCuts::control();
    const QKeySequence timecode(control | Qt::ShiftModifier | Qt::Key_T);
    QTest::newRow("timecode from the text entry") << "loggingText"
                                                  << "misc/insert_timecode" << timecode;
    QTest::newRow("timecode from the timeline") << "timeline"
                                                << "misc/insert_timecode" << timecode;
    QTest::newRow("live logging from the text entry")
        << "loggingText"
        << "zuredi/switch_to_live_logging" << QKeySequence(Qt::AltModifier | Qt::Key_L);
    QTest::newRow("refresh from the timeline") << "timeline"
                                               << "zuredi/refresh_thumbnails" << QKeySequence(control | Qt::Key_R);
}

void TestMainWindowWindow::keysWorkAnywhere()
{
    QFETCH(QString, focus);
    QFETCH(QString, key);
    QFETCH(QKeySequence, sequence);
    // The cast gives both branches a common type, as the compiler finds none for pointers to two
    // different widget classes.
    QWidget *target = focus == QLatin1String("timeline")
        ? static_cast<QWidget *>(m_window->privateObject()->timelineView)
        : m_window->findChild<WrappingTextEdit *>(QStringLiteral("loggingText"));
    QVERIFY(target);
    target->setFocusPolicy(Qt::StrongFocus);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QAction *action = ShortCuts::instance()->getAction(key);
    QVERIFY(action);
    QSignalSpy triggered(action, &QAction::triggered);
    // The number holds key and modifiers together: Alt+L is Qt::AltModifier | Qt::Key_L, and the
    // mask splits it again for keyClick().
    const int combined = sequence[0];
    // Sent to the native window rather than to the action, so the key takes the usual way through
    // shortcut handling and the focused widget, which might otherwise keep it for itself.
    QTest::keyClick(m_window->windowHandle(), Qt::Key(combined & ~Qt::KeyboardModifierMask),
        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
    // Exactly one: a key shared by two active shortcuts is ambiguous, and Qt then triggers
    // neither.
    QTRY_COMPARE(triggered.count(), 1);
}

void TestMainWindowWindow::typingStartsFromAnEmptyEntry()
{
    auto *text = m_window->findChild<WrappingTextEdit *>(QStringLiteral("loggingText"));
    // An earlier row may have left the focus in the entry; it has to be elsewhere for the hint to
    // show.
    m_window->privateObject()->timelineView->setFocus();
    QTRY_VERIFY(!text->hasFocus());
    // The hint is real text in the document, not a placeholder, so it would mix with the typing if
    // the click did not clear it.
    QTRY_VERIFY(text->toPlainText().startsWith(QStringLiteral("Text entry area")));
    RealWindows::click(text);
    QTRY_VERIFY(text->hasFocus());
    RealWindows::type(m_window, QStringLiteral("Goal"));
    // Compared whole, so any rest of the hint before or after the typed word fails.
    QTRY_COMPARE(text->toPlainText(), QStringLiteral("Goal"));
}

QTEST_MAIN(TestMainWindowWindow)
#include "tst_mainwindow_window.moc"
