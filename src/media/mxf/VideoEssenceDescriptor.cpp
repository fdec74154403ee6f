/*
 * Reads a picture descriptor's properties out of a local set once, in the constructor, and later
 * hands them out as plain values or as a JSON-style map. Most properties sit under fixed tags,
 * while a few are looked up through the primer, which turns a full key into the tag used in this
 * file. Wide values are clamped or split on the way in, and some optional ones stay absent so that
 * the map can leave them out.
 */
#include "media/mxf/VideoEssenceDescriptor.h"

#include <QMap>
#include <QVariantList>

#include <limits>

namespace Mxf {

namespace {

// A 64-bit duration or size kept in an int: clamped, never wrapped into a small or negative count.
int clampedToInt(const Maybe<qint64> &value)
{
    // Bounding happens in 64 bits, before the narrowing cast: 3000000000 becomes 2147483647
    // instead of a negative number.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value.value(), std::numeric_limits<int>::max()));
}

// A rational stored as two 32-bit integers: numerator in the first four bytes.
void splitRational(const Maybe<qint64> &value, int &numerator, int &denominator)
{
    // The unsigned copy keeps the sign bit from spreading in the shift. 0x0000001900000001 gives
    // 25 and 1.
    const quint64 bits = quint64(value.value());
    numerator = qint32(quint32(bits >> 32));
    denominator = qint32(quint32(bits));
}

// Passes absence on, so a property missing from the set stays distinct from a stored 0.
Maybe<int> maybeInt(const Maybe<qint32> &value)
{
    return value.isPresent() ? Maybe<int>(value.value()) : Maybe<int>();
}

} // namespace

VideoEssenceDescriptor::VideoEssenceDescriptor(Primer primer, LocalSet set)
{
    m_duration = clampedToInt(set.valueAsInt64(TwoByteTag::descriptorDuration()));
    splitRational(set.valueAsInt64(TwoByteTag::descriptorSampleRate()), m_sampleRateNumerator, m_sampleRateDenominator);
    // The tag for this key can differ between files, so it has to come from the file's own primer.
    m_frameSampleSize = clampedToInt(set.valueAsInt64(primer.fromKey(Key::aafFrameSampleSize())));
    // Avid writes this property under a fixed tag that the primer does not list.
    m_startInEssence = set.valueAsInt32(TwoByteTag::descriptorStartInEssence()).value();
    m_storedWidth = set.valueAsInt32(TwoByteTag::descriptorStoredWidth()).value();
    m_storedHeight = set.valueAsInt32(TwoByteTag::descriptorStoredHeight()).value();
    m_sampledWidth = set.valueAsInt32(TwoByteTag::descriptorSampledWidth()).value();
    m_sampledHeight = set.valueAsInt32(TwoByteTag::descriptorSampledHeight()).value();
    m_sampledXOffset = set.valueAsInt32(TwoByteTag::descriptorSampledXOffset()).value();
    m_sampledYOffset = set.valueAsInt32(TwoByteTag::descriptorSampledYOffset()).value();
    m_displayWidth = set.valueAsInt32(TwoByteTag::descriptorDisplayWidth()).value();
    m_displayHeight = set.valueAsInt32(TwoByteTag::descriptorDisplayHeight()).value();
    m_displayXOffset = set.valueAsInt32(TwoByteTag::descriptorDisplayXOffset()).value();
    m_displayYOffset = set.valueAsInt32(TwoByteTag::descriptorDisplayYOffset()).value();
    m_imageSize = clampedToInt(set.valueAsInt64(primer.fromKey(Key::aafImageSize())));
    m_blackRefLevel = set.valueAsInt32(TwoByteTag::descriptorBlackLevel()).value();
    m_whiteRefLevel = set.valueAsInt32(TwoByteTag::descriptorWhiteLevel()).value();
    m_colorRange = set.valueAsInt32(TwoByteTag::descriptorColorRange()).value();
    m_componentWidth = set.valueAsInt32(TwoByteTag::descriptorComponentWidth()).value();
    m_encodingKey = set.valueAsKey(TwoByteTag::descriptorPictureEssenceCoding());
    m_resolutionId = set.valueAsInt32(primer.fromKey(Key::avidResolutionId())).value();
    const Maybe<qint32> layout = set.valueAsInt32(TwoByteTag::descriptorFrameLayout());
    // Without this property the field stays absent and toJSON leaves out the frame layout, rather
    // than reporting some default one.
    if (layout.isPresent())
        m_frameLayout = FrameLayout::fromInt(layout.value());
    m_horizontalSubsampling = maybeInt(set.valueAsInt32(TwoByteTag::descriptorHorizontalSubsampling()));
    m_verticalSubsampling = maybeInt(set.valueAsInt32(TwoByteTag::descriptorVerticalSubsampling()));
    m_componentDepth = maybeInt(set.valueAsInt32(TwoByteTag::descriptorComponentDepth()));
    // Packed like the sample rate: 16:9 arrives as 0x0000001000000009 and splits into 16 and 9.
    splitRational(
        set.valueAsInt64(TwoByteTag::descriptorAspectRatio()), m_aspectRatioNumerator, m_aspectRatioDenominator);
    const QList<qint32> lineMap = set.valueAsInt32Array(TwoByteTag::descriptorVideoLineMap());
    for (const qint32 line : lineMap)
        m_videoLineMap.append(line);
}

// Plain numbers go in even when they are 0; only the subsampling, frame layout, line map and edit
// rate can be missing. The coding label, component depth and start in essence are not exported.
QVariant VideoEssenceDescriptor::toJSON() const
{
    QMap<QString, QVariant> map;
    QMap<QString, QVariant> aspectRatio;
    aspectRatio.insert(QStringLiteral("numerator"), m_aspectRatioNumerator);
    aspectRatio.insert(QStringLiteral("denominator"), m_aspectRatioDenominator);
    map.insert(QStringLiteral("aspectRatio"), aspectRatio);
    if (m_horizontalSubsampling.isPresent())
        map.insert(QStringLiteral("horizontalSubsampling"), m_horizontalSubsampling.value());
    if (m_verticalSubsampling.isPresent())
        map.insert(QStringLiteral("verticalSubsampling"), m_verticalSubsampling.value());
    map.insert(QStringLiteral("storedHeight"), m_storedHeight);
    map.insert(QStringLiteral("storedWidth"), m_storedWidth);
    map.insert(QStringLiteral("sampledHeight"), m_sampledHeight);
    map.insert(QStringLiteral("sampledWidth"), m_sampledWidth);
    map.insert(QStringLiteral("sampledXOffset"), m_sampledXOffset);
    map.insert(QStringLiteral("sampledYOffset"), m_sampledYOffset);
    map.insert(QStringLiteral("displayHeight"), m_displayHeight);
    map.insert(QStringLiteral("displayWidth"), m_displayWidth);
    map.insert(QStringLiteral("displayXOffset"), m_displayXOffset);
    map.insert(QStringLiteral("displayYOffset"), m_displayYOffset);
    map.insert(QStringLiteral("didResolutionID"), m_resolutionId);
    map.insert(QStringLiteral("didImageSize"), m_imageSize);
    map.insert(QStringLiteral("frameSampleSize"), m_frameSampleSize);
    map.insert(QStringLiteral("blackRefLevel"), m_blackRefLevel);
    map.insert(QStringLiteral("whiteRefLevel"), m_whiteRefLevel);
    map.insert(QStringLiteral("colorRange"), m_colorRange);
    map.insert(QStringLiteral("componentWidth"), m_componentWidth);
    if (m_frameLayout.isPresent())
        map.insert(QStringLiteral("frameLayout"), m_frameLayout.value().asInt());
    map.insert(QStringLiteral("length"), m_duration);
    if (!m_videoLineMap.isEmpty()) {
        QVariantList lines;
        // Each line is wrapped in a QVariant, since the map value has to be a QVariantList rather
        // than a QList<int>.
        for (const int line : m_videoLineMap)
            lines.append(line);
        map.insert(QStringLiteral("videoLineMap"), lines);
    }
    // A constant: no property of the set feeds it.
    map.insert(QStringLiteral("offsetToRLEFrameIndexes"), -1);
    // A zero or negative denominator leaves the key out and avoids the division. 30000 over 1001
    // gives about 29.97.
    if (m_sampleRateDenominator > 0)
        map.insert(QStringLiteral("editRate"), float(m_sampleRateNumerator) / float(m_sampleRateDenominator));
    return map;
}

} // namespace Mxf
