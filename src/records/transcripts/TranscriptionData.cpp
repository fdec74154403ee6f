/*
 * Holds a transcript: its identity, the asset it belongs to, its words and speakers, and optional
 * statistics and summaries derived from the words. Words and summaries are read with the
 * transcript's time unit and the asset's frame rate, so both must be in place before they are read
 * or generated. Setters and fromJSON mark what they change, and toJSON writes either everything or
 * the marked fields. The source asset type decides under which key the asset's id is read and
 * written.
 */
#include "records/transcripts/TranscriptionData.h"
#include "LibraryLogging.h"

#include "records/base/RecordList.h"
#include "records/transcripts/TranscriptTime.h"
#include "util/core/Property.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString transcriptIdKey = QStringLiteral("transcript_id");
const QString transcriptUuidKey = QStringLiteral("transcript_uuid");
const QString clipIdKey = QStringLiteral("clip_id");
const QString sequenceIdKey = QStringLiteral("sequence_id");
const QString assetUuidKey = QStringLiteral("asset_uuid");
const QString timeUnitKey = QStringLiteral("time_unit");
const QString timeOffsetKey = QStringLiteral("time_offset");
const QString sourceKey = QStringLiteral("source");
const QString generatedKey = QStringLiteral("generated");
const QString languagesKey = QStringLiteral("languages");
const QString descriptionKey = QStringLiteral("description");
const QString versionKey = QStringLiteral("version");
const QString wordsKey = QStringLiteral("words");
const QString speakersKey = QStringLiteral("speakers");
const QString statisticsKey = QStringLiteral("statistics");
const QString summariesKey = QStringLiteral("summaries");

const QString relativeOffset = QStringLiteral("relative");
const QString absoluteOffset = QStringLiteral("absolute");

// What a transcript's summaries assume until the transcript's own unit and rate are known.
TranscriptSummariesData initialSummaries()
{
    // Replaced as a whole when summaries are set, read or generated, so this unit and rate do not
    // carry over into them.
    return TranscriptSummariesData(TranscriptTime::milliseconds(), Media::FrameRate(30, 1, false));
}

QVariantList elementsOf(const QVariant &value)
{
    // A value of another type counts as a list without elements; no conversion is tried.
    return value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

} // namespace

TranscriptionData::TranscriptionData()
    : m_timeUnit(TranscriptTime::milliseconds())
    , m_timeOffset(relativeOffset)
    , m_summaries(initialSummaries())
{
}

void TranscriptionData::setTranscriptId(int id)
{
    m_transcriptId = id;
    markDirty(TranscriptId);
}

void TranscriptionData::setTranscriptUuid(const QUuid &uuid)
{
    m_transcriptUuid = uuid;
    markDirty(TranscriptUuid);
}

void TranscriptionData::setAssetTypeId(int id)
{
    m_assetId = id;
    markDirty(TranscriptAssetId);
}

void TranscriptionData::setAssetUuid(const QUuid &uuid)
{
    m_assetUuid = uuid;
    markDirty(TranscriptAssetUuid);
}

void TranscriptionData::setTimeUnit(const QString &unit)
{
    // Any other unit is dropped without a mark and the old one stays, because
    // TranscriptTime::fromText can read times in these two alone.
    if (unit != TranscriptTime::milliseconds() && unit != TranscriptTime::timecode())
        return;
    m_timeUnit = unit;
    markDirty(TranscriptTimeUnit);
}

void TranscriptionData::setTimeOffset(const QString &offset)
{
    // As with the unit, an unknown offset changes nothing and sets no mark.
    if (offset != relativeOffset && offset != absoluteOffset)
        return;
    m_timeOffset = offset;
    markDirty(TranscriptTimeOffset);
}

void TranscriptionData::setSource(const QString &source)
{
    m_source = source;
    markDirty(TranscriptSource);
}

