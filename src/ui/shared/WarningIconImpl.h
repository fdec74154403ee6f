#pragma once

#include "WarningIcon.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QPaintEvent;

class WarningIcon::WarningIconImpl : public QObject
{
    Q_OBJECT

public:
    WarningIconImpl(QWidget *widget, QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The sign's place in the widget at its current size.
    QRect iconRect() const;
    void repaint();

    QString message;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int padding = 0;
    QPointer<QWidget> widget;
    QPixmap picture;
    bool pressed = false;
    ModalCalls *calls = nullptr;

private:
    bool paint(QPaintEvent *event);
    bool mouseRelease(const QPoint &position);
    void mouseMove(QMouseEvent *event, const QPoint &position);
};
