#include "ui/widgets/WrappingTextEdit.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

enum class KeyRoute {
    MoveFocus,
    NewLine,
    Commit,
    Edit,
};

KeyRoute routeOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KeyRoute::MoveFocus;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only Control makes a new line: Shift+Return ends the entry like Return.
        return event->modifiers() & Qt::ControlModifier ? KeyRoute::NewLine : KeyRoute::Commit;
    default:
        return KeyRoute::Edit;
    }
}

// The key as a plain Return or Enter, which the text edit turns into a new paragraph.
QKeyEvent plainKey(const QKeyEvent *event)
{
    return QKeyEvent(event->type(), event->key(), Qt::NoModifier, QString(), false, 1);
}

// Whether the focus went to a popup of the edit itself (its context menu): the user has not
// left the entry, as a line edit has not when its own menu opens. Committing there would end
// the log entry being typed and start another with what the menu pastes.
bool ownPopupOpened(const QWidget *edit, const QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason)
        return false;
    const QWidget *popup = QApplication::activePopupWidget();
    const QWidget *owner = popup ? popup->parentWidget() : nullptr;
    return owner && (owner == edit || edit->isAncestorOf(owner));
}

} // namespace

WrappingTextEdit::WrappingTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAccessibleName(tr("Text"));
}

void WrappingTextEdit::setText(const QString &text)
{
    m_committed = text;
    setPlainText(text);
}

void WrappingTextEdit::keyPressEvent(QKeyEvent *event)
{
    switch (routeOf(event)) {
    case KeyRoute::MoveFocus:
        // Left unaccepted, the key travels to the parent, which moves the focus on.
        QWidget::keyPressEvent(event);
        break;
    case KeyRoute::NewLine: {
        QKeyEvent plain = plainKey(event);
        QTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        break;
    }
    case KeyRoute::Commit:
        event->accept();
        m_committed = toPlainText().trimmed();
        emit editingFinished();
        break;
    case KeyRoute::Edit:
        QTextEdit::keyPressEvent(event);
        break;
    }
}

void WrappingTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    if (ownPopupOpened(this, event))
        return;
    const QString text = toPlainText().trimmed();
    if (text == m_committed)
        return;
    m_committed = text;
    emit editingFinished();
}

YetAnotherWrappingTextEdit::YetAnotherWrappingTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAccessibleName(tr("Text"));
}

void YetAnotherWrappingTextEdit::setText(const QString &text)
{
    m_committed = text;
    setPlainText(text);
}

void YetAnotherWrappingTextEdit::keyPressEvent(QKeyEvent *event)
{
    switch (routeOf(event)) {
    case KeyRoute::MoveFocus:
        QWidget::keyPressEvent(event);
        break;
    case KeyRoute::NewLine: {
        QKeyEvent plain = plainKey(event);
        QTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        break;
    }
    case KeyRoute::Commit:
        event->accept();
        m_committed = toPlainText().trimmed();
        emit editingFinished();
        break;
    case KeyRoute::Edit:
        QTextEdit::keyPressEvent(event);
        break;
    }
}
