#pragma once

#include "ui/widgets/ColorPainter.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ColorPopup;

// The cell editor for colours: shows the colour sample and opens a popup grid of the offered
// colours. Item delegates create it, open it at once and commit color() on editingFinished().
class ColorEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ColorEditor(QWidget *parent = nullptr);
    ~ColorEditor() override;

    // The colour of the grid's current cell; with none current (the colour is not among the
    // offered ones, or the popup closed without a choice), the colour last set.
    QColor color() const;

    void open();
    // Shows the popup to the right of the sample, centred on the editor's middle.
    void updatePopupPos();

signals:
    void editingFinished();

public slots:
    void setColors(const QList<QColor> &colors);
    // Does not repaint: a delegate sets it before the editor shows.
    void setColor(const QColor &color);
    void setPixmap(const QPixmap &pixmap);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onPopupAboutToClose(const QColor &color);

private:
    ColorPainter m_painter;
    QPointer<ColorPopup> m_popup;
};
