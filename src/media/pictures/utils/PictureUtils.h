#pragma once

#include <memory>

class QDir;
class QString;

namespace Media {

class Picture;
class PictureConverter;

// Copies and conversions between pictures, destination first. The forms that take a converter
// holder keep the converter they make in it, so a caller converting a stream of pictures of one
// geometry sets the converter up once; the forms without one make and drop it on every call.
namespace PictureUtils {

// The source's display window into the destination's, then dominance, display aspect ratio,
// palette and preferred transformation.
void copy(Picture &destination, const Picture &source);
// The whole frames, windows ignored, then the attributes.
void copySimple(Picture &destination, const Picture &source);
// lineCount source lines from firstLine into a destination whose window is shorter; -1 takes the
// destination's display height and the source's display top.
void copyPartial(Picture &destination, const Picture &source, const int &firstLine, const int &lineCount);
void copyOneField(Picture &destination, const Picture &source, bool firstField);
// Weaves two fields ("rgba", "bgra" or "yuv444p") into the destination frame, the first on the
// even lines.
void interlace(Picture &destination, const Picture &firstField, const Picture &secondField);
// Every plane's memory into one file; an empty name becomes packing_width_height.bin.
bool save(const Picture &picture, const QDir &folder, const QString &name);

// Into the destination's packing at the same size: the display window, or the whole frame.
// Destinations other than the source's packing and "yuv444p" (and, for convert, "yuv444p10" and
// "uyvy10") are a caller's error that stops the program.
void convertDisplay(Picture &destination, const Picture &source);
void convert(Picture &destination, const Picture &source);

// The source window scaled into the destination window; the destination's lines above its
// window (and below it, for the planar forms) are painted black.
void scaleAndConvert(Picture &destination, const Picture &source, std::unique_ptr<PictureConverter> &converter);
void scaleAndConvert(Picture &destination, const Picture &source);
// The display path: convertDisplay into the "yuv444p" working picture, then scaleAndConvert into
// the destination. Into RGB from packed 8-bit 4:2:2 or planar 4:2:0 both steps run as one pass
// over the samples the scaler takes (the same bytes; the working picture is left as it is).
void convertDisplayScaled(Picture &destination, Picture &working, const Picture &source);
// Shrinks the window by a power of two (each dimension shifted right, rounded down to even);
// false, with a warning, for a pair or size it cannot handle.
bool decimateAndConvert(
    Picture &destination, const Picture &source, unsigned int decimation, std::unique_ptr<PictureConverter> &converter);
bool decimateAndConvert(Picture &destination, const Picture &source, unsigned int decimation);
// Like scaleAndConvert for windows narrower than their frames: such a window is first copied into
// a picture of its own unless the converter handles the pair.
void cropAndConvert(Picture &destination, const Picture &source, std::unique_ptr<PictureConverter> &converter);
void cropAndConvert(Picture &destination, const Picture &source);

} // namespace PictureUtils

// One converter holder for a caller that converts a stream of pictures, with the result of the
// last decimation.
class CachedConverter
{
public:
    CachedConverter();
    ~CachedConverter();
    CachedConverter(const CachedConverter &) = delete;
    CachedConverter &operator=(const CachedConverter &) = delete;

    CachedConverter &scaleAndConvert(Picture &destination, const Picture &source);
    CachedConverter &decimateAndConvert(Picture &destination, const Picture &source, unsigned int decimation);
    CachedConverter &cropAndConvert(Picture &destination, const Picture &source);
    explicit operator bool() const { return m_success; }

    const PictureConverter *converter() const { return m_converter.get(); }

private:
    std::unique_ptr<PictureConverter> m_converter;
    bool m_success = true;
};

} // namespace Media
