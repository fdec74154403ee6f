// A CatDV document of 5,000 clips, each with user fields, a media path and an events text of
// markers and ranges, read into clip exports, beside Python's xml.etree reading the same values
// out of the same bytes (catdv_etree_reader.py). The script times only its parsing, so both are
// timed in real time for the reading alone.
#include "interchange/assetio/CatDVXML.h"
#include "records/assets/LocationData.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

constexpr int clipCount = 5000;

// Fills clip exports and lets the own CatDV writer turn them into the document, so what both
// readers get is limited to what clipDataToXML() writes.
QByteArray makeDocument()
{
    const Media::FrameRate fps25(25, 1, false);
    QList<AssetIO::ClipExport> clips;
    for (int i = 0; i < clipCount; ++i) {
        AssetIO::ClipExport clip;
        clip.clip.metaData().setClipName(QStringLiteral("Clip %1").arg(i));
        clip.clip.metaData().setScene(QString::number(i % 40));
        clip.clip.metaData().setTake(QString::number(i % 7));
        clip.clip.capture().setProject(QStringLiteral("Match day"));
        // Three padded digits give tapes A000 to A099, each shared by 50 clips; clip 123 is on
        // A023.
        clip.clip.capture().setTape(QStringLiteral("A%1").arg(i % 100, 3, 10, QLatin1Char('0')));
        clip.clip.assetData().setComments(QStringLiteral("Notes on clip %1 <with> & \"quotes\" – Zoë").arg(i));
        for (int f = 0; f < 5; ++f)
            clip.clip.assetData().setCustomData(
                QStringLiteral("Field %1").arg(f), QStringLiteral("value %1").arg(i + f));
        Qorm::VideoEssenceData video;
        video.fileLocationData().addMediaSpaceLocation(Qorm::LocationData(-1, -1, QString(), QUuid(), QString(),
            QStringLiteral("/Volumes/Media/Clip %1.mov").arg(i), false, QDateTime(), QVariant()));
        clip.clip.setVideoEssence({video});
        // A marker and a range start at the same frame, 250 frames after the previous pair, and a
        // range lasts 100 frames. The last one (m = 3) runs from 900750 to 900850, so the ranges
        // of a clip never overlap. BM_CatDVRead expects these four markers.
        for (int m = 0; m < 4; ++m) {
            const Media::Timecode at = Media::Timecode::fromFrameCount(900000 + m * 250, fps25);
            clip.markers << Qorm::OldCaptureMarker(at, QStringLiteral("Marker comment %1").arg(m), Qt::red);
            clip.logEntries << Qorm::LogEntryData(
                QImage(), QStringLiteral("Range %1").arg(m), at, at + 100, QStringLiteral("comment %1").arg(m), 3);
        }
        clips << clip;
    }
    return AssetIO::CatDV::clipDataToXML(clips);
}

const QByteArray &document()
{
    // Built once and shared, so our reader and the Python script get identical bytes.
    static const QByteArray bytes = makeDocument();
    return bytes;
}

void BM_CatDVRead(benchmark::State &state)
{
    // Fetching the document before the loop keeps its making out of the measured time.
    const QByteArray &bytes = document();
    for (auto _ : state) {
        const QList<AssetIO::ClipExport> clips = AssetIO::CatDV::clipDataFromXML(bytes);
        // The clip count is compared first, so constLast() is reached only on a list that has
        // elements. The marker count shows that the events text was read as well, not just the
        // plain fields.
        if (clips.size() != clipCount || clips.constLast().markers.size() != 4) {
            state.SkipWithError("unexpected CatDV result");
            return;
        }
        benchmark::DoNotOptimize(clips.constLast().clip.metaData().clipName().constData());
    }
    state.SetItemsProcessed(state.iterations() * clipCount);
}
BENCHMARK(BM_CatDVRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonCatDVRead(benchmark::State &state)
{
    const QString path = QDir::temp().filePath(QStringLiteral("zuredi-bench-catdv/clips.xml"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document()) != document().size()) {
        state.SkipWithError("cannot write the document");
        return;
    }
    // QFile buffers its writes. Without closing here, the script could open the file while its end
    // is still in memory.
    file.close();
    for (auto _ : state) {
        const auto answer = Bench::runPythonPeer(state, {QStringLiteral(ZUREDI_CATDV_ETREE_SCRIPT), path}, 120000);
        if (!answer)
            return;
        // The script has to report one number, the clips it found; another count means that it did
        // different work and its time cannot be compared.
        if (answer->size() != 1 || answer->at(0).toInt() != clipCount) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * clipCount);
}
BENCHMARK(BM_PythonCatDVRead)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Our benchmark comes first, its peer second, both by the names of their functions.
    return Bench::runWithPeers(argc, argv, {{"BM_CatDVRead", "BM_PythonCatDVRead"}});
}
