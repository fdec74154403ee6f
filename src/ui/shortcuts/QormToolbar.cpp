#include "ui/shortcuts/QormToolbar.h"
#include "ui/modal/ModalCalls.h"
#include "ui/shortcuts/ShortCuts.h"

#include <QActionEvent>
#include <QBoxLayout>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Widgets may be no larger than this (not Qt's 16777215).
const int largestLogoLength = 65535;
// A press becomes a drag after this distance, squared (20 pixels).
const int dragDistanceSquared = 400;
const int dragDelayMs = 50;

} // namespace

class QormToolbar::QormToolbarPrivate : public QObject
{
    Q_OBJECT
public:
    QormToolbarPrivate(QormToolbar *owner, int index);

    bool eventFilter(QObject *watched, QEvent *event) override;

    void watch(QAction *action);
    void unwatch(QAction *action);
    // The halves of an action's button across the toolbar's length; for an odd length the
    // last column (or row) lies in neither.
    QRect firstHalf(const QRect &geometry) const;
    QRect secondHalf(const QRect &geometry) const;
    QAction *actionAfter(QAction *action) const;
    QAction *actionBefore(QAction *action) const;
    // Rewrites the registry's list from the toolbar's actions, left to right.
    void store();

    QormToolbar *toolbar;
    const int index;
    QPoint pressPosition;
    QPointer<QAction> dragAction;
    bool dragStarted = false;
    QList<QAction *> shortcutActions;
    QPixmap horizontalLogo;
    QPixmap verticalLogo;
    QWidget *logoContainer = nullptr;
    QLabel *logoLabel = nullptr;
    QTimer dragTimer;
    ModalCalls *calls = nullptr;

public slots:
    void startDrag();
    void onOrientationChanged(Qt::Orientation orientation);
};

QormToolbar::QormToolbarPrivate::QormToolbarPrivate(QormToolbar *owner, int toolbarIndex)
    : QObject(owner)
    , toolbar(owner)
    , index(toolbarIndex)
{
    dragTimer.setObjectName(QStringLiteral("dragTimer"));
    dragTimer.setParent(this);
    dragTimer.setSingleShot(true);
    dragTimer.setInterval(dragDelayMs);
    connect(&dragTimer, &QTimer::timeout, this, &QormToolbarPrivate::startDrag);
}

bool QormToolbar::QormToolbarPrivate::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QWidget *>(watched);
    if (!button)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressPosition = button->mapToParent(static_cast<QMouseEvent *>(event)->pos());
        dragAction = toolbar->actionAt(pressPosition);
        return false;
    case QEvent::MouseMove: {
        if (!dragAction)
            return false;
        const QPoint delta = button->mapToParent(static_cast<QMouseEvent *>(event)->pos()) - pressPosition;
        if (delta.x() * delta.x() + delta.y() * delta.y() >= dragDistanceSquared && !dragStarted) {
            dragStarted = true;
            dragTimer.start();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        dragStarted = false;
        dragAction = nullptr;
        return false;
    default:
        return false;
    }
}

void QormToolbar::QormToolbarPrivate::watch(QAction *action)
{
    if (QWidget *button = toolbar->widgetForAction(action))
        button->installEventFilter(this);
}

void QormToolbar::QormToolbarPrivate::unwatch(QAction *action)
{
    if (QWidget *button = toolbar->widgetForAction(action))
        button->removeEventFilter(this);
}

QRect QormToolbar::QormToolbarPrivate::firstHalf(const QRect &g) const
{
    if (toolbar->orientation() == Qt::Horizontal) {
        const double w = g.right() - g.left() + 1;
        return QRect(g.left(), g.top(), int(w * 0.5), g.height());
    }
    const double h = g.bottom() - g.top() + 1;
    return QRect(g.left(), g.top(), g.width(), int(h * 0.5));
}

QRect QormToolbar::QormToolbarPrivate::secondHalf(const QRect &g) const
{
    if (toolbar->orientation() == Qt::Horizontal) {
        const double w = g.right() - g.left() + 1;
        return QRect(int(g.left() + w * 0.5), g.top(), int(w * 0.5), g.height());
    }
    const double h = g.bottom() - g.top() + 1;
    return QRect(g.left(), int(g.top() + h * 0.5), g.width(), int(h * 0.5));
}

