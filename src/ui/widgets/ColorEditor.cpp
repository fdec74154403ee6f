#include "ui/widgets/ColorEditor.h"
#include "LibraryLogging.h"
#include "ui/widgets/ColorPopup.h"

#include <QPainter>

ColorEditor::ColorEditor(QWidget *parent)
    : QWidget(parent)
    , m_popup(new ColorPopup(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Colour"));
    connect(m_popup, &ColorPopup::aboutToClose, this, &ColorEditor::onPopupAboutToClose);
}

ColorEditor::~ColorEditor()
{
    // The popup goes with the editor; its close must not reach a half-destroyed editor.
    if (m_popup)
        m_popup->disconnect(this);
}

QColor ColorEditor::color() const
{
    const QColor current = m_popup ? m_popup->color() : QColor();
    return current.isValid() ? current : m_painter.color();
}

void ColorEditor::open()
{
    updatePopupPos();
}

void ColorEditor::updatePopupPos()
{
    if (!m_popup)
        return;
    const QPoint anchor(width() / 2 + m_painter.size().width(), height() / 2);
    m_popup->open(mapToGlobal(anchor));
}

void ColorEditor::setColors(const QList<QColor> &colors)
{
    if (m_popup)
        m_popup->setColors(colors);
}

void ColorEditor::setColor(const QColor &color)
{
    m_painter.setColor(color);
    if (m_popup)
        m_popup->setColor(color);
}

void ColorEditor::setPixmap(const QPixmap &pixmap)
{
    m_painter.setPixmap(pixmap);
}

void ColorEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(&painter, rect(), QColor());
}

void ColorEditor::onPopupAboutToClose(const QColor &color)
{
    // Closed with no cell current (Escape or a click outside while the colour is not among the
    // offered ones): the colour stays, so committing the editor does not wipe it.
    if (color.isValid())
        m_painter.setColor(color);
    else
        qCDebug(lcLibrary) << "ColorEditor: popup closed without a colour, keeping" << m_painter.color();
    update();
    emit editingFinished();
}
