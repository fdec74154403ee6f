// The edit table view and the highlighted tree view in real windows (run under Xvfb), under the
// application style: a user edits a cell while its owner holds its refresh back, and a user
// marks a media space by double click and by Return, moving the mark from row to row.
#include "FixtureResources.h"

#include "ui/style/VelmorantStyle.h"
#include "ui/widgets/EditTableView.h"
#include "ui/widgets/HighlightedTreeView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

namespace {

const QColor markColour(0xff, 0x3b, 0x14);

bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

} // namespace

class TestViewWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void editACell();
    void markMediaSpaces();
};

void TestViewWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(new VelmorantStyle);
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/style/fonts/helvetica"));
    QVERIFY(id >= 0);
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

// The owner refreshes only while nothing is being edited: a refresh that arrives mid-edit waits.
void TestViewWindows::editACell()
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Codec")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("DNxHD")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("Frame rate")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("25")));
    EditTableView view;
    view.setModel(&model);
    view.resize(320, 160);
    QVERIFY(showActive(&view));
    int refreshes = 0;
    const auto refresh = [&] {
        if (!view.editing())
            ++refreshes;
    };

    const QPoint cell = view.visualRect(model.index(0, 1)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    refresh();
    QCOMPARE(refreshes, 1);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(view.editing());
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = static_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("ProRes 422"));
    refresh();
    QCOMPARE(refreshes, 1);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!view.editing());
    QCOMPARE(model.item(0, 1)->text(), QStringLiteral("ProRes 422"));
    refresh();
    QCOMPARE(refreshes, 2);
}

void TestViewWindows::markMediaSpaces()
{
    QStandardItemModel model;
    for (const char *name : {"Archive", "Ingest", "Proxies", "Promos"}) {
        auto *item = new QStandardItem(QString::fromLatin1(name));
        item->setEditable(false);
        model.appendRow(item);
    }
    HighlightedTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    view.resize(260, 200);
    QVERIFY(showActive(&view));
    const auto marked = [&view, &model] {
        const QImage image = view.viewport()->grab().toImage();
        QList<int> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (image.pixelColor(1, view.visualRect(model.index(row, 0)).top() + 1) == markColour)
                rows << row;
        }
        return rows;
    };
    QCOMPARE(marked(), QList<int>());

    // A double click marks a row.
    const QPoint ingest = view.visualRect(model.index(1, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, ingest);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, ingest);
    QTRY_COMPARE(marked(), QList<int> {1});

    // Down twice and Return: the mark moves, the selection with the cursor.
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.currentIndex(), model.index(3, 0));
    QCOMPARE(marked(), QList<int> {1});
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE(marked(), QList<int> {3});

    // Sorted: the mark goes along with its row.
    model.sort(0);
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Promos"));
    QTRY_COMPARE(marked(), QList<int> {2});
}

QTEST_MAIN(TestViewWindows)
#include "tst_views_windows.moc"
