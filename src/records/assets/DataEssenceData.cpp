/*
 * Adds an encoding and a caption type to the track essence's JSON and translates caption types to
 * and from their texts. The base class handles its part first, both in writing and in reading.
 * Only the constructor that takes an encoding derives the caption type from it; afterwards the two
 * are set and read independently.
 */
#include "records/assets/DataEssenceData.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString encodingIdKey = QStringLiteral("encoding_id");
const QString captionTypeKey = QStringLiteral("caption_type");

ClosedCaptionType captionTypeOf(Media::AncEncodingId::AncEncodingId encoding)
{
    using namespace Media::AncEncodingId;
    // Without a default label the compiler can warn about an enumerator that is not listed. A
    // number outside the names passes the switch and reaches the warning below.
    // CaptionCEA608Line21 is never derived here.
    switch (encoding) {
    case QuickTimeCea608Captions:
        return CaptionCEA608Digital;
    case QuickTimeCea708Captions:
        return CaptionCEA708;
    case None:
    case Unknown:
    case RawVbi8Bit:
    case RawVbi10Bit:
    case RawAnc10Bit:
    case QuickTimeClosedCaptions:
    case MatroxRaw10Bit:
    case MatroxAnc16Bit:
    case MxfData:
        return CaptionNone;
    }
    qCWarning(lcLibrary) << "DataEssenceData: unexpected anc encoding:" << int(encoding);
    return CaptionNone;
}

} // namespace

// fromJSON compares against these same texts, so a change here must be made there too.
QString closedCaptionTypeToString(ClosedCaptionType type)
{
    switch (type) {
    case CaptionCEA608Line21:
        return QStringLiteral("cea608_line21");
    case CaptionCEA608Digital:
        return QStringLiteral("cea608_digital");
    case CaptionCEA708:
        return QStringLiteral("cea708");
    case CaptionNone:
        break;
    }
    return QStringLiteral("none");
}

DataEssenceData::DataEssenceData(int track, int channel)
{
    // The essence has no ID yet, so neither setter marks its field.
    setTrack(unsigned(track));
    setChannel(unsigned(channel));
    clearDirty();
}

DataEssenceData::DataEssenceData(int track, int channel, Media::AncEncodingId::AncEncodingId encoding)
    : DataEssenceData(track, channel)
{
    // A constructor that delegates cannot have member initialisers as well, hence the assignments
    // in the body.
    m_encoding = encoding;
    m_captionType = captionTypeOf(encoding);
}

QVariant DataEssenceData::toJSON(int flags) const
{
    // The base class returns its map inside a QVariant, so it is unwrapped before the two keys are
    // added. Both are written whatever the flags.
    QVariantMap map = TrackEssenceData::toJSON(flags).toMap();
    map.insert(encodingIdKey, toIntOrNull(m_encoding));
    map.insert(captionTypeKey, closedCaptionTypeToString(m_captionType));
    return map;
}

bool DataEssenceData::fromJSON(const QVariant &value)
{
    TrackEssenceData::fromJSON(value);
    const QVariantMap map = value.toMap();
    m_encoding = Media::AncEncodingId::AncEncodingId(fromMapOrNUll(map, encodingIdKey));
    // The caption type comes from its own key and not from the encoding just read. An absent key
    // gives an empty text and ends as CaptionNone, as does "CEA708", since the comparison is
    // case-sensitive.
    const QString caption = map.value(captionTypeKey).toString();
    if (caption == QLatin1String("cea708"))
        m_captionType = CaptionCEA708;
    else if (caption == QLatin1String("cea608_line21"))
        m_captionType = CaptionCEA608Line21;
    else if (caption == QLatin1String("cea608_digital"))
        m_captionType = CaptionCEA608Digital;
    else
        m_captionType = CaptionNone;
    return true;
}

QDebug operator<<(QDebug debug, const DataEssenceData &essence)
{
    debug << "DataEssenceData: @" << static_cast<const void *>(&essence) << "DataEssenceID:" << essence.essenceID()
          << "Track:" << essence.track();
    return debug;
}

} // namespace Qorm
