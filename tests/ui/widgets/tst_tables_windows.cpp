// The subject table in a real window (run under Xvfb): a user adds rows, types subjects and
// descriptions, moves rows with the buttons and by dragging; and the drop-indicator line against
// a golden screenshot.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "ScriptedModalCalls.h"
#include "WidgetEvents.h"

#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/MetaDataTable.h"

#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

namespace {

bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

QStringList subjects(const QList<SubjectDescription> &rows)
{
    QStringList texts;
    for (const SubjectDescription &row : rows)
        texts << row.subject + QLatin1Char('/') + row.description;
    return texts;
}

} // namespace

class TestTablesWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fillAndReorderSubjects();
    void dropIndicatorLooks();

private:
    ScriptedModalCalls m_calls;
};

void TestTablesWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    // One style and palette wherever the test runs.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void TestTablesWindows::cleanup()
{
    QVERIFY2(m_calls.unexpected().isEmpty(), qPrintable(m_calls.unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(m_calls.pending(), 0);
    m_calls.clear();
}

// Add, type a subject and a description, add two more, move one up, drag one down, remove one.
void TestTablesWindows::fillAndReorderSubjects()
{
    QWidget window;
    window.resize(460, 360);
    auto *layout = new QVBoxLayout(&window);
    auto *table = new MetaDataTable(&window);
    layout->addWidget(table);
    table->setModalCalls(&m_calls);
    QVERIFY(showActive(&window));
    QSignalSpy changed(table, &MetaDataTable::dataChanged);

    auto *view = table->findChild<DropIndicatorTableView *>(QStringLiteral("tableView"));
    QAbstractItemModel *model = view->model();
    const auto button = [table](const char *name) { return table->findChild<ImageButton *>(QLatin1String(name)); };
    const auto cell
        = [view, model](int row, int column) { return view->visualRect(model->index(row, column)).center(); };
    // Double-click the cell, type, Return.
    const auto type = [&](int row, int column, const QString &text) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(row, column));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell(row, column));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!view->viewport()->findChild<QLineEdit *>());
    };

    QCOMPARE(model->rowCount(), 0);
    QTest::mouseClick(button("pushButton_add"), Qt::LeftButton);
    QCOMPARE(model->rowCount(), 1);
    type(0, 1, QStringLiteral("Sky"));
    // A new empty row below, current.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(view->currentIndex().row(), 1);
    type(0, 2, QStringLiteral("Blue"));
    type(1, 1, QStringLiteral("Sea"));
    type(2, 1, QStringLiteral("Land"));
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(subjects(table->subject()), (QStringList {"Sky/Blue", "Sea/", "Land/"}));

    // Land up by one.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(2, 0));
    QTest::mouseClick(button("pushButton_up"), Qt::LeftButton);
    QCOMPARE(subjects(table->subject()), (QStringList {"Sky/Blue", "Land/", "Sea/"}));
    QCOMPARE(view->currentIndex().row(), 1);

    // Sky dragged onto Sea: just after it.
    bool dropped = false;
    m_calls.dragNext([&](QDrag *drag) {
        QWidget *viewport = view->viewport();
        WidgetEvents::dragEnter(viewport, cell(0, 1), drag->mimeData(), Qt::CopyAction);
        WidgetEvents::dragMove(viewport, cell(2, 1), drag->mimeData(), Qt::CopyAction);
        QCoreApplication::processEvents();
        dropped = WidgetEvents::drop(viewport, cell(2, 1), drag->mimeData(), Qt::CopyAction);
        return dropped ? Qt::CopyAction : Qt::IgnoreAction;
    });
    QWidget *viewport = view->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(0, 1));
    WidgetEvents::press(viewport, cell(0, 1));
    WidgetEvents::drag(viewport, cell(0, 1) + QPoint(4, 0));
    WidgetEvents::drag(viewport, cell(0, 1) + QPoint(40, 0));
    WidgetEvents::release(viewport, cell(0, 1) + QPoint(40, 0));
    QCOMPARE(m_calls.drags(), 1);
    QVERIFY(dropped);
    QCOMPARE(subjects(table->subject()), (QStringList {"Land/", "Sea/", "Sky/Blue"}));
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("003"));

    // Sea removed.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(1, 0));
    QTest::mouseClick(button("pushButton_remove"), Qt::LeftButton);
    QCOMPARE(subjects(table->subject()), (QStringList {"Land/", "Sky/Blue"}));
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(changed.count() > 0);
}

// The line under the third row, across the viewport, over empty cells without grid (no text, so
// no fonts).
void TestTablesWindows::dropIndicatorLooks()
{
    QStandardItemModel model(5, 3);
    DropIndicatorTableView view;
    view.setModel(&model);
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(24);
    view.horizontalHeader()->setDefaultSectionSize(80);
    view.setFixedSize(244, 164);
    // The line alone: no grid, and no current cell (the view makes one when it takes the focus).
    view.setShowGrid(false);
    view.setFocusPolicy(Qt::NoFocus);
    QVERIFY(showActive(&view));

    QScopedPointer<QMimeData> mime(model.mimeData({model.index(0, 0)}));
    const QPoint over = view.visualRect(model.index(2, 2)).center();
    WidgetEvents::dragEnter(view.viewport(), over, mime.data(), Qt::CopyAction);
    WidgetEvents::dragMove(view.viewport(), over, mime.data(), Qt::CopyAction);
    QCoreApplication::processEvents();
    QString why;
    QVERIFY2(GoldenImage::matches(
                 view.viewport()->grab().toImage(), QStringLiteral("ui/widgets/golden/drop-indicator.png"), &why),
        qPrintable(why));
    WidgetEvents::dragLeave(view.viewport());
}

QTEST_MAIN(TestTablesWindows)
#include "tst_tables_windows.moc"
