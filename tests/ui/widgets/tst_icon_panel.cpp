// The icon panel: the view's geometry for each number of values, cells toggled by a click
// anywhere in them (one report each, a double click none in the end), the selection set and
// read without reports, what a cell paints (sampled from renders: the fixture pictures are flat
// colours), and editing: labels in place, pictures from the file dialog, Delete, the trailing
// empty cell and dropped picture files, which are read within the pictures' caps. Pictures the
// user gives are read in the background: the panel says so meanwhile and which were refused,
// reads come in the order given, the caller's new values supersede them, and a panel destroyed
// meanwhile is not called back.
#include "FieldPanelsTestSupport.h"
#include "FixtureResources.h"
#include "HostilePictures.h"
#include "HostileSvg.h"
#include "HostileXml.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "TestHelpers.h"
#include "WidgetEvents.h"

#include "ui/widgets/IconPanel.h"
#include "ui/widgets/IconPanelItemDelegate.h"
#include "ui/widgets/IconPanelView.h"
#include "util/images/SvgChild.h"
#include "util/thread/BackgroundCall.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString gPerson = QStringLiteral(":/icons/person");

QPixmap flat(const QColor &colour, const QSize &size = QSize(40, 30))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Each cell's rectangle in the view's viewport.
QRect cell(IconPanel &panel, int row)
{
    IconPanelView *view = panel.view();
    return view->visualRect(view->model()->index(row, 0));
}

QPoint inPicture(IconPanel &panel, int row)
{
    return cell(panel, row).topLeft() + QPoint(10, 10);
}

QPoint inLabel(IconPanel &panel, int row)
{
    const QRect rect = cell(panel, row);
    return QPoint(rect.center().x(), rect.bottom() - 5);
}

void click(IconPanel &panel, const QPoint &point)
{
    QTest::mouseClick(panel.view()->viewport(), Qt::LeftButton, {}, point);
}

void doubleClick(IconPanel &panel, const QPoint &point)
{
    QWidget *viewport = panel.view()->viewport();
    WidgetEvents::press(viewport, point);
    WidgetEvents::release(viewport, point);
    WidgetEvents::mouse(viewport, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    WidgetEvents::release(viewport, point);
}

QImage renderView(IconPanel &panel)
{
    // A rebuilt model is laid out later.
    panel.view()->doItemsLayout();
    QWidget *viewport = panel.view()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    viewport->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

bool showPanel(IconPanel &panel)
{
    panel.show();
    return QTest::qWaitForWindowExposed(&panel);
}

QString savePicture(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    const QString path = dir.filePath(name);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG") ? path : QString();
}

// File dialogs that ask for another one from inside the first, as a second double click on a
// picture would while the dialog is open.
class ReenteringCalls : public ModalCalls
{
public:
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        ++asked;
        if (asked == 1 && view)
            emit view->imageEditTriggered(view->model()->index(0, 0));
        return QString();
    }
    IconPanelView *view = nullptr;
    int asked = 0;
};

// Holds the first read a panel starts on the background thread until released, so that a test
// sees the panel while it is under way.
class HeldReads
{
public:
    HeldReads()
    {
        IconPanel::setReadHookForTesting([this] {
            if (m_started.fetchAndAddOrdered(1) == 0)
                m_release.acquire();
        });
    }
    ~HeldReads()
    {
        release(1000);
        // The pool's reads have all ended before the hook goes.
        Thread::backgroundPool()->waitForDone(30000);
        IconPanel::setReadHookForTesting(nullptr);
    }
    int started() const { return m_started.loadAcquire(); }
    void release(int reads = 1) { m_release.release(reads); }

private:
    QAtomicInt m_started {0};
    QSemaphore m_release;
};

void drop(IconPanel &panel, const QStringList &paths)
{
    const auto mime = fileDrag(paths);
    if (WidgetEvents::dragEnter(&panel, QPoint(2, 2), mime.get(), Qt::CopyAction))
        WidgetEvents::drop(&panel, QPoint(2, 2), mime.get(), Qt::CopyAction);
}

} // namespace

class TestIconPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void geometry_data();
    void geometry();
    void iconSize();
    void tilesSayWhatTheyAre_data();
    void tilesSayWhatTheyAre();
    void valuesAsWritten_data();
    void valuesAsWritten();
    void clickAnywhereToggles();
    void doubleClickLeavesAsItWas();
    void keysToggle();
    void fillersAreInert();
    void setSelectedReportsNothing();
    void paintsPicturesAndLabels();
    void longLabelElidedInTheMiddle();
    void lockHidesItsSpacer();

    void renameInPlace();
    void closedWhileEditing();
    void addThroughEmptyCell();
    void pictureFromDialog_data();
    void pictureFromDialog();
    void oneDialogAtATime();
    void deleteKey();
    void droppedPictures_data();
    void droppedPictures();
    void droppedPicturesReadInTheBackground();
    void readsComeInTheirOrder();
    void newValuesSupersedeARead();
    void destroyedWhileReading();
};

void TestIconPanel::initTestCase()
{
    FixtureResources::install();
}

void TestIconPanel::geometry_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QSize>("viewSize"); // invalid: follows the layout

    QTest::newRow("no values") << 0 << false << 16 << 0 << QSize(1115, 73);
    QTest::newRow("5 values") << 5 << false << 5 << 5 << QSize(356, 73);
    QTest::newRow("16 values") << 16 << false << 16 << 16 << QSize(1115, 73);
    QTest::newRow("20 values") << 20 << false << 32 << 20 << QSize(1115, 142);
    QTest::newRow("editable, 3 values") << 3 << true << 4 << 0 << QSize();
}

void TestIconPanel::geometry()
{
    QFETCH(int, values);
    QFETCH(bool, editable);
    QFETCH(int, rows);
    QFETCH(int, itemCount);
    QFETCH(QSize, viewSize);

    IconPanel panel;
    panel.setEditable(editable);
    panel.setValues(numbered(QStringLiteral("v"), values), {});
    IconPanelView *view = panel.view();
    QCOMPARE(view->model()->rowCount(), rows);
    QCOMPARE(panel.itemCount(), itemCount);
    QCOMPARE(view->iconSize(), QSize(65, 45));
    if (viewSize.isValid()) {
        QCOMPARE(view->minimumSize(), viewSize);
        QCOMPARE(view->maximumSize(), viewSize);
    } else {
        QCOMPARE(view->minimumSize(), QSize(0, 0));
        QCOMPARE(view->maximumSize(), QSize(16777215, 16777215));
    }
    QVERIFY(showPanel(panel));
    // A cell is a 65 x 45 picture over a 20-pixel label.
    QCOMPARE(cell(panel, 0).size(), QSize(65, 65));
    if (!editable && rows > 16)
        QCOMPARE(cell(panel, 16).top(), cell(panel, 0).top() + 69);
}

void TestIconPanel::valuesAsWritten_data()
{
    MarkupNames::addRows();
}

// Template values are other users' words: a tile's tooltip shows them as written.
void TestIconPanel::valuesAsWritten()
{
    QFETCH(QString, name);
    IconPanel panel;
    panel.setValues({name}, {});
    const QModelIndex tile = panel.view()->model()->index(0, 0);
    VERIFY_SHOWN_AS_WRITTEN(tile.data(Qt::ToolTipRole).toString(), name);
    QCOMPARE(tile.data(Qt::AccessibleTextRole).toString(), name);
}

void TestIconPanel::tilesSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("titleLast"); // the title given after the values
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("said");
    QTest::newRow("a value") << "Mood" << false << 0 << "Mood: Calm";
    QTest::newRow("the title given later") << "Mood" << true << 1 << "Mood: Tense";
    QTest::newRow("no field") << QString() << false << 3 << "No field of the template here";
}

// Tool tip and accessible name of each tile: a row of grey pictures tells nobody anything.
void TestIconPanel::tilesSayWhatTheyAre()
{
    QFETCH(QString, title);
    QFETCH(bool, titleLast);
    QFETCH(int, tile);
    QFETCH(QString, said);
    IconPanel panel;
    if (!titleLast)
        panel.setTitle(title);
    panel.setValues(title.isEmpty() ? QStringList() : QStringList {"Calm", "Tense"}, {});
    if (titleLast)
        panel.setTitle(title);
    QAbstractItemModel *model = panel.view()->model();
    QVERIFY(model->rowCount() > tile);
    VERIFY_SHOWN_AS_WRITTEN(model->index(tile, 0).data(Qt::ToolTipRole).toString(), said);
    QCOMPARE(model->index(tile, 0).data(Qt::AccessibleTextRole).toString(), said);
}

