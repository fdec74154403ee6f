// A 500-entry sequence dragged to an editing application, against the metadata stand-in and
// MariaDB: 125 captures, each recorded by four cameras (an OP-Atom, an OP1a and two QuickTime
// recordings at one position of the capture's groups), four entries on each capture. As XML
// (Final Cut Pro 7) every OP-Atom entry is swapped for its QuickTime sibling; as AAF (Avid) every
// QuickTime entry for its OP-Atom sibling, and the service builds the file. Each figure is the time
// from the drag to the file, with the requests and statements it made. Beside the XML figure,
// Python's xml.etree writes the same xmeml from the same prepared records (read from JSON; the
// interpreter's start and the reading are left out of its time). The siblings are the asset
// register's, as after the browser listed them.
#include "DatabaseBench.h"
#include "LocalServices.h"
#include "PythonPeer.h"
#include "SequenceTestClips.h"
#include "TestMetadataService.h"

#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/assets/AssetRegister.h"
#include "model/dragexport/DragUtil.h"
#include "model/sequences/Sequence.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipRecord.h"
#include "ui/dragfiles/SequenceDrags.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr int captureCount = 125;
constexpr int camerasPerCapture = 4;
constexpr int entriesPerCapture = 4;
constexpr qint64 tenHours = 10 * 3600 * 25;

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
TestMetadataService *g_service = nullptr;
QList<Qorm::ClipPtr> g_clips;

// Clip (capture, camera): id 10000 + 10 c + k, its group 10 c + k in chain c, at position 0.
int clipId(int capture, int camera)
{
    return 10000 + 10 * capture + camera;
}

Util::FileType cameraType(int camera)
{
    switch (camera) {
    case 0:
        return Util::FileType::mxfopatom();
    case 1:
        return Util::FileType::mxfop1a();
    default:
        return Util::FileType::mov();
    }
}

bool run(const std::string &text)
{
    return mysql_real_query(g_client, text.data(), text.size()) == 0;
}

bool fillTables()
{
    std::string groups = "INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES ";
    std::string files
        = "INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, chunk_index ) VALUES ";
    for (int c = 1; c <= captureCount; ++c) {
        for (int k = 0; k < camerasPerCapture; ++k) {
            const std::string separator = c == 1 && k == 0 ? "" : ", ";
            groups += separator + "( " + std::to_string(c) + ", " + std::to_string(10 * c + k) + " )";
            files += separator + "( " + std::to_string(10 * c + k) + ", " + std::to_string(clipId(c, k)) + ", 0 )";
        }
    }
    return run("DELETE FROM velmorant.link_chains_groups") && run("DELETE FROM velmorant.link_chunk_groups_files")
        && run("DELETE FROM velmorant.link_files_aaf") && run(groups) && run(files);
}

void removeRows()
{
    run("DELETE FROM velmorant.link_chains_groups");
    run("DELETE FROM velmorant.link_chunk_groups_files");
}

void makeClips()
{
    const char *sources[] = {"cam a", "cam b", "cam c", "cam d"};
    for (int c = 1; c <= captureCount; ++c) {
        for (int k = 0; k < camerasPerCapture; ++k) {
            SequenceTest::ClipSpec spec;
            spec.id = clipId(c, k);
            spec.name = QStringLiteral("Capture %1 %2").arg(c).arg(QLatin1String(sources[k]));
            spec.type = cameraType(k);
            spec.start = tenHours + c * 1000;
            spec.frames = 750;
            spec.captureId = c;
            spec.chunkGroupId = 10 * c + k;
            spec.chunkGroupIndex = 0;
            spec.fileId = spec.id;
            spec.source = QLatin1String(sources[k]);
            spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
            spec.path = QStringLiteral("Media/Capture %1/%2.%3")
                            .arg(c)
                            .arg(spec.name)
                            .arg(k < 2 ? QStringLiteral("mxf") : QStringLiteral("mov"));
            g_clips.append(SequenceTest::makeClip(spec));
        }
    }
}

// 500 entries of one camera's clips, four 5 s ranges on each capture.
Qorm::SequencePtr sequenceOf(int camera)
{
    Qorm::SequencePtr sequence(new Qorm::Sequence(QList<Qorm::ClipPtr>(), Qorm::Sequence::SEQUENCE_CAPTURE));
    for (int c = 1; c <= captureCount; ++c) {
        const Qorm::ClipPtr clip = g_clips.at((c - 1) * camerasPerCapture + camera);
        for (int e = 0; e < entriesPerCapture; ++e) {
            const qint64 in = tenHours + c * 1000 + e * 150;
            sequence->insertEntry(Qorm::SequenceEntry(clip, SequenceTest::frame(in), SequenceTest::frame(in + 125),
                                      QStringLiteral("Entry %1.%2").arg(c).arg(e), QImage(), QStringLiteral("note")),
                -1);
        }
    }
    return sequence;
}

// Statements the server has been sent, by every client (the bench's server is its own).
long long statements()
{
    if (!run("SHOW GLOBAL STATUS LIKE 'Questions'"))
        return -1;
    MYSQL_RES *result = mysql_store_result(g_client);
    MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    const long long count = row ? std::atoll(row[1]) : -1;
    if (result)
        mysql_free_result(result);
    return count;
}

struct Counts
{
    int requests = 0;
    int logEntryRequests = 0;
    // "METHOD path" of each, in order.
    QStringList sent;
};

