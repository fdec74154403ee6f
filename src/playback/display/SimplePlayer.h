#pragma once

#include "playback/display/Player.h"

#include <QWidget>

struct SimplePlayerPrivate;

// The display without OpenGL: each picture is turned into an image and scaled on the thread
// that pushes it, and painted centred with QPainter. An image from another thread shows once
// the GUI thread takes it, in turn with the events posted after it. The player thread never
// waits for painting; a push drops its picture only when the GUI thread is so far behind that
// images would pile up.
class SimplePlayer : public QWidget, public Player
{
public:
    explicit SimplePlayer(QWidget *parent = nullptr);
    ~SimplePlayer() override;

    // A null picture is ignored: the display keeps what it shows.
    void push(Media::Picture picture) override;
    void push(QImage image) override;
    bool hasRoomForPicture() const override;
    void setAspectRatio(const Media::AspectRatio &ratio) override;
    void setImageScaling(bool scaling) override;
    QPointF getImagePos(const QPoint &point) override;
    QImage getImage() const override;
    void setBorderColor(const QColor &colour) override;

    // The size a picture of the given size is shown at in a widget of the given size: widened to
    // a forced ratio (other than 1:1), then fitted to the widget when it is too large or scaling
    // is on.
    static QSize targetSize(
        const QSize &picture, const QSize &widget, const Media::AspectRatio &forcedRatio, bool imageScaling);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Filter { Fast, Smooth };
    // A fresh picture is told of once shown; one scaled again is not.
    void showImage(const QImage &source, const QSize &pictureSize, Filter filter, bool fresh = true);
    void pushSourceAgain();

    SimplePlayerPrivate *d;
};
