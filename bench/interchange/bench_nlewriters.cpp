// FCP 7 and Final Cut Pro X project documents of 5,000 clips in 50 bins, beside Python's
// xml.etree building and writing the same trees from the same records (read from JSON; the
// interpreter's start and the JSON reading are left out of its time). The FCP X writer finds its
// formats, assets and keywords again through hash maps: its time must grow with the clips, not
// with their square.
#include "interchange/nle/InterchangeFormat5to7.h"
#include "interchange/nle/InterchangeFormatX.h"
#include "interchange/nle/NLE.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace NLE::FCP;
using namespace NLE::FCP::InterchangeFormat;

namespace {

// The full project is 50 bins of 100 clips. The bin count is also the benchmark argument and so
// part of the benchmark's name: a change here must be repeated in the "/50" names in main().
constexpr int binCount = 50;
constexpr int clipsPerBin = 100;

// The one source of the clip values for both sides: project() turns it into the writers' records
// and recordsPath() stores it for Python. A key renamed here must be renamed in project() too,
// where a missing key would silently read as 0 or an empty string.
QJsonArray recordsJson(int bins)
{
    QJsonArray result;
    for (int b = 0; b < bins; ++b) {
        QJsonArray clips;
        for (int i = 0; i < clipsPerBin; ++i) {
            // Ids start at 1 and run on across the bins, so no two clips share an id or a path.
            // Bin 3, clip 4 gets 3 * 100 + 4 + 1 = 305, which gives 250 + 305 = 555 frames, scene
            // 25 and take 8. Lengths stay between 250 and 749 frames.
            const int id = b * clipsPerBin + i + 1;
            clips.append(QJsonObject {{QStringLiteral("id"), id},
                {QStringLiteral("name"), QStringLiteral("Clip %1").arg(id)},
                {QStringLiteral("path"), QStringLiteral("/Volumes/Media/Day %1/Clip %2.mov").arg(b).arg(id)},
                {QStringLiteral("fps"), 25}, {QStringLiteral("start"), 900000},
                {QStringLiteral("frames"), 250 + id % 500}, {QStringLiteral("width"), 1920},
                {QStringLiteral("height"), 1080}, {QStringLiteral("channels"), 2},
                {QStringLiteral("scene"), QString::number(id % 40)}, {QStringLiteral("take"), QString::number(id % 9)},
                {QStringLiteral("reel"), QStringLiteral("R%1").arg(b)}});
        }
        result.append(
            QJsonObject {{QStringLiteral("name"), QStringLiteral("Bin %1").arg(b)}, {QStringLiteral("clips"), clips}});
    }
    return result;
}

// Makes a top bin that holds only bins, one per JSON object, with the clips as entries of those
// bins.
FCPBinData project(const QJsonArray &json)
{
    FCPBinData top;
    top.name = QStringLiteral("Project");
    for (const QJsonValue &binValue : json) {
        const QJsonObject binObject = binValue.toObject();
        FCPBinData bin;
        bin.name = binObject.value(QStringLiteral("name")).toString();
        for (const QJsonValue &clipValue : binObject.value(QStringLiteral("clips")).toArray()) {
            const QJsonObject c = clipValue.toObject();
            const Media::FrameRate rate(c.value(QStringLiteral("fps")).toInt(), 1, false);
            FCPClipData clip;
            clip.clipId = c.value(QStringLiteral("id")).toInt();
            clip.clipName = clip.masterName = clip.fallbackName = c.value(QStringLiteral("name")).toString();
            clip.path = c.value(QStringLiteral("path")).toString();
            clip.frameFormat = Media::FrameFormat(Media::FrameFormat::DominanceProgressive,
                Media::FrameFormat::PhysicalDominanceUndefined, rate, c.value(QStringLiteral("width")).toInt(),
                c.value(QStringLiteral("height")).toInt(), Media::AspectRatio(), Media::FrameFormat::PackingYUV422);
            // The channel count comes from the record, but the track list is fixed. Its two
            // entries of 1 add up to the record's 2 channels, so the two have to be changed
            // together.
            Media::AudioInfoExtended audio(Media::AudioInfo(c.value(QStringLiteral("channels")).toInt(), 0, 48000, 24));
            audio.setTracks({1, 1});
            clip.audioInfo = audio;
            clip.masterStart = Media::Timecode::fromFrameCount(c.value(QStringLiteral("start")).toInt(), rate);
            // The end is the last frame of the clip, not the one after it: 555 frames from 900000
            // end at 900554.
            clip.masterEnd = clip.masterStart + (c.value(QStringLiteral("frames")).toInt() - 1);
            clip.isMaster = true;
            clip.anamorphic = false;
            clip.scene = c.value(QStringLiteral("scene")).toString();
            clip.take = c.value(QStringLiteral("take")).toString();
            clip.reel = c.value(QStringLiteral("reel")).toString();
            FCPMarkerEntry marker;
            // Ten frames in is inside every clip, as the shortest has 250 frames.
            marker.in = clip.masterStart + 10;
            marker.name = QStringLiteral("Marker");
            marker.colour = QColor(Qt::red);
            clip.markers = {marker};
            FCPBinEntry entry;
            entry.clip = clip;
            bin.entries.append(entry);
        }
        top.bins.append(bin);
    }
    return top;
}

// Made once per run in a folder that goes with the process.
QString recordsPath()
{
    // Static, because the folder is deleted with this object; a plain local would remove the
    // records on return. It also has to stand before the path, whose initialiser uses it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString made = dir.path() + QStringLiteral("/records.json");
        QFile file(made);
        // The empty string is the failure signal that pythonBenchmark() tests. It is kept like a
        // good path, so a failed attempt is not repeated within the run.
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
            return QString();
        file.write(QJsonDocument(recordsJson(binCount)).toJson(QJsonDocument::Compact));
        return made;
    }();
    return path;
}

