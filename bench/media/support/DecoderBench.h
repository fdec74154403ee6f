#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace Media {
class VideoDecoder;
}

namespace Bench {

// Silences libav's and the decoders' debug lines, which would bury the figures and be timed
// too; false, with a message, when the temporary folder for the streams is not usable.
bool prepareDecoderRun(const QTemporaryDir &dir);

// An elementary stream made by ffmpeg, its packets read into memory before timing.
struct EncodedStream
{
    QString path;
    QList<QByteArray> packets;
};

// Encodes `frames` pictures of the lavfi `source` (e.g. "testsrc2=size=1920x1080:rate=25") with
// the ffmpeg `encoding` arguments into `path`, then reads the file's packets; false unless ffmpeg
// succeeded and exactly `frames` packets came back.
bool makeStream(
    EncodedStream &stream, const QString &path, const QString &source, const QStringList &encoding, int frames);

// Decodes every packet as the general reader does and takes every picture; the number of
// pictures, or -1 when initialisation fails.
int decodeAll(Media::VideoDecoder &decoder, QList<QByteArray> &packets);

// One fresh decoder per iteration, which must hand out `frames` pictures.
void timeDecoder(
    benchmark::State &state, EncodedStream &stream, int frames, const std::function<Media::VideoDecoder *()> &make);

// ffmpeg's own time ("-benchmark" rtime) for decoding the stream with the `output` arguments to
// the null muxer, without its start.
void timeFFmpegDecoding(benchmark::State &state, const EncodedStream &stream, int frames, const QStringList &output);

} // namespace Bench
