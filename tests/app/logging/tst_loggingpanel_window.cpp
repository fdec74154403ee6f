// The logging panel's road in a real window: the user starts a new entry at the preview's time,
// double-clicks its name, types it and presses Return; at the next flush the entry reaches the
// log-data provider with that name and in point.
#include "PanelFixture.h"

#include "model/logging/LogList.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace PanelTest;

class TestLoggingPanelWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
        clearPanelSettings();
    }
    void typeALogEntry();

private:
    QTemporaryDir m_settings;
};

void TestLoggingPanelWindow::typeALogEntry()
{
    Fixture fixture;
    fixture.preview.time = tc("10:02:00:00");
    fixture.host.resize(900, 400);
    fixture.host.show();
    fixture.host.raise();
    fixture.host.activateWindow();
    QVERIFY(QTest::qWaitFor([&fixture] { return QApplication::activeWindow() == &fixture.host; }));

    // The logging key: a new entry at the preview's time, selected.
    fixture.panel.goToNextEntry(Logging::LogList::NextOrCreate);
    QCOMPARE(fixture.panel.count(), 1);
    const Logging::LogListEntry created = fixture.panel.currentEntry();
    QVERIFY(created.valid());
    QCOMPARE(created.in(), tc("10:02:00:00"));

    QTableView *table = fixture.table();
    const QModelIndex name = table->model()->index(0, Logging::ColumnName);
    const QPoint at = table->visualRect(name).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(editorOpen(table));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->accessibleName(), QStringLiteral("Name"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Goal"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editorOpen(table));
    QCOMPARE(fixture.panel.byID(created.id()).name(), QStringLiteral("Goal"));
    // Both steps are undoable.
    QormUndoStack *stack = QormUndoStack::instance();
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->command(0)->text(), QStringLiteral("Add Log"));
    QCOMPARE(stack->command(1)->text(), QStringLiteral("Update Log"));

    // The model's flush hands the entry to the provider.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.provider->stored.size(), 1, 10000);
    const Qorm::LogEntryData record = fixture.provider->stored.first();
    QCOMPARE(record.name(), QStringLiteral("Goal"));
    QCOMPARE(record.captureID(), 7);
    QCOMPARE(record.inTime(), tc("10:02:00:00"));
}

QTEST_MAIN(TestLoggingPanelWindow)
#include "tst_loggingpanel_window.moc"
