#pragma once

#include "media/core/FrameRate.h"
#include "media/mainconcept/MainConceptH264DecoderBase.h"

#include <QByteArray>

namespace Media {

// Decodes AVC-Intra, XAVC and the long-GOP AVC encodings of those cameras, whose frames need not
// carry their parameter sets: it keeps a 512-byte block of them, from the first frame that has
// them or, after 20 frames without, a stored block for the encoding and rate, and feeds it to the
// kit before the first data and again after every seek.
class MainConceptAvcIntraDecoder : public MainConceptH264DecoderBase
{
public:
    MainConceptAvcIntraDecoder(const VideoEncoding &encoding, const FrameRate &rate);

    // 2 once parameter sets were applied, 1 for more data, 0 when they cannot be had.
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;
    int decodeSomeData(Mem::ConstSection data, int &consumed, int &errors) override;
    void notifySeeked() override;

    // The stored block's name parts: the rate ("23976", "25", "30", "50", "60" or empty) and the
    // encoding's prefix (empty when it has none).
    QString resourceSPSName() const;
    QString resNameForEncoding() const;
    // The stored block for the encoding and rate; empty when there is none.
    QByteArray getSPSPPSHeader() const;
    static QByteArray getStockSPSPPSHeader(const QString &name);

    const QByteArray &parameterSetBlock() const { return m_block; }

protected:
    unsigned long decoderParseOptions() const override;
    bool needsPreload() const override;

private:
    bool feedBlock();

    FrameRate m_rate;
    QByteArray m_block;
    int m_tries = 0;
    bool m_blockFed = false;
};

} // namespace Media