void TestIconPanel::iconSize()
{
    IconPanel panel;
    panel.setValues({"a", "b"}, {});
    panel.setIconSize(QSize(100, 100));
    QCOMPARE(panel.view()->iconSize(), QSize(100, 80));
    QCOMPARE(panel.view()->maximumSize(), QSize(2 * 104 + 11, 108));
    QVERIFY(showPanel(panel));
    QCOMPARE(cell(panel, 1).size(), QSize(100, 100));
}

void TestIconPanel::clickAnywhereToggles()
{
    IconPanel panel;
    panel.setValues({"a", "b", "c"}, {});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    click(panel, inPicture(panel, 1));
    QCOMPARE(panel.selected(), QStringList {"b"});
    click(panel, inLabel(panel, 2));
    QCOMPARE(panel.selected(), (QStringList {"b", "c"}));
    click(panel, cell(panel, 1).bottomRight());
    QCOMPARE(panel.selected(), QStringList {"c"});
    QCOMPARE(log.lines, (QStringList {"selection", "selection", "selection"}));
    // Every mode toggles each value on its own.
    panel.setSelectionMode(QAbstractItemView::SingleSelection);
    click(panel, inPicture(panel, 0));
    QCOMPARE(panel.selected(), (QStringList {"a", "c"}));
    // Other buttons do nothing.
    QTest::mouseClick(panel.view()->viewport(), Qt::RightButton, {}, inPicture(panel, 1));
    QCOMPARE(panel.selected(), (QStringList {"a", "c"}));
}

// Two releases toggle twice; the double click itself changes nothing.
void TestIconPanel::doubleClickLeavesAsItWas()
{
    IconPanel panel;
    panel.setValues({"a", "b"}, {});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    doubleClick(panel, inLabel(panel, 0));
    QCOMPARE(panel.selected(), QStringList());
    QCOMPARE(log.lines.size(), 2);
}

void TestIconPanel::keysToggle()
{
    IconPanel panel;
    panel.setValues({"a", "b"}, {});
    QVERIFY(showPanel(panel));
    IconPanelView *view = panel.view();
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(panel.selected(), QStringList {"b"});
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(panel.selected(), QStringList());
}

void TestIconPanel::fillersAreInert()
{
    IconPanel panel;
    panel.setValues({}, {});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    click(panel, inPicture(panel, 3));
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(panel.itemCount(), 0);
    QVERIFY(!(panel.view()->model()->flags(panel.view()->model()->index(3, 0)) & Qt::ItemIsEnabled));
}

void TestIconPanel::setSelectedReportsNothing()
{
    IconPanel panel;
    PanelLog log(&panel);
    panel.setValues({"a", "b", "c"}, {flat(Qt::red)});
    panel.setSelected({"c", "a", "B"});
    QCOMPARE(panel.selected(), (QStringList {"a", "c"}));
    panel.setSelected({});
    QCOMPARE(panel.selected(), QStringList());
    panel.setSelected({"b"});
    // New values start unchecked.
    panel.setValues({"a", "b"}, {});
    QCOMPARE(panel.selected(), QStringList());
    QVERIFY(log.lines.isEmpty());
}