QAction *QormToolbar::QormToolbarPrivate::actionAfter(QAction *action) const
{
    const QList<QAction *> actions = toolbar->actions();
    const int position = actions.indexOf(action);
    return position >= 0 && position + 1 < actions.size() ? actions.at(position + 1) : nullptr;
}

QAction *QormToolbar::QormToolbarPrivate::actionBefore(QAction *action) const
{
    const QList<QAction *> actions = toolbar->actions();
    const int position = actions.indexOf(action);
    return position > 0 ? actions.at(position - 1) : nullptr;
}

void QormToolbar::QormToolbarPrivate::store()
{
    ShortCuts *registry = ShortCuts::instance();
    registry->removeShortCutsForToolbar(index);
    for (QAction *action : toolbar->actions()) {
        const ShortCut record = registry->getShortCutForAction(action);
        if (record.isValid())
            registry->assignToToolbarAtEnd(index, record.id());
    }
}

void QormToolbar::QormToolbarPrivate::startDrag()
{
    if (!dragAction)
        return;
    QPointer<QormToolbarPrivate> alive(this);
    QPointer<QDrag> drag = new QDrag(toolbar);
    auto *mime = new QMimeData;
    mime->setText(dragAction->text());
    drag->setMimeData(mime);
    // A nested event loop: the toolbar may be gone when it returns.
    ModalCalls::orReal(calls)->drag(drag, Qt::MoveAction, Qt::IgnoreAction);
    if (!alive)
        return;
    dragAction = nullptr;
    dragStarted = false;
    delete drag;
}

void QormToolbar::QormToolbarPrivate::onOrientationChanged(Qt::Orientation orientation)
{
    if (!logoContainer || !logoLabel)
        return;
    if (QLayout *old = logoContainer->layout()) {
        old->removeWidget(logoLabel);
        delete old;
    }
    QBoxLayout *layout = nullptr;
    if (orientation == Qt::Horizontal) {
        layout = new QHBoxLayout;
        layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Maximum));
        logoLabel->setPixmap(horizontalLogo);
        logoContainer->setMinimumWidth(0);
        logoContainer->setMaximumWidth(largestLogoLength);
        logoContainer->setFixedHeight(horizontalLogo.height());
    } else {
        layout = new QVBoxLayout;
        layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Maximum, QSizePolicy::Expanding));
        logoLabel->setPixmap(verticalLogo);
        logoContainer->setMinimumHeight(0);
        logoContainer->setMaximumHeight(largestLogoLength);
        logoContainer->setFixedWidth(verticalLogo.width());
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(logoLabel);
    logoContainer->setLayout(layout);
    logoContainer->updateGeometry();
}

// The toolbar

QormToolbar::QormToolbar(QWidget *parent, int index)
    : QToolBar(parent)
    , d(new QormToolbarPrivate(this, index))
{
    setAcceptDrops(true);
    connect(this, SIGNAL(orientationChanged(Qt::Orientation)), d, SLOT(onOrientationChanged(Qt::Orientation)));
}

QormToolbar::~QormToolbar()
{
    // The buttons go after the private object: they must not reach it on their way out.
    const QList<QAction *> actions = d->shortcutActions;
    for (QAction *action : actions)
        d->unwatch(action);
}

int QormToolbar::getId() const
{
    return d->index;
}

void QormToolbar::addShortcutAction(QAction *action)
{
    if (!action)
        return;
    if (d->shortcutActions.contains(action))
        removeShortcutAction(action);
    const QList<QAction *> all = actions();
    if (d->shortcutActions.isEmpty()) {
        if (d->logoContainer && !all.isEmpty())
            insertAction(all.first(), action);
        else
            addAction(action);
    } else {
        const int last = all.indexOf(d->shortcutActions.last());
        if (last < 0 || last == all.size() - 1)
            addAction(action);
        else
            insertAction(all.at(last + 1), action);
    }
    d->shortcutActions.append(action);
    d->watch(action);
    show();
}

