#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/FourCC.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameRate.h"
#include "media/core/FrameSize.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "media/encodings/VideoEncoding.h"
#include "records/assets/EssenceData.h"

class QDebug;

namespace Qorm {

// A clip's video track: the encoding (by catalogue ID), frame geometry, rate, timecodes and
// stream figures. The encoding is resolved against the catalogue when asked for, completed with
// the essence's own size, aspect ratio and dominance.
class VideoEssenceData : public TrackEssenceData
{
public:
    VideoEssenceData() = default;

    QString legacyCodecName() const { return m_legacyCodecName; }
    void setLegacyCodecName(const QString &name) { m_legacyCodecName = name; }
    // The same, marked.
    void setVideoCodec(const QString &name);
    Media::FourCC fourCC() const { return m_fourCC; }
    void setFourCC(const Media::FourCC &fourCC);
    Media::FrameSize frameSize() const { return m_frameSize; }
    void setFrameSize(Media::FrameSize size) { m_frameSize = size; }
    Media::FrameRate frameRate() const { return m_frameRate; }
    // Both timecodes take the rate, changed or not.
    void setFrameRate(const Media::FrameRate &rate);
    Media::AspectRatio displayAspectRatio() const { return m_displayAspectRatio; }
    void setDisplayAspectRatio(const Media::AspectRatio &ratio);
    // The display aspect ratio, or where none is stored the frame size's, reduced (square
    // pixels); the unset ratio when neither is known.
    Media::AspectRatio displayAspectRatioOrFrameShape() const;
    // The name people know the codec by: the encoding's, else the codec name stored.
    QString codecName() const;
    Media::Timecode timecodeStart() const { return m_timecodeStart; }
    void setTimecodeStart(const Media::Timecode &timecode);
    Media::Timecode timecodeEnd() const { return m_timecodeEnd; }
    void setTimecodeEnd(const Media::Timecode &timecode);
    int dataRate() const { return m_dataRate; }
    void setDataRate(int kbits);
    int gopLength() const { return m_gopLength; }
    void setGOPLength(int length);
    Media::FrameFormat::Dominance dominance() const { return m_dominance; }
    void setDominance(Media::FrameFormat::Dominance dominance) { m_dominance = dominance; }
    bool isImageSequence() const { return m_isImageSequence; }
    void setIsImageSequence(bool isImageSequence) { m_isImageSequence = isImageSequence; }
    int encodingID() const { return m_encodingId; }
    // Takes the catalogue encoding's aspect ratio when it has one; marks nothing.
    void setEncodingID(int id);
    // A complete encoding (or the null one) with its size, aspect ratio, dominance and data
    // rate; an incomplete one is refused with a warning.
    void setEncodingAndSize(const Media::VideoEncoding &encoding);

    // The catalogue's encoding completed from the essence; null when the ID names none or when
    // an incomplete encoding needs a size the essence lacks.
    Media::VideoEncoding encoding() const;
    Media::FrameFormat frameFormat() const;
    // Null when either timecode is null.
    Media::TimecodePeriod timecodePeriod() const;
    // The end becomes the last of count frames from the start.
    void setTimecodeEndFromFrameCount(int count);

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

private:
    int m_encodingId = 0;
    QString m_legacyCodecName;
    Media::FourCC m_fourCC;
    Media::FrameSize m_frameSize;
    Media::FrameRate m_frameRate;
    Media::AspectRatio m_displayAspectRatio;
    Media::Timecode m_timecodeStart;
    Media::Timecode m_timecodeEnd;
    int m_dataRate = -1;
    int m_gopLength = -1;
    Media::FrameFormat::Dominance m_dominance = Media::FrameFormat::DominanceUndefined;
    bool m_isImageSequence = false;
};

QDebug operator<<(QDebug debug, const VideoEssenceData &essence);

} // namespace Qorm
