// A transcript of 100,000 words with 2, 20 and 200 speakers: reading it from JSON text
// (JSON::JSONToVariant and fromJSON, which validates every word's times) and writing it as JSON
// text (toJSON and JSON::VariantToJSON), each beside nlohmann-json doing the same work with the
// same record (parsing the text and handing it to fromJSON; building its document from the
// record's variant form and writing it); judging the parsed value (isValidJSONTranscript) and
// summarising it (statistics and summaries from the words) beside the floor of Qt's own JSON
// reader on the same text (QJsonDocument::fromJson).
#include "NlohmannVariants.h"
#include "PeerRatios.h"
#include "records/transcripts/TranscriptionData.h"
#include "util/json/JSON.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <map>

using Qorm::TranscriptionData;

namespace {

constexpr int wordCount = 100000;
const Media::FrameRate ms(1000, 1, false);

TranscriptionData makeTranscript(int speakers)
{
    TranscriptionData transcript;
    transcript.setTranscriptId(1);
    transcript.setAssetTypeId(2);
    transcript.setLanguages({QStringLiteral("en")});
    QList<Qorm::TranscriptionSpeakerData> speakerList;
    for (int s = 1; s <= speakers; ++s) {
        Qorm::TranscriptionSpeakerData speaker;
        speaker.setSpeakerId(s);
        speaker.setName(QStringLiteral("Speaker %1").arg(s));
        speaker.setColor(QColor::fromHsv(s * 7 % 360, 200, 200));
        speakerList << speaker;
    }
    transcript.setSpeakers(speakerList);
    QList<Qorm::TranscriptionWordData> words;
    words.reserve(wordCount);
    for (int i = 0; i < wordCount; ++i) {
        Qorm::TranscriptionWordData word;
        word.setWordId(i + 1);
        // Turns of seven words; a pause of two seconds after every fifth turn.
        const int turn = i / 7;
        word.setSpeakerId(turn % speakers + 1);
        const qint64 start = qint64(i) * 300 + qint64(turn / 5) * 2000;
        word.setStartTime(Media::Timecode::fromFrameCount(start, ms));
        word.setEndTime(Media::Timecode::fromFrameCount(start + 250, ms));
        word.setWord(QStringLiteral("word%1").arg(i % 997));
        word.setHighlight(i % 13 == 0);
        word.setStrikeThrough(i % 29 == 0);
        words << word;
    }
    transcript.setWords(words);
    return transcript;
}

struct Fixture
{
    TranscriptionData transcript;
    QByteArray text;
    QVariant value;
    QJsonDocument document;
};

const Fixture &fixture(int speakers)
{
    static std::map<int, Fixture> fixtures;
    auto it = fixtures.find(speakers);
    if (it == fixtures.end()) {
        Fixture made;
        made.transcript = makeTranscript(speakers);
        made.text = JSON::VariantToJSON(made.transcript.toJSON(0));
        made.value = JSON::JSONToVariant(made.text);
        made.document = QJsonDocument::fromJson(made.text);
        // Both writers give the same text, and the records read it back whole.
        if (made.document.toJson(QJsonDocument::Compact) != made.text)
            abort();
        TranscriptionData back;
        if (!back.fromJSON(made.value) || !(back == made.transcript))
            abort();
        // nlohmann-json writes the same bytes, and what it reads makes the same record.
        if (Bench::toNlohmann(made.transcript.toJSON(0)).dump() != made.text.toStdString())
            abort();
        TranscriptionData throughNlohmann;
        if (!throughNlohmann.fromJSON(Bench::fromNlohmann(nlohmann::json::parse(made.text.toStdString())))
            || !(throughNlohmann == made.transcript))
            abort();
        it = fixtures.emplace(speakers, std::move(made)).first;
    }
    return it->second;
}

void BM_TranscriptRead(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        TranscriptionData transcript;
        benchmark::DoNotOptimize(transcript.fromJSON(JSON::JSONToVariant(f.text)));
    }
}

void BM_NlohmannRead(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        TranscriptionData transcript;
        benchmark::DoNotOptimize(transcript.fromJSON(
            Bench::fromNlohmann(nlohmann::json::parse(f.text.constData(), f.text.constData() + f.text.size()))));
    }
}

void BM_TranscriptValidate(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptionData::isValidJSONTranscript(f.value));
}

void BM_TranscriptSummarise(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        TranscriptionData transcript = f.transcript;
        transcript.generateStatistics(true);
        transcript.generateSummaries(true);
        benchmark::DoNotOptimize(transcript);
    }
}

void BM_FloorParse(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(f.text));
}

void BM_TranscriptWrite(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(JSON::VariantToJSON(f.transcript.toJSON(0)));
}

void BM_NlohmannWrite(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Bench::toNlohmann(f.transcript.toJSON(0)).dump());
}

void speakerCounts(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_TranscriptRead)->Apply(speakerCounts);
BENCHMARK(BM_NlohmannRead)->Apply(speakerCounts);
BENCHMARK(BM_TranscriptValidate)->Apply(speakerCounts);
BENCHMARK(BM_TranscriptSummarise)->Apply(speakerCounts);
BENCHMARK(BM_FloorParse)->Apply(speakerCounts);
BENCHMARK(BM_TranscriptWrite)->Apply(speakerCounts);
BENCHMARK(BM_NlohmannWrite)->Apply(speakerCounts);

int main(int argc, char **argv)
{
    // Speakers without a description read a JSON null, which the readers note at debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    std::vector<Bench::Peer> peers;
    for (const char *speakers : {"2", "20", "200"}) {
        const std::string floorParse = std::string("BM_FloorParse/") + speakers;
        peers.push_back({std::string("BM_TranscriptRead/") + speakers, std::string("BM_NlohmannRead/") + speakers});
        peers.push_back({std::string("BM_TranscriptValidate/") + speakers, floorParse});
        peers.push_back({std::string("BM_TranscriptSummarise/") + speakers, floorParse});
        peers.push_back({std::string("BM_TranscriptWrite/") + speakers, std::string("BM_NlohmannWrite/") + speakers});
    }
    return Bench::runWithPeers(argc, argv, peers);
}
