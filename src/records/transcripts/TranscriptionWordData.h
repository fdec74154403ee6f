#pragma once

#include "records/base/SystemData.h"

namespace Qorm {

enum TranscriptionWordField {
    WordId = 0,
    WordSpeakerId = 1,
    WordStartTime = 2,
    WordEndTime = 3,
    WordText = 4,
    WordStrikeThrough = 5,
    WordHighlight = 6
};

// One recognised word of a transcript. Its times arrive from JSON as text in either unit's form
// and become timecodes only when validated against the transcript's time unit and frame rate
// (validateTimeIntervals): reading keeps the texts, validation parses them again each time. A
// word built through the setters has times and no texts; its validation only checks the order.
// Setters mark on every call; toJSON writes only the marked fields when the flags are exactly 1.
class TranscriptionWordData : public SystemData
{
public:
    // Both ids set.
    bool isValid() const { return m_wordId > 0 && m_speakerId > 0; }

    int getWordId() const { return m_wordId; }
    void setWordId(int id);
    int getSpeakerId() const { return m_speakerId; }
    void setSpeakerId(int id);
    Media::Timecode getStartTime() const { return m_startTime; }
    // The received texts stay as they are.
    void setStartTime(const Media::Timecode &time);
    Media::Timecode getEndTime() const { return m_endTime; }
    void setEndTime(const Media::Timecode &time);
    QString getWord() const { return m_word; }
    void setWord(const QString &word);
    bool getStrikeThrough() const { return m_strikeThrough; }
    void setStrikeThrough(bool strikeThrough);
    bool getHighlight() const { return m_highlight; }
    void setHighlight(bool highlight);

    // Writes the times, never the received texts.
    QVariant toJSON(int flags) const override;
    // False for an empty map, or a "start" or "end" that is empty or in neither time form.
    bool fromJSON(const QVariant &value) override;

    bool validateTimeIntervals(const QString &timeUnit, const Media::FrameRate &rate);
    // Turns the texts into the times by the unit ("ms" or "timecode") and checks that the start
    // does not lie after the end. Times that are valid without texts are only checked.
    static bool validateTimeIntervals(const QString &timeUnit, const Media::FrameRate &rate, const QString &startText,
        const QString &endText, Media::Timecode &start, Media::Timecode &end);

    // The received texts are not compared.
    bool operator==(const TranscriptionWordData &other) const;
    bool operator!=(const TranscriptionWordData &other) const { return !(*this == other); }

    // A non-empty map holding "word_id", "speaker_id", "start", "end" and "word".
    static bool isValidJSONTranscriptWord(const QVariant &value);

private:
    bool readTimeText(const QVariantMap &map, const QString &key, QString &text, int field);

    int m_wordId = -1;
    int m_speakerId = -1;
    Media::Timecode m_startTime;
    Media::Timecode m_endTime;
    QString m_startText;
    QString m_endText;
    QString m_word;
    bool m_strikeThrough = false;
    bool m_highlight = false;
};

} // namespace Qorm
