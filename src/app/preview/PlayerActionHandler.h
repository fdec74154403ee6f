#pragma once

#include "media/core/AspectRatio.h"

#include <QObject>

class PreviewInterface;
class QWidget;

// Turns the playback shortcuts into transport calls on the preview interface it was last given.
// Their actions come from the shortcut registry and are added to one widget, so their keys work
// while that widget's window is active. Every slot does nothing while there is no interface.
class PlayerActionHandler : public QObject
{
    Q_OBJECT

public:
    PlayerActionHandler();
    ~PlayerActionHandler() override;

    // Called once. The aspect-ratio action is added but not connected: the main window's own
    // toggle owns it and applies the value at once.
    void setWidget(QWidget *widget);

    // The next value of the cycle 16:9, 4:3, the media's own; any other value is followed by 16:9.
    static Media::AspectRatio nextAspectRatio(const Media::AspectRatio &ratio);
    // Jog speeds: -1, -2, -4 then -1 again backwards; 1, 2, 4 then 1 forwards.
    static double jogSpeed(double current, bool forward);

public slots:
    void setInterface(PreviewInterface *preview);
    void stop();
    void togglePlayStop();
    void rewind();
    void forward();
    void step_forward();
    void step_rewind();
    void step_forward_12();
    void step_rewind_12();
    void jog_rewind();
    void jog_forward();
    // Stores the next display aspect ratio in "playback/display-aspect-ratio"; the preview
    // applies it when it next switches source.
    void toggle_aspect_ratio();
    void start_record();
    void stop_record();

private:
    class PlayerActionHandlerPrivate;
    PlayerActionHandlerPrivate *d;
};
