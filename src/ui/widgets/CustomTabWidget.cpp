/*
 * Lays a frame with an icon and a message over the free end of the tab row and turns mouse events
 * on the tab bar into signals. The private object owns no layout slot for the frame, so place()
 * computes its geometry from the tab bar, and the size, show, resize, change and layout handlers
 * call it again whenever that may have moved. An event filter on the bar watches clicks without
 * consuming them. Close buttons are handled per tab through the bar's button slots.
 */
#include "ui/widgets/CustomTabWidget.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QTabBar>

class CustomTabWidget::CustomTabWidgetPrivate : public QObject
{
public:
    // The private object and the frame are children of the tab widget, which deletes them, so the
    // destructor has nothing to do. QTabWidget's constructor has already made its tab bar by now,
    // so findChild can find it.
    explicit CustomTabWidgetPrivate(CustomTabWidget *owner)
        : QObject(owner)
        , tabs(owner)
        , frame(new QFrame(owner))
        , icon(new QLabel(frame))
        , message(new QLabel(frame))
    {
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setProperty("qorm-frame", QStringLiteral("tab-corner"));
        auto *layout = new QHBoxLayout(frame);
        layout->setContentsMargins(2, 0, 0, 0);
        layout->setAlignment(Qt::AlignVCenter);
        icon->setPixmap(QPixmap(QStringLiteral(":/icons/warning")));
        message->setAlignment(Qt::AlignLeft);
        // Messages may name users' texts.
        message->setTextFormat(Qt::PlainText);
        layout->addWidget(icon);
        layout->addWidget(message);
        layout->addStretch(1);
        bar = owner->findChild<QTabBar *>();
        if (bar)
            bar->installEventFilter(this);
    }

    // The free part of the tab row right of the tabs, 4 pixels below the bar's top.
    void place(int width)
    {
        if (!bar)
            return;
        const QRect geometry = bar->geometry();
        // QRect's two corners are both inside the rectangle, hence the -1. A bar at (0, 0), 200
        // wide and 30 high, in a widget 500 wide gives x from 200 to 499 and y from 4 to 29.
        frame->setGeometry(QRect(QPoint(geometry.x() + geometry.width(), geometry.y() + 4),
            QPoint(geometry.x() + width - 1, geometry.y() + geometry.height() - 1)));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == bar) {
            if (event->type() == QEvent::MouseButtonRelease) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                // tabAt gives -1 beside the tabs, so clicks there emit nothing.
                const int index = bar->tabAt(mouse->localPos().toPoint());
                if (mouse->button() == Qt::RightButton && index >= 0)
                    emit tabs->tabContextMenu(mouse->globalPos(), index);
            } else if (event->type() == QEvent::MouseButtonDblClick) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                const int index = bar->tabAt(mouse->localPos().toPoint());
                if (index >= 0)
                    emit tabs->tabActivated(index);
            }
        }
        // The bar still gets the event, so its own handling of clicks goes on working.
        return false;
    }

    CustomTabWidget *tabs;
    // Must stay declared before the icon and the message: members are initialised in this order,
    // and both labels take the frame as parent.
    QFrame *frame;
    QLabel *icon;
    QLabel *message;
    QTabBar *bar = nullptr;
};

CustomTabWidget::CustomTabWidget(QWidget *parent)
    : QTabWidget(parent)
    , d(new CustomTabWidgetPrivate(this))
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    d->place(width());
}

CustomTabWidget::~CustomTabWidget() = default;

QWidget *CustomTabWidget::cornerFrame() const
{
    return d->frame;
}

void CustomTabWidget::setMessage(const QString &message)
{
    d->message->setText(message);
}

void CustomTabWidget::showIcon(bool show)
{
    d->icon->setVisible(show);
}

void CustomTabWidget::showCloseButton(int index, bool show)
{
    QTabBar *bar = tabBar();
    if (!show) {
        if (QWidget *button = bar->tabButton(index, QTabBar::RightSide)) {
            // setTabButton only hides the button it replaces, so it has to be deleted here. The
            // deletion is deferred because this may run from that button's own click.
            bar->setTabButton(index, QTabBar::RightSide, nullptr);
            button->deleteLater();
        }
        return;
    }
    // With a button on tab 1 of four, showing one on tab 3 keeps 1 and 3; the switch below gives
    // all four a button, and the loop then takes those of 0 and 2 away.
    QList<int> keep;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabButton(i, QTabBar::RightSide))
            keep << i;
    }
    keep << index;
    // Switching the closable mode off and on gives every tab a new button. The tab widget's own
    // switch does it, so that the buttons' clicks reach its tabCloseRequested as well.
    setTabsClosable(false);
    // Switching on has an effect only after switching off. The kept tabs get new button objects
    // too, so pointers to the earlier ones must not be held across this call.
    setTabsClosable(true);
    for (int i = 0; i < bar->count(); ++i) {
        if (keep.contains(i))
            continue;
        if (QWidget *button = bar->tabButton(i, QTabBar::RightSide)) {
            bar->setTabButton(i, QTabBar::RightSide, nullptr);
            button->deleteLater();
        }
    }
}

QSize CustomTabWidget::sizeHint() const
{
    d->place(width());
    return QTabWidget::sizeHint();
}

QSize CustomTabWidget::minimumSizeHint() const
{
    d->place(width());
    return QTabWidget::minimumSizeHint();
}

void CustomTabWidget::showEvent(QShowEvent *event)
{
    d->place(width());
    QTabWidget::showEvent(event);
}

void CustomTabWidget::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the tab bar first, since place() reads the bar's geometry.
    QTabWidget::resizeEvent(event);
    d->place(event->size().width());
}

void CustomTabWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::MacSizeChange)
        d->place(width());
    QTabWidget::changeEvent(event);
}

bool CustomTabWidget::event(QEvent *event)
{
    // A layout request comes when a child's size needs change, as when a tab is added. The type
    // check must precede any use of d: adding children in the private object's constructor already
    // sends events here, before d is set.
    if (event->type() == QEvent::LayoutRequest)
        d->place(width());
    return QTabWidget::event(event);
}
