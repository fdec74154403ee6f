// Feeds fuzzed JSON text to the transcript readers, as metadata service replies reach them. The
// first byte picks the reader and, for whole transcripts, the source asset type and frame rate.
// Whatever a record read, it writes JSON that reads back to a record writing the same JSON
// again; statistics and summaries generated from any words are well defined: no share or time
// that JSON cannot carry, intervals of the words' own times.
#include "RecordFuzzing.h"
#include "records/transcripts/TranscriptionData.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>

namespace {

using RecordFuzzing::check;

const Media::FrameRate rates[] = {Media::FrameRate(), Media::FrameRate(25, 1, false),
    Media::FrameRate(30000, 1001, true), Media::FrameRate(1000, 1, false)};

void checkStatistics(const Qorm::TranscriptStatisticsData &statistics)
{
    for (const Qorm::SpeakerStatisticsData &speaker : statistics.getSpeakersStatistics()) {
        check(std::isfinite(speaker.getPercentage()) && speaker.getPercentage() >= 0);
        check(std::isfinite(speaker.getSecondsCount()) && speaker.getSecondsCount() >= 0);
    }
}

void fuzzTranscript(uint8_t selector, const QVariant &value)
{
    Qorm::TranscriptionData transcript;
    transcript.setSourceAssetType(selector & 1 ? Qorm::SequenceAssetType : Qorm::ClipAssetType);
    transcript.setAssetFrameRate(rates[(selector >> 1) % 4]);
    transcript.fromJSON(value);
    Qorm::TranscriptionData::isValidJSONTranscript(value);
    transcript.toJSON(1);
    transcript.generateStatistics(true);
    checkStatistics(transcript.getTranscriptStatistics().second);
    transcript.generateSummaries(true);
    const QByteArray written = JSON::VariantToJSON(transcript.toJSON(0));

    Qorm::TranscriptionData again;
    again.setSourceAssetType(transcript.getSourceAssetType());
    again.setAssetFrameRate(transcript.getAssetFrameRate());
    again.fromJSON(JSON::JSONToVariant(written));
    const QByteArray rewritten = JSON::VariantToJSON(again.toJSON(0));
    Qorm::TranscriptionData third;
    third.setSourceAssetType(transcript.getSourceAssetType());
    third.setAssetFrameRate(transcript.getAssetFrameRate());
    third.fromJSON(JSON::JSONToVariant(rewritten));
    check(JSON::VariantToJSON(third.toJSON(0)) == rewritten);
}

void fuzzSummaries(uint8_t selector, const QVariant &value)
{
    const QString units[] = {QStringLiteral("ms"), QStringLiteral("timecode"), QStringLiteral("seconds")};
    Qorm::TranscriptSummariesData summaries(units[selector % 3], rates[(selector / 3) % 4]);
    summaries.fromJSON(value);
    const QByteArray written = JSON::VariantToJSON(summaries.toJSON(0));
    Qorm::TranscriptSummariesData again(summaries.timeUnit(), summaries.frameRate());
    again.fromJSON(JSON::JSONToVariant(written));
    const QByteArray rewritten = JSON::VariantToJSON(again.toJSON(0));
    Qorm::TranscriptSummariesData third(summaries.timeUnit(), summaries.frameRate());
    third.fromJSON(JSON::JSONToVariant(rewritten));
    check(JSON::VariantToJSON(third.toJSON(0)) == rewritten);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text = fuzzBytes(data, size, 1);
    const QVariant value = JSON::JSONToVariant(text);
    const uint8_t selector = data[0] >> 3;
    switch (data[0] % 8) {
    case 0:
    case 1:
    case 2:
        fuzzTranscript(selector, value);
        break;
    case 3:
        RecordFuzzing::jsonRoundTrip<Qorm::TranscriptionWordData>(value, {1, 3});
        break;
    case 4:
        RecordFuzzing::jsonRoundTrip<Qorm::TranscriptionSpeakerData>(value, {1, 3});
        break;
    case 5: {
        RecordFuzzing::jsonRoundTrip<Qorm::TranscriptStatisticsData>(value, {1, 3});
        Qorm::TranscriptStatisticsData statistics;
        statistics.fromJSON(value);
        break;
    }
    case 6:
        fuzzSummaries(selector, value);
        break;
    default:
        RecordFuzzing::jsonRoundTrip<Qorm::SpeakerSummaryData>(value, {1, 3});
        break;
    }
    return 0;
}
