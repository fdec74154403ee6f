// The logging commands over the real logging panel, in a real window (run under Xvfb): F3 with a
// log entry selected rates it 3 through one "Update Log" undo step, F3 again pushes nothing, undo
// brings the old rating back, and Ctrl+E opens the comment editor of the current entry.
#include "PanelFixture.h"
#include "RealWindows.h"

#include "ui/loggingactions/LoggingPanelActionHandler.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PanelTest;

class TestLoggingActionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rateAndComment();

private:
    QTemporaryDir m_folder;
};

void TestLoggingActionsWindow::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    QVERIFY(m_folder.isValid());
    Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf")));
}

void TestLoggingActionsWindow::rateAndComment()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({QStringLiteral("10:00:10:00"), QStringLiteral("10:02:00:00")});
    LoggingPanelActionHandler handler;
    handler.setWidget(&fixture.host);
    QVERIFY(RealWindows::showActive(&fixture.host));
    fixture.panel.selectEntryByID(ids.at(1));
    QCOMPARE(fixture.panel.at(unsigned(fixture.panel.currentRow())).id(), ids.at(1));
    const int oldRating = fixture.panel.byID(unsigned(ids.at(1))).rating();
    QVERIFY(oldRating != 3);

    QormUndoStack *stack = QormUndoStack::instance();
    const int before = stack->count();
    QWindow *window = fixture.host.windowHandle();
    QTest::keyClick(window, Qt::Key_F3);
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Update Log"));
    QCOMPARE(fixture.panel.byID(unsigned(ids.at(1))).rating(), 3);
    QTest::keyClick(window, Qt::Key_F3);
    QCOMPARE(stack->count(), before + 1);
    stack->undo();
    QCOMPARE(fixture.panel.byID(unsigned(ids.at(1))).rating(), oldRating);

    // Ctrl+E: the comment cell of the current entry opens for editing.
    QVERIFY(!editorOpen(fixture.table()));
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(editorOpen(fixture.table()));
}

QTEST_MAIN(TestLoggingActionsWindow)
#include "tst_logging_actions_window.moc"
