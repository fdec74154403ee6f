// The drop-indicator table view: the grey line under the row the pointer is over (or under the
// last row below the rows), across the whole viewport, and gone after a drop or a leave.
#include "WidgetEvents.h"

#include "ui/widgets/DropIndicatorTableView.h"

#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The same RGB value as Qt::gray. Pixels are compared with it exactly, so nothing else in the
// viewport may be painted in this colour.
const QColor gLine(0xa0, 0xa0, 0xa4);

// Whether the viewport shows the line on the row y (its full width: both ends and the middle).
bool lineAt(const QImage &image, int y)
{
    for (int x : {1, image.width() / 2, image.width() - 2}) {
        if (image.pixelColor(x, y) != gLine)
            return false;
    }
    return true;
}

// Counts over the whole image, so zero means that no part of a line is left at any height.
int linePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == gLine ? 1 : 0;
    }
    return count;
}

} // namespace

// QtTest calls init() and cleanup() around each test and each data row, so no drag or model change
// carries over to the next.
class TestDropIndicatorView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void lineUnderTheRow_data();
    void lineUnderTheRow();
    void emptyModelDrawsNothing();
    void goneAfterDropOrLeave_data();
    void goneAfterDropOrLeave();

private:
    // Grabs the viewport without the headers, so image rows match the coordinates of visualRect().
    // The fixed format lets two shots be compared directly.
    QImage shot() { return m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QStandardItemModel *m_model = nullptr;
    DropIndicatorTableView *m_view = nullptr;
};

void TestDropIndicatorView::init()
{
    m_model = new QStandardItemModel(5, 3);
    m_view = new DropIndicatorTableView;
    m_view->setModel(m_model);
    // Five rows of 24 pixels take 120 of the 240 pixel height, which leaves free space under the
    // last row for the case below the rows.
    m_view->verticalHeader()->setDefaultSectionSize(24);
    m_view->setFixedSize(300, 240);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestDropIndicatorView::cleanup()
{
    // The view goes first, while its model still exists. setModel() does not hand over ownership,
    // so both are deleted here.
    delete m_view;
    delete m_model;
}

void TestDropIndicatorView::construction()
{
    DropIndicatorTableView view;
    QVERIFY(view.acceptDrops());
    QCOMPARE(view.dragDropMode(), QAbstractItemView::DragDrop);
    // Qt's own indicator is off, leaving the view's grey line as the only mark.
    QVERIFY(!view.showDropIndicator());
}

// Over the third row in any column, and below the rows: the line along the bottom of the third
// and of the last row.
void TestDropIndicatorView::lineUnderTheRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("under");
    QTest::newRow("third row, first column") << 2 << 0 << 2;
    QTest::newRow("third row, last column") << 2 << 2 << 2;
    QTest::newRow("first row") << 0 << 1 << 0;
    // Row -1 stands for a point under the rows; the line then belongs under row 4, the last of
    // five.
    QTest::newRow("below the rows") << -1 << 1 << 4;
}

void TestDropIndicatorView::lineUnderTheRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, under);

    QWidget *viewport = m_view->viewport();
    const QImage before = shot();
    // mimeData() returns a new object that the caller owns, hence the scoped pointer.
    QScopedPointer<QMimeData> mime(m_model->mimeData({m_model->index(0, 0)}));
    const QPoint position = row >= 0 ? m_view->visualRect(m_model->index(row, column)).center()
                                     : QPoint(m_view->columnViewportPosition(column) + 5, viewport->height() - 5);
    // Checks that the position hits a cell exactly when the data row names one.
    QVERIFY(!m_view->indexAt(position).isValid() == (row < 0));
    WidgetEvents::dragEnter(viewport, position, mime.data(), Qt::CopyAction);
    WidgetEvents::dragMove(viewport, position, mime.data(), Qt::CopyAction);
    QImage during = shot();
    // Retries until the picture differs from the one before the drag, and keeps the shot that
    // passed for the checks below.
    QTRY_VERIFY((during = shot()) != before);
    const int bottom = m_view->visualRect(m_model->index(under, 0)).bottom();
    QVERIFY2(lineAt(during, bottom), qPrintable(QStringLiteral("no line at %1").arg(bottom)));
    // Four pixels thick, over nothing else.
    QVERIFY(lineAt(during, bottom - 1));
    QVERIFY(lineAt(during, bottom + 1));
    // With a bottom of 70, rows 69 to 71 are grey while 67 and 73 are not. The fourth grey row may
    // be 68 or 72; neither is checked.
    QVERIFY(!lineAt(during, bottom - 3));
    QVERIFY(!lineAt(during, bottom + 3));
    WidgetEvents::dragLeave(viewport);
}

void TestDropIndicatorView::emptyModelDrawsNothing()
{
    QStandardItemModel empty(0, 3);
    m_view->setModel(&empty);
    QWidget *viewport = m_view->viewport();
    // The empty model has no index to drag, so the data comes from the filled one.
    QScopedPointer<QMimeData> mime(m_model->mimeData({m_model->index(0, 0)}));
    WidgetEvents::dragEnter(viewport, QPoint(20, 20), mime.data(), Qt::CopyAction);
    WidgetEvents::dragMove(viewport, QPoint(20, 20), mime.data(), Qt::CopyAction);
    // Gives a pending repaint the chance to draw a line before its absence is checked.
    QCoreApplication::processEvents();
    QCOMPARE(linePixels(shot()), 0);
    WidgetEvents::dragLeave(viewport);
    // Puts the member model back before the local one is destroyed at the end of the function.
    m_view->setModel(m_model);
}

void TestDropIndicatorView::goneAfterDropOrLeave_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("drop") << true;
    QTest::newRow("leave") << false;
}

void TestDropIndicatorView::goneAfterDropOrLeave()
{
    QFETCH(bool, drop);
    QWidget *viewport = m_view->viewport();
    QScopedPointer<QMimeData> mime(m_model->mimeData({m_model->index(4, 0)}));
    const QPoint position = m_view->visualRect(m_model->index(1, 1)).center();
    WidgetEvents::dragEnter(viewport, position, mime.data(), Qt::CopyAction);
    WidgetEvents::dragMove(viewport, position, mime.data(), Qt::CopyAction);
    const int bottom = m_view->visualRect(m_model->index(1, 0)).bottom();
    // The line has to be seen first, or finding none afterwards would prove nothing.
    QTRY_VERIFY(lineAt(shot(), bottom));
    if (drop)
        WidgetEvents::drop(viewport, position, mime.data(), Qt::CopyAction);
    else
        WidgetEvents::dragLeave(viewport);
    QTRY_COMPARE(linePixels(shot()), 0);
    // A repaint for any other reason draws none either.
    viewport->update();
    QCoreApplication::processEvents();
    QCOMPARE(linePixels(shot()), 0);
}

QTEST_MAIN(TestDropIndicatorView)
#include "tst_drop_indicator_view.moc"