void QormToolbar::insertShortcutAction(QAction *before, QAction *action)
{
    if (!before) {
        addShortcutAction(action);
        return;
    }
    if (!action || action == before)
        return;
    if (d->shortcutActions.contains(action))
        removeShortcutAction(action);

    QList<QAction *> &block = d->shortcutActions;
    const int inBlock = block.indexOf(before);
    if (inBlock >= 0) {
        insertAction(before, action);
        block.insert(inBlock, action);
    } else {
        const QList<QAction *> all = actions();
        int afterBlock = -1;
        int beforeBlock = -1;
        for (int p = 0; p < all.size() && !block.isEmpty(); ++p) {
            if (all.at(p) == block.last() && p != all.size() - 1)
                afterBlock = p + 1;
            if (all.at(p) == block.first() && p > 0)
                beforeBlock = p - 1;
        }
        if (afterBlock < 0 && beforeBlock < 0) {
            insertAction(before, action);
            block.append(action);
        } else if (beforeBlock < 0 || (afterBlock >= 0 && all.indexOf(before) > beforeBlock)) {
            // The anchor lies behind the block.
            addShortcutAction(action);
            return;
        } else {
            insertAction(block.first(), action);
            block.prepend(action);
        }
    }
    d->watch(action);
    show();
}

void QormToolbar::removeShortcutAction(QAction *action)
{
    if (!action)
        return;
    d->unwatch(action);
    removeAction(action);
    d->shortcutActions.removeOne(action);
}

QList<QAction *> QormToolbar::shortcutActions() const
{
    return d->shortcutActions;
}

void QormToolbar::setShortcutActions(const QList<QAction *> &actions)
{
    if (actions == d->shortcutActions)
        return;
    const QList<QAction *> shown = d->shortcutActions;
    for (QAction *action : shown)
        removeShortcutAction(action);
    for (QAction *action : actions)
        addShortcutAction(action);
}

void QormToolbar::setLogo(const QPixmap &logo, Qt::Orientation orientation)
{
    if (!d->logoContainer) {
        d->logoContainer = new QWidget(this);
        addWidget(d->logoContainer);
    }
    if (!d->logoLabel)
        d->logoLabel = new QLabel(d->logoContainer);
    if (orientation == Qt::Horizontal)
        d->horizontalLogo = logo;
    else
        d->verticalLogo = logo;
    d->onOrientationChanged(this->orientation());
}

void QormToolbar::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

// Moves over the toolbar's own area stay with it.
void QormToolbar::mouseMoveEvent(QMouseEvent *) { }

void QormToolbar::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
    // Only drags of this toolbar's own buttons.
    if (!d->dragAction || event->mimeData()->text() != d->dragAction->text())
        return;
    event->accept();
    if (actions().contains(d->dragAction))
        return;
    // Dragged off before, and back.
    const QPoint position = event->pos();
    QAction *under = actionAt(position);
    const QRect geometry = under ? actionGeometry(under) : QRect();
    QAction *next = d->actionAfter(under);
    if (under && d->firstHalf(geometry).contains(position))
        insertShortcutAction(under, d->dragAction);
    else if (under && d->secondHalf(geometry).contains(position) && next)
        insertShortcutAction(next, d->dragAction);
    else
        addShortcutAction(d->dragAction);
}

void QormToolbar::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint position = event->pos();
    QAction *under = actionAt(position);
    QAction *dragged = d->dragAction;
    if (dragged && under && under != dragged) {
        const QRect geometry = actionGeometry(under);
        if (d->firstHalf(geometry).contains(position)) {
            if (d->actionBefore(under) != dragged) {
                removeShortcutAction(dragged);
                insertShortcutAction(under, dragged);
            }
        } else if (d->secondHalf(geometry).contains(position)) {
            QAction *next = d->actionAfter(under);
            if (next != dragged) {
                removeShortcutAction(dragged);
                insertShortcutAction(next, dragged);
            }
        }
    }
    event->accept();
}

void QormToolbar::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (d->dragAction)
        removeShortcutAction(d->dragAction);
    d->store();
    event->accept();
}

void QormToolbar::dropEvent(QDropEvent *event)
{
    d->store();
    event->accept();
}

void QormToolbar::actionEvent(QActionEvent *event)
{
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionRemoved)
        d->shortcutActions.removeOne(event->action());
}

#include "QormToolbar.moc"
