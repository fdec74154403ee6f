#pragma once

// What the tests of the kit's video decoders share: streams cut into packets by libavformat and
// ffmpeg's own checksums of their frames.
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"

#include "MediaTools.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QStringList>

namespace {

const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);

struct Packet
{
    QByteArray data;
    qint64 position = -1;
};
using Packets = QList<Packet>;

// The packets of the file's first video stream, as libavformat cuts them.
inline Packets readPackets(const QString &path)
{
    Packets packets;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return packets;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVPacket *packet = av_packet_alloc();
        while (stream >= 0 && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream)
                packets.append({QByteArray(reinterpret_cast<const char *>(packet->data), packet->size), packet->pos});
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return packets;
}

// ffmpeg's checksum of every frame it decodes from the file, with the output options.
inline QStringList ffmpegChecksums(const QString &path, const QStringList &options)
{
    static QHash<QString, QStringList> known;
    const QString key = path + QLatin1Char('|') + options.join(QLatin1Char(' '));
    if (known.contains(key))
        return known.value(key);
    QByteArray output;
    QStringList arguments {"-v", "error", "-i", path, "-sws_flags", "bicubic"};
    arguments << options << "-f"
              << "framemd5"
              << "-";
    if (!TestMedia::runTool(ffmpeg, arguments, &output))
        return {};
    QStringList sums;
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        sums << QString::fromLatin1(line.split(',').last().trimmed());
    }
    known.insert(key, sums);
    return sums;
}

// A picture's checksum as ffmpeg takes it: each plane's lines without their padding.
inline QString checksum(const Media::Picture &picture)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int index = 0; index < picture.planes(); ++index) {
        const Media::Plane &plane = picture.plane(index);
        for (int line = 0; line < plane.lineCount(); ++line)
            hash.addData(plane.line(line).constCharPtr(), plane.validBytesPerLine());
    }
    return QString::fromLatin1(hash.result().toHex());
}

inline Mem::BlockRef holderOf(QByteArray &bytes)
{
    return Mem::BlockRef::unowned(bytes.data(), bytes.size());
}

// Writes the files' bytes one after the other into a new file.
inline bool joinFiles(const QString &path, const QStringList &parts)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const QString &part : parts) {
        QFile in(part);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        out.write(in.readAll());
    }
    return true;
}

} // namespace
