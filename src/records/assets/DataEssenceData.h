#pragma once

#include "media/core/AncEncodingId.h"
#include "records/assets/EssenceData.h"

class QDebug;

namespace Qorm {

// Field numbers of the data essence's columns; 0 to 4 are the essence family's.
enum DataEssenceDataField {
    DataEssenceID = EssenceEssenceId,
    DataEssenceFileID = EssenceFileId,
    DataEssenceClipID = EssenceClipId,
    DataEssenceTrack = EssenceTrack,
    DataEssenceChannel = EssenceChannel,
    DataEssenceEncodingID = 5,
    DataEssenceCaptionType = 6
};

// A fixed underlying type: values from elsewhere may lie outside the names.
enum ClosedCaptionType : int { CaptionNone = 0, CaptionCEA608Line21 = 1, CaptionCEA608Digital = 2, CaptionCEA708 = 3 };

// "none", "cea608_line21", "cea608_digital" or "cea708"; unknown values give "none".
QString closedCaptionTypeToString(ClosedCaptionType type);

// A clip's track of ancillary data, closed captions as a rule.
class DataEssenceData : public TrackEssenceData
{
public:
    DataEssenceData() = default;
    DataEssenceData(int track, int channel);
    // The caption type follows from the encoding.
    DataEssenceData(int track, int channel, Media::AncEncodingId::AncEncodingId encoding);

    Media::AncEncodingId::AncEncodingId encoding() const { return m_encoding; }
    void setEncoding(Media::AncEncodingId::AncEncodingId encoding) { m_encoding = encoding; }
    ClosedCaptionType captionType() const { return m_captionType; }
    void setCaptionType(ClosedCaptionType type) { m_captionType = type; }

    QVariant toJSON(int flags) const override;
    // Marks nothing; an absent "encoding_id" reads as -1.
    bool fromJSON(const QVariant &value) override;

private:
    Media::AncEncodingId::AncEncodingId m_encoding = Media::AncEncodingId::None;
    ClosedCaptionType m_captionType = CaptionNone;
};

QDebug operator<<(QDebug debug, const DataEssenceData &essence);

} // namespace Qorm