void TranscriptionData::setGenerated(const QDateTime &generated)
{
    m_generated = generated;
    markDirty(TranscriptGenerated);
}

void TranscriptionData::setLanguages(const QList<QString> &languages)
{
    m_languages = languages;
    markDirty(TranscriptLanguages);
}

void TranscriptionData::setDescription(const QString &description)
{
    m_description = description;
    markDirty(TranscriptDescription);
}

void TranscriptionData::setVersion(int version)
{
    m_version = version;
    markDirty(TranscriptVersion);
}

void TranscriptionData::setWords(const QList<TranscriptionWordData> &words)
{
    // Statistics and summaries are not refreshed here. After a change of words, generateStatistics
    // and generateSummaries have to be called again for them to match.
    m_words = words;
    markDirty(TranscriptWords);
}

void TranscriptionData::setSpeakers(const QList<TranscriptionSpeakerData> &speakers)
{
    m_speakers = speakers;
    markDirty(TranscriptSpeakers);
}

QPair<bool, TranscriptStatisticsData> TranscriptionData::getTranscriptStatistics() const
{
    // The first value tells whether the transcript has statistics; look at it before using the
    // second, which is filled in either way.
    return qMakePair(m_hasStatistics, m_statistics);
}

void TranscriptionData::setTranscriptStatistics(const TranscriptStatisticsData &statistics)
{
    m_statistics = statistics;
    // Without this flag toJSON leaves the statistics out, even when their field is marked.
    m_hasStatistics = true;
    markDirty(TranscriptStatistics);
}

QPair<bool, TranscriptSummariesData> TranscriptionData::getTranscriptSummaries() const
{
    return qMakePair(m_hasSummaries, m_summaries);
}

void TranscriptionData::setTranscriptSummaries(const TranscriptSummariesData &summaries)
{
    m_summaries = summaries;
    m_hasSummaries = true;
    markDirty(TranscriptSummaries);
}

void TranscriptionData::setSourceAssetType(const AssetDataType &type)
{
    // Another type is logged but still stored, and assetIdKey then treats it like a sequence. Set
    // the type before reading or writing JSON, since it selects the key of the asset's id.
    if (type != ClipAssetType && type != SequenceAssetType)
        qCDebug(lcLibrary) << "Transcriptions are only supported for assets of type Clip or Sequence";
    m_sourceAssetType = type;
}

QString TranscriptionData::assetIdKey() const
{
    return m_sourceAssetType == ClipAssetType ? clipIdKey : sequenceIdKey;
}

QVariant TranscriptionData::toJSON(int flags) const
{
    const bool dirtyOnly = flags == DirtyOnly;
    // Everything is written unless the flags ask for marked fields. Words, statistics and
    // summaries have a further condition of their own below.
    const auto writes = [&](int field) { return !dirtyOnly || isDirty(field); };
    QVariantMap map;
    if (writes(TranscriptId))
        map.insert(transcriptIdKey, toIntOrNull(m_transcriptId));
    if (writes(TranscriptUuid))
        map.insert(transcriptUuidKey, toStrippedStringOrNull(m_transcriptUuid));
    if (writes(TranscriptAssetId))
        map.insert(assetIdKey(), toIntOrNull(m_assetId));
    if (writes(TranscriptAssetUuid))
        map.insert(assetUuidKey, toStrippedStringOrNull(m_assetUuid));
    if (writes(TranscriptTimeUnit))
        map.insert(timeUnitKey, toStringOrNull(m_timeUnit));
    if (writes(TranscriptTimeOffset))
        map.insert(timeOffsetKey, toStringOrNull(m_timeOffset));
    if (writes(TranscriptSource))
        map.insert(sourceKey, toStringOrNull(m_source));
    if (writes(TranscriptGenerated))
        map.insert(generatedKey, dateToStringOrNull(m_generated));
    if (writes(TranscriptLanguages))
        map.insert(languagesKey, m_languages);
    if (writes(TranscriptDescription))
        map.insert(descriptionKey, toStringOrNull(m_description));
    if (writes(TranscriptVersion))
        map.insert(versionKey, toIntOrNull(m_version));
    // With m_serializeWords off the key is missing altogether, in a full map too, so a reader does
    // not mistake it for a transcript with no words.
    if (m_serializeWords && writes(TranscriptWords)) {
        // Words read from JSON get their times from their texts on the way out; the
        // transcript's own words stay as they are.
        QVariantList words;
        words.reserve(m_words.size());
        // Taken by value on purpose: validateTimeIntervals may fill in the times, and this method
        // is const. The result is not needed here, as the word is written either way.
        for (TranscriptionWordData word : m_words) {
            word.validateTimeIntervals(m_timeUnit, m_assetFrameRate);
            words.append(word.toJSON(0));
        }
        map.insert(wordsKey, words);
    }
    if (writes(TranscriptSpeakers))
        map.insert(speakersKey, recordListToJSON(m_speakers, 0));
    // A transcript without statistics gets no key rather than a null, which matters because
    // fromJSON takes the mere presence of the key as having them.
    if (m_hasStatistics && writes(TranscriptStatistics))
        map.insert(statisticsKey, m_statistics.toJSON(0));
    if (m_hasSummaries && writes(TranscriptSummaries))
        map.insert(summariesKey, m_summaries.toJSON(0));
    return map;
}

