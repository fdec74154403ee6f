#include "records/transcripts/TranscriptionSpeakerData.h"

#include "util/core/PropertyColor.h"

namespace Qorm {

namespace {

const QString speakerIdKey = QStringLiteral("speaker_id");
const QString nameKey = QStringLiteral("name");
const QString descriptionKey = QStringLiteral("description");
const QString colorKey = QStringLiteral("color");

} // namespace

void TranscriptionSpeakerData::setSpeakerId(int id)
{
    m_speakerId = id;
    markDirty(SpeakerId);
}

void TranscriptionSpeakerData::setName(const QString &name)
{
    m_name = name;
    markDirty(SpeakerName);
}

void TranscriptionSpeakerData::setDescription(const QString &description)
{
    m_description = description;
    markDirty(SpeakerDescription);
}

void TranscriptionSpeakerData::setColor(const QColor &color)
{
    m_color = color;
    markDirty(SpeakerColor);
}

QVariant TranscriptionSpeakerData::toJSON(int flags) const
{
    const bool dirtyOnly = flags == DirtyOnly;
    QVariantMap map;
    if (!dirtyOnly || isDirty(SpeakerId))
        map.insert(speakerIdKey, toIntOrNull(m_speakerId));
    if (!dirtyOnly || isDirty(SpeakerName))
        map.insert(nameKey, toStringOrNull(m_name));
    if (!dirtyOnly || isDirty(SpeakerDescription))
        map.insert(descriptionKey, toStringOrNull(m_description));
    if (!dirtyOnly || isDirty(SpeakerColor))
        map.insert(colorKey, colorToStringOrNull(m_color));
    return map;
}

bool TranscriptionSpeakerData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    Property::convertValueToInt(map, speakerIdKey, m_speakerId, false, [this] { markDirty(SpeakerId); });
    Property::convertValueToQColor(map, colorKey, m_color, false, [this] { markDirty(SpeakerColor); });
    Property::convertValueToQString(
        map, descriptionKey, m_description, false, [this] { markDirty(SpeakerDescription); });
    return Property::convertValueToQString(map, nameKey, m_name, false, [this] { markDirty(SpeakerName); });
}

bool TranscriptionSpeakerData::operator==(const TranscriptionSpeakerData &other) const
{
    return m_speakerId == other.m_speakerId && m_name == other.m_name && m_description == other.m_description;
}

bool TranscriptionSpeakerData::isValidJSONTranscriptSpeaker(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return !map.isEmpty() && map.contains(nameKey) && map.contains(speakerIdKey);
}

} // namespace Qorm
