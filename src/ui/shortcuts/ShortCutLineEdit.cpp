/*
 * Turns key presses into the text of a key combination and reads that text back as the key; the
 * text is the only place the key is kept.
 */
#include "ui/shortcuts/ShortCutLineEdit.h"
#include "ui/shortcuts/KeySequences.h"

#include <QKeyEvent>

class ShortCutLineEdit::ShortCutLineEditPrivate : public QObject
{
public:
    explicit ShortCutLineEditPrivate(ShortCutLineEdit *owner)
        : QObject(owner)
        , q(owner)
    {
    }

    ShortCutLineEdit *q;
    QList<int> ignored;
};

ShortCutLineEdit::ShortCutLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , d(new ShortCutLineEditPrivate(this))
{
    setAccessibleName(tr("Key combination"));
    setAccessibleDescription(tr("Press the keys of the shortcut"));
}

ShortCutLineEdit::~ShortCutLineEdit() = default;

void ShortCutLineEdit::setSequence(const QKeySequence &sequence)
{
    setText(sequence.toString(QKeySequence::PortableText));
}

QKeySequence ShortCutLineEdit::sequence() const
{
    return KeySequences::parse(text(), QKeySequence::NativeText);
}

void ShortCutLineEdit::setIgnoreKeycodes(const QList<int> &keys)
{
    d->ignored = keys;
}

void ShortCutLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Accepted even when the key is ignored, so it does not travel on to the parent widget.
    event->accept();
    int key = event->key();
    // A modifier by itself counts as key 0, so only the modifier bits remain: holding Ctrl shows
    // "Ctrl+", and pressing K as well gives "Ctrl+K".
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt)
        key = 0;
    else if (d->ignored.contains(key))
        return;
    // A keypad digit reads as the digit of the main keyboard.
    const int combination = (key | int(event->modifiers())) & ~int(Qt::KeypadModifier);
    setText(QKeySequence(combination).toString(QKeySequence::NativeText));
}
