// The settings dialog's roads in a real window (run under Xvfb): the user switches auto refresh
// on, types an interval and a marker text and presses OK, which stores them; Escape after changes
// stores nothing.
#include "MapSettingsStore.h"
#include "RealWindows.h"

#include "app/settings/SettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// Input goes through a shown, active window here, so focus and the enabled state of the controls
// count as they do for a user, unlike setting values directly.
class TestSettingsDialogWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typeAndConfirm();
    void escapeStoresNothing();

private:
    QTemporaryDir m_home;
    MapSettingsStores *m_stores = nullptr;
};

void TestSettingsDialogWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
}

// Only the stores are renewed. The tests leave the default store alone and expect the mediabrowser
// keys in the local map.
void TestSettingsDialogWindow::init()
{
    m_stores = new MapSettingsStores;
}

void TestSettingsDialogWindow::cleanup()
{
    // Detached first, so Settings does not hold the database store while the stores are deleted.
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    delete m_stores;
    m_stores = nullptr;
}

void TestSettingsDialogWindow::typeAndConfirm()
{
    SettingsDialog dialog;
    QVERIFY(RealWindows::showActive(&dialog));
    auto *autoRefresh = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_autoRefresh"));
    auto *interval = dialog.findChild<QSpinBox *>(QStringLiteral("spinBox_refreshInterval"));
    auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_marker"));
    QVERIFY(!interval->isEnabled());
    // On the box itself: the check box's row is wider than its text.
    RealWindows::click(autoRefresh, QPoint(8, autoRefresh->height() / 2));
    // Waits with the event loop running, as the effect of a click may arrive later. A disabled
    // spin box takes no focus, so the next click has to wait for this.
    QTRY_VERIFY(interval->isEnabled());

    RealWindows::click(interval);
    QTRY_VERIFY(interval->hasFocus());
    // Selects the 30 already in the field, so that typing replaces it; otherwise the digits would
    // be added to it. The key goes to the window, which passes it to the focused control, hence
    // the wait for focus before it.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    RealWindows::type(&dialog, QStringLiteral("90"));
    QTRY_COMPARE(interval->value(), 90);

    RealWindows::click(text);
    QTRY_VERIFY(text->hasFocus());
    // Typed with a space on either side, which the field keeps and the stored value below does
    // not.
    RealWindows::type(&dialog, QStringLiteral(" Goal "));
    QTRY_COMPARE(text->text(), QStringLiteral(" Goal "));

    RealWindows::click(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    // The dialog was shown without exec(), so being hidden is the sign that OK has been handled.
    // The typed 90 is stored as 90000 milliseconds.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_stores->local->values.value(QStringLiteral("mediabrowser/auto-refresh-file-list")), QVariant(true));
    QCOMPARE(m_stores->local->values.value(QStringLiteral("mediabrowser/auto-refresh-interval")), QVariant(90000));
    QCOMPARE(m_stores->local->values.value(QStringLiteral("mediabrowser/marker-text")), QVariant("Goal"));
}

// Makes two kinds of change, a box switched off and a reset, before leaving with Escape, which
// QDialog treats as a rejection.
void TestSettingsDialogWindow::escapeStoresNothing()
{
    SettingsDialog dialog;
    QVERIFY(RealWindows::showActive(&dialog));
    auto *markers = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_enable_markers"));
    RealWindows::click(markers, QPoint(8, markers->height() / 2));
    // The box starts checked over empty stores, so this shows the click arrived and there was a
    // change to discard.
    QTRY_VERIFY(!markers->isChecked());
    RealWindows::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_reset")));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Both maps started empty and must still be, so not even a default value may be written by
    // opening, resetting or leaving the dialog.
    QVERIFY(m_stores->local->values.isEmpty());
    QVERIFY(m_stores->database->values.isEmpty());
}

QTEST_MAIN(TestSettingsDialogWindow)
#include "tst_settingsdialog_window.moc"
