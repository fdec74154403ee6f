// The markers panel's road in a real window: the user clicks a marker, presses Delete, and undoes
// it; the marker is back under the same local id.
#include "MarkersPanelFixture.h"

#include <QApplication>
#include <QtTest>

using namespace MarkersPanelTest;

class TestMarkersPanelWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_env.start()); }
    void cleanupTestCase() { m_env.stop(); }
    void deleteAndUndo();

private:
    Environment m_env;
};

void TestMarkersPanelWindow::deleteAndUndo()
{
    Fixture fixture(m_env, {"10:00:00:00", "10:00:05:00", "10:00:20:00"});
    fixture.host.show();
    fixture.host.raise();
    fixture.host.activateWindow();
    QVERIFY(QTest::qWaitFor([&fixture] { return QApplication::activeWindow() == &fixture.host; }));
    QCOMPARE(fixture.panel.count(), 3);

    QTableView *table = fixture.table();
    const Markers::MarkerListEntry middle = fixture.panel.at(1);
    const QPoint at = table->visualRect(table->model()->index(1, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(fixture.selectedComments(), QStringList {"m2"});
    QTRY_VERIFY(table->hasFocus());

    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m3"}));
    QCOMPARE(fixture.panel.byID(middle.id()).id(), -1);

    QormUndoStack::instance()->undo();
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m2", "m3"}));
    const Markers::MarkerListEntry back = fixture.panel.byID(middle.id());
    QCOMPARE(back.id(), middle.id());
    QCOMPARE(back.time, middle.time);
    QCOMPARE(back.color, middle.color);
}

QTEST_MAIN(TestMarkersPanelWindow)
#include "tst_markerspanel_window.moc"
