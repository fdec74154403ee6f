#pragma once

#include "media/clipfiles/ImageSeqDir.h"
#include "media/containers/StillImageMetadata.h"
#include "media/core/DecimationFactor.h"
#include "media/readers/Packet.h"
#include "media/readers/Stream.h"
#include "media/readers/StreamPacketBuffer.h"

#include <QDir>
#include <QImage>
#include <QSize>

#include <deque>
#include <future>
#include <memory>

namespace Media {

namespace CodecKit {
class PngDecoder;
}

// One loaded still handed on whole; it shares the loaded picture's block.
class PicturePacket : public AbstractPacket
{
public:
    explicit PicturePacket(const OwnedPicture &picture)
        : m_picture(picture)
    {
    }
    ~PicturePacket() override;

    Mem::ConstSection data() override;

private:
    OwnedPicture m_picture;
};

// The numbered stills of one folder as a video stream, one image a frame, loaded on demand.
// Cineon and DPX are read by the Cineon loader; 8-bit RGB and RGBA PNG by the codec kit's decoder
// (libavcodec's, faster than Qt's plug-in, into the pictures Qt makes), three images ahead on
// threads of their own while the sequence is read in order; the other PNG forms, BMP, JPEG and
// TIFF by Qt with the convert tool as the fallback once Qt fails; JPEG 2000 by the convert tool;
// DNG, OpenEXR and ARRIRAW are refused. The first image decides the encoding, size, rate,
// timecode and texts.
class ImageSeqVideoStream : public VideoStream
{
public:
    ImageSeqVideoStream(const Util::FileType &type, const QDir &dir);
    ~ImageSeqVideoStream() override;

    Mem::ConstSection getPacketByIndex(int index) override;
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override;
    AVCodecContext *avCodecContext() override { return nullptr; }
    int frameCount() override;
    int displayDelta(int) const override { return 0; }

    // The image at the read position; the position does not move.
    StillImageMetadata readImage() const;
    // The image at the read position as a packet, the position moved on; none at the end or on failure.
    AbstractPacket *readMoreData();

    int pos() const { return m_position; }
    // Moves the read position and flushes the packets to it, so that the next packet is that frame.
    bool seek(int frame);
    VideoEncoding encoding() const { return m_encoding; }
    FrameRate frameRate() const { return m_frameRate; }
    Timecode startTimecode() const { return m_startTimecode; }
    QString clipName() const { return m_clipName; }
    QString comments() const { return m_comments; }
    QString scene() const { return m_scene; }
    QString take() const { return m_take; }
    // The stream does not scale: always full size.
    DecimationFactor setPreferredSize(DecimationFactor factor);
    FrameSize generatedPictureSize() const { return m_generatedPictureSize; }

private:
    StillImageMetadata readRasterImage(const QString &path) const;
    // The image read ahead for the position (or the first one, read when the stream was made);
    // null when there is none. Images read ahead for other positions are dropped.
    StillImageMetadata takeReadAhead(int position);
    // Starts reading the next PNG images on threads of their own, in order from the position.
    void readAhead();

    Util::FileType m_fileType;
    std::unique_ptr<ImageSeqDir> m_dir;
    int m_position = 0;
    StreamPacketBuffer m_packets;
    VideoEncoding m_encoding;
    FrameSize m_generatedPictureSize;
    Timecode m_startTimecode;
    FrameRate m_frameRate;
    QString m_clipName;
    QString m_comments;
    QString m_scene;
    QString m_take;
    // Once a loader fails, later images of the stream do not try it again.
    mutable bool m_useQtReader = true;
    mutable bool m_useConvertTool = false;
    // Size and format of the last 32-bit image Qt read, which the next one is decoded into.
    mutable QSize m_lastQtSize;
    mutable QImage::Format m_lastQtFormat = QImage::Format_RGB32;
    mutable std::unique_ptr<CodecKit::PngDecoder> m_pngDecoder;
    // PNG images go to the kit's decoder until one is of a form it does not take.
    mutable bool m_kitPng = true;
    StillImageMetadata m_firstStill;
    struct ReadAhead
    {
        int position;
        std::future<StillImageMetadata> still;
    };
    std::deque<ReadAhead> m_readAhead;
};

} // namespace Media
