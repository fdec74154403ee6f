#pragma once

#include "media/core/FrameFormat.h"
#include "media/core/FrameSize.h"
#include "util/mem/BlockRef.h"
#include "util/mem/Section.h"

#include <memory>

namespace Media {

class ConversionParameters;
class Picture;

// A converter set up once for a source size and packing and a destination size and packing,
// then used for picture after picture of that geometry. It keeps one intermediate block between
// conversions for converters that pass through another form first.
class PictureConverter
{
public:
    PictureConverter();
    PictureConverter(FrameSize sourceSize, FrameFormat::PixelPacking sourcePacking, FrameSize destSize,
        FrameFormat::PixelPacking destPacking);
    virtual ~PictureConverter();
    PictureConverter(const PictureConverter &) = delete;
    PictureConverter &operator=(const PictureConverter &) = delete;

    // Source into destination; the two lines are the first lines of both windows as the
    // conversion parameters placed them. The base converts nothing.
    virtual bool convert(const Picture &source, Picture &destination, int sourceTop, int destinationTop);
    virtual bool initialize();
    virtual bool deinitialize();

    bool isInitialized() const { return m_initialized; }
    FrameSize sourceSize() const { return m_sourceSize; }
    FrameFormat::PixelPacking sourcePacking() const { return m_sourcePacking; }
    FrameSize destSize() const { return m_destSize; }
    FrameFormat::PixelPacking destPacking() const { return m_destPacking; }
    bool fastMode() const { return m_fastMode; }
    void setFastMode(bool fast) { m_fastMode = fast; }

    // Exactly that many bytes, the held block when its size matches, otherwise a new block that
    // replaces it. The contents are not cleared.
    Mem::Section intermediateBuffer(int bytes);

protected:
    void setInitialized(bool initialized) { m_initialized = initialized; }

private:
    bool m_initialized = false;
    FrameSize m_sourceSize;
    FrameFormat::PixelPacking m_sourcePacking = FrameFormat::PackingInvalid;
    FrameSize m_destSize;
    FrameFormat::PixelPacking m_destPacking = FrameFormat::PackingInvalid;
    bool m_fastMode = false;
    Mem::BlockRef m_intermediateBuffer;
};

// Converts with the holder's converter, first making one for the windows and packings of the
// parameters (or replacing one made for others); a converter that cannot be set up leaves the
// holder empty and the destination untouched. Matrox 10-bit sources are repacked into "v210"
// in the converter's intermediate buffer and scaled from there.
void doConvertWithConverter(Picture &destination, const Picture &source, const ConversionParameters &parameters,
    std::unique_ptr<PictureConverter> &holder);

// Whether the codec-kit converter handles the pair by itself, windows narrower than their frames
// included.
bool canConvertWithConverter(Picture &destination, const Picture &source);

} // namespace Media
