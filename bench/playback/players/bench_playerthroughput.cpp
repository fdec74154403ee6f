// The player thread as fast as it goes: ten seconds of 1920x1080 at 25 fps (ProRes 422 HQ and
// H.264 in MOV, DNxHD 145 in MXF), the first picture shown paused and then played to the end
// frame by frame onto the simple display, which converts every picture into its 24-bit RGB
// image, on a clock that never waits. The time is from the first command to the last picture's
// push. The peer is the ffmpeg tool decoding the same file into the same packing, `ffmpeg -an
// -i <clip> -pix_fmt rgb24 -f null -` (its process start included, as the peer pays it). The
// files are made once by the ffmpeg tool into a temporary folder and read from the page cache.
#include "PeerRatios.h"
#include "media/registration/MediaReading.h"
#include "playback/display/SimplePlayer.h"
#include "playback/inputs/MediaInput.h"
#include "playback/players/ControlInterface.h"
#include "playback/players/MediaPlayerThread.h"
#include "util/settings/Settings.h"

#include "playback/PlayerThreadDoubles.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "HdClips.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int ClipFrames = 250;

Bench::HdClips g_clips;

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(ZUREDI_FFMPEG), arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The simple display, counting the pictures it is given.
class CountingDisplay : public SimplePlayer
{
public:
    void push(Media::Picture picture) override
    {
        SimplePlayer::push(picture);
        if (!picture.isNull())
            ++pushes;
    }
    std::atomic<int> pushes {0};
};

class ClipControl : public ControlInterface
{
public:
    ClipControl()
        : ControlInterface(nullptr, nullptr)
    {
    }
    void play(FrameInput *input)
    {
        setInputWithoutDelayFilter(input);
        setDuration(input ? input->frameCount() : 0);
    }
    Media::FrameRate frameRate() const override { return Media::FrameRate(25, 1, false); }
};

void playClip(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        state.PauseTiming();
        CountingDisplay display;
        // The picture's own size: the display scales nothing.
        display.resize(1920, 1080);
        ClipControl control;
        MediaInput *input = MediaInput::createLocalInput(QUrl::fromLocalFile(path), QList<QUrl>());
        if (!input->init()) {
            delete input;
            state.SkipWithError("cannot open the clip");
            return;
        }
        control.play(input);
        MediaPlayerThread thread(nullptr, &display, &display, new ScriptedPlayerClock);
        thread.setControlInterface(&control);
        state.ResumeTiming();
        // The first picture shown paused, as a player shows a clip it opens, then play.
        thread.addCommand({MediaPlayerThread::MediaPlayerCommand::JumpToPosition, 0});
        while (display.pushes.load() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        thread.addCommand({MediaPlayerThread::MediaPlayerCommand::SetSpeed, 1});
        // Every picture, or the thread stopped short of them for a minute.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (display.pushes.load() < ClipFrames && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.PauseTiming();
        const int pushed = display.pushes.load();
        thread.setControlInterface(nullptr);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (pushed != ClipFrames) {
            std::fprintf(stderr, "%d pictures pushed\n", pushed);
            state.SkipWithError("frames missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * ClipFrames);
}

void ffmpegNull(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        if (!run({"-v", "error", "-an", "-i", path, "-pix_fmt", "rgb24", "-f", "null", "-"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * ClipFrames);
}

void BM_PlayerThread_ProResMov(benchmark::State &state)
{
    playClip(state, g_clips.prores);
}
void BM_FFmpegNull_ProResMov(benchmark::State &state)
{
    ffmpegNull(state, g_clips.prores);
}
void BM_PlayerThread_H264Mov(benchmark::State &state)
{
    playClip(state, g_clips.h264);
}
void BM_FFmpegNull_H264Mov(benchmark::State &state)
{
    ffmpegNull(state, g_clips.h264);
}
void BM_PlayerThread_DNxHDMxf(benchmark::State &state)
{
    playClip(state, g_clips.dnxhd);
}
void BM_FFmpegNull_DNxHDMxf(benchmark::State &state)
{
    ffmpegNull(state, g_clips.dnxhd);
}

} // namespace

BENCHMARK(BM_PlayerThread_ProResMov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpegNull_ProResMov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayerThread_H264Mov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpegNull_H264Mov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayerThread_DNxHDMxf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpegNull_DNxHDMxf)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nzuredi.*.info=false\nmedia.*.info=false"));
    QTemporaryDir dir;
    Settings::setConfFile(dir.filePath(QStringLiteral("zuredi.conf")));
    Media::registerMediaReading();
    if (!dir.isValid() || !Bench::makeHdClips(dir.path(), g_clips, QStringLiteral(ZUREDI_FFMPEG))) {
        std::fprintf(stderr, "cannot make the clips\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_PlayerThread_ProResMov", "BM_FFmpegNull_ProResMov"}, {"BM_PlayerThread_H264Mov", "BM_FFmpegNull_H264Mov"},
            {"BM_PlayerThread_DNxHDMxf", "BM_FFmpegNull_DNxHDMxf"}});
}
