// The token template editor and the chip row in real windows (run under Xvfb), driven through the
// window as the window system delivers input: a template composed with the add and remove
// buttons, typed properties, a type chosen in the type list and a chip dragged over another; and
// a name filled in by typing into the chips; a list token's values and a time format set in the
// panel.
#include "FixtureResources.h"
#include "RealWindows.h"
#include "TokensTestSupport.h"

#include "ui/tokens/StringTokenListWidget.h"
#include "ui/tokens/StringTokenPropertiesWidget.h"
#include "ui/tokens/StringTokensEditor.h"
#include "ui/widgets/DragArea.h"
#include "ui/widgets/ImageButton.h"

#include <QAbstractItemView>
#include <QDate>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

using namespace TokensTest;

namespace {

StringTokenWidget *chipAt(StringTokenListWidget *list, int index)
{
    return qobject_cast<StringTokenWidget *>(list->dragArea()->item(index));
}

} // namespace

class TestTokensWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void composeATemplate();
    void fillInAName();
    void listAndTimeProperties();
};

void TestTokensWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestTokensWindows::composeATemplate()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new StringTokensEditor(StringToken::allTokenTypes(), &window);
    layout->addWidget(editor);
    editor->setTokens({});
    window.resize(520, 260);
    QVERIFY(RealWindows::showActive(&window));
    QSignalSpy changed(editor, &StringTokensEditor::tokensChanged);
    StringTokenListWidget *list = editor->tokenList();
    const auto &form = editor->propertiesPanel()->form();

    // Two labels added; the second is selected and shown.
    RealWindows::click(editor->addButton());
    RealWindows::click(editor->addButton());
    QTRY_COMPARE(list->count(), 2);
    QTRY_VERIFY(form.lineEdit_fixed_text->isVisible());
    QCOMPARE(form.lineEdit_fixed_text->text(), "LABEL 2");

    // Its text typed in the panel.
    RealWindows::click(form.lineEdit_fixed_text);
    QTRY_VERIFY(form.lineEdit_fixed_text->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    RealWindows::type(&window, "-CAM");
    QTRY_COMPARE(shown(*chipAt(list, 1)), "-CAM");

    // The first chip becomes a number, chosen in the type list with the keys.
    RealWindows::click(chipAt(list, 0)->label());
    QTRY_COMPARE(list->currentIndex(), 0);
    RealWindows::click(form.comboBox_TokenType);
    QAbstractItemView *types = form.comboBox_TokenType->view();
    QTRY_VERIFY(types->isVisible());
    QWindow *popup = types->window()->windowHandle();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_VERIFY(!types->isVisible());
    QTRY_COMPARE(list->token(0).insertType(), StringToken::Number);
    QCOMPARE(shown(*chipAt(list, 0)), "0");
    QTRY_VERIFY(form.spinBox_padding->isVisible());

    // The label chip dragged before the number: press on its label, move past the number's middle.
    QWidget *label = chipAt(list, 1)->label();
    QWidget *number = chipAt(list, 0);
    const QPoint from = RealWindows::inWindow(label, label->rect().center());
    const QPoint to = RealWindows::inWindow(number, QPoint(number->width() / 4, number->height() / 2));
    const int before = changed.count();
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window.windowHandle(), from - QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseMove(window.windowHandle(), to);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, to);
    QTRY_VERIFY(changed.count() > before);
    QCOMPARE(list->text(), "-CAM0");

    // And removed again: the last chip left is selected.
    RealWindows::click(editor->removeButton());
    QTRY_COMPARE(list->count(), 1);
    QCOMPARE(list->currentIndex(), 0);
    RealWindows::click(editor->removeButton());
    QTRY_COMPARE(list->count(), 0);
    QTRY_VERIFY(!editor->removeButton()->isEnabled());
    QVERIFY(editor->propertiesPanel()->isHidden());
}

void TestTokensWindows::fillInAName()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new StringTokenListWidget(&window);
    layout->addWidget(list);
    list->setTokens(
        {StringToken::fixedText("CAM-"), StringToken::freeText(QString()), StringToken::number(1, 99, 2, 1)});
    window.resize(420, 80);
    QVERIFY(RealWindows::showActive(&window));
    QSignalSpy edited(list, &StringTokenListWidget::textEdited);
    QCOMPARE(list->text(), "CAM-01");

    QLineEdit *text = chipAt(list, 1)->lineEdit();
    RealWindows::click(text);
    QTRY_VERIFY(text->hasFocus());
    RealWindows::type(&window, " Goal ");
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), "CAM-Goal01");

    QSpinBox *spin = chipAt(list, 2)->spinBox();
    RealWindows::click(spin);
    QTRY_VERIFY(spin->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    QTRY_COMPARE(edited.count(), 2);
    QCOMPARE(list->text(), "CAM-Goal02");
}

// A list token's values typed in the panel and one chosen in its chip; a time token's format
// chosen from the panel's list.
void TestTokensWindows::listAndTimeProperties()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new StringTokensEditor(StringToken::allTokenTypes(), &window);
    layout->addWidget(editor);
    editor->setTokens({StringToken::allowedValues({"Home"}, QString()), StringToken::time("yy")});
    window.resize(560, 260);
    QVERIFY(RealWindows::showActive(&window));
    StringTokenListWidget *list = editor->tokenList();
    const auto &form = editor->propertiesPanel()->form();

    // A chip is selected by a press beside its editor, on the strip under it.
    const auto select = [&](int index) {
        QWidget *chip = chipAt(list, index);
        RealWindows::click(chip, QPoint(chip->width() / 2, chip->height() - 4));
    };
    select(0);
    QTRY_COMPARE(list->currentIndex(), 0);
    QTRY_VERIFY(form.lineEdit_allowed_values->isVisible());
    RealWindows::click(form.lineEdit_allowed_values);
    QTRY_VERIFY(form.lineEdit_allowed_values->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_End);
    RealWindows::type(&window, ",Away");
    QTRY_COMPARE(list->token(0).allowedValues(), (QStringList {"Home", "Away"}));

    // The value chosen in the chip's own list with the keys.
    QComboBox *choice = chipAt(list, 0)->comboBox();
    QVERIFY(choice);
    QCOMPARE(choice->count(), 2);
    RealWindows::click(choice);
    QTRY_VERIFY(choice->view()->isVisible());
    QWindow *popup = choice->view()->window()->windowHandle();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_COMPARE(list->token(0).value(), "Away");

    // The time chip takes the format chosen in the panel.
    select(1);
    QTRY_COMPARE(list->currentIndex(), 1);
    QTRY_VERIFY(form.comboBox_time->isVisible());
    QCOMPARE(form.comboBox_time->currentData().toString(), "yy");
    RealWindows::click(form.comboBox_time);
    QTRY_VERIFY(form.comboBox_time->view()->isVisible());
    popup = form.comboBox_time->view()->window()->windowHandle();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_COMPARE(list->token(1).format(), "yyyy");
    QCOMPARE(shown(*chipAt(list, 1)), QDate::currentDate().toString("yyyy"));
}

QTEST_MAIN(TestTokensWindows)
#include "tst_tokens_windows.moc"
