// The project tree's delegate over a small model of its own: the rating column painted into an
// image and probed, the padlock's hit area, double clicks and the lock column's missing editor.
#include "ui/projects/ProjectModelItemDelegate.h"
#include "ui/resources/KitResources.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Counts the lock toggles the delegate asks for.
class LockModel : public QStandardItemModel
{
public:
    // One row with columns 0 to 4; column 3 is the lock column.
    LockModel()
        : QStandardItemModel(1, 5)
    {
    }
    // An edit of column 3 is counted and reported as successful but not stored. Everything else
    // goes to the base class, so the tests can fill cells as usual. The role has no default here,
    // so calls on a LockModel must name it.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (index.column() == 3 && role == Qt::EditRole) {
            ++toggles;
            return true;
        }
        return QStandardItemModel::setData(index, value, role);
    }
    int toggles = 0;
};

// Builds the option by hand, since no view is there to do it. State_Active goes with the Active
// palette group, whose text is set to black so that it shows up on the white image.
QStyleOptionViewItem optionAt(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
    option.font = QApplication::font();
    return option;
}

// Pixels of the image that are not white, within the rectangle.
int inked(const QImage &image, const QRect &rect)
{
    // QRect's right() and bottom() are the last pixels inside, hence the <= in both loops:
    // QRect(100, 0, 100, 24) covers x 100 to 199 and y 0 to 23. Partly blended edge pixels count
    // too.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) != Qt::white)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestProjectDelegate : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the data rows, because rating() loads its expected picture from a resource
    // path.
    void initTestCase() { KitResources::install(); }
    void rating_data();
    void rating();
    void padlockClicks_data();
    void padlockClicks();
    void noEditorInTheLockColumn();
};

void TestProjectDelegate::rating_data()
{
    QTest::addColumn<QVariant>("rating");
    QTest::addColumn<bool>("picture");
    // The rows separate text from picture: 3 shows both, 0 and 7 lie outside the pictured ratings
    // and show text alone, and a null value leaves the cell blank.
    QTest::newRow("3") << QVariant(3) << true;
    QTest::newRow("0: no picture") << QVariant(0) << false;
    QTest::newRow("7: no picture") << QVariant(7) << false;
    QTest::newRow("not a log entry") << QVariant() << false;
}

void TestProjectDelegate::rating()
{
    QFETCH(QVariant, rating);
    QFETCH(bool, picture);
    LockModel model;
    const QModelIndex cell = model.index(0, 1);
    model.setData(cell, rating, Qt::UserRole);
    // The cell holds the number under UserRole and its text under DisplayRole. A null rating stays
    // a null variant in both, so no text is drawn for it.
    model.setData(cell, rating.isNull() ? QVariant() : QVariant(rating.toString()), Qt::DisplayRole);
    ProjectModelItemDelegate delegate;
    QImage image(200, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, optionAt(image.rect()), cell);
    }
    // The halves meet at x 100, the centre of the 200 pixel wide cell, so text and picture can be
    // checked separately.
    const QRect left(0, 0, 100, 24);
    const QRect right(100, 0, 100, 24);
    // The value ends left of the centre, the picture starts at it.
    QCOMPARE(inked(image, left) > 0, !rating.isNull());
    QCOMPARE(inked(image, right) > 0, picture);
    if (picture) {
        const QImage expected(QStringLiteral(":/rating/3"));
        // A resource that fails to load gives a null image of size 0 by 0, which would leave
        // nothing to compare.
        QVERIFY(!expected.isNull());
        // Expects the picture unscaled with its top left corner at x 100, y 6. It is drawn over
        // white first, as the delegate paints on a white image and transparent pixels would
        // otherwise differ. Both sides are ARGB32.
        QCOMPARE(image.copy(100, 6, expected.width(), expected.height()).convertToFormat(QImage::Format_ARGB32), [&] {
            QImage under(expected.size(), QImage::Format_ARGB32);
            under.fill(Qt::white);
            QPainter painter(&under);
            painter.drawImage(0, 0, expected);
            return under;
        }());
    }
}

void TestProjectDelegate::padlockClicks_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("toggles");
    // The padlock is 20 pixels wide, so x 0 to 19 hit it and 20 is the first miss, though still
    // inside the 60 pixel cell. The last row clicks at a hitting x in column 2 to show that the
    // column matters as well.
    QTest::newRow("on the padlock") << 5 << 3 << true << 1;
    QTest::newRow("last pixel of the padlock") << 19 << 3 << true << 1;
    QTest::newRow("right of the padlock") << 20 << 3 << false << 0;
    QTest::newRow("another column") << 5 << 2 << false << 0;
}

void TestProjectDelegate::padlockClicks()
{
    QFETCH(int, x);
    QFETCH(int, column);
    QFETCH(bool, handled);
    QFETCH(int, toggles);
    LockModel model;
    const QModelIndex cell = model.index(0, column);
    // The size hint stands for the padlock's size. The qualified call goes straight to the base
    // class, past the counting override.
    model.QStandardItemModel::setData(cell, QSize(20, 20), Qt::SizeHintRole);
    ProjectModelItemDelegate delegate;
    const QStyleOptionViewItem option = optionAt(QRect(0, 0, 60, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The toggle happens on the release of the left button; no press event is sent before it.
    QCOMPARE(delegate.editorEvent(&release, &model, option, cell), handled);
    QCOMPARE(model.toggles, toggles);
    // The double click itself is swallowed on the padlock and toggles nothing.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(x, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(delegate.editorEvent(&twice, &model, option, cell), handled);
    // The counter still has the value from the release: on the padlock it stays 1 and does not
    // become 2.
    QCOMPARE(model.toggles, toggles);
}

void TestProjectDelegate::noEditorInTheLockColumn()
{
    LockModel model;
    ProjectModelItemDelegate delegate;
    QWidget parent;
    QVERIFY(!delegate.createEditor(&parent, optionAt(QRect(0, 0, 60, 20)), model.index(0, 3)));
    // The same call for column 0 has to give an editor, which shows that the null result above is
    // due to the lock column.
    QWidget *editor = delegate.createEditor(&parent, optionAt(QRect(0, 0, 60, 20)), model.index(0, 0));
    QVERIFY(editor);
    // Deleting a child widget also removes it from its parent, so the parent does not delete it
    // again.
    delete editor;
}

// Supplies the application object that the fonts and widgets used above depend on.
QTEST_MAIN(TestProjectDelegate)
#include "tst_projectdelegate.moc"
