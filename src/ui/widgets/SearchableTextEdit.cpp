/*
 * Gives two text edit widgets the same find bar and counts the matches shown in it. Each widget
 * creates its edit and then a FindBar, which lays out the field, the buttons, the edit and the
 * count label on the widget; the widget connects their signals to its slots and forwards the work
 * to the bar. Typing in the field renews marks and count, a change of the text asks for a new
 * count, and next and previous move the edit's selection before renewing both. The widgets differ
 * in what toggling the bar does to the marks, and the second also hands on focus and
 * editingFinished.
 */
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/Highlighter.h"
#include "ui/widgets/SearchableTextCount.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringMatcher>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

namespace SearchableText {

// Restarts one character after each match's start, not after its end: "ana" in "Banana" is found
// at 1, then from 2 at 3, then from 4 no more, which gives 2.
int countMatches(const QString &text, const QString &search)
{
    // Answered before the loop, since an empty pattern would match at every position.
    if (search.isEmpty())
        return 0;
    const QStringMatcher matcher(search, Qt::CaseInsensitive);
    int count = 0;
    // On from the next character, so that overlapping matches count too.
    for (int at = matcher.indexIn(text); at >= 0; at = matcher.indexIn(text, at + 1))
        ++count;
    return count;
}

// The find bar and the text edit under it, laid out on their owner, and what both searchable
// edits do with them.
class FindBar
{
public:
    // What a key press means to the bar. Other leaves the key to QWidget's own handling.
    enum class Key {
        Toggle,
        Next,
        Previous,
        Other,
    };

    // The edit must exist already, because its document is given to the highlighter here. The new
    // widgets are children of the owner and are deleted with it, but the bar itself is a plain
    // object that the owner has to delete.
    FindBar(QWidget *owner, QTextEdit *textEdit)
        : field(new QLineEdit(owner))
        , previous(new QPushButton(QStringLiteral("<"), owner))
        , next(new QPushButton(QStringLiteral(">"), owner))
        , close(new QPushButton(QStringLiteral("x"), owner))
        , edit(textEdit)
        , count(new QLabel(owner))
        , highlighter(new Highlighter(textEdit->document()))
    {
        owner->setAutoFillBackground(true);
        // Longer input is cut at 32 characters, pasted text included.
        field->setMaxLength(32);
        field->setAccessibleName(SearchableTextEdit::tr("Find"));
        previous->setToolTip(QStringLiteral("Ctrl+Shift+<"));
        previous->setAccessibleName(SearchableTextEdit::tr("Previous match"));
        next->setToolTip(QStringLiteral("Ctrl+Shift+>"));
        next->setAccessibleName(SearchableTextEdit::tr("Next match"));
        close->setToolTip(SearchableTextEdit::tr("Close"));
        close->setAccessibleName(SearchableTextEdit::tr("Close find bar"));

        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setSpacing(0);
        bar->addWidget(field);
        bar->addWidget(previous);
        bar->addWidget(next);
        bar->addWidget(close);
        auto *layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addLayout(bar);
        layout->addWidget(edit);
        layout->addWidget(count);
        // Qt shows children along with their parent unless they were hidden explicitly, so this
        // call is what keeps the bar closed when the owner first appears.
        show(false);
    }

    // Toggle tests only the Control bit, so Ctrl+F counts with further modifiers held as well. The
    // other two ask for Shift too, because on a US keyboard < and > are typed with it and arrive
    // as Key_Less and Key_Greater.
    static Key keyOf(const QKeyEvent *event)
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        const bool commandShift = (modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier);
        if (event->key() == Qt::Key_F && (modifiers & Qt::ControlModifier))
            return Key::Toggle;
        if (event->key() == Qt::Key_Greater && commandShift)
            return Key::Next;
        if (event->key() == Qt::Key_Less && commandShift)
            return Key::Previous;
        return Key::Other;
    }

    // Whether the bar is shown: its own state, so that it holds before the owner is on screen.
    bool shown() const { return !field->isHidden(); }

    void show(bool visible)
    {
        // The parts have no container of their own, so each is switched by itself. The text edit
        // is left out and stays visible in both states. The casts give the list the single element
        // type that the loop needs.
        for (QWidget *part : {static_cast<QWidget *>(field), static_cast<QWidget *>(previous),
                 static_cast<QWidget *>(next), static_cast<QWidget *>(close), static_cast<QWidget *>(count)})
            part->setVisible(visible);
    }

