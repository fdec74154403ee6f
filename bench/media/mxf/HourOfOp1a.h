#pragma once

// What the MXF benchmarks share: the file, one hour of OP1a at 25 frames per second (176x144
// long-GOP MPEG-2 and four mono PCM tracks, 90,000 content packages of a system item and five
// elements; ffmpeg starts a body partition with an index segment about every 250 frames, some
// 360 partitions), and the peer, FFmpeg's libavformat, opening and reading it.
//
// The file (1.6 GB) is made by the ffmpeg tool (a minute encoded, then looped by stream copy)
// into a folder kept between runs, $ZUREDI_BENCH_FILES or zuredi-bench-mxf in the temporary
// folder, and read from the page cache.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavformat/avformat.h>
}

namespace HourOfOp1a {

constexpr int Frames = 90000;
// The streams FFmpeg's demuxer gives: the picture and the four tracks.
constexpr int PeerStreams = 5;

inline bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y"} + arguments);
    return process.waitForFinished(900000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Made through a temporary name, so that a run cut short leaves no half file to be reused.
inline bool makeFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    const QString piece = path + QStringLiteral(".minute.mxf");
    const QString partial = path + QStringLiteral(".partial.mxf");
    const QStringList minute {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25:duration=60", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=48000:duration=60", "-filter_complex", "[1:a]asplit=4[a0][a1][a2][a3]", "-map",
        "0:v", "-map", "[a0]", "-map", "[a1]", "-map", "[a2]", "-map", "[a3]", "-c:v", "mpeg2video", "-pix_fmt",
        "yuv420p", "-g", "12", "-bf", "2", "-q:v", "10", "-c:a", "pcm_s16le", "-f", "mxf", piece};
    const bool made = runFfmpeg(minute)
        && runFfmpeg({"-stream_loop", "59", "-i", piece, "-map", "0", "-c", "copy", "-f", "mxf", partial})
        && QFile::rename(partial, path);
    QFile::remove(piece);
    QFile::remove(partial);
    return made;
}

inline QString defaultPath()
{
    QString folder = qEnvironmentVariable("ZUREDI_BENCH_FILES");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("zuredi-bench-mxf"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("op1a_mpeg2_4pcm_hour.mxf"));
}

// The peer's opening: avformat_open_input and avformat_find_stream_info; null on failure.
inline AVFormatContext *ffmpegOpen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    return format;
}

// The peer's reading: av_read_frame to the end; false when a read fails before it.
inline bool ffmpegReadPackets(AVFormatContext *format, long long &packets, long long &bytes)
{
    AVPacket *packet = av_packet_alloc();
    int status = 0;
    while ((status = av_read_frame(format, packet)) >= 0) {
        ++packets;
        bytes += packet->size;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return status == AVERROR_EOF;
}

} // namespace HourOfOp1a
