// One hour of eight mono 24-bit 48 kHz streams read side by side in frame-sized pieces (1920
// sample sets, 25 fps) through the output audio stream, as playback reads them: each stream's
// 24-bit decoder narrows its samples to 16 bits and the channels are laid side by side into
// one 8-channel block. The peer is FFmpeg's libswresample doing the same work from the same
// input: the packed 24-bit samples of each stream unpacked, frame by frame, into the planar
// 32-bit form libswresample holds 24-bit audio in (it has no packed 24-bit format), then
// converted into interleaved 16-bit. The streams hand out the same frame of samples again and
// again, so both sides read from memory the caches hold. The set-up checks that both give the
// same samples (ours keeps the top 16 bits; libswresample may round, so they may differ by one).
#include "media/decoders/DecoderRegistration.h"
#include "media/readers/Container.h"
#include "media/readers/GeneralUncompressedAudioStream.h"
#include "media/readers/Stream.h"

#include "PeerRatios.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int Frequency = 48000;
constexpr int Streams = 8;
constexpr int FrameSets = Frequency / 25;
constexpr int Frames = 3600 * 25;

// The 24-bit samples of one stream for one frame, different in every stream.
QByteArray frameSamples(int stream)
{
    QByteArray bytes(FrameSets * 3, '\0');
    quint32 state = 0x9e3779b9u * quint32(stream + 1);
    for (int i = 0; i < FrameSets; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[3 * i] = char(state >> 8);
        bytes[3 * i + 1] = char(state >> 16);
        bytes[3 * i + 2] = char(state >> 24);
    }
    return bytes;
}

// A mono 24-bit stream that delivers its frame of samples over and over.
class RepeatingStream : public Media::AudioStream
{
public:
    explicit RepeatingStream(const QByteArray &frame)
        : m_frame(frame)
        , m_block(Mem::BlockRef::unowned(m_frame.data(), m_frame.size()))
    {
    }

    Mem::ConstSection getPacketByIndex(int) override { return Mem::ConstSection(); }
    Mem::ConstSection getData() override { return m_block.constSection().toEndFrom(m_consumed); }
    void consumeData(int bytes) override { m_consumed = (m_consumed + bytes) % m_frame.size(); }
    AVCodecContext *avCodecContext() override { return nullptr; }
    Media::AudioEncoding encoding() const override { return Media::AudioEncoding::pcm24LittleEndian(); }
    int channelCount() const override { return 1; }
    int channelCountInStream() const override { return 1; }
    int sampleRate() const override { return Frequency; }
    Maybe<long long> sampleSetCount() const override { return {}; }

private:
    QByteArray m_frame;
    Mem::BlockRef m_block;
    int m_consumed = 0;
};

class StreamsContainer : public Media::Container
{
public:
    StreamsContainer()
        : Media::Container(Media::ClipFiles())
    {
        for (int i = 0; i < Streams; ++i)
            m_streams.push_back(std::make_unique<RepeatingStream>(frameSamples(i)));
    }

    bool initialize() override { return true; }
    int videoStreamCount() const override { return 0; }
    int audioStreamCount() const override { return int(m_streams.size()); }
    int dataStreamCount() const override { return 0; }
    Media::VideoStream *videoStream(int) override { return nullptr; }
    Media::AudioStream *audioStream(int index) override { return m_streams[size_t(index)].get(); }
    Media::DataStream *dataStream(int) override { return nullptr; }
    int frameCount() const override { return Frames; }
    int pos() const override { return 0; }
    bool seek(int) override { return true; }
    bool seekAudio(long long) override { return true; }
    Media::VideoEncoding videoEncoding() const override { return Media::VideoEncoding(); }
    Media::AudioEncoding audioEncoding() const override { return Media::AudioEncoding::pcm24LittleEndian(); }
    Media::FrameRate frameRate() const override { return Media::FrameRate(25, 1, false); }
    using Media::Container::frameRate;
    QString clipName() const override { return QString(); }
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }
    Media::Timecode startTimecode() const override { return Media::Timecode(); }
    Maybe<Media::AspectRatio> displayAspectRatio() const override { return {}; }
    Maybe<int> gopStartToDecode(int frame) const override { return frame; }
    int gopStartAtOrAfter(int frame) const override { return frame; }

