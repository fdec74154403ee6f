#pragma once

#include "media/audio/AudioLevels.h"
#include "media/core/AspectRatio.h"

#include <QFrame>
#include <QImage>
#include <QPointer>

namespace Media {
class Picture;
}

class ControlInterface;

// The picture area of a preview: the attached control drives it, and still pictures can be
// pushed to it. So far its least form: it keeps what it is given and paints the last still
// image; the player thread and the displays join it with the players.
class MediaPlayerWidget : public QFrame
{
    Q_OBJECT

public:
    explicit MediaPlayerWidget(QWidget *parent = nullptr);
    ~MediaPlayerWidget() override;

    // Null detaches.
    void setControlInterface(ControlInterface *control);
    ControlInterface *controlInterface() const;

    // A still image, shown scaled as the widget's settings say.
    virtual void push(const QImage &image);
    // A decoded picture; so far an empty one only clears what is shown.
    virtual void push(const Media::Picture &picture);
    virtual void setAspectRatio(const Media::AspectRatio &ratio);
    Media::AspectRatio aspectRatio() const { return m_aspectRatio; }
    virtual void setImageScaling(bool scaling);
    bool imageScaling() const { return m_imageScaling; }
    virtual QImage getImage() const { return m_image; }

    double speed() const { return m_speed; }
    bool isMuted() const { return m_muted; }
    Media::AudioLevels levels() const { return m_levels; }

public slots:
    void setMuted(bool muted);
    void setLevels(Media::AudioLevels levels);
    void setSpeed(double speed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ControlInterface> m_control;
    QImage m_image;
    Media::AspectRatio m_aspectRatio;
    bool m_imageScaling = false;
    double m_speed = 0;
    bool m_muted = false;
    Media::AudioLevels m_levels;
};
