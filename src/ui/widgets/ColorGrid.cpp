/*
 * Draws a grid of equal cells, tracks the current one and turns mouse and key input into changes
 * of it. A mouse press or an arrow key only moves the current cell through setCurrent, while a
 * release, Space, Return or Enter confirms it through setSelected, which also emits selected. The
 * subclasses map cells to a flat list of colour values, so a colour is read and set by way of the
 * current cell.
 */
#include "ui/widgets/ColorGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>

#include <algorithm>

QWellArray::QWellArray(QWidget *parent, int rows, int columns)
    : QWidget(parent)
    , m_rows(std::max(rows, 0))
    , m_columns(std::max(columns, 0))
{
    setFocusPolicy(Qt::StrongFocus);
}

QWellArray::~QWellArray() = default;

// Repaints just the cell left and the cell entered. Only negative positions are normalised here;
// the upper bounds are not checked.
void QWellArray::setCurrent(int row, int column)
{
    if (row < 0 || column < 0) {
        row = -1;
        column = -1;
    }
    if (row == m_currentRow && column == m_currentColumn)
        return;
    const int oldRow = m_currentRow;
    const int oldColumn = m_currentColumn;
    m_currentRow = row;
    m_currentColumn = column;
    updateCell(oldRow, oldColumn);
    updateCell(row, column);
}

void QWellArray::setSelected(int row, int column)
{
    setCurrent(row, column);
    emit selected(row, column);
}

void QWellArray::setIndex(int index)
{
    if (m_columns == 0) {
        setCurrent(-1, -1);
        return;
    }
    // With ten columns, 13 becomes row 1, column 3. A negative index always leaves a negative
    // quotient or remainder and so clears the current cell: -1 gives row 0, column -1.
    setCurrent(index / m_columns, index % m_columns);
}

int QWellArray::index() const
{
    // With no cell current the result is negative: -11 for ten columns.
    return m_columns * m_currentRow + m_currentColumn;
}

void QWellArray::setCellSize(const QSize &size)
{
    m_cellWidth = size.width();
    m_cellHeight = size.height();
    updateGeometry();
}

QSize QWellArray::sizeHint() const
{
    // Ten cells of 28 by 24 in one row ask for 280 by 24; thirty would need a width of 840 and are
    // capped at 640.
    return QSize(std::min(m_cellWidth * m_columns, 640), std::min(m_cellHeight * m_rows, 480));
}

void QWellArray::setNumCols(int columns)
{
    m_columns = std::max(columns, 0);
    // The size hint follows; a layout holding the grid must ask again.
    updateGeometry();
}

QRect QWellArray::cellRect(int row, int column) const
{
    // In a right-to-left grid of ten columns, column 0 is drawn in place 9. cellAt has to mirror
    // in the same way, or a click would pick a different cell from the one drawn there.
    const int drawnColumn = isRightToLeft() ? m_columns - column - 1 : column;
    return QRect(drawnColumn * m_cellWidth, row * m_cellHeight, m_cellWidth, m_cellHeight);
}

bool QWellArray::cellAt(const QPoint &point, int *row, int *column) const
{
    // Negative coordinates must be caught before the division, which rounds towards zero: x = -5
    // would otherwise count as column 0. The size checks keep the divisors above zero.
    if (point.x() < 0 || point.y() < 0 || m_cellWidth <= 0 || m_cellHeight <= 0)
        return false;
    const int r = point.y() / m_cellHeight;
    int c = point.x() / m_cellWidth;
    if (r >= m_rows || c >= m_columns)
        return false;
    if (isRightToLeft())
        c = m_columns - c - 1;
    *row = r;
    *column = c;
    return true;
}

void QWellArray::updateCell(int row, int column)
{
    if (row >= 0 && column >= 0)
        update(cellRect(row, column));
}

void QWellArray::paintCell(QPainter *painter, int row, int column, const QRect &rect)
{
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (row == m_currentRow && column == m_currentColumn) {
        // Shown whether or not the grid has focus: it is the colour now in use.
        painter->save();
        painter->setPen(QPen(Qt::white, 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // An outline drawn with a one pixel pen reaches one pixel beyond the rectangle's width and
        // height, hence the extra -1.
        painter->drawRect(inner.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    // The contents are painted after the marker, so the style's frame width is what keeps them
    // from covering it: a 28 by 24 cell with a frame of 1 leaves 24 by 20 for the contents.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    paintCellContents(painter, row, column, inner.adjusted(frame, frame, -frame, -frame));
}

void QWellArray::paintCellContents(QPainter *painter, int, int, const QRect &rect)
{
    painter->save();
    painter->fillRect(rect, Qt::white);
    painter->setPen(Qt::black);
    painter->drawLine(rect.topLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomLeft());
    painter->restore();
}

void QWellArray::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const QRect rect = cellRect(row, column);
            if (rect.intersects(area))
                paintCell(&painter, row, column, rect);
        }
    }
}

void QWellArray::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    int column = -1;
    if (!cellAt(event->pos(), &row, &column)) {
        row = -1;
        column = -1;
    }
    // A press beside the cells arrives here as (-1, -1) and clears the current cell.
    setCurrent(row, column);
}

