// The real modal calls: the message box a widget asks for, shown as plain text, and the button
// the user pressed; and calls a test gives in their place.
#include "ScriptedModalCalls.h"

#include "ui/modal/ModalCalls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs the action on the message box once it is shown and modal.
void onceShown(const std::function<void(QMessageBox *)> &action)
{
    // A zero timer fires only once an event loop runs, so the action has to be queued before the
    // blocking call that opens the box. If no message box is modal yet, the function queues itself
    // again and so polls once per pass of the loop. The action is captured by value because this
    // function returns long before it runs.
    QTimer::singleShot(0, [action] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            action(box);
        else
            onceShown(action);
    });
}

} // namespace

// The real calls block in a nested event loop, so their tests queue the user's part on a timer
// first and then make the call. The scripted calls answer at once from what was queued in them and
// need no timer.
class TestModalCalls : public QObject
{
    Q_OBJECT

private slots:
    void realBoxIsPlainText();
    void realBoxAnswers_data();
    void realBoxAnswers();
    void givenCallsTakeOver();
    void realMenuTriggersPick_data();
    void realMenuTriggersPick();
    void scriptedMenu_data();
    void scriptedMenu();
    void realDialogRuns();
    void scriptedFilesAndDialogs();
};

void TestModalCalls::realBoxIsPlainText()
{
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    // The values are copied out while the box is open, and the click comes last because it closes
    // the box and lets the call below return. Capturing locals by reference works since this
    // function is still waiting in that call when the action runs.
    onceShown([&](QMessageBox *box) {
        shownText = box->text();
        format = box->textFormat();
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    // The text looks like markup, which Qt::AutoText would render as rich text. text() gives back
    // the string as set in either format, so it is the check of textFormat() that shows the tags
    // appear literally.
    const QString text = QStringLiteral("<b>F7</b> is currently assigned to \"<i>Goal</i>\".\nReplace it?");
    const auto answer
        = ModalCalls::warning(nullptr, nullptr, QStringLiteral("In use"), text, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(answer, QMessageBox::No);
    QCOMPARE(shownText, text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(title, QStringLiteral("In use"));
}

// The button pressed, and Escape: the box's escape button.
void TestModalCalls::realBoxAnswers_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("yes") << yesNo << int(QMessageBox::Yes) << int(QMessageBox::Yes);
    QTest::newRow("no") << yesNo << int(QMessageBox::No) << int(QMessageBox::No);
    // A press of 0 stands for Escape. With Yes and No, Qt takes the one button with the No role as
    // the escape button, so the answer is No.
    QTest::newRow("escape on yes and no") << yesNo << 0 << int(QMessageBox::No);
    QTest::newRow("ok") << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    // A sole button is also the escape button, so Escape answers Ok here.
    QTest::newRow("escape on ok") << int(QMessageBox::Ok) << 0 << int(QMessageBox::Ok);
}

void TestModalCalls::realBoxAnswers()
{
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    onceShown([press](QMessageBox *box) {
        // Zero is QMessageBox::NoButton, so it cannot clash with a real button in the press
        // column.
        if (press)
            box->button(QMessageBox::StandardButton(press))->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    ModalCalls::MessageBox request;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("Question");
    request.text = QStringLiteral("Really?");
    request.buttons = QMessageBox::StandardButtons(buttons);
    QCOMPARE(int(ModalCalls::real()->messageBox(request)), answer);
}

void TestModalCalls::givenCallsTakeOver()
{
    // Comparing the pointers also requires real() to give the same object on both calls.
    QCOMPARE(ModalCalls::orReal(nullptr), ModalCalls::real());
    ScriptedModalCalls calls;
    QCOMPARE(ModalCalls::orReal(&calls), &calls);
    // One answer is queued for two boxes: the first takes Yes, the second finds nothing left.
    calls.answerNext(QMessageBox::Yes);
    QCOMPARE(ModalCalls::warning(&calls, nullptr, "T", "Text", QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
    // Unscripted: answered as Escape would be, and reported.
    QCOMPARE(ModalCalls::warning(&calls, nullptr, "T", "Again", QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    // Both boxes are recorded, the unscripted one included, while unexpected() counts just the
    // second.
    QCOMPARE(calls.boxes().size(), 2);
    QCOMPARE(calls.boxes().at(1).text, QStringLiteral("Again"));
    QCOMPARE(calls.boxes().at(1).icon, QMessageBox::Warning);
    QCOMPARE(calls.unexpected().size(), 1);

    QObject source;
    // The drag is declared after its source so that it is destroyed first and leaves the source's
    // children. The other way round, the source would delete an object on the stack.
    QDrag drag(&source);
    drag.setMimeData(new QMimeData);
    QString seen;
    // The function runs when drag() is called, in place of a real drag that would wait for the
    // mouse. Its return value becomes the drop action.
    calls.dragNext([&](QDrag *given) {
        seen = given == &drag ? QStringLiteral("this drag") : QStringLiteral("another");
        return Qt::CopyAction;
    });
    QCOMPARE(ModalCalls::orReal(&calls)->drag(&drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction), Qt::CopyAction);
    QCOMPARE(seen, QStringLiteral("this drag"));
    QCOMPARE(calls.drags(), 1);
    QCOMPARE(calls.pending(), 0);
}

// The real menu runs until the user picks (the action is triggered) or closes it.
void TestModalCalls::realMenuTriggersPick_data()
{
    QTest::addColumn<int>("pick"); // -1 closes with Escape
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
    QTest::newRow("closed") << -1;
}

void TestModalCalls::realMenuTriggersPick()
{
    QFETCH(int, pick);
    QMenu menu;
    QAction *first = menu.addAction(QStringLiteral("Explore"));
    QAction *second = menu.addAction(QStringLiteral("Open"));
    QSignalSpy firstSpy(first, &QAction::triggered);
    QSignalSpy secondSpy(second, &QAction::triggered);
    // The function is declared before it is assigned because its body names itself, to queue
    // another try while no popup is open.
    std::function<void()> act;
    act = [&] {
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!shown) {
            QTimer::singleShot(0, act);
            return;
        }
        if (pick < 0) {
            QTest::keyClick(shown, Qt::Key_Escape);
            return;
        }
        // Return triggers the highlighted action, so the pick is made active first. A pick of 1
        // highlights "Open", and then secondSpy counts one and firstSpy none.
        shown->setActiveAction(shown->actions().at(pick));
        QTest::keyClick(shown, Qt::Key_Return);
    };
    // Queued before the menu call, which does not return until the menu is closed.
    QTimer::singleShot(0, act);
    QAction *chosen = ModalCalls::real()->menu(&menu, QPoint(10, 10));
    QCOMPARE(chosen, pick < 0 ? nullptr : menu.actions().at(pick));
    QCOMPARE(firstSpy.count(), pick == 0 ? 1 : 0);
    QCOMPARE(secondSpy.count(), pick == 1 ? 1 : 0);
}

void TestModalCalls::scriptedMenu_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("chosen"); // empty for none
    QTest::addColumn<int>("unexpected");

    QTest::newRow("picked") << QStringList {QStringLiteral("Open")} << "Open" << 0;
    // Closing is an answer a test can script, so nothing is reported; the unscripted row also
    // chooses nothing but is reported once.
    QTest::newRow("closed") << QStringList {QString()} << "" << 0;
    // A text that matches no enabled action picks nothing and is reported. The entry is still used
    // up, as the check of pending() at the end holds for each row.
    QTest::newRow("not in the menu") << QStringList {QStringLiteral("Delete")} << "" << 1;
    QTest::newRow("disabled") << QStringList {QStringLiteral("Disabled")} << "" << 1;
    QTest::newRow("unscripted") << QStringList {} << "" << 1;
}

void TestModalCalls::scriptedMenu()
{
    QFETCH(QStringList, script);
    QFETCH(QString, chosen);
    QFETCH(int, unexpected);

    ScriptedModalCalls calls;
    // qAsConst keeps the range loop from detaching the list.
    for (const QString &text : qAsConst(script))
        calls.chooseNext(text);
    QMenu menu;
    QAction *explore = menu.addAction(QStringLiteral("Explore"));
    QAction *open = menu.addAction(QStringLiteral("Open"));
    menu.addAction(QStringLiteral("Disabled"))->setEnabled(false);
    QSignalSpy exploreSpy(explore, &QAction::triggered);
    QSignalSpy openSpy(open, &QAction::triggered);

    QAction *picked = ModalCalls::orReal(&calls)->menu(&menu, QPoint(3, 4));
    QCOMPARE(picked ? picked->text() : QString(), chosen);
    // The scripted menu has to trigger the chosen action as the real one does, since widgets may
    // act on the signal and not on the returned pointer.
    QCOMPARE(openSpy.count(), chosen == QLatin1String("Open") ? 1 : 0);
    QCOMPARE(exploreSpy.count(), 0);
    // One menu was shown, recorded as the texts of its actions, the disabled one included.
    const QList<QStringList> shown {{QStringLiteral("Explore"), QStringLiteral("Open"), QStringLiteral("Disabled")}};
    QCOMPARE(calls.menus(), shown);
    QCOMPARE(calls.menuPositions(), QList<QPoint> {QPoint(3, 4)});
    QCOMPARE(calls.unexpected().size(), unexpected);
    QCOMPARE(calls.pending(), 0);
}

// A dialog the widget made runs until the user closes it, and gives its result.
void TestModalCalls::realDialogRuns()
{
    QDialog dialog;
    // The result 7 is neither Accepted nor Rejected, so it shows that exec() hands on the dialog's
    // own number. With the dialog as context, the timer is dropped if the dialog goes first.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(7); });
    QCOMPARE(ModalCalls::real()->exec(&dialog), 7);
}

void TestModalCalls::scriptedFilesAndDialogs()
{
    ScriptedModalCalls calls;
    // Open and save dialogs draw from the same queue in the order of the calls: the path goes to
    // the open call, the empty name, a cancelled dialog, to the save call.
    calls.fileNext(QStringLiteral("/tmp/a b.csv"));
    calls.fileNext(QString());
    QCOMPARE(calls.openFileName(nullptr, "Import", "/home/", "*.*"), QStringLiteral("/tmp/a b.csv"));
    QCOMPARE(calls.saveFileName(nullptr, "Export", "/home/x.csv", "*.csv"), QString());
    QCOMPARE(
        calls.fileDialogs(), (QList<QStringList> {{"Import", "/home/", "*.*"}, {"Export", "/home/x.csv", "*.csv"}}));

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Shown"));
    QDialog *seen = nullptr;
    calls.dialogNext([&seen](QDialog *given) {
        seen = given;
        return int(QDialog::Accepted);
    });
    // The scripted exec() returns what the queued function gives, without running the dialog.
    QCOMPARE(calls.exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(seen, &dialog);
    QCOMPARE(calls.pending(), 0);
    // Checked before the unscripted calls below, which add two reports.
    QVERIFY(calls.unexpected().isEmpty());
    // Unscripted: cancelled, and reported.
    QCOMPARE(calls.openFileName(nullptr, "Import", "/", "*.*"), QString());
    QCOMPARE(calls.exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(calls.unexpected().size(), 2);
}

// QTEST_MAIN sets up the application object that the widgets need. The moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestModalCalls)
#include "tst_modal_calls.moc"