// The value's own picture, or the person picture for none (fillers too), expanded to fill the
// 65 x 45 area; below it the label box, lighter while checked, with rounded bottom corners.
void TestIconPanel::paintsPicturesAndLabels()
{
    IconPanel panel;
    // A wide picture fills the area by its height and is cut at the right.
    panel.setValues({"own", "none"}, {flat(Qt::red, QSize(400, 100))});
    panel.setSelected({"none"});
    QVERIFY(showPanel(panel));
    const QImage image = renderView(panel);
    const QColor person = FixtureResources::colour(gPerson);
    QVERIFY(person.isValid());
    const QRect own = cell(panel, 0);
    const QRect none = cell(panel, 1);
    QCOMPARE(image.pixelColor(own.topLeft() + QPoint(1, 1)), QColor(Qt::red));
    QCOMPARE(image.pixelColor(own.topLeft() + QPoint(64, 44)), QColor(Qt::red));
    QCOMPARE(image.pixelColor(none.topLeft() + QPoint(32, 22)), person);

    // Label boxes: the gradient's top at their first row, square top corners, round bottom ones.
    const QPoint labelTop(0, 45);
    QVERIFY(near(image.pixelColor(own.topLeft() + labelTop), QColor(0x37, 0x3e, 0x48), 6));
    QVERIFY(near(image.pixelColor(none.topLeft() + labelTop), QColor(0x3f, 0x45, 0x50), 6));
    QVERIFY(near(image.pixelColor(own.topLeft() + QPoint(64, 45)), QColor(0x37, 0x3e, 0x48), 6));
    // The view's own background between the cells.
    const QColor background = image.pixelColor(own.topRight() + QPoint(2, 60));
    QCOMPARE(image.pixelColor(own.topLeft() + QPoint(0, 64)), background);
    QCOMPARE(image.pixelColor(own.topLeft() + QPoint(64, 64)), background);
    QVERIFY(image.pixelColor(own.topLeft() + QPoint(4, 64)) != background);
}

// A label too long for its box is drawn as its middle-elided form.
void TestIconPanel::longLabelElidedInTheMiddle()
{
    const QString longName = QStringLiteral("the first half of it and then the second half");
    IconPanel panel;
    panel.setValues({longName}, {});
    QVERIFY(showPanel(panel));
    const QImage drawn = renderView(panel);
    const QString elided = panel.view()->fontMetrics().elidedText(longName, Qt::ElideMiddle, 65);
    QVERIFY(elided.contains(QChar(0x2026)));
    QVERIFY(elided.startsWith(QStringLiteral("th")));
    QVERIFY(elided.endsWith(QStringLiteral("lf")));
    panel.setValues({elided}, {});
    QCOMPARE(renderView(panel), drawn);
}

void TestIconPanel::lockHidesItsSpacer()
{
    IconPanel panel;
    auto *spacer = panel.findChild<QLabel *>(QStringLiteral("spacer"));
    auto *lockButton = panel.findChild<QPushButton *>(QStringLiteral("lock_button"));
    QVERIFY(spacer && lockButton);
    QVERIFY(panel.locked());
    PanelLog log(&panel);
    QTest::mouseClick(lockButton, Qt::LeftButton);
    QCOMPARE(log.lines, QStringList {"lock false"});
    panel.showLockIcon(false);
    QVERIFY(lockButton->isHidden() && spacer->isHidden());
    panel.showLockIcon(true);
    QVERIFY(!lockButton->isHidden() && !spacer->isHidden());
}

void TestIconPanel::renameInPlace()
{
    IconPanel panel;
    panel.setEditable(true);
    panel.setValues({"a", "b"}, {flat(Qt::red), flat(Qt::blue)});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    doubleClick(panel, inLabel(panel, 1));
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = panel.view()->findChild<QLineEdit *>()));
    QVERIFY(!editor->accessibleName().isEmpty());
    // Over the label, below the picture.
    QCOMPARE(editor->geometry().top(), cell(panel, 1).top() + 45);
    QVERIFY(editor->geometry().width() <= 65);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("bee"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once the key is handled.
    QTRY_COMPARE(log.lines, QStringList {"changed 1 bee"});
}

// The editor commits as the panel goes; the panel is gone by then and says nothing.
void TestIconPanel::closedWhileEditing()
{
    auto panel = std::make_unique<IconPanel>();
    panel->setEditable(true);
    panel->setValues({"a"}, {});
    QVERIFY(showPanel(*panel));
    PanelLog log(panel.get());
    doubleClick(*panel, inLabel(*panel, 0));
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = panel->view()->findChild<QLineEdit *>()));
    QTest::keyClicks(editor, QStringLiteral("bc"));
    panel.reset();
    QVERIFY(log.lines.isEmpty());
}

