#include "WarningIcon.h"
#include "WarningIconImpl.h"

#include "ui/modal/ModalCalls.h"
#include "util/core/RichText.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

WarningIcon::WarningIconImpl::WarningIconImpl(QWidget *decorated, QObject *parent)
    : QObject(parent)
    , widget(decorated)
    , picture(QStringLiteral(":/icons/warning"))
{
}

QRect WarningIcon::WarningIconImpl::iconRect() const
{
    if (!widget)
        return QRect();
    const QSize size = picture.size();
    int x = padding;
    if (alignment & Qt::AlignRight)
        x = widget->width() - padding - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = (widget->width() - size.width()) / 2;
    int y = padding;
    if (alignment & Qt::AlignBottom)
        y = widget->height() - size.height() - padding;
    else if (alignment & Qt::AlignVCenter)
        y = (widget->height() - size.height()) / 2;
    return QRect(QPoint(x, y), size);
}

void WarningIcon::WarningIconImpl::repaint()
{
    if (widget)
        widget->update();
}

bool WarningIcon::WarningIconImpl::eventFilter(QObject *watched, QEvent *event)
{
    if (!widget || watched != widget || message.isEmpty())
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        return paint(static_cast<QPaintEvent *>(event));
    case QEvent::MouseButtonPress: {
        const QPoint position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        pressed = iconRect().contains(position);
        return pressed;
    }
    case QEvent::MouseButtonDblClick:
        return iconRect().contains(static_cast<QMouseEvent *>(event)->localPos().toPoint());
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event)->localPos().toPoint());
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        mouseMove(move, move->localPos().toPoint());
        return false;
    }
    default:
        return false;
    }
}

bool WarningIcon::WarningIconImpl::paint(QPaintEvent *event)
{
    // The widget paints itself first; while the filter holds no widget it lets that event pass.
    QWidget *target = widget;
    widget = nullptr;
    QCoreApplication::sendEvent(target, event);
    widget = target;
    if (!widget)
        return true;
    QPainter painter(widget);
    painter.drawPixmap(iconRect().topLeft(), picture);
    return true;
}

bool WarningIcon::WarningIconImpl::mouseRelease(const QPoint &position)
{
    if (!(pressed && iconRect().contains(position))) {
        pressed = false;
        return false;
    }
    pressed = false;
    // A copy: the box runs its own event loop, in which the message may change.
    const QString text = message;
    ModalCalls::warning(calls, nullptr, tr("Warning"), text, QMessageBox::Ok);
    return true;
}

void WarningIcon::WarningIconImpl::mouseMove(QMouseEvent *event, const QPoint &position)
{
    const QRect rect = iconRect();
    if (!rect.contains(position)) {
        pressed = false;
        QToolTip::hideText();
        return;
    }
    if (!QToolTip::isVisible())
        // Messages quote names the user typed: shown as written.
        QToolTip::showText(event->globalPos(), RichText::fromPlain(message), widget, rect);
}

WarningIcon::WarningIcon(QWidget *widget)
    : QObject(widget)
    , d(new WarningIconImpl(widget, this))
{
    if (widget) {
        widget->installEventFilter(d);
        widget->setMouseTracking(true);
    }
}

WarningIcon::~WarningIcon() = default;

QString WarningIcon::message() const
{
    return d->message;
}

void WarningIcon::setMessage(const QString &message)
{
    d->message = message;
    d->repaint();
}

Qt::Alignment WarningIcon::alignment() const
{
    return d->alignment;
}

void WarningIcon::setAlignment(Qt::Alignment alignment)
{
    d->alignment = alignment;
    d->repaint();
}

int WarningIcon::padding() const
{
    return d->padding;
}

void WarningIcon::setPadding(int padding)
{
    d->padding = padding;
}

void WarningIcon::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}
