#pragma once

#include "media/mxf/FrameLayout.h"
#include "media/mxf/Key.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/Primer.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QVariant>

namespace Mxf {

// A picture essence descriptor (CDCI, MPEG-2 video, RGBA or ARRI). Three AAF and Avid properties
// have no fixed tag and are found through the primer.
class VideoEssenceDescriptor
{
public:
    VideoEssenceDescriptor(Primer primer, LocalSet set);
    virtual ~VideoEssenceDescriptor() = default;

    // Durations and sizes stored in more than 32 bits are clamped to the int range.
    int duration() const { return m_duration; }
    int sampleRateNumerator() const { return m_sampleRateNumerator; }
    int sampleRateDenominator() const { return m_sampleRateDenominator; }
    int storedWidth() const { return m_storedWidth; }
    int storedHeight() const { return m_storedHeight; }
    int resolutionId() const { return m_resolutionId; }
    int aspectRatioNumerator() const { return m_aspectRatioNumerator; }
    int aspectRatioDenominator() const { return m_aspectRatioDenominator; }
    int avidFrameSize() const { return m_frameSampleSize; }
    int avidStartInEssence() const { return m_startInEssence; }
    Key encodingKey() const { return m_encodingKey; }
    Maybe<FrameLayout> frameLayout() const { return m_frameLayout; }
    Maybe<int> componentDepth() const { return m_componentDepth; }
    Maybe<int> horizontalSubsampling() const { return m_horizontalSubsampling; }
    Maybe<int> verticalSubsampling() const { return m_verticalSubsampling; }

    // The properties as the "mxf_descriptor_data" map of a picture stream.
    QVariant toJSON() const;

private:
    int m_duration = 0;
    int m_sampleRateNumerator = 0;
    int m_sampleRateDenominator = 0;
    int m_frameSampleSize = 0;
    int m_startInEssence = 0;
    int m_storedWidth = 0;
    int m_storedHeight = 0;
    int m_sampledWidth = 0;
    int m_sampledHeight = 0;
    int m_sampledXOffset = 0;
    int m_sampledYOffset = 0;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    int m_displayXOffset = 0;
    int m_displayYOffset = 0;
    int m_imageSize = 0;
    int m_blackRefLevel = 0;
    int m_whiteRefLevel = 0;
    int m_colorRange = 0;
    int m_componentWidth = 0;
    Key m_encodingKey;
    int m_resolutionId = 0;
    Maybe<FrameLayout> m_frameLayout;
    Maybe<int> m_horizontalSubsampling;
    Maybe<int> m_verticalSubsampling;
    Maybe<int> m_componentDepth;
    int m_aspectRatioNumerator = 0;
    int m_aspectRatioDenominator = 0;
    QList<int> m_videoLineMap;
};

} // namespace Mxf