void TestIconPanel::addThroughEmptyCell()
{
    IconPanel panel;
    panel.setEditable(true);
    panel.setValues({"a"}, {});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    doubleClick(panel, inLabel(panel, 1));
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = panel.view()->findChild<QLineEdit *>()));
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(log.lines, QStringList {"added new"});
    // Rebuilt once the model has finished emitting: a new empty cell waits at the end.
    QTRY_COMPARE(panel.view()->model()->rowCount(), 3);
    QCOMPARE(panel.view()->model()->index(1, 0).data().toString(), QStringLiteral("new"));
}

void TestIconPanel::pictureFromDialog_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("file"); // empty: the dialog cancelled
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("value's picture replaced") << 0 << "new.png" << QStringList {"picture 0"};
    QTest::newRow("empty cell adds the base name") << 2 << "a.b.png" << QStringList {"added a"};
    QTest::newRow("cancelled") << 0 << "" << QStringList();
    QTest::newRow("no picture") << 2 << "notes.txt" << QStringList();
}

// A double click on a cell's picture asks for a file through the modal calls.
void TestIconPanel::pictureFromDialog()
{
    QFETCH(int, row);
    QFETCH(QString, file);
    QFETCH(QStringList, emitted);

    QTemporaryDir dir;
    QVERIFY(!savePicture(dir, QStringLiteral("new.png"), Qt::green).isEmpty());
    QVERIFY(!savePicture(dir, QStringLiteral("a.b.png"), Qt::green).isEmpty());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "not a picture"));
    ScriptedModalCalls calls;
    calls.fileNext(file.isEmpty() ? QString() : dir.filePath(file));
    IconPanel panel;
    panel.setModalCalls(&calls);
    panel.setEditable(true);
    panel.setValues({"a", "b"}, {flat(Qt::red), QPixmap()});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    doubleClick(panel, inPicture(panel, row));
    QCOMPARE(calls.fileDialogs().size(), 1);
    QCOMPARE(calls.fileDialogs().at(0).value(0), QStringLiteral("Open File"));
    QCOMPARE(calls.fileDialogs().at(0).value(2), QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    // Read in the background, and taken when it comes.
    QTRY_VERIFY(!panel.isReading());
    QCOMPARE(log.lines, emitted);
    QCOMPARE(panel.notice(),
        file == QLatin1String("notes.txt") ? QStringLiteral("notes.txt holds no picture that can be shown.")
                                           : QString());
    QVERIFY(!panel.view()->findChild<QLineEdit *>());
    if (!emitted.isEmpty()) {
        // The new picture shows once the model is rebuilt.
        QTRY_COMPARE(qvariant_cast<QPixmap>(panel.view()->model()->index(row, 0).data(Qt::DecorationRole))
                         .toImage()
                         .pixelColor(0, 0),
            QColor(Qt::green));
    }
}

void TestIconPanel::oneDialogAtATime()
{
    ReenteringCalls calls;
    IconPanel panel;
    calls.view = panel.view();
    panel.setModalCalls(&calls);
    panel.setEditable(true);
    panel.setValues({"a"}, {});
    QVERIFY(showPanel(panel));
    doubleClick(panel, inPicture(panel, 0));
    QCOMPARE(calls.asked, 1);
    // And the next request is answered again.
    doubleClick(panel, inPicture(panel, 0));
    QCOMPARE(calls.asked, 2);
}

void TestIconPanel::deleteKey()
{
    IconPanel panel;
    panel.setEditable(true);
    panel.setValues({"a", "b", "c"}, {});
    QVERIFY(showPanel(panel));
    panel.activateWindow();
    IconPanelView *view = panel.view();
    view->setFocus();
    PanelLog log(&panel);
    view->setCurrentIndex(view->model()->index(3, 0));
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(log.lines.isEmpty());
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(log.lines, QStringList {"removed 1"});
    QTRY_COMPARE(view->model()->rowCount(), 3);
    QCOMPARE(view->model()->index(1, 0).data().toString(), QStringLiteral("c"));

    // Not editable: Delete removes nothing.
    panel.setEditable(false);
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(panel.itemCount(), 2);
}

