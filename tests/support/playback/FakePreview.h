#pragma once

#include "playback/players/PreviewInterface.h"

// A preview that shows what the test sets.
class FakePreview : public PreviewInterface
{
public:
    using PreviewInterface::PreviewInterface;

    QImage getImage() const override { return image; }
    Media::Timecode currentTime() const override { return time; }

    QImage image;
    Media::Timecode time;
};
