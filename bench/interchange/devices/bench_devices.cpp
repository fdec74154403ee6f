// The device monitor's costs beside their floors: a device made for a folder of 5,000 clips and
// for an unknown tree of 100,000 files, walked into its asset list, beside `find <root> -type f`;
// 1,000 clip sidecars read and queried beside `xmllint --stream --noout` over the same files; one
// validity pass over 20 devices beside 20 QFileInfo::exists calls; a P2 card of 500 clips of 8
// audio channels and an XDCAM EX card of 300 clips from detection to the clip data of every clip,
// beside find and xmllint over their XML; a folder of 25,000 or 100,000 numbered DPX frames with two
// WAV files, named to be walked before or after the frames, from detection to its one listed
// sequence, beside find. Wall-clock times, since the floors run in another process.
#include "CardTrees.h"
#include "PeerRatios.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceXML.h"
#include "interchange/devices/ImageSequenceStructure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The directory is made on the first call and lives until the program exits, when QTemporaryDir
// deletes it with all trees inside. Callers borrow the pointer and must not delete it. Every tree
// below lives here, so a benchmark and its floor walk the same files on the same file system.
QTemporaryDir *scratch()
{
    static QTemporaryDir dir;
    return &dir;
}

// A folder of that many clips, or a tree of that many files in folders of 100.
QString tree(const std::string &kind, int count)
{
    // The benchmark library may call a benchmark function several times while it settles on an
    // iteration count, and the floor asks for the same tree again. Keyed by kind and count, such
    // as "video5000", each tree is written once per run.
    static std::map<std::string, QString> made;
    const std::string key = kind + std::to_string(count);
    if (made.count(key))
        return made[key];
    const QString root = scratch()->filePath(QString::fromStdString(key));
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Any kind but "video" gives the tree of .dat files. Integer division puts 100 files in
        // each folder: file 12345 becomes D0123/F012345.dat, and 100,000 files fill D0000 to
        // D0999.
        if (kind == "video")
            files << QStringLiteral("CLIP/C%1.MOV").arg(i, 5, 10, QLatin1Char('0'));
        else
            files
                << QStringLiteral("D%1/F%2.dat").arg(i / 100, 4, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0'));
    }
    CardTrees::writeFiles(root, files);
    made[key] = root;
    return root;
}

// Declared ahead because the floors that follow call it before its definition.
void runFloor(benchmark::State &state, const QString &program, const QStringList &arguments);

// Empty numbered DPX frames and two WAV files; the walk hands files out in reverse name order, so
// "zz" sound comes before the frames and "aa" sound after them.
QString frameFolder(const std::string &order, int frames)
{
    static std::map<std::string, QString> made;
    const std::string key = order + std::to_string(frames);
    if (made.count(key))
        return made[key];
    const QString root = scratch()->filePath(QStringLiteral("frames-%1").arg(QString::fromStdString(key)));
    // Names sort as "aa" < "frame" < "zz", which is what places the sound on either side of the
    // frames. Any order but "wavfirst" gives "aa", so a misspelt order silently measures the
    // framesfirst case.
    const QString sound = order == "wavfirst" ? QStringLiteral("zz") : QStringLiteral("aa");
    QStringList files;
    // Padding to seven digits makes name order equal number order, from frame0000000.dpx up.
    for (int i = 0; i < frames; ++i)
        files << QStringLiteral("frame%1.dpx").arg(i, 7, 10, QLatin1Char('0'));
    files << sound + QStringLiteral("01.wav") << sound + QStringLiteral("02.wav");
    CardTrees::writeFiles(root, files);
    made[key] = root;
    return root;
}

// The folder is made before the loop, so writing it is not timed. The device is made anew inside
// the loop, so every iteration pays for detection as well as the walk.
void BM_FrameFolder(benchmark::State &state, const std::string &order)
{
    const int frames = int(state.range(0));
    const QString root = frameFolder(order, frames);
    bool whole = false;
    for (auto _ : state) {
        // The braces matter: with parentheses, Device device(QDir(root)) would declare a function
        // taking a QDir named root.
        const Device device {QDir(root)};
        const QList<StructureAssetPtr> assets = device.assets();
        // The pointer is borrowed from the list, so it is used only while assets is in scope. A
        // WAV file listed on its own would make the size larger than 1 and leave the pointer null,
        // which fails the check.
        const auto *sequence
            = assets.size() == 1 ? dynamic_cast<ImageSequenceStructureAsset *>(assets.first().data()) : nullptr;
        whole = sequence && sequence->images().size() == frames && sequence->audio().size() == 2;
    }
    if (!whole)
        state.SkipWithError("the folder was not one sequence with its sound");
}

