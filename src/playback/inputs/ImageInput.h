#pragma once

#include "playback/inputs/FrameInput.h"

#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"

#include <QImage>

// The input of one still picture: every frame is the same picture, without sound, and the
// position stays 0.
class ImageInput : public FrameInput
{
public:
    explicit ImageInput(const QImage &image);
    ~ImageInput() override;

    int frameCount() const override;
    int pos() const override;
    // Any frame: the position stays 0.
    bool seek(int frame) override;
    Media::Frame getFrame() override;
    void refresh() override;

    QImage image() const { return m_image; }

private:
    QImage m_image;
    Mem::BlockRef m_memory;
    Media::Picture m_picture;
};
