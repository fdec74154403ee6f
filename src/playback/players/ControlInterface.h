#pragma once

#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/PreviewInterface.h"

#include <QPointer>

// The base of the previews that show pictures in a media player widget. So far the least the
// preview controller uses: the widget it shows in and the reset that empties it.
class ControlInterface : public PreviewInterface
{
    Q_OBJECT

public:
    ControlInterface(MediaPlayerWidget *widget, QObject *parent);
    ~ControlInterface() override;

    MediaPlayerWidget *widget() const { return m_widget; }

    // The widget's picture; null without a widget.
    QImage getImage() const override;
    // Null until a frame input plays.
    Media::Timecode currentTime() const override;

public slots:
    // Drops what the control plays.
    virtual void reset();

private:
    QPointer<MediaPlayerWidget> m_widget;
};