Counts requestsSince(int before)
{
    Counts counts;
    const QList<TestHttp::Request> requests = g_service->server().requests();
    for (int i = before; i < requests.size(); ++i) {
        ++counts.requests;
        counts.logEntryRequests += requests.at(i).path.startsWith(QLatin1String("/log_entries"));
        counts.sent << QString::fromLatin1(requests.at(i).method) + QLatin1Char(' ') + requests.at(i).path;
    }
    return counts;
}

void dragBenchmark(benchmark::State &state, int editor, int camera, const char *suffix)
{
    NLE::setPreferredNLE(NLE::NLEType(editor));
    NLE::FCP::setPreferredVersion(7);
    const Qorm::SequencePtr sequence = sequenceOf(camera);
    double requests = 0;
    double logEntries = 0;
    double sql = 0;
    for (auto _ : state) {
        const int before = g_service->server().requests().size();
        const long long statementsBefore = statements();
        const auto start = std::chrono::steady_clock::now();
        const QFileInfo file = DragFiles::createSequenceFile(sequence);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const long long statementsAfter = statements();
        if (!file.exists() || !file.fileName().endsWith(QLatin1String(suffix))) {
            state.SkipWithError("no file came of the drag");
            return;
        }
        const Counts counts = requestsSince(before);
        // Which requests a drag makes, once per figure.
        if (requests == 0)
            fprintf(stderr, "%s requests: %s\n", suffix, qPrintable(counts.sent.join(QStringLiteral(", "))));
        requests = counts.requests;
        logEntries = counts.logEntryRequests;
        // Less the status query of the first count.
        sql = double(statementsAfter - statementsBefore - 1);
        DragUtil::cleanup();
    }
    state.counters["requests"] = requests;
    state.counters["log_entry_requests"] = logEntries;
    state.counters["statements"] = sql;
    state.counters["captures"] = captureCount;
    state.SetItemsProcessed(state.iterations() * captureCount * entriesPerCapture);
}

void BM_SequenceDragXml(benchmark::State &state)
{
    dragBenchmark(state, NLE::FinalCutNLE, 0, ".xml");
}
BENCHMARK(BM_SequenceDragXml)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SequenceDragAaf(benchmark::State &state)
{
    dragBenchmark(state, NLE::AvidNLE, 2, ".aaf");
}
BENCHMARK(BM_SequenceDragAaf)->Unit(benchmark::kMillisecond)->UseManualTime();

// The XML road's prepared records, as the writer is handed them.
QString recordsPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        NLE::setPreferredNLE(NLE::FinalCutNLE);
        const DragFiles::PreparedSequence prepared = DragFiles::prepareSequenceForDrag(sequenceOf(0));
        const NLE::FCP::InterchangeFormat::FCPSequenceData data = DragFiles::fcpSequenceDataFor(prepared);
        QJsonArray clips;
        for (const NLE::FCP::InterchangeFormat::FCPClipData &clip : data.clips) {
            clips.append(QJsonObject {{QStringLiteral("id"), clip.clipId}, {QStringLiteral("name"), clip.clipName},
                {QStringLiteral("master"), clip.masterName}, {QStringLiteral("path"), clip.path},
                {QStringLiteral("fps"), clip.frameFormat.frameRate().nearestWholeFps()},
                {QStringLiteral("masterStart"), clip.masterStart.totalFrames()},
                {QStringLiteral("masterEnd"), clip.masterEnd.totalFrames()},
                {QStringLiteral("in"), clip.subIn.totalFrames()}, {QStringLiteral("out"), clip.subOut.totalFrames()},
                {QStringLiteral("width"), clip.frameFormat.width()},
                {QStringLiteral("height"), clip.frameFormat.height()},
                {QStringLiteral("channels"), clip.audioInfo.channelCount()}, {QStringLiteral("reel"), clip.reel},
                {QStringLiteral("lognote"), clip.logNote}});
        }
        const QString made = dir.path() + QStringLiteral("/prepared.json");
        QFile file(made);
        if (!dir.isValid() || clips.size() != captureCount * entriesPerCapture || !file.open(QIODevice::WriteOnly))
            return QString();
        file.write(QJsonDocument(QJsonObject {{QStringLiteral("name"), data.name}, {QStringLiteral("clips"), clips}})
                       .toJson(QJsonDocument::Compact));
        return made;
    }();
    return path;
}

void BM_PythonXmemlSequence(benchmark::State &state)
{
    const QString path = recordsPath();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the records");
        return;
    }
    for (auto _ : state) {
        const auto answer = Bench::runPythonPeer(state, {QStringLiteral(ZUREDI_SEQUENCE_ETREE_SCRIPT), path});
        if (!answer)
            return;
        if (answer->size() != 1) {
            state.SkipWithError("unexpected Python result");
            return;
        }
        state.counters["elements"] = answer->at(0).toDouble();
    }
    state.SetItemsProcessed(state.iterations() * captureCount * entriesPerCapture);
}
BENCHMARK(BM_PythonXmemlSequence)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // The drags log each entry and swap at debug level; not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fillTables;
    run.empty = removeRows;
    run.measure = [](int argc, char **argv) {
        TestMetadata::routeServicesToLocalHost();
        TestMetadataService service;
        if (!service.start()) {
            fprintf(stderr, "the metadata stand-in cannot listen\n");
            return 1;
        }
        g_service = &service;
        TestMetadata::StandInClient client(service.port());
        QormAPI::setClientForTesting(&client);
        int result = 1;
        {
            Qorm::AssetRegister assets;
            assets.finaliseUpdatesAndShutdown();
            makeClips();
            result = Bench::runWithPeers(argc, argv, {{"BM_SequenceDragXml", "BM_PythonXmemlSequence"}});
            g_clips.clear();
        }
        QormAPI::setClientForTesting(nullptr);
        g_service = nullptr;
        return result;
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
