#pragma once

#include "records/base/SystemData.h"
#include "records/transcripts/TranscriptionWordData.h"

#include <QList>

namespace Qorm {

enum SpeakerStatisticsField {
    SpeakerStatisticsId = 0,
    SpeakerWordsCount = 1,
    SpeakerSeconds = 2,
    SpeakerPercentage = 3
};
enum TranscriptStatisticsField {
    StatisticsTotalWords = 0,
    StatisticsHighlightedWords = 1,
    StatisticsStrikethroughWords = 2,
    StatisticsSpeakers = 3
};

// One speaker's words and speaking time (plain seconds) in a transcript, and its share of the
// transcript's speaking time in percent.
class SpeakerStatisticsData : public SystemData
{
public:
    int getSpeakerId() const { return m_speakerId; }
    void setSpeakerId(int id);
    int getWordsCount() const { return m_wordsCount; }
    void setWordsCount(int count);
    float getSecondsCount() const { return m_secondsCount; }
    void setSecondsCount(float seconds);
    float getPercentage() const { return m_percentage; }
    void setPercentage(float percentage);

    // Only the marked fields when the flags are exactly 1.
    QVariant toJSON(int flags) const override;
    // False for an empty map, or at the first of "words", "seconds", "percentage" that is present
    // and does not convert.
    bool fromJSON(const QVariant &value) override;

    bool operator==(const SpeakerStatisticsData &other) const;
    bool operator!=(const SpeakerStatisticsData &other) const { return !(*this == other); }

private:
    int m_speakerId = 0;
    int m_wordsCount = 0;
    float m_secondsCount = 0;
    float m_percentage = 0;
};

// Word counts and per-speaker speaking time of a transcript, generated from its words.
class TranscriptStatisticsData : public SystemData
{
public:
    int getTotalWords() const { return m_totalWords; }
    void setTotalWords(int count);
    int getHighlightedWords() const { return m_highlightedWords; }
    void setHighlightedWords(int count);
    int getStrikethroughWords() const { return m_strikethroughWords; }
    void setStrikethroughWords(int count);
    QList<SpeakerStatisticsData> getSpeakersStatistics() const { return m_speakers; }
    void setSpeakersStatistics(QList<SpeakerStatisticsData> speakers);

    // Only the marked fields when the flags are exactly 1; speaker entries always whole.
    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

    bool operator==(const TranscriptStatisticsData &other) const;
    bool operator!=(const TranscriptStatisticsData &other) const { return !(*this == other); }

    // Counts the words and adds up each speaker's speaking time (speakers in the order of their
    // first words), then each speaker's share of the total. A word that ends before it starts,
    // or has no end, counts no time; with no speaking time at all every share is 0.
    void generate(const QList<TranscriptionWordData> &words);

    // The word's length in seconds, truncated to whole milliseconds.
    static double wordSeconds(const TranscriptionWordData &word);

private:
    int m_totalWords = 0;
    int m_highlightedWords = 0;
    int m_strikethroughWords = 0;
    QList<SpeakerStatisticsData> m_speakers;
};

} // namespace Qorm
