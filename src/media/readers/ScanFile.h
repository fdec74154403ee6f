#pragma once

#include "media/encodings/VideoEncoding.h"
#include "media/streams/FileDataResult.h"
#include "media/streams/IMetadataProvider.h"

#include <QString>

#include <functional>
#include <memory>

namespace Media {

class Reader;

// Probes one clip: opens it with a reader, decodes enough to describe the video encoding
// exactly, takes a thumbnail and collects the audio and data streams and the clip's metadata.
// The result is filled field by field and never emptied, so one scanner serves one clip.
// A clip that cannot be described ends the scan with Exceptions::QormError.
class ScanFile : public IMetadataProvider
{
public:
    // What FFmpeg's media information says of the colour range of the file at a path
    // (ColorRangeUnspecified when nothing); registered by the library that reads with FFmpeg.
    using ColorRangeProbe = std::function<VideoEncoding::ColorRange(const QString &path)>;

    // thumbnailFrame: the frame the thumbnail is taken from when greater than 0.
    // pictureFormat: write the first picture's pixel packing and full size into the encoding.
    ScanFile(bool allowUnsafe, int thumbnailFrame, bool pictureFormat);
    ~ScanFile() override;

    FileDataResult scan(const ClipFiles &files, ScanMode mode) const override;
    FileDataResult quickScan(const QString &path) const;
    // A quick scan, then every frame decoded to count those that really decode.
    FileDataResult fullScan(const QString &path) const;

    bool allowUnsafe() const { return m_allowUnsafe; }
    void setUseFFMpeg(bool use) { m_useFFMpeg = use; }
    bool useFFMpeg() const { return m_useFFMpeg; }

    // The name of the scanner's logging category, for filter rules.
    static QString getLoggingFilterRules();
    static void setColorRangeProbe(const ColorRangeProbe &probe);

private:
    ScanFile(const ScanFile &) = delete;
    ScanFile &operator=(const ScanFile &) = delete;

    void scanVideo(const QString &path) const;

    bool m_allowUnsafe;
    bool m_useFFMpeg = false;
    int m_thumbnailFrame;
    bool m_pictureFormat;
    mutable std::unique_ptr<Reader> m_reader;
    mutable FileDataResult m_result;
};

} // namespace Media
