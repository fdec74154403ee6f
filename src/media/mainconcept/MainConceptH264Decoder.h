#pragma once

#include "media/mainconcept/MainConceptH264DecoderBase.h"

#include <QByteArray>

namespace Media {

// Decodes plain H.264 streams. It reads initialisation packets until a sequence parameter set
// has been applied (at most 240 of them), takes a start timecode from an "MDPM" pack in the
// stream's SEI data, and tells the frame type of a compressed picture without decoding it.
class MainConceptH264Decoder : public MainConceptH264DecoderBase
{
public:
    explicit MainConceptH264Decoder(const VideoEncoding &encoding);

    // 1 (initialisation data wanted) once the kit is open, else 0.
    int initialize() override;
    // 2 once a sequence parameter set was applied, 1 for more, 0 after 241 packets without one.
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;
    // The initialisation packets go to the kit as any others.
    bool decodesInitializationData() const override { return true; }
    FrameType frameType(Mem::ConstSection packet) const override;
    HeaderFlags headerFlags(Mem::ConstSection packet) const override;
    StreamMetadata streamMetadata() const override;

    // Keeps the timecode of the first MDPM pack (entry tag 0x13) in the packet's first 1024 bytes.
    void init_SEI_MDPM_13(Mem::ConstSection packet);

protected:
    unsigned long decoderParseOptions() const override;

private:
    QByteArray m_mdpmTimecode; // frames, seconds, minutes, hours as BCD
    int m_initPacketCount = 0;
    bool m_mdpmFound = false;
};

} // namespace Media