bool TranscriptionData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    const QString keys[]
        = {transcriptIdKey, transcriptUuidKey, assetIdKey(), assetUuidKey, timeUnitKey, timeOffsetKey, sourceKey,
            generatedKey, languagesKey, descriptionKey, versionKey, wordsKey, speakersKey, statisticsKey, summariesKey};
    // One known key is enough. The asset's key depends on the source type: a map holding nothing
    // but "clip_id" is refused while the type is a sequence.
    if (std::none_of(std::begin(keys), std::end(keys), [&map](const QString &key) { return map.contains(key); }))
        return false;

    // Builds the callback that marks one field. The field number is captured by value because the
    // callback runs after this call has returned.
    const auto marking = [this](int field) { return [this, field] { markDirty(field); }; };
    Property::convertValueToInt(map, transcriptIdKey, m_transcriptId, false, marking(TranscriptId));
    Property::convertValueToQUuid(map, transcriptUuidKey, m_transcriptUuid, false, marking(TranscriptUuid));
    Property::convertValueToInt(map, assetIdKey(), m_assetId, false, marking(TranscriptAssetId));
    Property::convertValueToQUuid(map, assetUuidKey, m_assetUuid, false, marking(TranscriptAssetUuid));
    // Read ahead of the words and summaries, which use m_timeUnit further down; in a later place
    // they would be read in the previous unit. The frame rate is not taken from the map and has to
    // be set beforehand.
    Property::convertValueToQString(map, timeUnitKey, m_timeUnit, false, marking(TranscriptTimeUnit));
    Property::convertValueToQString(map, timeOffsetKey, m_timeOffset, false, marking(TranscriptTimeOffset));
    Property::convertValueToQString(map, sourceKey, m_source, false, marking(TranscriptSource));
    Property::convertValueToQDateTime(map, generatedKey, m_generated, false, marking(TranscriptGenerated));
    Property::convertValueToQStringList(map, languagesKey, m_languages, false, marking(TranscriptLanguages));
    Property::convertValueToQString(map, descriptionKey, m_description, false, marking(TranscriptDescription));
    Property::convertValueToInt(map, versionKey, m_version, false, marking(TranscriptVersion));

    if (map.contains(wordsKey)) {
        m_words = recordListFromJSON<TranscriptionWordData>(map.value(wordsKey));
        bool timesValid = true;
        // The call stands to the left of &&, so each word is validated and gets its times even
        // after an earlier one has failed.
        for (TranscriptionWordData &word : m_words)
            timesValid = word.validateTimeIntervals(m_timeUnit, m_assetFrameRate) && timesValid;
        // By now the fields above and m_words have been replaced, while speakers, statistics and
        // summaries have not been read. A caller that gets false cannot count on the old content.
        if (!timesValid) {
            qCDebug(lcLibrary) << "Words have invalid time data.";
            return false;
        }
        markDirty(TranscriptWords);
    }
    if (map.contains(speakersKey)) {
        m_speakers = recordListFromJSON<TranscriptionSpeakerData>(map.value(speakersKey));
        markDirty(TranscriptSpeakers);
    }
    if (map.contains(statisticsKey)) {
        // Read into a fresh record, so values missing from the map become defaults instead of
        // staying from earlier statistics.
        TranscriptStatisticsData statistics;
        statistics.fromJSON(map.value(statisticsKey));
        m_statistics = statistics;
        m_hasStatistics = true;
        markDirty(TranscriptStatistics);
    }
    if (map.contains(summariesKey)) {
        // Built with the unit and rate now in force, since the record keeps them for reading its
        // intervals.
        TranscriptSummariesData summaries(m_timeUnit, m_assetFrameRate);
        summaries.fromJSON(map.value(summariesKey));
        m_summaries = summaries;
        m_hasSummaries = true;
        markDirty(TranscriptSummaries);
    }
    return true;
}

