/*
 * Works out word counts and speaking time per speaker from a transcript's words and carries the
 * figures to and from JSON. generate() goes through the words once, takes each duration from
 * wordSeconds() and then turns every speaker's seconds into a percentage of the summed time. The
 * setters here mark their field dirty, and toJSON() called with DirtyOnly writes just the marked
 * fields. When reading, the marking is left to callbacks handed to the conversion helpers.
 */
#include "records/transcripts/TranscriptStatisticsData.h"

#include "records/base/RecordList.h"
#include "util/core/Property.h"

namespace Qorm {

namespace {

const QString speakerIdKey = QStringLiteral("speaker_id");
const QString wordsKey = QStringLiteral("words");
const QString secondsKey = QStringLiteral("seconds");
const QString percentageKey = QStringLiteral("percentage");
const QString totalWordsKey = QStringLiteral("total_words");
const QString highlightedWordsKey = QStringLiteral("highlighted_words");
const QString strikethroughWordsKey = QStringLiteral("strikethrough_words");
const QString speakersKey = QStringLiteral("speakers");

} // namespace

void SpeakerStatisticsData::setSpeakerId(int id)
{
    // Stored and marked without comparing, so setting the same value again still marks the field;
    // the other setters here work the same way.
    m_speakerId = id;
    markDirty(SpeakerStatisticsId);
}

void SpeakerStatisticsData::setWordsCount(int count)
{
    m_wordsCount = count;
    markDirty(SpeakerWordsCount);
}

void SpeakerStatisticsData::setSecondsCount(float seconds)
{
    m_secondsCount = seconds;
    markDirty(SpeakerSeconds);
}

void SpeakerStatisticsData::setPercentage(float percentage)
{
    m_percentage = percentage;
    markDirty(SpeakerPercentage);
}

QVariant SpeakerStatisticsData::toJSON(int flags) const
{
    // An exact comparison: any other flags value, 0 included, writes all the fields.
    const bool dirtyOnly = flags == DirtyOnly;
    QVariantMap map;
    if (!dirtyOnly || isDirty(SpeakerStatisticsId))
        map.insert(speakerIdKey, toIntOrNull(m_speakerId));
    if (!dirtyOnly || isDirty(SpeakerWordsCount))
        map.insert(wordsKey, m_wordsCount);
    if (!dirtyOnly || isDirty(SpeakerSeconds))
        map.insert(secondsKey, m_secondsCount);
    if (!dirtyOnly || isDirty(SpeakerPercentage))
        map.insert(percentageKey, m_percentage);
    return map;
}

bool SpeakerStatisticsData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // A value that is not a map converts to an empty one, so it fails here too, before any field
    // is touched.
    if (map.isEmpty())
        return false;
    // The result is ignored, so a speaker ID that does not convert cannot make the read fail; the
    // three figures below can.
    Property::convertValueToInt(map, speakerIdKey, m_speakerId, false, [this] { markDirty(SpeakerStatisticsId); });
    // The chain stops at the first failure: if the words do not convert, seconds and percentage
    // are not read. Values read before the failure stay.
    return Property::convertValueToInt(map, wordsKey, m_wordsCount, false, [this] { markDirty(SpeakerWordsCount); })
        && Property::convertValueToFloat(map, secondsKey, m_secondsCount, false, [this] { markDirty(SpeakerSeconds); })
        && Property::convertValueToFloat(
            map, percentageKey, m_percentage, false, [this] { markDirty(SpeakerPercentage); });
}

bool SpeakerStatisticsData::operator==(const SpeakerStatisticsData &other) const
{
    // The float figures are compared exactly, so two results that differ only by rounding are
    // unequal.
    return m_speakerId == other.m_speakerId && m_wordsCount == other.m_wordsCount
        && m_secondsCount == other.m_secondsCount && m_percentage == other.m_percentage;
}

void TranscriptStatisticsData::setTotalWords(int count)
{
    m_totalWords = count;
    markDirty(StatisticsTotalWords);
}

void TranscriptStatisticsData::setHighlightedWords(int count)
{
    m_highlightedWords = count;
    markDirty(StatisticsHighlightedWords);
}

void TranscriptStatisticsData::setStrikethroughWords(int count)
{
    m_strikethroughWords = count;
    markDirty(StatisticsStrikethroughWords);
}

void TranscriptStatisticsData::setSpeakersStatistics(QList<SpeakerStatisticsData> speakers)
{
    m_speakers = std::move(speakers);
    markDirty(StatisticsSpeakers);
}

