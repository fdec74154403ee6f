/*
 * Carries the target frame range beside the animated scale, for the slot that applies it.
 */
#include "ui/timeline/TimelineResizeAnimation.h"

TimelineResizeAnimation::TimelineResizeAnimation(int fromFrame, int toFrame, QObject *parent)
    : QVariantAnimation(parent)
    , m_fromFrame(fromFrame)
    , m_toFrame(toFrame)
{
}

TimelineResizeAnimation::~TimelineResizeAnimation() = default;
