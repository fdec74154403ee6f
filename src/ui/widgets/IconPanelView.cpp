/*
 * Sets up an icon-mode list and decides what a click or double click on a cell means. A press
 * records whether it fell on the picture or the label before the base class handles it. While the
 * view is editable, a double click passes through the base class to edit(), which uses that record
 * to choose between asking for a new picture and opening the text editor. While it is not
 * editable, a double click is replayed as a plain press.
 */
#include "ui/widgets/IconPanelView.h"

#include "ui/widgets/IconPanelItemDelegate.h"

#include <QMouseEvent>

class IconPanelView::IconPanelViewPrivate : public QObject
{
public:
    // Parented to the view and itself the delegate's parent, so both go with the view; a view
    // takes no ownership of its delegate.
    explicit IconPanelViewPrivate(IconPanelView *owner)
        : QObject(owner)
        , view(owner)
        , delegate(new IconPanelItemDelegate(this))
    {
    }

    IconPanelView *view;
    IconPanelItemDelegate *delegate;
    bool editable = false;
    // Whether the last press hit a cell's picture rather than its label.
    bool pictureArea = false;
};

IconPanelView::IconPanelView(QWidget *parent)
    : QListView(parent)
    , d(new IconPanelViewPrivate(this))
{
    QListView::setItemDelegate(d->delegate);
    setViewMode(QListView::IconMode);
    setUniformItemSizes(true);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

IconPanelView::~IconPanelView() = default;

void IconPanelView::setEditable(bool editable)
{
    d->editable = editable;
    const Qt::ScrollBarPolicy policy = editable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    setSelectionMode(editable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
}

bool IconPanelView::isEditable() const
{
    return d->editable;
}

IconPanelItemDelegate *IconPanelView::itemDelegate() const
{
    return d->delegate;
}

void IconPanelView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // The top iconSize().height() pixels of a cell count as picture. With a height of 100 and a
    // cell starting at y 240, a press at 339 is on the picture and one at 340 on the label.
    d->pictureArea = index.isValid() && event->pos().y() - visualRect(index).top() < iconSize().height();
    QListView::mousePressEvent(event);
}

void IconPanelView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (d->editable) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    // The view would forget the pressed cell and let the release after a double click go.
    QMouseEvent press(QEvent::MouseButtonPress, event->localPos(), event->windowPos(), event->screenPos(),
        event->button(), event->buttons(), event->modifiers(), event->source());
    mousePressEvent(&press);
}

bool IconPanelView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A programmatic edit (all triggers) always opens the text editor.
    const bool byUser = trigger != QAbstractItemView::AllEditTriggers && (editTriggers() & trigger);
    // The flag still holds the press that began the double click. Returning false reports that no
    // editor was opened.
    if (d->editable && byUser && d->pictureArea && index.isValid()) {
        emit imageEditTriggered(index);
        return false;
    }
    return QListView::edit(index, trigger, event);
}
