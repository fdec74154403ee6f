#include "records/transcripts/TranscriptionWordData.h"
#include "LibraryLogging.h"

#include "records/transcripts/TranscriptTime.h"
#include "util/core/Property.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString wordIdKey = QStringLiteral("word_id");
const QString speakerIdKey = QStringLiteral("speaker_id");
const QString startKey = QStringLiteral("start");
const QString endKey = QStringLiteral("end");
const QString wordKey = QStringLiteral("word");
const QString strikeThroughKey = QStringLiteral("strikethrough");
const QString highlightKey = QStringLiteral("highlight");

} // namespace

void TranscriptionWordData::setWordId(int id)
{
    m_wordId = id;
    markDirty(WordId);
}

void TranscriptionWordData::setSpeakerId(int id)
{
    m_speakerId = id;
    markDirty(WordSpeakerId);
}

void TranscriptionWordData::setStartTime(const Media::Timecode &time)
{
    m_startTime = time;
    markDirty(WordStartTime);
}

void TranscriptionWordData::setEndTime(const Media::Timecode &time)
{
    m_endTime = time;
    markDirty(WordEndTime);
}

void TranscriptionWordData::setWord(const QString &word)
{
    m_word = word;
    markDirty(WordText);
}

void TranscriptionWordData::setStrikeThrough(bool strikeThrough)
{
    m_strikeThrough = strikeThrough;
    markDirty(WordStrikeThrough);
}

void TranscriptionWordData::setHighlight(bool highlight)
{
    m_highlight = highlight;
    markDirty(WordHighlight);
}

QVariant TranscriptionWordData::toJSON(int flags) const
{
    const bool dirtyOnly = flags == DirtyOnly;
    QVariantMap map;
    if (!dirtyOnly || isDirty(WordId))
        map.insert(wordIdKey, toIntOrNull(m_wordId));
    if (!dirtyOnly || isDirty(WordSpeakerId))
        map.insert(speakerIdKey, toIntOrNull(m_speakerId));
    if (!dirtyOnly || isDirty(WordStartTime))
        map.insert(startKey, TranscriptTime::toJSON(m_startTime));
    if (!dirtyOnly || isDirty(WordEndTime))
        map.insert(endKey, TranscriptTime::toJSON(m_endTime));
    if (!dirtyOnly || isDirty(WordText))
        map.insert(wordKey, toStringOrNull(m_word));
    if (!dirtyOnly || isDirty(WordStrikeThrough))
        map.insert(strikeThroughKey, m_strikeThrough);
    if (!dirtyOnly || isDirty(WordHighlight))
        map.insert(highlightKey, m_highlight);
    return map;
}

bool TranscriptionWordData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    Property::convertValueToInt(map, wordIdKey, m_wordId, false, [this] { markDirty(WordId); });
    Property::convertValueToInt(map, speakerIdKey, m_speakerId, false, [this] { markDirty(WordSpeakerId); });
    readField(map, wordKey, WordText, [this](const QVariant &v) { m_word = v.toString(); });
    readField(map, strikeThroughKey, WordStrikeThrough, [this](const QVariant &v) { m_strikeThrough = v.toBool(); });
    readField(map, highlightKey, WordHighlight, [this](const QVariant &v) { m_highlight = v.toBool(); });
    if (!readTimeText(map, startKey, m_startText, WordStartTime))
        return false;
    return readTimeText(map, endKey, m_endText, WordEndTime);
}

bool TranscriptionWordData::readTimeText(const QVariantMap &map, const QString &key, QString &text, int field)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return true;
    const QString received = it.value().toString();
    if (received.isEmpty()) {
        qCDebug(lcLibrary) << "Failed to parse transcription key:" << key;
        return false;
    }
    if (!TranscriptTime::matchesMilliseconds(received) && !TranscriptTime::matchesFrames(received)) {
        qCDebug(lcLibrary) << "Provided value for key" << key << "is not in a valid format.";
        return false;
    }
    text = received;
    markDirty(field);
    return true;
}

bool TranscriptionWordData::validateTimeIntervals(const QString &timeUnit, const Media::FrameRate &rate)
{
    return validateTimeIntervals(timeUnit, rate, m_startText, m_endText, m_startTime, m_endTime);
}

bool TranscriptionWordData::validateTimeIntervals(const QString &timeUnit, const Media::FrameRate &rate,
    const QString &startText, const QString &endText, Media::Timecode &start, Media::Timecode &end)
{
    bool result = true;
    if (!(start.isValid() && end.isValid() && startText.isEmpty() && endText.isEmpty())) {
        const bool inMilliseconds = timeUnit == TranscriptTime::milliseconds();
        if (inMilliseconds || timeUnit == TranscriptTime::timecode()) {
            const auto matches = inMilliseconds ? &TranscriptTime::matchesMilliseconds : &TranscriptTime::matchesFrames;
            if (!matches(startText) || !matches(endText)) {
                qCDebug(lcLibrary) << "Incorrect time format.";
                return false;
            }
            bool known = false;
            start = TranscriptTime::fromText(startText, timeUnit, rate, &known);
            end = TranscriptTime::fromText(endText, timeUnit, rate, &known);
        } else {
            result = false;
        }
    }
    if (Media::Timecode::diff(start, end) < 0) {
        qCDebug(lcLibrary) << "Start time does not preced end time.";
        return false;
    }
    return result;
}

bool TranscriptionWordData::operator==(const TranscriptionWordData &other) const
{
    return m_wordId == other.m_wordId && m_speakerId == other.m_speakerId && m_startTime == other.m_startTime
        && m_endTime == other.m_endTime && m_word == other.m_word && m_strikeThrough == other.m_strikeThrough
        && m_highlight == other.m_highlight;
}

bool TranscriptionWordData::isValidJSONTranscriptWord(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return !map.isEmpty() && map.contains(wordIdKey) && map.contains(speakerIdKey) && map.contains(startKey)
        && map.contains(endKey) && map.contains(wordKey);
}

} // namespace Qorm
