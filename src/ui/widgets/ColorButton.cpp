/*
 * Ties a checkable push button to a popup of colour cells and paints the colour in use as a
 * sample. A click that checks the button opens the popup; the popup's close comes back through
 * aboutToClose, which unchecks the button, stores a valid colour and emits editingFinished. The
 * colour is held both by the painter and by the popup's grid, and the grid's current cell wins, so
 * call setColors before setColor to have the colour looked up among the new cells.
 */
#include "ui/widgets/ColorButton.h"
#include "LibraryLogging.h"
#include "ui/widgets/ColorPopup.h"

#include <QPainter>

ColorButton::ColorButton(QWidget *parent)
    : QPushButton(parent)
    , m_popup(new ColorPopup(this))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Colour"));
    connect(m_popup, &ColorPopup::aboutToClose, this, &ColorButton::onPopupAboutToClose);
    connect(this, &QPushButton::clicked, this, &ColorButton::onButtonClicked);
}

ColorButton::~ColorButton()
{
    // The popup goes with the button; its close must not reach a half-destroyed button.
    if (m_popup)
        m_popup->disconnect(this);
}

QColor ColorButton::color() const
{
    const QColor current = m_popup ? m_popup->color() : QColor();
    return current.isValid() ? current : m_painter.color();
}

void ColorButton::open()
{
    updatePopupPos();
}

void ColorButton::updatePopupPos()
{
    if (!m_popup)
        return;
    // A button 80 wide and 24 high with a sample 16 wide gives the anchor (56, 24).
    const QPoint anchor(width() / 2 + m_painter.size().width(), height());
    m_popup->open(mapToGlobal(anchor));
}

void ColorButton::setColors(const QList<QColor> &colors)
{
    if (m_popup)
        m_popup->setColors(colors);
}

void ColorButton::setColor(const QColor &color)
{
    m_painter.setColor(color);
    if (m_popup)
        m_popup->setColor(color);
    update();
}

void ColorButton::setPixmap(const QPixmap &pixmap)
{
    m_painter.setPixmap(pixmap);
}

void ColorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(&painter, rect(), QColor());
}

void ColorButton::onPopupAboutToClose(const QColor &color)
{
    // setChecked emits toggled but not clicked, so onButtonClicked does not run again and close
    // the popup a second time.
    setChecked(false);
    // Closed with no cell current (Escape or a click outside while the colour is not among the
    // offered ones): the colour stays.
    if (color.isValid())
        m_painter.setColor(color);
    else
        qCDebug(lcLibrary) << "ColorButton: popup closed without a colour, keeping" << m_painter.color();
    update();
    emit editingFinished();
}

void ColorButton::onButtonClicked(bool checked)
{
    if (!m_popup)
        return;
    if (checked)
        updatePopupPos();
    else
        m_popup->close();
}
