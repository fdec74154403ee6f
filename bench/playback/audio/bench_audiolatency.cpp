// Audio output latency: the time from a push of a 10 ms block of 48 kHz 16-bit stereo until the
// player's played count covers it, on openal-soft's wave-file device (which plays in real time),
// beside a plain OpenAL program that uploads and queues the same buffer on one source, starts it
// when stopped and waits for it to be processed. Both wait by polling every 100 µs. The device's
// own buffering (its periods) is in both figures.
#include "Latencies.h"
#include "PeerRatios.h"
#include "playback/audio/OpenAlPlayer.h"
#include "playback/audio/OpenAlSystem.h"

#include "media/audio/OwnedInterleavedAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <AL/al.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

constexpr int rate = 48000;
constexpr int blockSets = 480;

const Media::AudioSpec &spec()
{
    static const Media::AudioSpec stereo(Media::AudioPacking::le16(), rate, 2);
    return stereo;
}

const Media::OwnedInterleavedAudio &block()
{
    static const Media::OwnedInterleavedAudio audio = [] {
        Media::OwnedInterleavedAudio owned(spec(), blockSets);
        for (int set = 0; set < blockSets; ++set) {
            owned.audioRef().setSample(set, 0, qint16((set * 97) % 20000 - 10000));
            owned.audioRef().setSample(set, 1, qint16((set * 53) % 20000 - 10000));
        }
        return owned;
    }();
    return audio;
}

void pause()
{
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void BM_OpenAlPlayer(benchmark::State &state)
{
    OpenAlPlayer player(spec());
    player.init();
    player.play();
    std::vector<double> micros;
    qint64 played = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        player.push(block().audio());
        played += blockSets;
        while (player.sampleSetsPlayed() < played)
            pause();
        const double elapsed = Bench::microsSince(start);
        micros.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
    }
    player.stop();
    Bench::reportLatencies(state, micros);
}

void BM_PlainOpenAl(benchmark::State &state)
{
    ALuint source = 0;
    alGenSources(1, &source);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const Media::InterleavedAudio audio = block().audio();
    const ALsizei bytes = ALsizei(spec().bytesForSets(blockSets));
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        alBufferData(buffer, AL_FORMAT_STEREO16, audio.data().constStartPtr(), bytes, rate);
        alSourceQueueBuffers(source, 1, &buffer);
        ALint sourceState = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
        if (sourceState != AL_PLAYING)
            alSourcePlay(source);
        ALint processed = 0;
        while (alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed), processed < 1)
            pause();
        alSourceUnqueueBuffers(source, 1, &buffer);
        const double elapsed = Bench::microsSince(start);
        micros.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
    }
    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    Bench::reportLatencies(state, micros);
}

} // namespace

BENCHMARK(BM_OpenAlPlayer)->Iterations(100)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlainOpenAl)->Iterations(100)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("openAlPlayer.info=false\nopenAlPlayer.warning=false"));
    // openal-soft's wave-file device, configured before its first device opens.
    QTemporaryDir folder;
    const QString configuration = folder.filePath("alsoft.conf");
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QString("[general]\nchannels = stereo\nsample-type = int16\nfrequency = %1\n[wave]\nfile = %2\n")
                   .arg(rate)
                   .arg(folder.filePath("heard.wav"))
                   .toUtf8());
    file.close();
    qputenv("ALSOFT_DRIVERS", "wave");
    qputenv("ALSOFT_CONF", QFile::encodeName(configuration));

    OpenAlSystem system;
    if (!system.hasDevice())
        return 1;
    return Bench::runWithPeers(argc, argv, {{"BM_OpenAlPlayer", "BM_PlainOpenAl"}});
}
