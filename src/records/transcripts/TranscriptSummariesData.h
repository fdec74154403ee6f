#pragma once

#include "records/base/SystemData.h"
#include "records/transcripts/TranscriptionWordData.h"

#include <QList>

namespace Qorm {

enum TimeIntervalsField { IntervalStart = 0, IntervalEnd = 1 };
enum SpeakerSummaryField { SummarySpeakerId = 0, SummaryTimeIntervals = 1 };
enum TranscriptSummariesField { SummariesSpeakers = 0, SummariesHighlights = 1, SummariesStrikethroughs = 2 };

// One stretch of a transcript's time. Its times are read in the time unit and at the frame rate
// of the transcript it belongs to, which its owner hands to fromJSON; the plain fromJSON reads
// in milliseconds.
class TimeIntervalsData : public SystemData
{
public:
    Media::Timecode getStart() const { return m_start; }
    void setStart(const Media::Timecode &start);
    Media::Timecode getEnd() const { return m_end; }
    void setEnd(const Media::Timecode &end);

    // Only the marked fields when the flags are exactly 1.
    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;
    // False only for an empty map or a value that is no map. Under a unit other than "ms" and
    // "timecode" the times are left alone.
    bool fromJSON(const QVariant &value, const QString &timeUnit, const Media::FrameRate &rate);

    bool operator==(const TimeIntervalsData &other) const;
    bool operator!=(const TimeIntervalsData &other) const { return !(*this == other); }

private:
    Media::Timecode m_start;
    Media::Timecode m_end;
};

// The stretches in which one speaker talks.
class SpeakerSummaryData : public SystemData
{
public:
    int getSpeakerId() const { return m_speakerId; }
    void setSpeakerId(int id);
    QList<TimeIntervalsData> getTimeIntervalsData() const { return m_intervals; }
    void setTimeIntervalsData(const QList<TimeIntervalsData> &intervals);

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;
    bool fromJSON(const QVariant &value, const QString &timeUnit, const Media::FrameRate &rate);

    bool operator==(const SpeakerSummaryData &other) const;
    bool operator!=(const SpeakerSummaryData &other) const { return !(*this == other); }

private:
    // generate merges into the intervals in place.
    friend class TranscriptSummariesData;

    int m_speakerId = 0;
    QList<TimeIntervalsData> m_intervals;
};

// The stretches of each speaker and of the highlighted and struck-through words of a transcript.
// The record keeps the transcript's time unit and frame rate with which it reads its intervals;
// they are no part of its JSON or its equality.
class TranscriptSummariesData : public SystemData
{
public:
    TranscriptSummariesData(const QString &timeUnit, const Media::FrameRate &rate);

    QString timeUnit() const { return m_timeUnit; }
    Media::FrameRate frameRate() const { return m_frameRate; }

    QList<SpeakerSummaryData> getSpeakerSummaryData() const { return m_speakers; }
    void setSpeakerSummaryData(const QList<SpeakerSummaryData> &speakers);
    QList<TimeIntervalsData> getHighlightedWordsSummaryData() const { return m_highlights; }
    void setHighlightedWordsSummaryData(const QList<TimeIntervalsData> &intervals);
    QList<TimeIntervalsData> getStrikethroughWordsSummaryData() const { return m_strikethroughs; }
    void setStrikethroughWordsSummaryData(const QList<TimeIntervalsData> &intervals);

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

    bool operator==(const TranscriptSummariesData &other) const;
    bool operator!=(const TranscriptSummariesData &other) const { return !(*this == other); }

    // Adds the words' stretches: the words in order of start, then end (a stable order also for
    // overlapping and zero-length words), each merged into its speaker's last stretch, and
    // highlighted and struck-through words into theirs, unless it starts in a later hour or
    // minute or two seconds or more after that stretch ends.
    void generate(const QList<TranscriptionWordData> &words);

private:
    QString m_timeUnit;
    Media::FrameRate m_frameRate;
    QList<SpeakerSummaryData> m_speakers;
    QList<TimeIntervalsData> m_highlights;
    QList<TimeIntervalsData> m_strikethroughs;
};

} // namespace Qorm
