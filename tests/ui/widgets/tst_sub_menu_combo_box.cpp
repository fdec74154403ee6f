// The sub-menu combo box: its popup is a menu of the model's whole tree, a chosen leaf becomes
// the current item among its siblings, an item gone while the menu was open is found again by
// its text, and the copy key copies the highlighted entry.
#include "ui/modal/ModalCalls.h"
#include "ui/widgets/SubMenuComboBox.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>

namespace {

// Answers the menu by a path of entry texts ("Sports/Football/Goal"), walking the sub-menus; an
// empty path dismisses it. What the test wants done while the menu is open runs first.
class PathMenuCalls : public ModalCalls
{
public:
    QAction *menu(QMenu *menu, const QPoint &globalPosition) override
    {
        shownAt = globalPosition;
        width = menu->width();
        ++menus;
        topTexts.clear();
        for (QAction *action : menu->actions())
            topTexts << action->text();
        if (whileOpen)
            whileOpen(menu);
        QMenu *level = menu;
        QAction *found = nullptr;
        for (const QString &part : path.split('/', Qt::SkipEmptyParts)) {
            found = nullptr;
            for (QAction *action : level->actions()) {
                if (action->text() == part)
                    found = action;
            }
            if (!found)
                return nullptr;
            if (found->menu())
                level = found->menu();
        }
        return found && !found->menu() ? found : nullptr;
    }

    QString path;
    std::function<void(QMenu *)> whileOpen;
    QPoint shownAt;
    int width = 0;
    int menus = 0;
    QStringList topTexts;
};

QStandardItem *branch(const QString &text, const QStringList &leaves)
{
    auto *item = new QStandardItem(text);
    for (const QString &leaf : leaves)
        item->appendRow(new QStandardItem(leaf));
    return item;
}

// Sports / Football / {Goal, Corner}, Sports / Tennis, News, Weather / {Rain, Goal}.
void fill(QStandardItemModel &model)
{
    auto *sports = new QStandardItem("Sports");
    sports->appendRow(branch("Football", {"Goal", "Corner"}));
    sports->appendRow(new QStandardItem("Tennis"));
    model.appendRow(sports);
    model.appendRow(new QStandardItem("News"));
    model.appendRow(branch("Weather", {"Rain", "Goal"}));
}

// A box over the tree above (or an empty model), whose menus the calls answer.
struct Box
{
    explicit Box(bool filled = true)
    {
        if (filled)
            fill(model);
        box.setModel(&model);
        box.setModalCalls(&calls);
    }

    QStandardItemModel model;
    SubMenuComboBox box;
    PathMenuCalls calls;
    QSignalSpy activated {&box, QOverload<int>::of(&QComboBox::activated)};
};

} // namespace

class TestSubMenuComboBox : public QObject
{
    Q_OBJECT

private slots:
    void chooseALeafDeepDown();
    void sameTextInTwoBranches();
    void menuOfTheWholeTree();
    void dismissing();
    void emptyModel();
    void itemGoneWhileOpen();
    void copyKey();
};

void TestSubMenuComboBox::chooseALeafDeepDown()
{
    Box fixture;
    auto &[model, box, calls, activated] = fixture;

    calls.path = "Sports/Football/Corner";
    box.showPopup();
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 1);
    QCOMPARE(box.currentText(), "Corner");
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(0), "Goal");
    QCOMPARE(box.rootModelIndex().data().toString(), "Football");
    QCOMPARE(box.menu(), nullptr);

    // A branch's own entry is never chosen.
    calls.path = "Sports";
    box.showPopup();
    QCOMPARE(activated.count(), 1);
    QCOMPARE(box.currentText(), "Corner");

    // A top-level leaf brings the box back to the top.
    calls.path = "News";
    box.showPopup();
    QCOMPARE(activated.count(), 2);
    QCOMPARE(box.currentText(), "News");
    QVERIFY(!box.rootModelIndex().isValid());
}

