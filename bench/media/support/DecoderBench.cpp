/*
 * Makes test streams with the ffmpeg program, holds their packets in memory and times two ways of
 * decoding them. One side feeds the packets to a decoder of the program inside the benchmark loop;
 * the other runs ffmpeg on the stream's file and takes the time it reports. Both count items as
 * iterations times frames, so the rates compare as pictures per second.
 */
#include "DecoderBench.h"

#include "media/pictures/Picture.h"
#include "media/readers/VideoDecoder.h"
#include "util/mem/BlockRef.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace Bench {

namespace {

bool runFFmpeg(const QStringList &arguments, QByteArray *errors = nullptr)
{
    QProcess process;
    // With `errors` given, stderr is kept apart for the caller to parse; otherwise it passes
    // straight through to the console.
    process.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), arguments);
    // The limit is in milliseconds, so 30 minutes; a process that never started or ran over it
    // counts as failed.
    const bool finished = process.waitForFinished(1800000);
    if (errors)
        *errors = process.readAllStandardError();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool prepareDecoderRun(const QTemporaryDir &dir)
{
    av_log_set_level(AV_LOG_ERROR);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return false;
    }
    return true;
}

bool makeStream(
    EncodedStream &stream, const QString &path, const QString &source, const QStringList &encoding, int frames)
{
    stream.path = path;
    if (!runFFmpeg(QStringList {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", QString::number(frames)}
            + encoding + QStringList {path}))
        return false;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // The bytes are copied, because the unref below releases the packet's buffer. Packets are
        // appended, so `stream` must come in with an empty list for the count at the end to match.
        stream.packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return stream.packets.size() == frames;
}

int decodeAll(Media::VideoDecoder &decoder, QList<QByteArray> &packets)
{
    int pictures = 0;
    auto take = [&] {
        while (decoder.haveFrame()) {
            const Media::Picture picture = decoder.frame();
            benchmark::DoNotOptimize(picture.plane(0).mem().constUint8Ptr());
            ++pictures;
        }
    };
    int result = decoder.initialize();
    int used = 0;
    // A result of 1 asks for another packet and 2 means ready; anything else, or running out of
    // packets, ends in -1.
    for (int i = 0; result == 1 && i < packets.size(); ++i) {
        Mem::BlockRef holder = Mem::BlockRef::unowned(packets[i].data(), packets[i].size());
        result = decoder.initializeWithData(holder.constSection(), used);
    }
    if (result != 2)
        return -1;
    // The packets used for initialising are decoded again from the first one, so the decoder is
    // put back to a fresh position before the counted run.
    decoder.flush();
    decoder.notifySeeked();
    for (QByteArray &packet : packets) {
        Mem::BlockRef holder = Mem::BlockRef::unowned(packet.data(), packet.size());
        int errors = 0;
        decoder.decodeSomeData(holder.constSection(), used, errors);
        take();
    }
    // As the reader ends: a flush for each picture still held.
    while (decoder.flush() && decoder.haveFrame())
        take();
    return pictures;
}

void timeDecoder(
    benchmark::State &state, EncodedStream &stream, int frames, const std::function<Media::VideoDecoder *()> &make)
{
    for (auto _ : state) {
        // Construction and initialisation fall inside the timed loop.
        std::unique_ptr<Media::VideoDecoder> decoder(make());
        if (decodeAll(*decoder, stream.packets) != frames) {
            state.SkipWithError("not every frame decoded");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void timeFFmpegDecoding(benchmark::State &state, const EncodedStream &stream, int frames, const QStringList &output)
{
    const QRegularExpression rtime(QStringLiteral("rtime=([0-9.]+)s"));
    for (auto _ : state) {
        QByteArray errors;
        // The benchmark line is logged at info level, so a quieter level would leave nothing to
        // match.
        if (!runFFmpeg(QStringList {"-hide_banner", "-nostats", "-v", "info", "-benchmark", "-i", stream.path} + output
                    + QStringList {"-f", "null", "-"},
                &errors)) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        const QRegularExpressionMatch match = rtime.match(QString::fromLatin1(errors));
        if (!match.hasMatch()) {
            state.SkipWithError("no rtime in ffmpeg's output");
            break;
        }
        // A line with "rtime=1.250s" gives 1.25 seconds. The value counts only if the benchmark is
        // registered with manual time.
        state.SetIterationTime(match.captured(1).toDouble());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

} // namespace Bench
