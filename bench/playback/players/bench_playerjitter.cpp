// Frame-time jitter: the player thread plays 50 frames of a tiny 4:2:2 picture at 25 and at 50
// fps onto the simple display on the machine's clock; each push is stamped, and the figure is
// the mean absolute deviation of the intervals between pushes from the frame time. The peer is a
// plain thread that sleeps until each frame is due and stamps the same way: the floor that the
// system's timer gives. The time measured is the whole run (about 2 or 1 s), the jitter a
// counter.
#include "PeerRatios.h"
#include "playback/display/SimplePlayer.h"
#include "playback/players/MediaPlayerThread.h"

#include "playback/ScriptedControl.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMutex>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int frames = 50;

// The simple display, stamping each picture it is given.
class StampingDisplay : public SimplePlayer
{
public:
    void push(Media::Picture picture) override
    {
        if (!picture.isNull()) {
            QMutexLocker lock(&m_lock);
            m_stamps.push_back(Clock::now());
        }
        SimplePlayer::push(picture);
    }
    std::vector<Clock::time_point> stamps()
    {
        QMutexLocker lock(&m_lock);
        return m_stamps;
    }

private:
    QMutex m_lock;
    std::vector<Clock::time_point> m_stamps;
};

double jitterMs(const std::vector<Clock::time_point> &stamps, double frameMs)
{
    if (stamps.size() < 3)
        return 0;
    double sum = 0;
    for (size_t i = 1; i < stamps.size(); ++i)
        sum += std::abs(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count() - frameMs);
    return sum / double(stamps.size() - 1);
}

void BM_PlayerThread(benchmark::State &state)
{
    const int fps = int(state.range(0));
    double jitter = 0;
    for (auto _ : state) {
        StampingDisplay display;
        ScriptedControl control;
        control.rate = Media::FrameRate(fps, 1, false);
        control.play(new ScriptedFrameInput(frames + 1));
        MediaPlayerThread thread(nullptr, &display, &display);
        thread.setControlInterface(&control);
        thread.addCommand({MediaPlayerThread::MediaPlayerCommand::SetSpeed, 1});
        while (thread.isPlaying() || display.stamps().size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        jitter = jitterMs(display.stamps(), 1000.0 / fps);
        thread.setControlInterface(nullptr);
    }
    state.counters["jitter_ms"] = jitter;
}
BENCHMARK(BM_PlayerThread)->Arg(25)->Arg(50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SleepUntilLoop(benchmark::State &state)
{
    const int fps = int(state.range(0));
    double jitter = 0;
    for (auto _ : state) {
        std::vector<Clock::time_point> stamps;
        std::thread paced([&] {
            const auto start = Clock::now();
            for (int i = 0; i < frames; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 * i / fps));
                stamps.push_back(Clock::now());
            }
        });
        paced.join();
        jitter = jitterMs(stamps, 1000.0 / fps);
    }
    state.counters["jitter_ms"] = jitter;
}
BENCHMARK(BM_SleepUntilLoop)->Arg(25)->Arg(50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    return Bench::runWithPeers(
        argc, argv, {{"BM_PlayerThread/25", "BM_SleepUntilLoop/25"}, {"BM_PlayerThread/50", "BM_SleepUntilLoop/50"}});
}
