#pragma once

#include "ui/widgets/ColorPainter.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

class ColorPopup;

// A button that shows a colour sample (no bevel; its checked state does not show) and, while
// checked, a popup grid of the offered colours.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorButton(QWidget *parent = nullptr);
    ~ColorButton() override;

    // The colour of the grid's current cell; with none current (the colour is not among the
    // offered ones, or the popup closed without a choice), the colour last set.
    QColor color() const;

    void open();
    // Shows the popup to the right of the sample, centred on the button's bottom edge.
    void updatePopupPos();

signals:
    void editingFinished();

public slots:
    void setColors(const QList<QColor> &colors);
    void setColor(const QColor &color);
    void setPixmap(const QPixmap &pixmap);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onPopupAboutToClose(const QColor &color);
    void onButtonClicked(bool checked);

private:
    ColorPainter m_painter;
    QPointer<ColorPopup> m_popup;
};