bool TranscriptionData::operator==(const TranscriptionData &other) const
{
    // Statistics and summaries count just when both sides have them. So equality does not carry
    // over: transcripts with different statistics can both equal a third that has none, which
    // makes it unfit for grouping.
    return m_transcriptId == other.m_transcriptId && m_assetId == other.m_assetId && m_assetUuid == other.m_assetUuid
        && m_timeUnit == other.m_timeUnit && m_timeOffset == other.m_timeOffset && m_source == other.m_source
        && m_languages == other.m_languages && m_description == other.m_description && m_version == other.m_version
        && m_words == other.m_words && m_speakers == other.m_speakers
        && (!m_hasStatistics || !other.m_hasStatistics || m_statistics == other.m_statistics)
        && (!m_hasSummaries || !other.m_hasSummaries || m_summaries == other.m_summaries);
}

bool TranscriptionData::isValidJSONTranscript(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    // These five keys must be present, whatever their values; ids, source and version may be
    // missing. Beyond that, the elements of speakers and words are checked one by one.
    for (const QString &key : {languagesKey, speakersKey, timeOffsetKey, timeUnitKey, wordsKey}) {
        if (!map.contains(key))
            return false;
    }
    const QVariantList speakers = elementsOf(map.value(speakersKey));
    if (!std::all_of(speakers.begin(), speakers.end(), &TranscriptionSpeakerData::isValidJSONTranscriptSpeaker))
        return false;
    const QVariantList words = elementsOf(map.value(wordsKey));
    // An empty list passes, as all_of holds when there is nothing to test.
    return std::all_of(words.begin(), words.end(), &TranscriptionWordData::isValidJSONTranscriptWord);
}

void TranscriptionData::generateStatistics(bool generate)
{
    // Reset in both cases, so passing false discards old statistics and passing true counts from
    // zero. Call it once the words are complete.
    m_statistics = TranscriptStatisticsData();
    m_hasStatistics = generate;
    if (generate)
        m_statistics.generate(m_words);
}

void TranscriptionData::generateSummaries(bool generate)
{
    m_hasSummaries = generate;
    if (!generate) {
        // Goes back to the starting record, which also drops the unit and rate of the discarded
        // summaries.
        m_summaries = initialSummaries();
        return;
    }
    // A new record is needed each time because its generate adds to the lists it finds; on the old
    // one, the stretches of an earlier run would remain. It also picks up the current unit and
    // rate.
    m_summaries = TranscriptSummariesData(m_timeUnit, m_assetFrameRate);
    m_summaries.generate(m_words);
}

} // namespace Qorm
