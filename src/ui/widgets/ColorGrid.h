#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QWidget>

// A grid of cells, one of which may be current; a click or the keyboard picks a cell. The bare
// grid draws placeholder cells (white with both diagonals); subclasses draw the contents.
class QWellArray : public QWidget
{
    Q_OBJECT
public:
    QWellArray(QWidget *parent, int rows, int columns);
    ~QWellArray() override;

    int numRows() const { return m_rows; }
    int numCols() const { return m_columns; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    // (-1, -1) when no cell is current.
    int selectedRow() const { return m_currentRow; }
    int selectedColumn() const { return m_currentColumn; }

    // A negative row or column leaves no cell current.
    void setCurrent(int row, int column);
    // setCurrent, then selected() with the same cell.
    void setSelected(int row, int column);
    // Cells counted row by row; with no columns, no cell is current.
    void setIndex(int index);
    int index() const;
    void setCellSize(const QSize &size);

    QSize sizeHint() const override;

signals:
    void selected(int row, int column);

protected:
    void setNumCols(int columns);
    // The cell's rectangle in widget coordinates, mirrored in a right-to-left layout.
    QRect cellRect(int row, int column) const;
    // The cell under the point; false when the point is beside every cell.
    bool cellAt(const QPoint &point, int *row, int *column) const;

    virtual void paintCell(QPainter *painter, int row, int column, const QRect &rect);
    virtual void paintCellContents(QPainter *painter, int row, int column, const QRect &rect);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateCell(int row, int column);

    int m_rows;
    int m_columns;
    int m_cellWidth = 28;
    int m_cellHeight = 24;
    int m_currentRow = 0;
    int m_currentColumn = 0;
};

// A grid of colour values. Values go column by column: cell (row, column) holds value number
// row + column x rows.
class QColorWell : public QWellArray
{
    Q_OBJECT
public:
    QColorWell(QWidget *parent, int rows, int columns);
    ~QColorWell() override;

protected:
    // The value number of a cell; -1 for a cell outside the grid.
    int valueIndex(int row, int column) const;

    void paintCellContents(QPainter *painter, int row, int column, const QRect &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    QList<QRgb> m_values;

private:
    bool m_mousePressed = false;
    QPoint m_pressPosition;
};

// The grid of colour cells from which log entries and markers take their colour: one row of
// the ten basic colours until told otherwise.
class ColorGrid : public QColorWell
{
    Q_OBJECT
public:
    ColorGrid(QWidget *parent = nullptr, int rows = 1, int columns = 10);
    ~ColorGrid() override;

    // As many columns as colours (the grid is meant to have one row). Does not repaint.
    void setColors(const QList<QColor> &colors);
    QList<QColor> colors() const;
    // Makes the first cell of that colour current; none when no cell has it.
    void setColor(const QColor &color);
    // The current cell's colour; invalid when no cell, or a cell without a value, is current.
    QColor color() const;

    QSize minimumSizeHint() const override;

signals:
    void editingFinished();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
