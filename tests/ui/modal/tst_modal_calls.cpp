// The real modal calls: the message box a widget asks for, shown as plain text, and the button
// the user pressed; and calls a test gives in their place.
#include "ScriptedModalCalls.h"

#include "ui/modal/ModalCalls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs the action on the message box once it is shown and modal.
void onceShown(const std::function<void(QMessageBox *)> &action)
{
    QTimer::singleShot(0, [action] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            action(box);
        else
            onceShown(action);
    });
}

} // namespace

class TestModalCalls : public QObject
{
    Q_OBJECT

private slots:
    void realBoxIsPlainText();
    void realBoxAnswers_data();
    void realBoxAnswers();
    void givenCallsTakeOver();
};

void TestModalCalls::realBoxIsPlainText()
{
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    onceShown([&](QMessageBox *box) {
        shownText = box->text();
        format = box->textFormat();
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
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
    QTest::newRow("escape on yes and no") << yesNo << 0 << int(QMessageBox::No);
    QTest::newRow("ok") << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    QTest::newRow("escape on ok") << int(QMessageBox::Ok) << 0 << int(QMessageBox::Ok);
}

void TestModalCalls::realBoxAnswers()
{
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    onceShown([press](QMessageBox *box) {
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
    QCOMPARE(ModalCalls::orReal(nullptr), ModalCalls::real());
    ScriptedModalCalls calls;
    QCOMPARE(ModalCalls::orReal(&calls), &calls);
    calls.answerNext(QMessageBox::Yes);
    QCOMPARE(ModalCalls::warning(&calls, nullptr, "T", "Text", QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
    // Unscripted: answered as Escape would be, and reported.
    QCOMPARE(ModalCalls::warning(&calls, nullptr, "T", "Again", QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    QCOMPARE(calls.boxes().size(), 2);
    QCOMPARE(calls.boxes().at(1).text, QStringLiteral("Again"));
    QCOMPARE(calls.boxes().at(1).icon, QMessageBox::Warning);
    QCOMPARE(calls.unexpected().size(), 1);

    QObject source;
    QDrag drag(&source);
    drag.setMimeData(new QMimeData);
    QString seen;
    calls.dragNext([&](QDrag *given) {
        seen = given == &drag ? QStringLiteral("this drag") : QStringLiteral("another");
        return Qt::CopyAction;
    });
    QCOMPARE(ModalCalls::orReal(&calls)->drag(&drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction), Qt::CopyAction);
    QCOMPARE(seen, QStringLiteral("this drag"));
    QCOMPARE(calls.drags(), 1);
    QCOMPARE(calls.pending(), 0);
}

QTEST_MAIN(TestModalCalls)
#include "tst_modal_calls.moc"
