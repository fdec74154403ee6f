// Proxies played from the file server's stand-in through the block cache.
//
// First picture: the time from HttpFileStreamer::setClip to the first decoded picture of a
// 1 GB proxy (an H.264 movie with its index in front, padded to 1 GB with a "free" atom), cold
// (an empty cache), warm in memory (the same cache again) and warm on disk (a new cache over the
// block files), beside `ffmpeg -i <url> -frames:v 1 -f null -` on the same URL (a process start
// included, as the peer pays it).
//
// Cuts: a 20-entry sequence of proxies (a clip each, 20 frames per entry) played at normal speed
// by the media player widget's thread, with and without preroll. Counter: the frames shown late
// at the cuts, that is the frame periods between the moment the first frame of an entry was due
// and the moment a picture of that entry (not the placeholder) reached the display, summed over
// the 19 cuts. One run each: a measure, not a timing.
#include "PeerRatios.h"
#include "SequenceTestClips.h"
#include "TestFileServer.h"
#include "media/pictures/Picture.h"
#include "media/readers/Reader.h"
#include "media/readers/UrlOpener.h"
#include "media/registration/MediaReading.h"
#include "playback/cache/ProxyCacheSettings.h"
#include "playback/cache/ProxyFileCache.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ProxyFileServer.h"
#include "playback/players/SequencePlayer.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qint64 proxySize = qint64(1) << 30;
constexpr int entries = 20;
constexpr int entryFrames = 20;

TestHttp::FileServer *g_files = nullptr;
QTemporaryDir *g_dir = nullptr;
int g_cacheRun = 0;

void setSetting(const Settings::Key &key, const QVariant &value)
{
    Settings::instance()->setValue(key, value, Settings::MemoryStore);
}

QString ffmpeg()
{
    return QStringLiteral(ZUREDI_FFMPEG);
}

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg(), arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// An H.264 movie of the size given, its index in front, the rest a "free" atom (sparse on disk).
bool makeProxy(const QString &path, const QString &size, int seconds, qint64 padTo)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString movie = path + ".small.mov";
    if (!run({"-v", "error", "-y", "-f", "lavfi", "-i",
            QString("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds), "-c:v", "libx264", "-pix_fmt",
            "yuv420p", "-g", "25", "-movflags", "+faststart", movie}))
        return false;
    QFile small(movie);
    if (!small.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = small.readAll();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    if (padTo > bytes.size() + 16) {
        char header[16];
        qToBigEndian<quint32>(1, header);
        memcpy(header + 4, "free", 4);
        qToBigEndian<quint64>(quint64(padTo - bytes.size()), header + 8);
        file.write(header, 16);
        file.resize(padTo);
    }
    return true;
}

Qorm::ClipPtr proxyClip(int id, const QString &name, int frames)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.name = name;
    spec.frames = frames;
    spec.proxy = name;
    return SequenceTest::makeClip(spec);
}

// A fresh cache folder for a cold start.
void newCacheFolder()
{
    qputenv("XDG_CACHE_HOME", g_dir->filePath(QString("cache-%1").arg(++g_cacheRun)).toUtf8());
}

double g_setClipMs = 0;

double firstPictureMs(const Qorm::ClipPtr &clip)
{
    MediaPlayerWidget widget;
    HttpFileStreamer player(&widget, nullptr);
    QElapsedTimer timer;
    timer.start();
    player.setClip(clip);
    g_setClipMs = timer.nsecsElapsed() / 1e6;
    const Media::Frame frame = player.getFrame();
    const double ms = timer.nsecsElapsed() / 1e6;
    return frame.isNull() ? -1.0 : ms;
}

void BM_FirstPicture(benchmark::State &state, int warmth)
{
    const Qorm::ClipPtr clip = proxyClip(500, QStringLiteral("big.mov"), 250);
    std::unique_ptr<ProxyFileCache> caches;
    double setClipMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (warmth == 0) {
            caches.reset();
            newCacheFolder();
            caches.reset(new ProxyFileCache);
        } else if (!caches || warmth == 2) {
            // Memory: the same cache each time (warmed once); disk: a new cache over the block
            // files the first one left.
            if (!caches) {
                newCacheFolder();
                caches.reset(new ProxyFileCache);
                firstPictureMs(clip);
            }
            if (warmth == 2) {
                caches.reset();
                caches.reset(new ProxyFileCache);
            }
        }
        state.ResumeTiming();
        if (firstPictureMs(clip) < 0)
            state.SkipWithError("no picture");
        setClipMs += g_setClipMs;
    }
    state.counters["setClip_ms"] = setClipMs / state.iterations();
}
BENCHMARK_CAPTURE(BM_FirstPicture, cold, 0)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstPicture, memory, 1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstPicture, disk, 2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegFirstPicture(benchmark::State &state)
{
    const QString url = g_files->url(ProxyLocation::pathForProxyFilename("big.mov"));
    for (auto _ : state)
        if (!run({"-v", "error", "-i", url, "-frames:v", "1", "-f", "null", "-"}))
            state.SkipWithError("ffmpeg failed");
}
BENCHMARK(BM_FfmpegFirstPicture)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The widget as the display, noting when each picture arrives, the sequence position then and
// whether it is a proxy's (the proxies are smaller than the placeholder).
class TimingWidget : public MediaPlayerWidget
{
public:
    void push(Media::Picture picture) override
    {
        if (!picture.isNull() && player) {
            QMutexLocker lock(&mutex);
            pushes.append({clock.nsecsElapsed(), player->position(), picture.fullSize().width() == 320});
        }
        MediaPlayerWidget::push(picture);
    }
    struct Push
    {
        qint64 at;
        int position;
        bool proxy;
    };
    QMutex mutex;
    QElapsedTimer clock;
    QList<Push> pushes;
    SequencePlayer *player = nullptr;
};