QVariant TranscriptStatisticsData::toJSON(int flags) const
{
    const bool dirtyOnly = flags == DirtyOnly;
    QVariantMap map;
    if (!dirtyOnly || isDirty(StatisticsTotalWords))
        map.insert(totalWordsKey, m_totalWords);
    if (!dirtyOnly || isDirty(StatisticsHighlightedWords))
        map.insert(highlightedWordsKey, m_highlightedWords);
    if (!dirtyOnly || isDirty(StatisticsStrikethroughWords))
        map.insert(strikethroughWordsKey, m_strikethroughWords);
    // The speakers are written with flags 0 instead of the caller's, so each entry goes out whole
    // even in a dirty-only write. The list is marked as one field and has to be complete for a
    // reader that replaces it.
    if (!dirtyOnly || isDirty(StatisticsSpeakers))
        map.insert(speakersKey, recordListToJSON(m_speakers, 0));
    return map;
}

bool TranscriptStatisticsData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    // Emptied first, so a map without "speakers" leaves no speakers behind.
    m_speakers.clear();
    readField(map, speakersKey, StatisticsSpeakers,
        [this](const QVariant &v) { m_speakers = recordListFromJSON<SpeakerStatisticsData>(v); });
    // As with the speaker ID, a failed conversion of the total does not fail the read; the
    // highlighted and strikethrough counts decide the result.
    Property::convertValueToInt(map, totalWordsKey, m_totalWords, false, [this] { markDirty(StatisticsTotalWords); });
    return Property::convertValueToInt(
               map, highlightedWordsKey, m_highlightedWords, false, [this] { markDirty(StatisticsHighlightedWords); })
        && Property::convertValueToInt(map, strikethroughWordsKey, m_strikethroughWords, false,
            [this] { markDirty(StatisticsStrikethroughWords); });
}

bool TranscriptStatisticsData::operator==(const TranscriptStatisticsData &other) const
{
    // The speaker lists are compared position by position, so the same speakers in another order
    // count as different.
    return m_totalWords == other.m_totalWords && m_highlightedWords == other.m_highlightedWords
        && m_strikethroughWords == other.m_strikethroughWords && m_speakers == other.m_speakers;
}

double TranscriptStatisticsData::wordSeconds(const TranscriptionWordData &word)
{
    const Media::Timecode start = word.getStartTime();
    const Media::Timecode end = word.getEndTime();
    // The difference counts round the clock: an end before the start would give almost a day.
    if (end.isNull() || end.totalFrames() < start.totalFrames())
        return 0;
    const Media::Timecode length = end - start;
    if (length.isNull())
        return 0;
    // The length's own frame rate turns frames into time: 48 frames at 24 frames a second are 2000
    // ms, which gives 2.0 below.
    const qint64 milliseconds = length.frameRate().toMilliseconds(int(length.totalFrames()));
    // The division is done in float and only then widened, so 1234 ms gives about 1.23399997 and
    // not the nearest double to 1.234.
    return double(float(milliseconds) / 1000.0f);
}

// Starting with no speakers, words of 2 s and 1 s by speaker 1 and 1 s by speaker 2 give a total
// of 4 s, so the shares are 75 and 25 percent.
void TranscriptStatisticsData::generate(const QList<TranscriptionWordData> &words)
{
    m_totalWords = words.size();
    m_highlightedWords = 0;
    m_strikethroughWords = 0;
    float total = 0;
    for (const TranscriptionWordData &word : words) {
        // The two tests are independent: a word that is both highlighted and struck through adds
        // to both counts, and it is part of the total as well.
        if (word.getHighlight())
            ++m_highlightedWords;
        if (word.getStrikeThrough())
            ++m_strikethroughWords;
        // A word without a usable time span gives 0 here. It still counts as a word of its speaker
        // but adds nothing to the speaking time.
        const double seconds = wordSeconds(word);
        // A search by ID, so a speaker's words need not follow each other. New speakers are
        // appended, which keeps them in the order of their first word.
        auto entry = std::find_if(m_speakers.begin(), m_speakers.end(),
            [&word](const SpeakerStatisticsData &speaker) { return speaker.getSpeakerId() == word.getSpeakerId(); });
        if (entry == m_speakers.end()) {
            SpeakerStatisticsData speaker;
            speaker.setSpeakerId(word.getSpeakerId());
            speaker.setWordsCount(1);
            speaker.setSecondsCount(float(seconds));
            // Appending may move the list's storage and make entry invalid, so entry is used only
            // in the other branch.
            m_speakers.append(speaker);
        } else {
            entry->setWordsCount(entry->getWordsCount() + 1);
            entry->setSecondsCount(float(double(entry->getSecondsCount()) + seconds));
        }
        // Added in double and cut back to float, just like a speaker's seconds above. Both sums
        // round alike, so a lone speaker who starts from an empty list gets exactly 100 percent if
        // there is any speaking time.
        total = float(double(total) + seconds);
    }
    // Without any speaking time the shares would be 0 / 0, which JSON cannot carry.
    for (SpeakerStatisticsData &speaker : m_speakers)
        speaker.setPercentage(total > 0 ? (speaker.getSecondsCount() / total) * 100.0f : 0.0f);
}

} // namespace Qorm
