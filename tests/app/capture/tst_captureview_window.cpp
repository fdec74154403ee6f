// The capture view's roads in a real window: a click on a tile chooses it in classic mode; in
// ganged mode a click on a thumbnail and Space toggle the check marks, and the chosen captures
// follow.
#include "CaptureViewFixture.h"
#include "FixtureResources.h"
#include "RealWindows.h"

#include <QSignalSpy>

namespace {

QList<QUuid> jobsOf(const CaptureDescriptionList &captures)
{
    QList<QUuid> jobs;
    for (const CaptureDescription &capture : captures)
        jobs.append(capture.jobId);
    return jobs;
}

} // namespace

class TestCaptureViewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void classicClick();
    void gangedClicksAndSpace();

private:
    QPoint thumbnailOf(CaptureView &view, int row) const
    {
        return view.visualRect(view.model()->index(row, 0)).topLeft() + QPoint(50, 22);
    }
    QPoint labelOf(CaptureView &view, int row) const
    {
        return view.visualRect(view.model()->index(row, 0)).topLeft() + QPoint(50, 65);
    }

    CaptureViewFixture m_fixture;
};

void TestCaptureViewWindow::initTestCase()
{
    qRegisterMetaType<CaptureDescription>();
    qRegisterMetaType<CaptureDescriptionList>();
    FixtureResources::install();
    QVERIFY(m_fixture.start());
}

void TestCaptureViewWindow::cleanupTestCase()
{
    m_fixture.stop();
}

void TestCaptureViewWindow::classicClick()
{
    CaptureView view;
    view.resize(480, 300);
    QVERIFY(RealWindows::showActive(&view));
    QVERIFY(CaptureViewFixture::refreshed(view));
    QTRY_VERIFY(CaptureViewFixture::allPictured(view));
    QSignalSpy chosen(&view, &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(&view, &CaptureView::previewCaptureChanged);

    // Row 2 shows capture 5 (the tiles go by channel, 7 - k).
    RealWindows::click(view.viewport(), labelOf(view, 2));
    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(jobsOf(qvariant_cast<CaptureDescriptionList>(chosen.last().at(0))), QList<QUuid> {m_fixture.jobs.at(5)});
    QCOMPARE(qvariant_cast<CaptureDescription>(preview.last().at(0)).jobId, m_fixture.jobs.at(5));

    RealWindows::click(view.viewport(), thumbnailOf(view, 0));
    QTRY_COMPARE(chosen.count(), 2);
    QCOMPARE(jobsOf(qvariant_cast<CaptureDescriptionList>(chosen.last().at(0))), QList<QUuid> {m_fixture.jobs.at(7)});
    QVERIFY(view.selectedCaptures().isEmpty());
}

void TestCaptureViewWindow::gangedClicksAndSpace()
{
    CaptureView view;
    view.enableClassicMode(false);
    view.resize(480, 300);
    QVERIFY(RealWindows::showActive(&view));
    QVERIFY(CaptureViewFixture::refreshed(view));
    QSignalSpy chosen(&view, &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(&view, &CaptureView::previewCaptureChanged);

    RealWindows::click(view.viewport(), thumbnailOf(view, 1));
    QTRY_COMPARE(jobsOf(view.selectedCaptures()), QList<QUuid> {m_fixture.jobs.at(6)});
    QCOMPARE(jobsOf(qvariant_cast<CaptureDescriptionList>(chosen.last().at(0))), QList<QUuid> {m_fixture.jobs.at(6)});
    // Checking with no current tile makes it current.
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(qvariant_cast<CaptureDescription>(preview.last().at(0)).jobId, m_fixture.jobs.at(6));

    RealWindows::click(view.viewport(), thumbnailOf(view, 3));
    QTRY_COMPARE(view.selectedCaptures().size(), 2);
    // The press on a thumbnail is the delegate's: the current tile stays.
    QCOMPARE(view.currentIndex().row(), 1);

    // Space toggles the current tile.
    QTest::keyClick(view.window()->windowHandle(), Qt::Key_Space);
    QTRY_COMPARE(jobsOf(view.selectedCaptures()), QList<QUuid> {m_fixture.jobs.at(4)});

    // A click on the label makes the tile current and leaves its mark.
    RealWindows::click(view.viewport(), labelOf(view, 5));
    QTRY_COMPARE(view.currentIndex().row(), 5);
    QCOMPARE(jobsOf(view.selectedCaptures()), QList<QUuid> {m_fixture.jobs.at(4)});
    QCOMPARE(qvariant_cast<CaptureDescription>(preview.last().at(0)).jobId, m_fixture.jobs.at(2));
}

QTEST_MAIN(TestCaptureViewWindow)
#include "tst_captureview_window.moc"
