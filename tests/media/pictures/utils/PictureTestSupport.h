/*
 * Makes small owned pictures for tests, fills them with repeatable or constant bytes and flattens
 * their planes into byte arrays for comparison. The fill functions take a const OwnedPicture, yet
 * they write its pixels, since const covers the object and not the memory it refers to.
 */
#pragma once

#include "media/pictures/OwnedPicture.h"
#include "media/pictures/Picture.h"

#include <QByteArray>

#include <random>

// Small pictures for the converter and utility tests.
namespace PictureTestSupport {

inline Media::OwnedPicture makePicture(Media::FrameFormat::PixelPacking packing, const Media::FrameGeometry &geometry,
    Media::FrameFormat::Dominance dominance = Media::FrameFormat::DominanceProgressive,
    Media::FrameFormat::PhysicalDominance physical = Media::FrameFormat::PhysicalDominanceUndefined)
{
    return Media::OwnedPicture(packing, dominance, physical, geometry, Media::ColorTable());
}

inline Media::OwnedPicture makePicture(Media::FrameFormat::PixelPacking packing, int width, int height)
{
    return makePicture(packing, Media::FrameGeometry::simple(width, height));
}

// Random bytes in every plane; 10- and 12-bit planar words keep to their bits.
inline void fillRandom(const Media::OwnedPicture &picture, unsigned seed)
{
    std::mt19937 random(seed);
    const Mem::Section memory = picture.mem();
    quint8 *bytes = memory.quint8Ptr();
    for (int i = 0; i < memory.size(); ++i)
        bytes[i] = quint8(random());
    const auto packing = picture.picture().pixelPacking();
    const int bits = packing == Media::FrameFormat::PackingYUV444P10 || packing == Media::FrameFormat::PackingYUV422P10
        ? 10
        : (packing == Media::FrameFormat::PackingYUV444P12 || packing == Media::FrameFormat::PackingRGB12P) ? 12
                                                                                                            : 0;
    // Words are little-endian, so the odd bytes hold the high bits: 10 bits leave a mask of 3 and
    // a largest word of 0x3ff, 12 bits a mask of 15. This needs planes that start at even offsets.
    if (bits)
        for (int i = 1; i < memory.size(); i += 2)
            bytes[i] &= quint8((1 << (bits - 8)) - 1);
}

inline void fill(const Media::OwnedPicture &picture, quint8 value)
{
    picture.mem().fillWithChar(char(value));
}

// A plane's bytes, whole lines.
inline QByteArray planeBytes(const Media::Picture &picture, int plane)
{
    // Padding is included, so two pictures compare equal only if their strides match too.
    const Mem::Section memory = picture.plane(plane).mem();
    return QByteArray(memory.charPtr(), memory.size());
}

inline QByteArray allBytes(const Media::Picture &picture)
{
    QByteArray bytes;
    for (int plane = 0; plane < picture.planes(); ++plane)
        bytes += planeBytes(picture, plane);
    return bytes;
}

} // namespace PictureTestSupport
