#pragma once

// Compressed audio made at test time with the ffmpeg program, cut into packets by libavformat
// as the readers' containers would hand them out, and what the ffmpeg program itself decodes
// from it. Tests that include this link libavformat and libavcodec; zuredi_test_media_io gives
// them ZUREDI_FFMPEG.

#include "MediaTools.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace AudioTestMedia {

// The packets of a file's first audio stream, with that stream's codec context.
struct Packets
{
    Packets() = default;
    Packets(const Packets &) = delete;
    Packets &operator=(const Packets &) = delete;
    ~Packets() { avcodec_free_context(&context); }

    QList<QByteArray> packets;
    AVCodecContext *context = nullptr;
    int sampleRate = 0;
    int channels = 0;

    QByteArray joined() const
    {
        QByteArray all;
        for (const QByteArray &packet : packets)
            all += packet;
        return all;
    }
};

inline std::unique_ptr<Packets> readPackets(const QString &path)
{
    auto result = std::make_unique<Packets>();
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return result;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVCodecParameters *parameters = format->streams[index]->codecpar;
            result->context = avcodec_alloc_context3(nullptr);
            avcodec_parameters_to_context(result->context, parameters);
            result->sampleRate = parameters->sample_rate;
            result->channels = parameters->ch_layout.nb_channels;
            AVPacket *packet = av_packet_alloc();
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index)
                    result->packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    avformat_close_input(&format);
    return result;
}

// What the ffmpeg program decodes from the file, as raw samples of the format ("s16le", ...),
// with the decoder options given. Samples the container says to skip are kept, as the
// readers keep them, unless containerSkips (the decoder's own skipping is then also done).
inline QByteArray reference(
    const QString &path, const QString &format, const QStringList &decoderOptions = {}, bool containerSkips = false)
{
    QByteArray output;
    QStringList arguments {"-v", "error"};
    if (!containerSkips)
        arguments << "-flags2"
                  << "+skip_manual";
    arguments << decoderOptions << "-i" << path << "-f" << format << "-";
    if (!TestMedia::runTool(QStringLiteral(ZUREDI_FFMPEG), arguments, &output))
        return QByteArray();
    return output;
}

inline bool make(const QString &input, const QStringList &outputOptions, const QString &path)
{
    return TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {input}, outputOptions, path);
}

// Sound that differs from channel to channel, so that swapped or dropped channels show.
inline QString tones(int channels, double seconds)
{
    QStringList parts;
    for (int c = 0; c < channels; ++c)
        parts << QStringLiteral("0.4*sin(%1*2*PI*t)").arg(220 + 110 * c);
    return QStringLiteral("aevalsrc=%1:s=48000:d=%2").arg(parts.join('|')).arg(seconds);
}

} // namespace AudioTestMedia
