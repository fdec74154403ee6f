#include "ui/shared/HeaderHold.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

HeaderHold::HeaderHold(QHeaderView *header)
    : QObject(header)
{
    // The header's mouse events reach its viewport.
    header->viewport()->installEventFilter(this);
}

bool HeaderHold::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The sections have their last size by the release: the drag's steps came with the moves.
        const bool letGo = m_held && type == QEvent::MouseButtonRelease;
        m_held = type == QEvent::MouseButtonPress;
        if (letGo)
            emit released();
    }
    return QObject::eventFilter(watched, event);
}
