#include "media/ffmpeg/AvFormatMediaInfo.h"
#include "LibraryLogging.h"

#include "media/encodings/VideoEncoding.h"
#include "media/ffmpeg/AvFormatContainer.h"

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QUrl>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <cstring>

namespace Media {

namespace {

// Formats whose files name other files or URLs for FFmpeg to open.
const char *const playlistFormats[] = {"hls", "concat", "dash", "imf", "sdp"};

bool isPlaylistFormat(const AVInputFormat *format)
{
    // A demuxer may carry several comma-separated names.
    const QList<QByteArray> names = QByteArray(format->name ? format->name : "").split(',');
    for (const QByteArray &name : names) {
        for (const char *playlist : playlistFormats) {
            if (name == playlist)
                return true;
        }
    }
    return false;
}

// Opens the file with FFmpeg's file protocol alone (for every file FFmpeg opens for it too) and
// probes its format; a playlist format is refused before FFmpeg reads what it names.
AVFormatContext *openFile(const QByteArray &name)
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext *io = nullptr;
    const int ioOpened = avio_open2(&io, name.constData(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (ioOpened < 0)
        return nullptr;
    const AVInputFormat *format = nullptr;
    if (av_probe_input_buffer2(io, &format, name.constData(), nullptr, 0, 0) < 0 || !format
        || isPlaylistFormat(format)) {
        avio_closep(&io);
        return nullptr;
    }
    AVFormatContext *context = avformat_alloc_context();
    if (!context) {
        avio_closep(&io);
        return nullptr;
    }
    context->pb = io;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&context, name.constData(), format, &options);
    av_dict_free(&options);
    if (opened != 0) {
        // FFmpeg freed the context but leaves the I/O it was given.
        avio_closep(&io);
        return nullptr;
    }
    return context;
}

void closeFile(AVFormatContext **context)
{
    AVIOContext *io = (*context)->pb;
    avformat_close_input(context);
    avio_closep(&io);
}

} // namespace

AvFormatMediaInfo::AvFormatMediaInfo(const QString &path)
{
    initFileInfo(path);
}

AvFormatMediaInfo::AvFormatMediaInfo(const QUrl &url)
{
    initFileInfo(url.toLocalFile());
}

AvFormatMediaInfo::~AvFormatMediaInfo() = default;

void AvFormatMediaInfo::initFileInfo(const QString &path)
{
    // The path goes to FFmpeg's file protocol, whatever it looks like.
    AVFormatContext *context = openFile("file:" + path.toUtf8());
    if (!context) {
        qCWarning(lcLibrary) << "AvFormatMediaInfo::initFileInfo: Unable to open" << path
                             << "to extract descriptive metadata.";
        return;
    }
    if (avformat_find_stream_info(context, nullptr) != 0) {
        qCWarning(lcLibrary) << "AvFormatMediaInfo::initFileInfo: Unable to find any stream info inside" << path;
    } else {
        for (unsigned int i = 0; i < context->nb_streams; ++i) {
            const AVCodecParameters *parameters = context->streams[i]->codecpar;
            if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
                m_colorRange = int(esColorRange(parameters->color_range));
                break;
            }
        }
    }
    closeFile(&context);
}

int AvFormatMediaInfo::colorRange() const
{
    if (!m_colorRange) {
        qCWarning(lcLibrary) << "Unable to find metadata property";
        return 0;
    }
    return m_colorRange.value();
}

} // namespace Media