// Confirms the cell that the press made current, wherever the pointer is by now. After a press
// beside the cells, selected carries (-1, -1).
void QWellArray::mouseReleaseEvent(QMouseEvent *)
{
    setSelected(m_currentRow, m_currentColumn);
}

void QWellArray::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_currentColumn > 0)
            setCurrent(m_currentRow, m_currentColumn - 1);
        break;
    case Qt::Key_Right:
        if (m_currentColumn < m_columns - 1)
            setCurrent(m_currentRow, m_currentColumn + 1);
        break;
    case Qt::Key_Up:
        if (m_currentRow > 0)
            setCurrent(m_currentRow - 1, m_currentColumn);
        break;
    case Qt::Key_Down:
        if (m_currentRow < m_rows - 1)
            setCurrent(m_currentRow + 1, m_currentColumn);
        break;
    case Qt::Key_Space:
        setSelected(m_currentRow, m_currentColumn);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setSelected(m_currentRow, m_currentColumn);
        // A dialog around the grid still sees its default key.
        event->ignore();
        break;
    default:
        // An ignored key goes on to the parent widget; this is how Escape gets from the grid to a
        // popup window around it, which QWidget then closes.
        event->ignore();
    }
}

// Repaints the current cell alone, where QWidget's own handler would update the whole widget.
void QWellArray::focusInEvent(QFocusEvent *)
{
    updateCell(m_currentRow, m_currentColumn);
}

void QWellArray::focusOutEvent(QFocusEvent *)
{
    updateCell(m_currentRow, m_currentColumn);
}

QColorWell::QColorWell(QWidget *parent, int rows, int columns)
    : QWellArray(parent, rows, columns)
{
    setObjectName(QStringLiteral("ColorGrid"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

QColorWell::~QColorWell() = default;

// Counts down the columns, unlike index(), which counts along the rows: with 2 rows and 10
// columns, cell (1, 3) is value 7 here but 13 there. With a single row the two agree.
int QColorWell::valueIndex(int row, int column) const
{
    if (row < 0 || column < 0 || row >= numRows() || column >= numCols())
        return -1;
    return row + column * numRows();
}

void QColorWell::paintCellContents(QPainter *painter, int row, int column, const QRect &rect)
{
    const int index = valueIndex(row, column);
    // A cell without a value (only in grids of more rows than one) stays empty.
    if (index >= 0 && index < m_values.size())
        painter->fillRect(rect, QColor::fromRgba(m_values.at(index)));
}

void QColorWell::mousePressEvent(QMouseEvent *event)
{
    m_mousePressed = true;
    m_pressPosition = event->pos();
    QWellArray::mousePressEvent(event);
}

void QColorWell::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of a press that opened the grid's popup is not a choice.
    if (!m_mousePressed)
        return;
    m_mousePressed = false;
    QWellArray::mouseReleaseEvent(event);
}

ColorGrid::ColorGrid(QWidget *parent, int rows, int columns)
    : QColorWell(parent, rows, columns)
{
    setAccessibleName(tr("Colours"));
    m_values = {qRgb(0xff, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0xff, 0xff, 0x00), qRgb(0x80, 0x80, 0x00),
        qRgb(0x00, 0xff, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x00, 0x00, 0xff), qRgb(0x00, 0x00, 0x80),
        qRgb(0xff, 0x00, 0xff), qRgb(0x80, 0x00, 0x80)};
}

ColorGrid::~ColorGrid() = default;

void ColorGrid::setColors(const QList<QColor> &colors)
{
    m_values.clear();
    m_values.reserve(colors.size());
    for (const QColor &color : colors)
        m_values << color.rgba();
    // The current cell keeps its position, so it may now stand for another colour or, past the
    // last column, for none; call setColor afterwards to choose by colour again.
    setNumCols(colors.size());
}

QList<QColor> ColorGrid::colors() const
{
    QList<QColor> colors;
    colors.reserve(m_values.size());
    for (QRgb value : m_values)
        colors << QColor::fromRgba(value);
    return colors;
}

void ColorGrid::setColor(const QColor &color)
{
    // With no rows the bound is 0, so the loop never reaches the divisions by numRows().
    const int cells = std::min(m_values.size(), numRows() * numCols());
    for (int position = 0; position < cells; ++position) {
        // Alpha counts too: a half transparent red does not match the opaque red cell.
        if (QColor::fromRgba(m_values.at(position)) == color) {
            // Values go column by column, so the cell is found the same way color() reads it.
            setCurrent(position % numRows(), position / numRows());
            return;
        }
    }
    setCurrent(-1, -1);
}

QColor ColorGrid::color() const
{
    const int index = valueIndex(selectedRow(), selectedColumn());
    if (index < 0 || index >= m_values.size())
        return QColor();
    return QColor::fromRgba(m_values.at(index));
}

// The minimum equals the preferred size, so that a layout does not squeeze the grid and cut cells
// off.
QSize ColorGrid::minimumSizeHint() const
{
    return sizeHint();
}

// Does not pass the event on as a press, as QWidget's handler would. The release that ends the
// double click therefore finds m_mousePressed false and selected is not emitted again.
void ColorGrid::mouseDoubleClickEvent(QMouseEvent *)
{
    emit editingFinished();
}
