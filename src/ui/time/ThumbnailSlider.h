#pragma once

#include <QSlider>

// A slider for choosing the size of thumbnails: QSlider's behaviour with a look of its own, a
// thin dark groove, five ticks above and below it at the quarters of its length, and a picture
// as thumb. Drawn horizontally.
class ThumbnailSlider : public QSlider
{
    Q_OBJECT
public:
    class ThumbnailSliderImpl;

    explicit ThumbnailSlider(QWidget *parent = nullptr);
    ~ThumbnailSlider() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThumbnailSliderImpl *d;
};