void TestIconPanel::droppedPictures_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("notice"); // what the panel tells afterwards
    QTest::addColumn<bool>("noSvgProgram");

    const QString none;
    QTest::newRow("complete base name") << QStringList {"a.b.png"} << QStringList {"added a.b"} << false << none
                                        << false;
    QTest::newRow("name already a value") << QStringList {"b.png"} << QStringList() << false << none << false;
    QTest::newRow("two at once") << QStringList {"x.png", "y.jpg"} << QStringList {"added x", "added y"} << false
                                 << none << false;
    QTest::newRow("not a picture") << QStringList {"notes.txt"} << QStringList() << false
                                   << "notes.txt holds no picture that can be shown." << false;
    QTest::newRow("a folder") << QStringList {"folder"} << QStringList() << false
                              << "folder holds no picture that can be shown." << false;
    QTest::newRow("two refused, one taken") << QStringList {"notes.txt", "x.png", "folder"} << QStringList {"added x"}
                                            << false << "2 of the files hold no picture that can be shown." << false;
    // Refused from its header, before gigabytes are decoded.
    QTest::newRow("declares 30000 x 30000")
        << QStringList {"huge.jpg"} << QStringList() << true << "huge.jpg holds no picture that can be shown." << false;
    // An SVG left undrawn is told as such.
    QTest::newRow("an SVG without its drawing program")
        << QStringList {"icon.svg"} << QStringList() << true
        << "icon.svg is an SVG picture, and the program that draws SVG pictures is missing or does not start." << true;
    // One the XML bounds refuse, with their sentence.
    const QVector<HostileXml::Form> refused = HostileXml::refusedWhole(HostileSvg::blueDeclaringUtf8(), "svg");
    for (int i = 0; i < refused.size(); ++i) {
        const QString name = QStringLiteral("refused%1.svg").arg(i);
        QTest::addRow("an SVG, %s", qPrintable(refused.at(i).name))
            << QStringList {name} << QStringList() << true << name + " was refused: " + refused.at(i).refusal << false;
    }
}

void TestIconPanel::droppedPictures()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, emitted);
    QFETCH(bool, warned);
    QFETCH(QString, notice);
    QFETCH(bool, noSvgProgram);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("icon.svg")), HostileSvg::blueUnder(QByteArray())));
    const QVector<HostileXml::Form> refused = HostileXml::refusedWhole(HostileSvg::blueDeclaringUtf8(), "svg");
    for (int i = 0; i < refused.size(); ++i)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("refused%1.svg").arg(i)), refused.at(i).bytes));
    if (noSvgProgram)
        SvgChild::setProgram(dir.filePath(QStringLiteral("missing")));
    const auto restored = qScopeGuard([] { SvgChild::setProgram(QString()); });
    for (const char *name : {"a.b.png", "b.png", "x.png"})
        QVERIFY(!savePicture(dir, QString::fromLatin1(name), Qt::green).isEmpty());
    QImage jpeg(8, 8, QImage::Format_RGB32);
    jpeg.fill(Qt::yellow);
    QVERIFY(jpeg.save(dir.filePath(QStringLiteral("y.jpg")), "JPG"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "text"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("huge.jpg")), HostilePictures::jpegDeclaring(QSize(30000, 30000))));

    IconPanel panel;
    panel.setEditable(true);
    panel.setValues({"a", "b"}, {});
    PanelLog log(&panel);
    QStringList paths;
    for (const QString &file : files)
        paths << dir.filePath(file);
    const auto mime = fileDrag(paths);
    MessageCapture capture;
    QVERIFY(WidgetEvents::dragEnter(&panel, QPoint(2, 2), mime.get(), Qt::CopyAction));
    WidgetEvents::drop(&panel, QPoint(2, 2), mime.get(), Qt::CopyAction);
    QTRY_VERIFY(!panel.isReading());
    QCOMPARE(log.lines, emitted);
    QCOMPARE(!capture.warnings().filter(QStringLiteral("picture refused")).isEmpty(), warned);
    QCOMPARE(panel.notice(), notice);
    QTRY_COMPARE(panel.view()->model()->rowCount(), 2 + emitted.size() + 1);
}