// The folder is made while the arguments are evaluated, before the timed loop in runFloor starts.
// For 25,000 frames find visits 25,002 files, since the two WAV files count too.
void BM_FrameFolderFindFloor(benchmark::State &state, const std::string &order)
{
    runFloor(state, QStringLiteral("find"), {frameFolder(order, int(state.range(0))), "-type", "f"});
}

// A P2 card of that many clips with 8 audio channels each, all empty media but their XML.
QString p2Card(int clips)
{
    static std::map<int, QString> made;
    if (made.count(clips))
        return made[clips];
    const QString root = scratch()->filePath(QStringLiteral("p2-%1").arg(clips));
    for (int i = 0; i < clips; ++i) {
        // The card name, clip name and ID are all built from i, so no two clips share one: clip 7
        // is 0007AB, C7 and ID7. The width of 4 is a minimum, so from 10,000 clips on the card
        // names grow longer.
        CardTrees::P2Clip clip = CardTrees::p2Clip(QStringLiteral("%1AB").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("C%1").arg(i), QStringLiteral("ID%1").arg(i));
        // BM_P2Card counts a clip only when it reports 8 audio tracks, so this number and that
        // test must change together.
        clip.audioChannels = 8;
        CardTrees::writeP2Clip(root, clip);
    }
    made[clips] = root;
    return root;
}

void BM_P2Card(benchmark::State &state)
{
    const QString root = p2Card(int(state.range(0)));
    qint64 described = 0;
    for (auto _ : state) {
        const Device device {QDir(root)};
        // Started afresh in each iteration; otherwise the count would add up over the iterations
        // and never match the number of clips. The check after the loop therefore judges the last
        // iteration.
        described = 0;
        for (const StructureAssetPtr &asset : device.assets()) {
            // An asset of another kind casts to null and is passed over. The comparison adds 1 or
            // 0, so a clip that is missing, listed as something else or described with other than
            // 8 tracks leaves the total short.
            if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data()))
                described += device.clipData(clip->video().absolutePath()).audioTracks.size() == 8;
        }
    }
    if (described != state.range(0))
        state.SkipWithError("not every clip was described");
}

void BM_P2FindFloor(benchmark::State &state)
{
    runFloor(state, QStringLiteral("find"), {p2Card(int(state.range(0))), "-type", "f"});
}

// The file list is built before timing, and one xmllint process takes all the files, so its
// start-up is paid once per iteration and not once per clip. entryList returns bare names, hence
// filePath to put the folder in front.
void BM_P2XmllintFloor(benchmark::State &state)
{
    const QDir clips(p2Card(int(state.range(0))) + QStringLiteral("/CONTENTS/CLIP"));
    QStringList files;
    for (const QString &name : clips.entryList(QDir::Files))
        files << clips.filePath(name);
    runFloor(state, QStringLiteral("xmllint"), QStringList {"--stream", "--noout"} + files);
}

// An XDCAM EX card of that many clips in their folders, each with its clip XML, and MEDIAPRO.XML.
QString exCard(int clips)
{
    static std::map<int, QString> made;
    if (made.count(clips))
        return made[clips];
    const QString root = scratch()->filePath(QStringLiteral("ex-%1").arg(clips));
    QString materials;
    for (int i = 0; i < clips; ++i) {
        const QString name = QStringLiteral("ABC%1").arg(i, 4, 10, QLatin1Char('0'));
        // One arg call fills every %1 in the pattern, so clip 7 gives
        // BPAV/CLPR/ABC0007/ABC0007.MP4.
        CardTrees::writeFile(root, QStringLiteral("BPAV/CLPR/%1/%1.MP4").arg(name));
        // Every clip gets the XML of a default XDCamClip. BM_XDCamEXCard expects 250 frames from
        // each, so a change to that default has to be matched there.
        CardTrees::writeFile(
            root, QStringLiteral("BPAV/CLPR/%1/%1M01.XML").arg(name), CardTrees::xdcamClipXml(CardTrees::XDCamClip()));
        materials += QStringLiteral("<Material type=\"MP4\" umid=\"U%1\" uri=\"./%2/%2.MP4\"/>").arg(i).arg(name);
    }
    // Written after the loop, because it lists the materials of all the clips.
    CardTrees::writeFile(root, QStringLiteral("BPAV/MEDIAPRO.XML"),
        QStringLiteral("<?xml version=\"1.0\"?><MediaProfile><Contents>%1</Contents></MediaProfile>")
            .arg(materials)
            .toUtf8());
    made[clips] = root;
    return root;
}

