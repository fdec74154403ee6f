// The roads a user takes through the text entries, in real windows (run under Xvfb): typing a
// log entry into the logging text entry and pressing Return, with a new line and the entry's
// context menu on the way; and searching a long text with the find bar.
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The logging form as the main window builds it: the tabs over the text entry, and the main
// window's part in the road of a log entry: the first keystroke after an empty text starts an
// entry, Return gives it the typed text and empties the entry for the next one.
class LoggingWindow : public QWidget
{
public:
    LoggingWindow()
    {
        resize(500, 348);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *tabs = new QTabWidget(this);
        tabs->addTab(new QLineEdit, QStringLiteral("Log"));
        layout->addWidget(tabs, 1);
        text = new WrappingTextEdit(this);
        text->setObjectName(QStringLiteral("loggingText"));
        text->setMaximumHeight(50);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(text);
        connect(text, &QTextEdit::textChanged, this, [this] {
            const QString now = text->toPlainText();
            if (last.isEmpty() && !now.isEmpty())
                ++started;
            last = now;
        });
        connect(text, &WrappingTextEdit::editingFinished, this, [this] {
            const QString typed = text->toPlainText();
            if (typed.isEmpty())
                return;
            comments.append(typed);
            text->setText(QString());
        });
    }

    WrappingTextEdit *text;
    QString last;
    int started = 0;
    QStringList comments;
};

bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

int greenPixels(const QImage &image)
{
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            if (QColor(rgb.pixel(x, y)) == QColor(0x00, 0xff, 0x00))
                ++count;
        }
    }
    return count;
}

} // namespace

class TestTextWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeALogEntry();
    void searchALongText();
};

void TestTextWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void TestTextWindows::typeALogEntry()
{
    LoggingWindow window;
    QVERIFY(showActive(&window));
    QTest::mouseClick(window.text->viewport(), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), window.text);

    type(QStringLiteral("Goal by number 9 "));
    QCOMPARE(window.started, 1);
    press(Qt::Key_Return);
    QCOMPARE(window.comments, QStringList {QStringLiteral("Goal by number 9 ")});
    QVERIFY(window.text->toPlainText().isEmpty());
    QCOMPARE(window.text->committedText(), QString());
    QCOMPARE(QApplication::focusWidget(), window.text);

    // A second entry over two lines, from the keypad's Enter.
    type(QStringLiteral("Corner"));
    press(Qt::Key_Return, Qt::ControlModifier);
    type(QStringLiteral("kick"));
    QCOMPARE(window.comments.size(), 1);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(window.started, 2);
    QCOMPARE(window.comments.last(), QStringLiteral("Corner\nkick"));

    // The entry's own context menu opened and closed on the way is no end of the entry.
    type(QStringLiteral("Save"));
    QWidget *viewport = window.text->viewport();
    const QPoint at = viewport->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menuEvent);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(QApplication::focusWidget(), window.text);
    QCOMPARE(window.comments.size(), 2);
    type(QStringLiteral(" by the keeper"));
    press(Qt::Key_Return);
    QCOMPARE(window.started, 3);
    QCOMPARE(window.comments.last(), QStringLiteral("Save by the keeper"));

    // Tab leaves the entry, empty now, without a commit.
    press(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != window.text);
    QCOMPARE(window.comments.size(), 3);
}

void TestTextWindows::searchALongText()
{
    SearchableTextEdit editor;
    editor.resize(400, 300);
    QString text;
    for (int line = 0; line < 40; ++line)
        text += QStringLiteral("Line %1: the ball goes wide. ").arg(line) + (line % 10 == 3 ? "GOAL!\n" : "\n");
    editor.setText(text);
    QVERIFY(showActive(&editor));
    QTest::mouseClick(editor.textEdit()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(QApplication::focusWidget(), editor.textEdit());

    press(Qt::Key_F, Qt::ControlModifier);
    auto *field = editor.findChild<QLineEdit *>();
    auto *count = editor.findChild<QLabel *>();
    QTRY_VERIFY(field->isVisible());
    QCOMPARE(QApplication::focusWidget(), field);
    type(QStringLiteral("goal!"));
    QCOMPARE(count->text(), QStringLiteral("4 results found"));
    QVERIFY(count->isVisible());
    QCOMPARE(editor.toText(), text);

    // The first match is on screen and marked.
    QTRY_VERIFY(greenPixels(editor.textEdit()->viewport()->grab().toImage()) > 0);

    press(Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor.textEdit()->textCursor().selectedText(), QStringLiteral("GOAL!"));
    QCOMPARE(editor.textEdit()->textCursor().selectionStart(), text.indexOf(QStringLiteral("GOAL!"), 200));

    for (QPushButton *button : editor.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("x"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(field->isHidden());
    QCOMPARE(editor.toText(), text);
}

QTEST_MAIN(TestTextWindows)
#include "tst_text_windows.moc"
