#pragma once

#include "media/containers/StillImageMetadata.h"
#include "media/core/FrameSize.h"
#include "media/core/Timecode.h"
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <array>

class QIODevice;

// Kodak Cineon and SMPTE 268M DPX stills. Both store their header fields in the byte order the
// file's magic number shows, and both are turned into an 8-bit picture (16 bits stay 16 bits)
// through the same 10-bit transfer tables.
namespace Cineon {

// A 32-bit field as it lies in the file, read in either byte order.
template<typename T>
class FourByteReorderable
{
public:
    explicit FourByteReorderable(T machineOrder = T())
        : m_value(machineOrder)
    {
    }
    T value(bool swap) const { return swap ? qbswap(m_value) : m_value; }

private:
    T m_value;
};

template<typename T>
struct YUVTriple
{
    T y;
    T cb;
    T cr;
};

// The six (Y, Cb, Cr) triples of one 16-byte group of 10-bit CbYCrY data: four big-endian words
// of three 10-bit values each (Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5).
std::array<YUVTriple<unsigned short>, 6> YUVTriplesFromYUYVBuffer(const unsigned char *group);
// One 10-bit RGB word (red at bits 20-29, green 10-19, blue 0-9) from a 10-bit Y'CbCr triple.
quint32 make10Bituint32_t(const YUVTriple<unsigned short> &triple);

// The still image of one Cineon or DPX file; an empty record when it cannot be read.
StillImageMetadata loadImage(const QString &path);

class CineonFileBase
{
public:
    enum PixelTransfer { Linear = 2, Logarithmic = 3 };

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual int getStride() const = 0;
    virtual int getBitDepth() const = 0;
    virtual int getComponentShiftSizes() const = 0;

    // The 8-bit value of every 10-bit code value.
    static std::array<quint8, 1024> transferTable(PixelTransfer transfer);

    Media::Picture do10BitTo8BitConversion(Media::FrameSize requested, PixelTransfer transfer);
    unsigned int calcPixelStep(unsigned int requestedWidth) const;
    unsigned int calcLineStep(unsigned int requestedHeight) const;

protected:
    explicit CineonFileBase(QIODevice *device);
    ~CineonFileBase() = default;

    // Reads the header blocks from offset 0; bytes past the end of the file read as zero.
    bool readHeader(const int *blockSizes, int blockCount, const char *const *blockNames);
    quint8 headerByte(int offset) const;
    quint32 headerWord(int offset) const;
    float headerFloat(int offset) const;
    // Seeks to the image data once the file is known to hold all of it past the header's offset.
    bool seekToImageData(qint64 imageBytes, const char *who);
    // The pixel block, or none when the frame would not fit one block.
    bool allocatePixels(qint64 bytes);

    bool m_swap = false;
    QIODevice *m_device;
    Mem::BlockRef m_pixels;
    QByteArray m_header;
};

class CINFile : public CineonFileBase
{
public:
    explicit CINFile(QIODevice *device);

    int getWidth() const override;
    int getHeight() const override;
    int getStride() const override;
    int getBitDepth() const override;
    int getComponentShiftSizes() const override;

    // The picture, or a null one when the file is not a supported Cineon form; the record is
    // not touched.
    Media::Picture load(Media::FrameSize requested, StillImageMetadata *metadata);

    static bool isValidSignature(FourByteReorderable<unsigned int> signature);
};

class DPXFile : public CineonFileBase
{
public:
    explicit DPXFile(QIODevice *device);

    int getWidth() const override;
    int getHeight() const override;
    int getStride() const override;
    int getBitDepth() const override;
    int getComponentShiftSizes() const override;

    // The picture; a given record gets the encoding chosen and the start timecode.
    Media::Picture load(Media::FrameSize requested, StillImageMetadata *metadata);
    Media::Picture loadRGB(Media::FrameSize requested, PixelTransfer transfer);
    Media::Picture loadYUV(Media::FrameSize requested);
    Media::Timecode readTimecodeFromHeader() const;
    Media::Timecode readKeykodeFromHeader() const;

    static bool isValidSignature(FourByteReorderable<unsigned int> signature);

private:
    Media::Picture loadYUV10Bit();
    int descriptor() const;
};

} // namespace Cineon