void BM_XDCamEXCard(benchmark::State &state)
{
    const QString root = exCard(int(state.range(0)));
    qint64 described = 0;
    for (auto _ : state) {
        const Device device {QDir(root)};
        described = 0;
        for (const StructureAssetPtr &asset : device.assets()) {
            // Same counting as in BM_P2Card, with the frame count as proof that the clip's XML was
            // read.
            if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data()))
                described += device.clipData(clip->video().absolutePath()).frameCount == 250;
        }
    }
    if (described != state.range(0))
        state.SkipWithError("not every clip was described");
}

void BM_XDCamEXFindFloor(benchmark::State &state)
{
    runFloor(state, QStringLiteral("find"), {exCard(int(state.range(0))), "-type", "f"});
}

void BM_XDCamEXXmllintFloor(benchmark::State &state)
{
    const QString root = exCard(int(state.range(0)));
    // The index file comes first, then one XML per clip folder: 301 files for 300 clips.
    QStringList files {root + QStringLiteral("/BPAV/MEDIAPRO.XML")};
    const QDir clips(root + QStringLiteral("/BPAV/CLPR"));
    // Without NoDotAndDotDot the list would hold "." and "..", giving paths such as ./.M01.XML
    // that do not exist, and xmllint would report failure.
    for (const QString &name : clips.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files << clips.filePath(name + QLatin1Char('/') + name + QStringLiteral("M01.XML"));
    runFloor(state, QStringLiteral("xmllint"), QStringList {"--stream", "--noout"} + files);
}

// An empty list means the files are not written yet. The same absolute paths then serve both
// BM_ReadClipData and its xmllint floor.
QStringList sidecars()
{
    static QStringList made;
    if (!made.isEmpty())
        return made;
    const QString root = scratch()->filePath(QStringLiteral("xml"));
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("C%1.XML").arg(i, 4, 10, QLatin1Char('0'));
        const QByteArray xml = QStringLiteral("<?xml version=\"1.0\"?><P2Main><ClipContent><ClipName>%1</ClipName>"
                                              "<Duration>%2</Duration><EssenceList><Video><FrameRate>25p</FrameRate>"
                                              "<StartTimecode>10:00:00:00</StartTimecode></Video>"
                                              "<Audio><SamplingRate>48000</SamplingRate></Audio></EssenceList>"
                                              "<ClipMetadata><Memo id=\"1\" kind=\"note\">memo</Memo></ClipMetadata>"
                                              "</ClipContent></P2Main>")
                                   .arg(name)
                                   .arg(100 + i)
                                   .toUtf8();
        CardTrees::writeFile(root, name, xml);
        made << QDir(root).filePath(name);
    }
    return made;
}

// Runs the program to its end once per iteration, so the time includes starting the process. A
// missing program marks the benchmark as skipped with an error and leaves the others to run.
void runFloor(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        state.SkipWithError("floor program missing");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        // With no output file, QProcess would collect what the program prints, and find prints a
        // line for every file; reading that would be charged to the floor.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        // -1 waits without limit; the default gives up after 30 seconds.
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            state.SkipWithError("floor program failed");
    }
}

// Both kinds must list one asset per file, so the unknown .dat files count just as the clips do.
// The tree is made before the loop and the device inside it.
void BM_DeviceAssets(benchmark::State &state, const std::string &kind)
{
    const QString root = tree(kind, int(state.range(0)));
    qint64 listed = 0;
    for (auto _ : state) {
        const Device device {QDir(root)};
        listed = device.assets().size();
    }
    if (listed != state.range(0))
        state.SkipWithError("not every file was listed");
}

void BM_FindFloor(benchmark::State &state, const std::string &kind)
{
    runFloor(state, QStringLiteral("find"), {tree(kind, int(state.range(0))), "-type", "f"});
}

void BM_ReadClipData(benchmark::State &state)
{
    const QStringList files = sidecars();
    for (auto _ : state) {
        int frames = 0;
        for (const QString &file : files) {
            // Each file is parsed once, and the three queries after it run on that one document,
            // so the time covers reading, parsing and searching.
            const QDomDocument document = DeviceXML::readClipData(file);
            frames += DeviceXML::extractXMLValue(document, QStringLiteral("Duration"), QVariant::Int).toInt();
            // The query names the Memo element and the two attributes that sidecars() writes on
            // it.
            benchmark::DoNotOptimize(DeviceXML::extractXMLValue(document, QStringLiteral("Memo kind=note id")));
            benchmark::DoNotOptimize(
                DeviceXML::parseFrameRate(DeviceXML::extractXMLValue(document, QStringLiteral("FrameRate")), false));
        }
        benchmark::DoNotOptimize(frames);
    }
}