// The drop returns at once: while the read is held the panel says so and has taken nothing;
// once it comes the picture is a new value and the word goes.
void TestIconPanel::droppedPicturesReadInTheBackground()
{
    QTemporaryDir dir;
    const QString path = savePicture(dir, QStringLiteral("x.png"), Qt::green);
    QVERIFY(!path.isEmpty());
    HeldReads held;
    IconPanel panel;
    panel.setEditable(true);
    panel.setValues({"a"}, {});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    QSignalSpy finished(&panel, &IconPanel::readFinished);
    drop(panel, {path});
    QTRY_COMPARE(held.started(), 1);
    QVERIFY(panel.isReading());
    QCOMPARE(panel.notice(), QStringLiteral("Reading the picture…"));
    auto *notice = panel.findChild<QLabel *>(QStringLiteral("notice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    QVERIFY(!notice->accessibleName().isEmpty());
    QVERIFY(panel.rect().contains(notice->geometry()));
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(finished.count(), 0);

    held.release();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!panel.isReading());
    QCOMPARE(log.lines, QStringList {"added x"});
    QCOMPARE(panel.notice(), QString());
    QVERIFY(notice->isHidden());
    QTRY_COMPARE(
        qvariant_cast<QPixmap>(panel.view()->model()->index(1, 0).data(Qt::DecorationRole)).toImage().pixelColor(0, 0),
        QColor(Qt::green));
}

// Drops and a picture from the dialog while a read is held are taken after it, in their order.
void TestIconPanel::readsComeInTheirOrder()
{
    QTemporaryDir dir;
    for (const char *name : {"x.png", "y.png", "z.png", "new.png"})
        QVERIFY(!savePicture(dir, QString::fromLatin1(name), Qt::green).isEmpty());
    HeldReads held;
    ScriptedModalCalls calls;
    calls.fileNext(dir.filePath(QStringLiteral("new.png")));
    IconPanel panel;
    panel.setModalCalls(&calls);
    panel.setEditable(true);
    panel.setValues({"a", "b"}, {});
    QVERIFY(showPanel(panel));
    PanelLog log(&panel);
    QSignalSpy finished(&panel, &IconPanel::readFinished);
    drop(panel, {dir.filePath(QStringLiteral("x.png"))});
    QTRY_COMPARE(held.started(), 1);
    drop(panel, {dir.filePath(QStringLiteral("y.png")), dir.filePath(QStringLiteral("z.png"))});
    doubleClick(panel, inPicture(panel, 1));
    QCOMPARE(calls.fileDialogs().size(), 1);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(panel.notice(), QStringLiteral("Reading the picture…"));

    held.release();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(log.lines, (QStringList {"added x", "added y", "added z", "picture 1"}));
    QCOMPARE(panel.notice(), QString());
    QTRY_COMPARE(panel.view()->model()->rowCount(), 6);
}

// New values from the caller (another record shown) take none of the pictures read for the last.
void TestIconPanel::newValuesSupersedeARead()
{
    QTemporaryDir dir;
    const QString path = savePicture(dir, QStringLiteral("x.png"), Qt::green);
    QVERIFY(!path.isEmpty());
    HeldReads held;
    IconPanel panel;
    panel.setEditable(true);
    panel.setValues({"a"}, {});
    PanelLog log(&panel);
    QSignalSpy finished(&panel, &IconPanel::readFinished);
    drop(panel, {path});
    QTRY_COMPARE(held.started(), 1);
    panel.setValues({"c", "d"}, {});
    held.release();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(panel.notice(), QString());
    QTRY_COMPARE(panel.view()->model()->rowCount(), 3);
    QCOMPARE(panel.view()->model()->index(0, 0).data().toString(), QStringLiteral("c"));
}

// A panel closed while its read is held is not called back once the read ends.
void TestIconPanel::destroyedWhileReading()
{
    QTemporaryDir dir;
    const QString path = savePicture(dir, QStringLiteral("x.png"), Qt::green);
    QVERIFY(!path.isEmpty());
    HeldReads held;
    auto panel = std::make_unique<IconPanel>();
    panel->setEditable(true);
    panel->setValues({"a"}, {});
    drop(*panel, {path});
    QTRY_COMPARE(held.started(), 1);
    QVERIFY(panel->isReading());
    panel.reset();
    held.release();
    QVERIFY(Thread::backgroundPool()->waitForDone(30000));
    // What the read delivers is dropped with the panel's watcher.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestIconPanel)
#include "tst_icon_panel.moc"
