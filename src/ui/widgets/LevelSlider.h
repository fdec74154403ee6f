#pragma once

#include <QPixmap>
#include <QSlider>

// A channel's gain control: a vertical 0 to 100 slider drawn as a thumb over a tick scale.
class LevelSlider : public QSlider
{
    Q_OBJECT
public:
    explicit LevelSlider(QWidget *parent = nullptr);

    // The tick scale's size.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the thumb's top-left corner is drawn: at the top for the maximum, at the bottom for
    // the minimum.
    QPoint thumbPosition() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_ticks;
    QPixmap m_thumb;
};
