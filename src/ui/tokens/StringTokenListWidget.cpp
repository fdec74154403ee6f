/*
 * Shows a list of name tokens as chip widgets on a drag area and reads the list back from them.
 * The chips hold the tokens, so tokens(), and text() built on it, walk the area's items in their
 * present order and follow a reordering without extra bookkeeping. A change in a chip, the
 * selection or the layout comes in through the three slots and leaves as a signal of this widget.
 * Code that adds, replaces or removes a chip must call updateSpacing() afterwards, since the
 * trailing space depends on which chips are present.
 */
#include "ui/tokens/StringTokenListWidget.h"

#include "LibraryLogging.h"
#include "ui/tokens/StringTokenWidget.h"
#include "ui/widgets/DragArea.h"

#include <QHBoxLayout>

StringTokenListWidget::StringTokenListWidget(QWidget *parent)
    : QWidget(parent)
    , m_area(new DragArea)
{
    // The area is created without a parent; adding it to this layout makes it a child of the
    // widget, which then owns it.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
    connect(m_area, &DragArea::selectionChanged, this, &StringTokenListWidget::onDragAreaSelectionChanged);
    connect(m_area, &DragArea::layoutChanged, this, &StringTokenListWidget::onDragAreaLayoutChanged);
}

StringTokenListWidget::~StringTokenListWidget() = default;

StringTokenWidget *StringTokenListWidget::chip(int index) const
{
    // Gives null both for a position without an item and for an item that is not a chip, so
    // callers need one check.
    return qobject_cast<StringTokenWidget *>(m_area->item(index));
}

void StringTokenListWidget::setTokens(const StringTokenList &tokens)
{
    m_area->clear();
    for (const StringToken &token : tokens)
        addToken(token);
}

void StringTokenListWidget::addToken(const StringToken &token)
{
    auto *widget = new StringTokenWidget;
    widget->setToken(token);
    // A chip added later takes the row's current setting, as setEditable() reaches just the chips
    // present when it runs.
    widget->setEditable(m_editable);
    // Connected after the token is set, so filling a new chip is not reported as textEdited.
    connect(widget, &StringTokenWidget::valueChanged, this, &StringTokenListWidget::onDragAreaValueChanged);
    m_area->addItem(widget);
    updateSpacing();
}

StringTokenList StringTokenListWidget::tokens() const
{
    StringTokenList list;
    for (QWidget *item : m_area->items()) {
        if (auto *widget = qobject_cast<StringTokenWidget *>(item))
            list.append(widget->token());
    }
    return list;
}

QString StringTokenListWidget::text() const
{
    return tokens().text();
}

void StringTokenListWidget::setText(const QString &text, const QStringList &values)
{
    qCDebug(lcLibrary) << "setText:" << text << values;
    StringTokenList list = tokens();
    // With one free-text chip the whole text is its value and the values list is ignored. The chip
    // is updated in place and stays on the area.
    if (list.size() == 1 && list.first().insertType() == StringToken::FreeText) {
        list.first().setValue(text);
        if (StringTokenWidget *first = chip(0)) {
            first->setToken(list.first());
            updateSpacing();
        }
        return;
    }
    // Values are matched by position: three chips with three values are filled one to one, while
    // three chips with two values fall through to the clearing below.
    if (list.size() == values.size()) {
        for (int i = 0; i < list.size(); ++i)
            list[i].setValue(values.at(i));
        // The selection goes with the old chips; clearing the area reports nothing.
        setTokens(list);
        return;
    }
    for (QWidget *item : m_area->items()) {
        if (auto *widget = qobject_cast<StringTokenWidget *>(item))
            widget->clear();
    }
}

void StringTokenListWidget::updateToken(int index, const StringToken &token)
{
    StringTokenWidget *widget = chip(index);
    if (!widget)
        return;
    widget->setToken(token);
    updateSpacing();
}

void StringTokenListWidget::removeToken(int index)
{
    QWidget *item = m_area->item(index);
    if (!item)
        return;
    m_area->removeItem(item);
    updateSpacing();
}

int StringTokenListWidget::currentIndex() const
{
    return m_area->currentIndex();
}

void StringTokenListWidget::setCurrentIndex(int index)
{
    m_area->setCurrentIndex(index);
}

StringToken StringTokenListWidget::currentToken() const
{
    StringTokenWidget *widget = currentSelectedTokenWidget();
    return widget ? widget->token() : StringToken();
}

StringTokenWidget *StringTokenListWidget::currentSelectedTokenWidget() const
{
    return qobject_cast<StringTokenWidget *>(m_area->selectedWidget());
}

StringToken StringTokenListWidget::token(int index) const
{
    StringTokenWidget *widget = chip(index);
    return widget ? widget->token() : StringToken();
}

int StringTokenListWidget::count() const
{
    // Counts the area's items, whereas tokens() takes just those that are chips.
    return m_area->items().size();
}

void StringTokenListWidget::setMovable(bool movable)
{
    m_area->setMovable(movable);
}

void StringTokenListWidget::setSelectable(bool selectable)
{
    m_area->setSelectable(selectable);
}

void StringTokenListWidget::setHighlight(bool highlight)
{
    m_area->setHighlight(highlight);
}

void StringTokenListWidget::setEditable(bool editable)
{
    m_editable = editable;
    for (QWidget *item : m_area->items()) {
        if (auto *widget = qobject_cast<StringTokenWidget *>(item))
            widget->setEditable(editable);
    }
}

void StringTokenListWidget::updateSpacing()
{
    // One free-text chip anywhere in the row is enough to hide the spacer.
    bool freeText = false;
    for (QWidget *item : m_area->items()) {
        auto *widget = qobject_cast<StringTokenWidget *>(item);
        if (widget && widget->token().insertType() == StringToken::FreeText)
            freeText = true;
    }
    m_area->showSpacer(!freeText);
}

void StringTokenListWidget::onDragAreaSelectionChanged(QWidget *)
{
    // The widget passed in is ignored; the token is read from the area's selection, so a cleared
    // selection sends the empty token.
    emit selectionChanged(currentToken());
}

void StringTokenListWidget::onDragAreaLayoutChanged()
{
    emit layoutChanged();
}

void StringTokenListWidget::onDragAreaValueChanged()
{
    emit textEdited(text());
}