void TestSubMenuComboBox::sameTextInTwoBranches()
{
    Box fixture;
    auto &[model, box, calls, activated] = fixture;

    calls.path = "Weather/Goal";
    box.showPopup();
    QCOMPARE(box.rootModelIndex().data().toString(), "Weather");
    QCOMPARE(box.currentIndex(), 1);

    calls.path = "Sports/Football/Goal";
    box.showPopup();
    QCOMPARE(box.rootModelIndex().data().toString(), "Football");
    QCOMPARE(box.currentIndex(), 0);
}

void TestSubMenuComboBox::menuOfTheWholeTree()
{
    Box fixture;
    auto &[model, box, calls, activated] = fixture;
    box.resize(180, 30);
    QMenu *seen = nullptr;
    QStringList sportsTexts;
    calls.whileOpen = [&](QMenu *menu) {
        seen = menu;
        // Structured bindings are not captured before C++20.
        QCOMPARE(fixture.box.menu(), menu);
        QMenu *sports = menu->actions().first()->menu();
        QVERIFY(sports);
        QCOMPARE(sports->title(), "Sports");
        for (QAction *action : sports->actions())
            sportsTexts << action->text();
    };
    // Offered from the top whatever the root.
    box.setRootModelIndex(model.index(2, 0));
    box.showPopup();
    QCOMPARE(calls.topTexts, QStringList({"Sports", "News", "Weather"}));
    QCOMPARE(sportsTexts, QStringList({"Football", "Tennis"}));
    QCOMPARE(calls.width, 180);
    QCOMPARE(calls.shownAt, box.mapToGlobal(QPoint(0, box.height() - 1)));

    // The menu goes once the popup ends.
    QPointer<QMenu> menu = seen;
    QVERIFY(!menu.isNull());
    QTRY_VERIFY(menu.isNull());
    box.hidePopup();
}

void TestSubMenuComboBox::dismissing()
{
    Box fixture;
    auto &[model, box, calls, activated] = fixture;
    box.setCurrentIndex(1);
    QSignalSpy current(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
    box.showPopup();
    QCOMPARE(calls.menus, 1);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(current.count(), 0);
    QCOMPARE(box.currentText(), "News");
}

void TestSubMenuComboBox::emptyModel()
{
    Box fixture(false);
    auto &[model, box, calls, activated] = fixture;
    calls.path = "Anything";
    box.showPopup();
    QVERIFY(calls.topTexts.isEmpty());
    QCOMPARE(activated.count(), 0);
}

// The chosen item went away: the first item of the same text, anywhere in the tree, takes its
// place; with none left nothing is chosen.
void TestSubMenuComboBox::itemGoneWhileOpen()
{
    Box fixture;
    auto &[model, box, calls, activated] = fixture;

    calls.path = "Weather/Goal";
    calls.whileOpen = [&](QMenu *) { fixture.model.item(2)->removeRow(1); };
    box.showPopup();
    QCOMPARE(activated.count(), 1);
    QCOMPARE(box.rootModelIndex().data().toString(), "Football");
    QCOMPARE(box.currentText(), "Goal");

    calls.path = "Weather/Rain";
    calls.whileOpen = [&](QMenu *) { fixture.model.item(2)->removeRow(0); };
    box.showPopup();
    QCOMPARE(activated.count(), 1);
    QCOMPARE(box.currentText(), "Goal");
}

void TestSubMenuComboBox::copyKey()
{
    Box fixture;
    SubMenuComboBox &box = fixture.box;
    QMenu *menu = box.buildMenu(nullptr, QModelIndex(), QString());
    QGuiApplication::clipboard()->setText("before");

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(copy.matches(QKeySequence::Copy));
    // Nothing highlighted: the key goes on.
    QVERIFY(!box.eventFilter(menu, &copy));
    QCOMPARE(QGuiApplication::clipboard()->text(), "before");

    menu->setActiveAction(menu->actions().at(1));
    QVERIFY(box.eventFilter(menu, &copy));
    QCOMPARE(QGuiApplication::clipboard()->text(), "News");

    // Other keys and other objects are not the filter's.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!box.eventFilter(menu, &other));
    QObject stranger;
    QVERIFY(!box.eventFilter(&stranger, &copy));
    delete menu;
}

QTEST_MAIN(TestSubMenuComboBox)
#include "tst_sub_menu_combo_box.moc"