    void toggle()
    {
        if (shown()) {
            show(false);
            return;
        }
        // Shown before it gets the focus, since a hidden widget cannot take it.
        show(true);
        // The tab reason selects the last search, so typing replaces it.
        field->setFocus(Qt::TabFocusReason);
    }

    void updateHighlight()
    {
        // The bar's state decides only about the marks. The count is renewed from the field's text
        // in either case, and its label is hidden together with the bar.
        highlighter->highlightText(shown() ? field->text() : QString());
        updateCount();
    }

    void updateCount()
    {
        const QString search = field->text();
        // Without a search text the label is left blank instead of reporting 0 results.
        if (search.isEmpty()) {
            count->clear();
            return;
        }
        // Counts the whole plain text afresh at each call, so the work grows with the length of
        // the text, also for each change while the user types.
        count->setText(SearchableTextEdit::tr("%1 results found").arg(countMatches(edit->toPlainText(), search)));
    }

    // The field's text even while the bar is hidden; no wrapping at either end.
    void find(QTextDocument::FindFlags flags)
    {
        // Searches from the edit's cursor and selects the match; without a match the cursor stays
        // where it is. Without FindCaseSensitively the search ignores case, as countMatches does.
        // The renewal after it brings back marks if the bar was reopened without them; with the
        // bar hidden the match is still selected, but the marks are cleared.
        edit->find(field->text(), flags);
        updateHighlight();
    }

    // A tool tip that reaches the owner is its own or a child's without one: none shows, so
    // that no tool tip of a parent covers the editor.
    static bool swallowToolTip(QEvent *event)
    {
        // False means the event was left untouched, and the callers then pass it to
        // QWidget::event.
        if (event->type() != QEvent::ToolTip)
            return false;
        QToolTip::hideText();
        event->accept();
        return true;
    }

    // Set once in the constructor and public, so that the two widgets can connect to the field and
    // the buttons directly.
    QLineEdit *const field;
    QPushButton *const previous;
    QPushButton *const next;
    QPushButton *const close;
    QTextEdit *const edit;
    QLabel *const count;
    Highlighter *const highlighter; // owned by the document
};

} // namespace SearchableText

using SearchableText::FindBar;

// The edit is created before the bar, which puts it in the layout and takes its document.
SearchableTextEdit::SearchableTextEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new WrappingTextEdit(this))
    , m_bar(new FindBar(this, m_edit))
{
    // textEdited comes only from the user's input; a setText on the field from code would not
    // renew the marks.
    connect(m_bar->field, &QLineEdit::textEdited, this, &SearchableTextEdit::onFindTextChanged);
    connect(m_edit, &QTextEdit::textChanged, this, &SearchableTextEdit::onTextEditContentChanged);
    connect(m_bar->next, &QPushButton::clicked, this, &SearchableTextEdit::onFindNext);
    connect(m_bar->previous, &QPushButton::clicked, this, &SearchableTextEdit::onFindPrev);
    connect(m_bar->close, &QPushButton::clicked, this, &SearchableTextEdit::onClose);
    adjustSize();
}

SearchableTextEdit::~SearchableTextEdit()
{
    // Qt's parent ownership does not cover the bar. Its widgets are children of this one, and
    // ~QWidget deletes them afterwards.
    delete m_bar;
}

WrappingTextEdit *SearchableTextEdit::textEdit() const
{
    return m_edit;
}

void SearchableTextEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

QString SearchableTextEdit::toText() const
{
    return m_edit->toPlainText();
}

void SearchableTextEdit::toggleFindUI()
{
    // The marks stay until the next search.
    m_bar->toggle();
}

void SearchableTextEdit::showUI(bool show)
{
    m_bar->show(show);
}

void SearchableTextEdit::updateHighlight()
{
    m_bar->updateHighlight();
}

void SearchableTextEdit::updateCount()
{
    m_bar->updateCount();
}

void SearchableTextEdit::onFindTextChanged(const QString &)
{
    updateHighlight();
}

void SearchableTextEdit::onTextEditContentChanged()
{
    // The highlighter marks the changed blocks itself.
    updateCount();
}

void SearchableTextEdit::onHighlightChanged()
{
    updateHighlight();
}

void SearchableTextEdit::onFindNext()
{
    m_bar->find({});
}

void SearchableTextEdit::onFindPrev()
{
    // Going backward, the search starts before the current selection, so the match just selected
    // is not found again.
    m_bar->find(QTextDocument::FindBackward);
}

