/*
 * Reads, writes and builds the stretches of time in which each speaker talks and in which words
 * are highlighted or struck through. Reading runs from the transcript's record through its
 * speakers to their intervals, handing the time unit and frame rate down, because the text of a
 * time cannot be read without them. Building starts from words: generate sorts them, makes an
 * interval of each and extends the last stretch of a list or opens a new one. Setters mark their
 * fields, and toJSON can use the marks to write a partial map.
 */
#include "records/transcripts/TranscriptSummariesData.h"

#include "records/base/RecordList.h"
#include "records/transcripts/TranscriptTime.h"
#include "util/core/Property.h"

#include <algorithm>

namespace Qorm {

namespace {

const QString startKey = QStringLiteral("start");
const QString endKey = QStringLiteral("end");
const QString speakerIdKey = QStringLiteral("speaker_id");
const QString timeIntervalsKey = QStringLiteral("time_intervals");
const QString speakersKey = QStringLiteral("speakers");
const QString highlightsKey = QStringLiteral("highlights");
const QString strikethroughsKey = QStringLiteral("strikethroughs");

// What an interval read on its own assumes.
Media::FrameRate defaultRate()
{
    // Paired with milliseconds in the plain fromJSON overloads. Under that unit
    // TranscriptTime::fromText reads at its own rate of 1000, so the 30 does not affect the times.
    return Media::FrameRate(30, 1, false);
}

bool isMap(const QVariant &value)
{
    return value.userType() == QMetaType::QVariantMap;
}

QList<TimeIntervalsData> intervalsFromJSON(const QVariant &value, const QString &timeUnit, const Media::FrameRate &rate)
{
    // The lambda passes the unit and rate to each element; the one-argument fromJSON would read it
    // as milliseconds whatever the transcript uses.
    return recordListFromJSON<TimeIntervalsData>(
        value, [&timeUnit, &rate](TimeIntervalsData &interval, const QVariant &element) {
            return interval.fromJSON(element, timeUnit, rate);
        });
}

// The last interval ends where the new one does, unless the new one starts in a later hour or
// minute, or two seconds or more later in the same minute. Only the clock fields count.
// In place: lists of many stretches are not copied for every word.
void mergeInto(QList<TimeIntervalsData> &list, const TimeIntervalsData &interval)
{
    // The first interval is a stretch of its own, and last() below needs a list that is not empty.
    if (list.isEmpty()) {
        list.append(interval);
        return;
    }
    const Media::Timecode lastEnd = list.last().getEnd();
    const Media::Timecode start = interval.getStart();
    // With a last end of 00:00:05, a start at 00:00:06 differs by 1 and merges, while one at
    // 00:00:07 differs by 2 and opens a new stretch. Frames play no part.
    const bool separate = start.hours() > lastEnd.hours()
        || (start.hours() == lastEnd.hours()
            && (start.minutes() > lastEnd.minutes()
                || (start.minutes() == lastEnd.minutes() && start.seconds() - lastEnd.seconds() >= 2)));
    if (separate)
        list.append(interval);
    else
        list.last().setEnd(interval.getEnd());
}

} // namespace

void TimeIntervalsData::setStart(const Media::Timecode &start)
{
    m_start = start;
    // Marked without comparing old and new, so setting an equal time still puts the field into a
    // DirtyOnly map.
    markDirty(IntervalStart);
}

void TimeIntervalsData::setEnd(const Media::Timecode &end)
{
    m_end = end;
    markDirty(IntervalEnd);
}

QVariant TimeIntervalsData::toJSON(int flags) const
{
    const bool dirtyOnly = flags == DirtyOnly;
    QVariantMap map;
    // A null time that is written appears as a null value under its key, which keeps it apart from
    // an unmarked time, whose key is absent.
    if (!dirtyOnly || isDirty(IntervalStart))
        map.insert(startKey, TranscriptTime::toJSON(m_start));
    if (!dirtyOnly || isDirty(IntervalEnd))
        map.insert(endKey, TranscriptTime::toJSON(m_end));
    return map;
}

bool TimeIntervalsData::fromJSON(const QVariant &value)
{
    return fromJSON(value, TranscriptTime::milliseconds(), defaultRate());
}

bool TimeIntervalsData::fromJSON(const QVariant &value, const QString &timeUnit, const Media::FrameRate &rate)
{
    // Refused before anything is stored, so the interval keeps its old times and marks.
    if (!isMap(value) || value.toMap().isEmpty())
        return false;
    const QVariantMap map = value.toMap();
    const auto readTime = [&](const QString &key, Media::Timecode &time, int field) {
        // Start and end are read independently: a missing key leaves that time and its mark alone
        // and does not make the read fail.
        const auto it = map.constFind(key);
        if (it == map.constEnd())
            return;
        bool known = false;
        // The known flag judges the unit, not the text. Under a known unit, text that does not
        // read still replaces the time with the null timecode and marks it.
        const Media::Timecode read = TranscriptTime::fromText(it.value().toString(), timeUnit, rate, &known);
        if (!known)
            return;
        time = read;
        markDirty(field);
    };
    readTime(startKey, m_start, IntervalStart);
    readTime(endKey, m_end, IntervalEnd);
    return true;
}

bool TimeIntervalsData::operator==(const TimeIntervalsData &other) const
{
    // The marks are not compared, so an interval just read can equal one that was set by hand.
    return m_start == other.m_start && m_end == other.m_end;
}

void SpeakerSummaryData::setSpeakerId(int id)
{
    m_speakerId = id;
    markDirty(SummarySpeakerId);
}

void SpeakerSummaryData::setTimeIntervalsData(const QList<TimeIntervalsData> &intervals)
{
    m_intervals = intervals;
    markDirty(SummaryTimeIntervals);
}

QVariant SpeakerSummaryData::toJSON(int flags) const
{
    const bool dirtyOnly = flags == DirtyOnly;
    QVariantMap map;
    if (!dirtyOnly || isDirty(SummarySpeakerId))
        map.insert(speakerIdKey, toIntOrNull(m_speakerId));
    // Flags 0 write the intervals whole even in a DirtyOnly map. fromJSON replaces the entire
    // list, so a time left out here would be lost on reading.
    if (!dirtyOnly || isDirty(SummaryTimeIntervals))
        map.insert(timeIntervalsKey, recordListToJSON(m_intervals, 0));
    return map;
}

bool SpeakerSummaryData::fromJSON(const QVariant &value)
{
    return fromJSON(value, TranscriptTime::milliseconds(), defaultRate());
}

bool SpeakerSummaryData::fromJSON(const QVariant &value, const QString &timeUnit, const Media::FrameRate &rate)
{
    if (!isMap(value) || value.toMap().isEmpty())
        return false;
    const QVariantMap map = value.toMap();
    Property::convertValueToInt(map, speakerIdKey, m_speakerId, false, [this] { markDirty(SummarySpeakerId); });
    // Emptied first, so a map without the key does not keep the intervals of an earlier read.
    m_intervals.clear();
    readField(map, timeIntervalsKey, SummaryTimeIntervals,
        [&](const QVariant &v) { m_intervals = intervalsFromJSON(v, timeUnit, rate); });
    return true;
}

bool SpeakerSummaryData::operator==(const SpeakerSummaryData &other) const
{
    return m_speakerId == other.m_speakerId && m_intervals == other.m_intervals;
}

// Unit and rate have no setters; a transcript with others needs a new record. They serve fromJSON,
// while generate works on timecodes the words already carry.
TranscriptSummariesData::TranscriptSummariesData(const QString &timeUnit, const Media::FrameRate &rate)
    : m_timeUnit(timeUnit)
    , m_frameRate(rate)
{
}

void TranscriptSummariesData::setSpeakerSummaryData(const QList<SpeakerSummaryData> &speakers)
{
    m_speakers = speakers;
    markDirty(SummariesSpeakers);
}

void TranscriptSummariesData::setHighlightedWordsSummaryData(const QList<TimeIntervalsData> &intervals)
{
    m_highlights = intervals;
    markDirty(SummariesHighlights);
}

void TranscriptSummariesData::setStrikethroughWordsSummaryData(const QList<TimeIntervalsData> &intervals)
{
    m_strikethroughs = intervals;
    markDirty(SummariesStrikethroughs);
}

QVariant TranscriptSummariesData::toJSON(int flags) const
{
    const bool dirtyOnly = flags == DirtyOnly;
    QVariantMap map;
    if (!dirtyOnly || isDirty(SummariesSpeakers))
        map.insert(speakersKey, recordListToJSON(m_speakers, 0));
    if (!dirtyOnly || isDirty(SummariesHighlights))
        map.insert(highlightsKey, recordListToJSON(m_highlights, 0));
    if (!dirtyOnly || isDirty(SummariesStrikethroughs))
        map.insert(strikethroughsKey, recordListToJSON(m_strikethroughs, 0));
    return map;
}

bool TranscriptSummariesData::fromJSON(const QVariant &value)
{
    // This check comes before the lists are cleared, so a refused value leaves the record as it
    // was.
    if (!isMap(value) || value.toMap().isEmpty())
        return false;
    const QVariantMap map = value.toMap();
    m_speakers.clear();
    readField(map, speakersKey, SummariesSpeakers, [this](const QVariant &v) {
        // Speakers need the two-step hand-over as well: each passes the unit and rate on to its
        // own intervals.
        m_speakers = recordListFromJSON<SpeakerSummaryData>(v, [this](SpeakerSummaryData &speaker, const QVariant &e) {
            return speaker.fromJSON(e, m_timeUnit, m_frameRate);
        });
    });
    m_highlights.clear();
    readField(map, highlightsKey, SummariesHighlights,
        [this](const QVariant &v) { m_highlights = intervalsFromJSON(v, m_timeUnit, m_frameRate); });
    m_strikethroughs.clear();
    readField(map, strikethroughsKey, SummariesStrikethroughs,
        [this](const QVariant &v) { m_strikethroughs = intervalsFromJSON(v, m_timeUnit, m_frameRate); });
    return true;
}

bool TranscriptSummariesData::operator==(const TranscriptSummariesData &other) const
{
    return m_speakers == other.m_speakers && m_highlights == other.m_highlights
        && m_strikethroughs == other.m_strikethroughs;
}

void TranscriptSummariesData::generate(const QList<TranscriptionWordData> &words)
{
    // By start, then end frame count: the order of "ends before the other starts" wherever that
    // order exists, and a strict one also for words that overlap or have no length.
    QList<TranscriptionWordData> sorted = words;
    // Words spanning frames 10-20, 10-15 and 5-30 come out as 5-30, 10-15, 10-20. Frame counts are
    // comparable just between words at the same frame rate.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TranscriptionWordData &a, const TranscriptionWordData &b) {
        const qint64 aStart = a.getStartTime().totalFrames();
        const qint64 bStart = b.getStartTime().totalFrames();
        if (aStart != bStart)
            return aStart < bStart;
        return a.getEndTime().totalFrames() < b.getEndTime().totalFrames();
    });
    // The order matters, as mergeInto looks at nothing but the last stretch. One speaker's words
    // at seconds 1-2, 3-4 and 7-8 give the stretches 1-4 and 7-8.
    for (const TranscriptionWordData &word : qAsConst(sorted)) {
        TimeIntervalsData interval;
        interval.setStart(word.getStartTime());
        interval.setEnd(word.getEndTime());
        // The iterator points into m_speakers itself, so the merge below changes the stored
        // summary and not a copy. New speakers are appended, which keeps them in the order of
        // their first words in time.
        auto speaker = std::find_if(m_speakers.begin(), m_speakers.end(),
            [&word](const SpeakerSummaryData &summary) { return summary.getSpeakerId() == word.getSpeakerId(); });
        if (speaker == m_speakers.end()) {
            SpeakerSummaryData summary;
            summary.setSpeakerId(word.getSpeakerId());
            summary.setTimeIntervalsData({interval});
            m_speakers.append(summary);
        } else {
            mergeInto(speaker->m_intervals, interval);
            // The merge writes to the list directly and so bypasses the setter that would have
            // marked it.
            speaker->markDirty(SummaryTimeIntervals);
        }
        // Compared with the last highlighted stretch, whoever spoke it, so one such stretch can
        // run across several speakers.
        if (word.getHighlight())
            mergeInto(m_highlights, interval);
        if (word.getStrikeThrough())
            mergeInto(m_strikethroughs, interval);
    }
}

} // namespace Qorm