// Works through the common interface, so both writers go through the same loop. The project is
// built before timing starts, and only createXMLProjectData() and the adding up of sizes are
// measured.
void writerBenchmark(benchmark::State &state, IInterchangeFormat &writer, int bins)
{
    const FCPBinData bin = project(recordsJson(bins));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray data = writer.createXMLProjectData(bin);
        bytes += data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetBytesProcessed(bytes);
    // Counts with the bins passed in, not with binCount, since the small FCP X run has only 5
    // bins, or 500 clips.
    state.SetItemsProcessed(state.iterations() * bins * clipsPerBin);
}

void BM_Fcp7Project(benchmark::State &state)
{
    // The version is set through a free function and not on the writer, so each benchmark sets its
    // own before it makes its writer and does not depend on which one ran before.
    NLE::FCP::setPreferredVersion(7);
    InterchangeFormat5to7 writer;
    writerBenchmark(state, writer, int(state.range(0)));
}
BENCHMARK(BM_Fcp7Project)->Arg(binCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// At a tenth and the whole of the clips, so that the growth shows.
void BM_FcpxProject(benchmark::State &state)
{
    NLE::FCP::setPreferredVersion(10);
    InterchangeFormatX writer;
    writerBenchmark(state, writer, int(state.range(0)));
}
// Registers runs of 5 and 50 bins. With ten times the clips, linear work takes about ten times as
// long and quadratic work about a hundred times.
BENCHMARK(BM_FcpxProject)->Arg(binCount / 10)->Arg(binCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the script on the stored records, always at the full 5,000 clips, with the kind telling it
// which of the two documents to build.
void pythonBenchmark(benchmark::State &state, const char *kind)
{
    const QString path = recordsPath();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the records");
        return;
    }
    for (auto _ : state) {
        const auto answer
            = Bench::runPythonPeer(state, {QStringLiteral(ZUREDI_NLE_ETREE_SCRIPT), QString::fromLatin1(kind), path});
        if (!answer)
            return;
        // Two values must come back. The first is shown as the elements counter, which each
        // iteration overwrites instead of adding to.
        if (answer->size() != 2) {
            state.SkipWithError("unexpected Python result");
            return;
        }
        state.counters["elements"] = answer->at(0).toDouble();
    }
    state.SetItemsProcessed(state.iterations() * binCount * clipsPerBin);
}

void BM_PythonXmemlProject(benchmark::State &state)
{
    pythonBenchmark(state, "xmeml");
}
BENCHMARK(BM_PythonXmemlProject)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PythonFcpxmlProject(benchmark::State &state)
{
    pythonBenchmark(state, "fcpxml");
}
BENCHMARK(BM_PythonFcpxmlProject)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // The writers log each document's size at debug level; not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The library appends the argument to a benchmark's name, hence "/50". The FCP X run with 5
    // bins has no peer, as Python only does the full size.
    return Bench::runWithPeers(
        argc, argv, {{"BM_Fcp7Project/50", "BM_PythonXmemlProject"}, {"BM_FcpxProject/50", "BM_PythonFcpxmlProject"}});
}
