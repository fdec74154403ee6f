/*
 * Wraps a colour grid in a popup window and hands the outcome to its owner through aboutToClose.
 * The grid's selected signal closes the window, and closeEvent reports the grid's colour; closing
 * only hides the window, so it can be opened again.
 */
#include "ui/widgets/ColorPopup.h"
#include "ui/widgets/ColorGrid.h"

#include <QCloseEvent>
#include <QVBoxLayout>

ColorPopup::ColorPopup(QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_grid(new ColorGrid(this, 1, 10))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_grid);
    // The popup's keys go to the grid.
    m_grid->setFocus();
    connect(m_grid, &ColorGrid::selected, this, &QWidget::close);
}

ColorPopup::~ColorPopup() = default;

void ColorPopup::setColors(const QList<QColor> &colors)
{
    m_grid->setColors(colors);
    // The popup is a window of its own with no layout around it, so it must take the new size
    // itself.
    resize(sizeHint());
}

void ColorPopup::setColor(const QColor &color)
{
    m_grid->setColor(color);
}

QColor ColorPopup::color() const
{
    return m_grid->color();
}

void ColorPopup::open(const QPoint &globalPosition)
{
    // A popup 28 high opened at y = 300 gets its top at 286.
    move(globalPosition.x(), globalPosition.y() - height() / 2);
    show();
}

void ColorPopup::closeEvent(QCloseEvent *event)
{
    emit aboutToClose(m_grid->color());
    event->accept();
}