void SearchableTextEdit::onClose()
{
    // Relies on the bar being open, as it is when its button is clicked; the toggle then hides it.
    toggleFindUI();
}

bool SearchableTextEdit::event(QEvent *event)
{
    return FindBar::swallowToolTip(event) || QWidget::event(event);
}

// Keys typed in the edit or the field arrive here only if that child ignored them, as Qt then
// passes the event on to the parent.
void SearchableTextEdit::keyPressEvent(QKeyEvent *event)
{
    switch (FindBar::keyOf(event)) {
    case FindBar::Key::Toggle:
        toggleFindUI();
        break;
    case FindBar::Key::Next:
        onFindNext();
        break;
    case FindBar::Key::Previous:
        onFindPrev();
        break;
    case FindBar::Key::Other:
        // Returns without accepting: the base class ignores keys it does not use, and the event
        // can go on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

YetAnotherSearchableTextEdit::YetAnotherSearchableTextEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new YetAnotherWrappingTextEdit(this))
    , m_bar(new FindBar(this, m_edit))
{
    connect(m_bar->field, &QLineEdit::textEdited, this, &YetAnotherSearchableTextEdit::onFindTextChanged);
    connect(m_edit, &QTextEdit::textChanged, this, &YetAnotherSearchableTextEdit::onTextEditContentChanged);
    connect(m_bar->next, &QPushButton::clicked, this, &YetAnotherSearchableTextEdit::onFindNext);
    connect(m_bar->previous, &QPushButton::clicked, this, &YetAnotherSearchableTextEdit::onFindPrev);
    connect(m_bar->close, &QPushButton::clicked, this, &YetAnotherSearchableTextEdit::onClose);
    // Connected signal to signal, so an owner can listen to this widget without reaching for its
    // edit.
    connect(m_edit, &YetAnotherWrappingTextEdit::editingFinished, this, &YetAnotherSearchableTextEdit::editingFinished);
    adjustSize();
}

YetAnotherSearchableTextEdit::~YetAnotherSearchableTextEdit()
{
    delete m_bar;
}

YetAnotherWrappingTextEdit *YetAnotherSearchableTextEdit::textEdit() const
{
    return m_edit;
}

void YetAnotherSearchableTextEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

QString YetAnotherSearchableTextEdit::toText() const
{
    return m_edit->toPlainText();
}

void YetAnotherSearchableTextEdit::toggleFindUI()
{
    // Closing takes the marks away; opening shows the last search again.
    m_bar->toggle();
    // Must follow the toggle, because the highlight depends on the bar's new state: empty when
    // just closed, the field's text when just opened.
    updateHighlight();
}

void YetAnotherSearchableTextEdit::showUI(bool show)
{
    m_bar->show(show);
}

void YetAnotherSearchableTextEdit::updateHighlight()
{
    m_bar->updateHighlight();
}

void YetAnotherSearchableTextEdit::updateCount()
{
    m_bar->updateCount();
}

void YetAnotherSearchableTextEdit::onFindTextChanged(const QString &)
{
    updateHighlight();
}

void YetAnotherSearchableTextEdit::onTextEditContentChanged()
{
    updateCount();
}

void YetAnotherSearchableTextEdit::onHighlightChanged()
{
    updateHighlight();
}

void YetAnotherSearchableTextEdit::onFindNext()
{
    m_bar->find({});
}

void YetAnotherSearchableTextEdit::onFindPrev()
{
    m_bar->find(QTextDocument::FindBackward);
}

void YetAnotherSearchableTextEdit::onClose()
{
    toggleFindUI();
}

bool YetAnotherSearchableTextEdit::event(QEvent *event)
{
    return FindBar::swallowToolTip(event) || QWidget::event(event);
}

// Handles the same keys as the first widget, but Toggle also renews the marks here, through this
// class's toggleFindUI.
void YetAnotherSearchableTextEdit::keyPressEvent(QKeyEvent *event)
{
    switch (FindBar::keyOf(event)) {
    case FindBar::Key::Toggle:
        toggleFindUI();
        break;
    case FindBar::Key::Next:
        onFindNext();
        break;
    case FindBar::Key::Previous:
        onFindPrev();
        break;
    case FindBar::Key::Other:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void YetAnotherSearchableTextEdit::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_edit->setFocus(Qt::OtherFocusReason);
}