// One process reads all 1,000 files, so process start-up is a small share of the time.
void BM_XmllintFloor(benchmark::State &state)
{
    runFloor(state, QStringLiteral("xmllint"), QStringList {"--stream", "--noout"} + sidecars());
}

// Nothing is remembered here: each call writes the same two files into each of the 20 folders
// again. Both callers do this before their timed loops.
QList<QString> validityRoots()
{
    QStringList roots;
    for (int i = 0; i < 20; ++i) {
        const QString root = scratch()->filePath(QStringLiteral("valid/CARD%1").arg(i));
        CardTrees::writeFiles(root, {"CLIP/A001.MOV", "CLIP/A001.XML"});
        roots << root;
    }
    return roots;
}

void BM_ValidityPass(benchmark::State &state)
{
    // The devices outlive all iterations, so the loop times repeated checks of known devices and
    // not their detection. Holding them by pointer lets the vector grow without moving a Device.
    std::vector<std::unique_ptr<Device>> devices;
    for (const QString &root : validityRoots())
        devices.push_back(std::make_unique<Device>(QDir(root)));
    for (const auto &device : devices)
        device->isValid(); // the first check finds the video file the later ones test
    for (auto _ : state) {
        int valid = 0;
        for (const auto &device : devices)
            valid += device->isValid();
        benchmark::DoNotOptimize(valid);
    }
}

// The paths are put together before timing, leaving just the 20 existence checks in the loop. They
// name the same video files that the folders of BM_ValidityPass hold.
void BM_ExistsFloor(benchmark::State &state)
{
    QStringList files;
    for (const QString &root : validityRoots())
        files << root + QStringLiteral("/CLIP/A001.MOV");
    for (auto _ : state) {
        int valid = 0;
        for (const QString &file : files)
            valid += QFileInfo::exists(file);
        benchmark::DoNotOptimize(valid);
    }
}

// The parts join into the name BM_DeviceAssets/video/5000, which main uses to pair it with its
// floor; a changed capture name or Arg must be changed there too. UseRealTime is needed because
// CPU time, the library's default measure, would leave out the work of the floor's child process.
BENCHMARK_CAPTURE(BM_DeviceAssets, video, std::string("video"))
    ->Arg(5000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindFloor, video, std::string("video"))->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeviceAssets, unknown, std::string("unknown"))
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindFloor, unknown, std::string("unknown"))
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Two sizes show how the cost grows: four times the frames should take about four times as long if
// the work per file is constant.
BENCHMARK_CAPTURE(BM_FrameFolder, wavfirst, std::string("wavfirst"))
    ->Arg(25000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameFolder, framesfirst, std::string("framesfirst"))
    ->Arg(25000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameFolderFindFloor, wavfirst, std::string("wavfirst"))
    ->Arg(25000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameFolderFindFloor, framesfirst, std::string("framesfirst"))
    ->Arg(25000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_P2Card)->Arg(500)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_P2FindFloor)->Arg(500)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_P2XmllintFloor)->Arg(500)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XDCamEXCard)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XDCamEXFindFloor)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XDCamEXXmllintFloor)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond);
// No Arg here, since sidecars() fixes the number of files, so the name used in main has no number
// at the end.
BENCHMARK(BM_ReadClipData)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintFloor)->UseRealTime()->Unit(benchmark::kMillisecond);
// Microseconds, as a pass makes only 20 checks.
BENCHMARK(BM_ValidityPass)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExistsFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Two rules, parted by the line break. Messages written during a timed loop would count
    // towards our side but not towards the floor's.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    // In each pair ours comes first and the floor second. The P2 and XDCAM EX cards appear twice,
    // once against find for the walk and once against xmllint for the XML.
    return Bench::runWithPeers(argc, argv,
        {{"BM_DeviceAssets/video/5000", "BM_FindFloor/video/5000"},
            {"BM_DeviceAssets/unknown/100000", "BM_FindFloor/unknown/100000"}, {"BM_ReadClipData", "BM_XmllintFloor"},
            {"BM_ValidityPass", "BM_ExistsFloor"}, {"BM_P2Card/500", "BM_P2FindFloor/500"},
            {"BM_P2Card/500", "BM_P2XmllintFloor/500"}, {"BM_XDCamEXCard/300", "BM_XDCamEXFindFloor/300"},
            {"BM_XDCamEXCard/300", "BM_XDCamEXXmllintFloor/300"},
            {"BM_FrameFolder/wavfirst/100000", "BM_FrameFolderFindFloor/wavfirst/100000"},
            {"BM_FrameFolder/framesfirst/100000", "BM_FrameFolderFindFloor/framesfirst/100000"},
            {"BM_FrameFolder/wavfirst/25000", "BM_FrameFolderFindFloor/wavfirst/25000"}});
}
