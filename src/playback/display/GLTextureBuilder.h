#pragma once

#include "media/pictures/OwnedPicture.h"
#include "media/pictures/utils/PictureUtils.h"

#include <QByteArray>
#include <QSize>

// What the OpenGL display uploads for a new picture: its display area as 8-bit Y'CbCr 4:4:4,
// one field of it for pictures of 480 lines or more, scaled to powers of two where the context
// needs them or the width is no multiple of 4, and packed as three bytes a pixel: Y', Cb, Cr for
// the shader to convert, or RGB converted here. The rows are tight: a width that is a multiple of
// 4 keeps every row on the 4-byte alignment OpenGL unpacks with. The working pictures are kept
// from one picture to the next.
class GLTextureBuilder
{
public:
    enum class Packing { YCbCr, Rgb };

    GLTextureBuilder();
    ~GLTextureBuilder();

    // False, leaving nothing to upload, for a picture without pixels.
    bool build(const Media::Picture &picture, bool npotTextures, Packing packing);

    QSize size() const { return m_size; }
    // size().width() × size().height() × 3 bytes, row after row.
    const QByteArray &bytes() const { return m_bytes; }

    // The texture's size for a picture of that display size.
    static QSize textureSize(const QSize &displaySize, bool npotTextures);
    // The smallest power of two, at least 2, not below the value.
    static int powerOfTwoAtLeast(int value);

private:
    GLTextureBuilder(const GLTextureBuilder &) = delete;
    GLTextureBuilder &operator=(const GLTextureBuilder &) = delete;

    Media::OwnedPicture m_planar;
    Media::OwnedPicture m_field;
    Media::OwnedPicture m_scaled;
    Media::CachedConverter m_scaler;
    QByteArray m_bytes;
    QSize m_size;
};
