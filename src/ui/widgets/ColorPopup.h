#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class ColorGrid;
class QCloseEvent;

// A popup window of one colour grid. It closes as soon as a cell is chosen, and every close
// (a chosen cell, Escape, a click outside) reports the grid's colour: invalid when no cell is
// current, which its owner must read as "no choice".
class ColorPopup : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPopup(QWidget *parent = nullptr);
    ~ColorPopup() override;

    ColorGrid *grid() const { return m_grid; }

    // The grid's colours; the popup takes the grid's size.
    void setColors(const QList<QColor> &colors);
    void setColor(const QColor &color);
    QColor color() const;

    // Shown with its left edge at the point and its middle on the point's height.
    void open(const QPoint &globalPosition);

signals:
    void aboutToClose(const QColor &color);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ColorGrid *m_grid;
};
