#pragma once

#include "media/codeckit/FrameLayout.h"
#include "media/codeckit/HevcSei.h"
#include "media/mainconcept/MainConceptContext.h"
#include "media/mainconcept/MainConceptHevcDecoderConfig.h"
#include "media/readers/VideoDecoder.h"

#include <QMap>
#include <QString>

#include <memory>

namespace Media {

namespace CodecKit {
struct bufstream;
}

class MainConceptFrame;

// HEVC through the kit's HEVC decoder: the first picture tells field order, bit depth and start
// time code; every picture is then written by the kit into one output picture (8-bit planar,
// v210 at 10 bits, 12-bit 4:4:4 planar at 12), whose size bounds every write. Each picture can
// be checked against the MD5 hashes its stream carries.
class MainConceptHevcDecoder : public VideoDecoder
{
public:
    explicit MainConceptHevcDecoder(const VideoEncoding &encoding);
    ~MainConceptHevcDecoder() override;

    // 1 once the kit decoder exists and took every parameter, else 0.
    int initialize() override;
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override;
    bool haveFrame() const override;
    // A view of the single output picture, overwritten by the next frame().
    Picture frame() override;
    void notifySeeked() override;
    StreamMetadata streamMetadata() const override;

    const MainConceptHevcDecoderConfig &config() const { return m_config; }
    // The status words of the last picture's report ("MD5 [ OK ]" and the like).
    QString lastPictureStatus() const { return m_lastStatus; }

    // "MD5 [ missing ]", "MD5 [ OK ]" or "MD5 [ " and each failing plane's letter and " - failed ", then "]".
    static QString md5Report(bool hashPresent, const bool planeMatches[3]);

private:
    bool setDecoderParam(int value, int id);
    bool initializeParams();
    bool setUpPicture();
    bool getFrame();
    void checkFrameMd5();
    void detectFieldOrder(VideoEncoding &encoding);
    void detectTimeCode();
    void detectBitDepth(VideoEncoding &encoding);
    unsigned int request(uint32_t id, void *info, uint32_t size) const;

    MainConceptHevcDecoderConfig m_config;
    MainConceptContext m_context;
    CodecKit::bufstream *m_kit = nullptr;
    mutable unsigned int m_parseState = 0;
    CodecKit::frame_tt m_frame;
    CodecKit::FrameLayout m_layout;
    std::unique_ptr<MainConceptFrame> m_picture;
    qint16 m_initPasses = 0;
    bool m_haveTimeCode = false;
    CodecKit::HevcTimeCode m_timeCode;
    QMap<int, QString> m_parameterNames;
    quint32 m_picturesDecoded = 0;
    QString m_lastStatus;
};

} // namespace Media
