#pragma once

#include <QPixmap>
#include <QWidget>

// The level meter of one audio channel, drawn from two pictures: the unlit meter and the lit
// one, of which the part up to the level shows. On the decibel scale -40 dB and below show
// nothing and 0 dB fills the meter. Vertical meters fill from the bottom, horizontal ones from
// the left; a greyed-out meter (a muted channel) draws its level in a darkened picture.
class AudioChannel : public QWidget
{
    Q_OBJECT
public:
    enum Scale { Linear = 0, Decibel = 1 };

    class AudioChannelPrivate;

    explicit AudioChannel(QWidget *parent = nullptr);
    ~AudioChannel() override;

    // Clamped to 0..1; repaints only when it changed.
    void setLevel(double level);
    double level() const;
    // The gain applied to the level, clamped to 0..1; repaints only when it changed.
    void setMultiplier(double multiplier);
    double multiplier() const;
    // Shows from the next repaint on.
    void setGreyedOut(bool greyedOut);
    bool isGreyedOut() const;
    void setScale(Scale scale);
    Scale scale() const;
    // The drawn size follows at the next resize.
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const;
    // The lit and the unlit meter; shows from the next repaint on.
    void setPixmaps(const QPixmap &level, const QPixmap &background);

    // The lit picture's size, half as wide for a horizontal meter.
    QSize sizeHint() const override;

    // The share of the meter (0..1) that the level lights on the scale.
    static double litShare(double level, double multiplier, Scale scale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AudioChannelPrivate *d;
};
