/*
 * Turns a close request into a delayed one: the first close event is refused and starts the timer,
 * whose timeout closes the widget again, this time for real.
 */
#include "ui/widgets/DockWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

DockWidget::DockWidget(const QString &title, QWidget *parent)
    : QDockWidget(title, parent)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("DockWidgetTimer"));
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
}

DockWidget::~DockWidget() = default;

void DockWidget::closeEvent(QCloseEvent *event)
{
    // A running timer marks the second pass. It repeats, so it still counts as active while its
    // timeout calls close().
    if (!m_timer->isActive()) {
        event->ignore();
        m_timer->start(200);
        return;
    }
    // The timer's own close: it must not fire again.
    m_timer->stop();
    QDockWidget::closeEvent(event);
}

void DockWidget::keyReleaseEvent(QKeyEvent *event)
{
    QDockWidget::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Escape)
        m_timer->stop();
}
