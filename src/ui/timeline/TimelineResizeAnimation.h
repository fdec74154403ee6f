#pragma once

#include <QVariantAnimation>

// An animated zoom of the timeline slider, until the frames fromFrame ... toFrame fill the view;
// its values are zoom scales, run linearly from the start value to the end value.
class TimelineResizeAnimation : public QVariantAnimation
{
    Q_OBJECT
public:
    TimelineResizeAnimation(int fromFrame, int toFrame, QObject *parent);
    ~TimelineResizeAnimation() override;

    int fromFrame() const { return m_fromFrame; }
    int toFrame() const { return m_toFrame; }

private:
    int m_fromFrame;
    int m_toFrame;
};