private:
    std::vector<std::unique_ptr<RepeatingStream>> m_streams;
};

// libswresample set up to turn the planar samples of one frame into interleaved 16-bit; the
// 24-bit bytes of every stream are unpacked into those planes each frame.
struct PeerConversion
{
    PeerConversion()
        : planes(Streams, std::vector<qint32>(FrameSets))
        , out(size_t(FrameSets) * Streams)
    {
        for (int s = 0; s < Streams; ++s)
            packed.push_back(frameSamples(s));
        for (const auto &plane : planes)
            in.push_back(reinterpret_cast<const uint8_t *>(plane.data()));
        AVChannelLayout layout;
        av_channel_layout_default(&layout, Streams);
        if (swr_alloc_set_opts2(
                &swr, &layout, AV_SAMPLE_FMT_S16, Frequency, &layout, AV_SAMPLE_FMT_S32P, Frequency, 0, nullptr)
                < 0
            || swr_init(swr) < 0)
            swr_free(&swr);
    }
    ~PeerConversion() { swr_free(&swr); }

    bool convertFrame()
    {
        // Each sample at the top of 32 bits, as libswresample holds 24-bit audio.
        for (int s = 0; s < Streams; ++s) {
            const auto *bytes = reinterpret_cast<const quint8 *>(packed[size_t(s)].constData());
            qint32 *plane = planes[size_t(s)].data();
            for (int i = 0; i < FrameSets; ++i, bytes += 3)
                plane[i] = qint32(quint32(bytes[0]) << 8 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 24);
        }
        uint8_t *outPlanes[] = {reinterpret_cast<uint8_t *>(out.data())};
        return swr_convert(swr, outPlanes, FrameSets, in.data(), FrameSets) == FrameSets;
    }

    std::vector<QByteArray> packed;
    std::vector<std::vector<qint32>> planes;
    std::vector<const uint8_t *> in;
    std::vector<qint16> out;
    SwrContext *swr = nullptr;
};

void count(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * qint64(Frames) * FrameSets);
}

void BM_OursSideBySide(benchmark::State &state)
{
    StreamsContainer container;
    Media::GeneralUncompressedAudioStream stream(&container);
    if (!stream.initialize()) {
        state.SkipWithError("no decoders");
        return;
    }
    for (auto _ : state) {
        for (int frame = 0; frame < Frames; ++frame) {
            const Media::InterleavedAudio audio = stream.getAudio(FrameSets);
            benchmark::DoNotOptimize(audio.data().startPtr());
        }
    }
    count(state);
}

void BM_SwrPlanarToInterleaved(benchmark::State &state)
{
    PeerConversion peer;
    if (!peer.swr) {
        state.SkipWithError("swresample set-up failed");
        return;
    }
    for (auto _ : state) {
        for (int frame = 0; frame < Frames; ++frame) {
            if (!peer.convertFrame())
                state.SkipWithError("swresample conversion failed");
            benchmark::DoNotOptimize(peer.out.data());
        }
    }
    count(state);
}

// Both sides give the same samples, up to rounding.
bool checkSameWork()
{
    StreamsContainer container;
    Media::GeneralUncompressedAudioStream stream(&container);
    if (!stream.initialize())
        return false;
    const Media::InterleavedAudio ours = stream.getAudio(FrameSets);

    PeerConversion peer;
    if (!peer.swr || !peer.convertFrame() || ours.sampleSetCount() != FrameSets || ours.channelCount() != Streams)
        return false;
    int largest = 0;
    for (int set = 0; set < FrameSets; ++set) {
        for (int c = 0; c < Streams; ++c)
            largest = qMax(largest, std::abs(ours.getSample(set, c) - peer.out[size_t(set * Streams + c)]));
    }
    std::fprintf(stderr, "largest difference between the two sides: %d\n", largest);
    return largest <= 1;
}

} // namespace

int main(int argc, char **argv)
{
    Media::registerUncompressedDecoders();
    if (!checkSameWork()) {
        std::fprintf(stderr, "the two sides do not give the same samples\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_OursSideBySide", BM_OursSideBySide)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SwrPlanarToInterleaved", BM_SwrPlanarToInterleaved)->Unit(benchmark::kMillisecond);
    return Bench::runWithPeers(argc, argv, {{"BM_OursSideBySide", "BM_SwrPlanarToInterleaved"}});
}
