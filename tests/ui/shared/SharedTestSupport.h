#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace SharedTestSupport {

// The background every painted widget of these tests fills itself with.
inline QColor background()
{
    return QColor(0x20, 0x30, 0x40);
}

// A widget that paints itself in one colour, so a probe tells its own paint from the sign's.
class FilledWidget : public QWidget
{
public:
    explicit FilledWidget(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
    // The events that reached the widget itself.
    int paints = 0;
    int presses = 0;
    int releases = 0;
    int doubleClicks = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), background());
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubleClicks; }
};

inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace SharedTestSupport