void BM_SequenceCuts(benchmark::State &state)
{
    const bool preroll = state.range(0) != 0;
    setSetting(Settings::Key("preroll-players"), preroll);
    setSetting(Settings::Key("async-players"), true);
    for (auto _ : state) {
        newCacheFolder();
        ProxyFileCache caches;
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cuts"), 3));
        for (int i = 0; i < entries; ++i) {
            const Qorm::ClipPtr clip = proxyClip(1000 + 100 * int(preroll) + i, QString("cut%1.mov").arg(i), 50);
            sequence->insertEntry(clip, SequenceTest::frame(10), SequenceTest::frame(10 + entryFrames - 1), -1);
        }
        TimingWidget widget;
        SequencePlayer player(&widget, nullptr);
        player.setSequence(sequence);
        // The first entry's player, made in the background.
        QElapsedTimer wait;
        wait.start();
        while (!qobject_cast<HttpFileStreamer *>(player.playerOfEntry(0)) && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        widget.player = &player;
        widget.setControlInterface(&player);
        player.seek(0, false);
        widget.clock.start();
        widget.setSpeed(1);
        const qint64 total = qint64(entries) * entryFrames;
        wait.restart();
        while (player.position() < total - 1 && wait.elapsed() < 4 * total * 40 + 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        widget.setControlInterface(nullptr);
        widget.player = nullptr;

        // How far behind its time each position was shown (in frame periods), from the first
        // picture on; a cut's late frames are the growth of that across it (the last position of
        // an entry to the first proxy picture of the next), and each placeholder picture there.
        QMutexLocker lock(&widget.mutex);
        QMap<int, double> behind; // position -> frames behind, first proxy picture of it
        QMap<int, int> placeholders;
        const qint64 start = widget.pushes.isEmpty() ? 0 : widget.pushes.first().at;
        const int first = widget.pushes.isEmpty() ? 0 : widget.pushes.first().position;
        for (const TimingWidget::Push &push : qAsConst(widget.pushes)) {
            if (!push.proxy) {
                ++placeholders[push.position];
                continue;
            }
            if (!behind.contains(push.position))
                behind[push.position] = (push.at - start) / 40e6 - (push.position - first);
        }
        // At normal speed a picture reaches the display 7 positions after its own: an entry's
        // first picture is shown at the cut's position + 7.
        const int lag = 7;
        double late = 0;
        int shownPlaceholders = 0;
        for (int cut = 1; cut < entries; ++cut) {
            const int at = cut * entryFrames + lag;
            if (behind.contains(at - 1) && behind.contains(at))
                late += qMax(0.0, behind[at] - behind[at - 1]);
            for (int p = at - 1; p < at + entryFrames - lag; ++p)
                shownPlaceholders += placeholders.value(p);
        }
        state.counters["late_frames_at_cuts"] = late;
        state.counters["placeholder_pictures_at_cuts"] = shownPlaceholders;
        state.counters["frames_behind_at_end"] = behind.isEmpty() ? 0.0 : behind.last();
    }
}
BENCHMARK(BM_SequenceCuts)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("preroll")
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The players log every step: none of it is timed.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= (qEnvironmentVariableIsSet("BENCH_WARNINGS") ? QtWarningMsg : QtCriticalMsg))
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir dir;
    g_dir = &dir;
    Settings::setConfFile(dir.filePath("zuredi.conf"));
    setSetting(ProxyCacheSettings::clearOnReloadKey(), false);
    setSetting(ProxyCacheSettings::clearOnReloadIfChangedKey(), false);
    MediaPlayerWidget::setOpenGLProbe([] { return false; });
    Media::registerMediaReading();

    const QString folder = dir.filePath("served");
    if (!makeProxy(QDir(folder).filePath(ProxyLocation::pathForProxyFilename("big.mov")), "1280x720", 10, proxySize)) {
        fprintf(stderr, "could not make the proxy in %s\n", qPrintable(folder));
        return 1;
    }
    const QString cut = QDir(folder).filePath(ProxyLocation::pathForProxyFilename("cut0.mov"));
    if (!makeProxy(cut, "320x180", 2, 0)) {
        fprintf(stderr, "could not make %s\n", qPrintable(cut));
        return 1;
    }
    for (int i = 1; i < entries; ++i) {
        const QString copy = QDir(folder).filePath(ProxyLocation::pathForProxyFilename(QString("cut%1.mov").arg(i)));
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(cut, copy);
    }

    TestHttp::FileServer files;
    if (!files.start()) {
        fprintf(stderr, "file server stand-in: %s\n", qPrintable(files.errorString()));
        return 1;
    }
    files.serveFolder(folder);
    g_files = &files;
    ProxyFileServer::set({QHostAddress::LocalHost, files.port()});

    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_FirstPicture/cold", "BM_FfmpegFirstPicture"}, {"BM_FirstPicture/memory", "BM_FfmpegFirstPicture"},
            {"BM_FirstPicture/disk", "BM_FfmpegFirstPicture"}});
    Media::Reader::setUrlOpener(new Media::UrlOpener);
    g_files = nullptr;
    return result;
}
