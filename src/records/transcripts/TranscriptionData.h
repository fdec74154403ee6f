#pragma once

#include "records/assets/AssetData.h"
#include "records/base/SystemData.h"
#include "records/transcripts/TranscriptStatisticsData.h"
#include "records/transcripts/TranscriptSummariesData.h"
#include "records/transcripts/TranscriptionSpeakerData.h"
#include "records/transcripts/TranscriptionWordData.h"

#include <QPair>
#include <QStringList>

namespace Qorm {

enum TranscriptionField {
    TranscriptId = 0,
    TranscriptUuid = 1,
    TranscriptAssetId = 2,
    TranscriptAssetUuid = 3,
    TranscriptTimeUnit = 4,
    TranscriptTimeOffset = 5,
    TranscriptSource = 6,
    TranscriptGenerated = 7,
    TranscriptLanguages = 8,
    TranscriptDescription = 9,
    TranscriptVersion = 10,
    TranscriptWords = 11,
    TranscriptSpeakers = 12,
    TranscriptStatistics = 13,
    TranscriptSummaries = 14
};

// The speech transcript of one clip or sequence: words with their speakers and times, the
// speakers, descriptive values and the derived statistics and summaries (each present or not).
//
// The owner sets the source asset type (which names the asset id "clip_id" or "sequence_id")
// and, for times in the "timecode" unit, the asset's frame rate before reading or writing
// JSON. Setters mark on every call; toJSON writes only the marked fields when the flags are
// exactly 1.
class TranscriptionData : public SystemData
{
public:
    TranscriptionData();

    bool isValid() const { return m_transcriptId > 0; }

    int getTranscriptId() const { return m_transcriptId; }
    void setTranscriptId(int id);
    QUuid getTranscriptUuid() const { return m_transcriptUuid; }
    void setTranscriptUuid(const QUuid &uuid);
    int getAssetTypeId() const { return m_assetId; }
    void setAssetTypeId(int id);
    QUuid getAssetUuid() const { return m_assetUuid; }
    void setAssetUuid(const QUuid &uuid);
    QString getTimeUnit() const { return m_timeUnit; }
    // Takes only "ms" and "timecode".
    void setTimeUnit(const QString &unit);
    QString getTimeOffset() const { return m_timeOffset; }
    // Takes only "relative" and "absolute".
    void setTimeOffset(const QString &offset);
    QString getSource() const { return m_source; }
    void setSource(const QString &source);
    QDateTime getGenerated() const { return m_generated; }
    void setGenerated(const QDateTime &generated);
    QStringList getLanguages() const { return m_languages; }
    void setLanguages(const QList<QString> &languages);
    QString getDescription() const { return m_description; }
    void setDescription(const QString &description);
    int getVersion() const { return m_version; }
    void setVersion(int version);
    QList<TranscriptionWordData> getWords() const { return m_words; }
    // The statistics and summaries are not rebuilt.
    void setWords(const QList<TranscriptionWordData> &words);
    QList<TranscriptionSpeakerData> getSpeakers() const { return m_speakers; }
    void setSpeakers(const QList<TranscriptionSpeakerData> &speakers);
    // Whether they are present, and the record.
    QPair<bool, TranscriptStatisticsData> getTranscriptStatistics() const;
    void setTranscriptStatistics(const TranscriptStatisticsData &statistics);
    QPair<bool, TranscriptSummariesData> getTranscriptSummaries() const;
    void setTranscriptSummaries(const TranscriptSummariesData &summaries);

    AssetDataType getSourceAssetType() const { return m_sourceAssetType; }
    void setSourceAssetType(const AssetDataType &type);
    Media::FrameRate getAssetFrameRate() const { return m_assetFrameRate; }
    void setAssetFrameRate(const Media::FrameRate &rate) { m_assetFrameRate = rate; }
    // When false, toJSON leaves the words out.
    void serializeWords(bool serialize) { m_serializeWords = serialize; }

    QVariant toJSON(int flags) const override;
    // False for a map without any transcript key, and for words whose times do not validate in
    // the time unit read (the words read stay; speakers, statistics and summaries are not read).
    bool fromJSON(const QVariant &value) override;

    // Compares neither the transcript UUID, the generated date nor what is not in JSON;
    // statistics and summaries only when both sides have them.
    bool operator==(const TranscriptionData &other) const;
    bool operator!=(const TranscriptionData &other) const { return !(*this == other); }

    // The keys every transcript needs, with acceptable speakers and words.
    static bool isValidJSONTranscript(const QVariant &value);

    // With true, rebuilt from the words and present; with false, reset and absent. No marks.
    void generateStatistics(bool generate);
    void generateSummaries(bool generate);

private:
    QString assetIdKey() const;

    int m_transcriptId = -1;
    QUuid m_transcriptUuid;
    int m_assetId = -1;
    QUuid m_assetUuid;
    QString m_timeUnit;
    QString m_timeOffset;
    QString m_source;
    QDateTime m_generated;
    QStringList m_languages;
    QString m_description;
    int m_version = 1;
    QList<TranscriptionWordData> m_words;
    QList<TranscriptionSpeakerData> m_speakers;
    bool m_hasStatistics = false;
    TranscriptStatisticsData m_statistics;
    bool m_hasSummaries = false;
    TranscriptSummariesData m_summaries;
    AssetDataType m_sourceAssetType = ClipAssetType;
    bool m_serializeWords = true;
    Media::FrameRate m_assetFrameRate;
};

} // namespace Qorm
