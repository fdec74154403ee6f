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
    // The status words of a picture's report, joined with ",": "ERROR" when the parse state read
    // after its fetch has PIC_ERROR_FLAG, "SKIPPED" when it lacks PIC_DECODED_FLAG, then with
    // md5Frame the MD5 report.
    static QString pictureStatus(unsigned int parseState, bool md5Frame, bool hashPresent, const bool planeMatches[3]);

private:
    bool setDecoderParam(int value, int id);
    bool initializeParams();
    bool setUpPicture();
    bool getFrame();
    void checkFrameMd5();
    // Feeds the output picture's planes (Y, U, V), each line at its laid-out length.
    template<class Feed>
    void feedPicture(Feed feed) const;
    void printSeiTypes();
    void detectFieldOrder(VideoEncoding &encoding);
    void detectTimeCode();
    void detectBitDepth(VideoEncoding &encoding);
    unsigned int request(uint32_t id, void *info, uint32_t size) const;

    MainConceptHevcDecoderConfig m_config;
    MainConceptContext m_context;
    // The kit's second callback record; its two entries do nothing here.
    uint8_t m_secondCallbacks[224] = {};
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
