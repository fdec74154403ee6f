#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"

#include <QSlider>

// A scrub bar over a period of timecodes: value v stands for the period's start plus v frames.
// The player sets the current position; the user drags the thumb to the timecode he wants to
// see. While he holds the thumb the player's positions are ignored, and positions that would
// not move the thumb by a pixel are not applied at all. The owner sets a horizontal orientation.
class ScrubSlider : public QSlider
{
    Q_OBJECT
public:
    class ScrubSliderPrivate;

    explicit ScrubSlider(QWidget *parent = nullptr);
    ~ScrubSlider() override;

    // The maximum becomes the period's length in frames (across midnight when the end is the
    // earlier time of day).
    void setPeriod(const Media::TimecodePeriod &period);
    // Ignored while the user holds the thumb; without a valid period it stands for value 0.
    void setCurrentTimecode(const Media::Timecode &timecode);

signals:
    // The user moved the thumb to the timecode.
    void userAdjusted(const Media::Timecode &timecode);
    // True when the user grabs the thumb, false when he lets go.
    void userInteractionInProgress(bool interacting);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The wheel never moves the thumb; the event goes on to the parent.
    void wheelEvent(QWheelEvent *event) override;

private:
    ScrubSliderPrivate *d;
};
