#include "media/ffmpeg/AvFormatMediaInfo.h"
#include "LibraryLogging.h"

#include "media/encodings/VideoEncoding.h"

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

bool isPlaylistFormat(const char *names)
{
    // A demuxer may carry several comma-separated names.
    const QList<QByteArray> list = QByteArray(names).split(',');
    for (const QByteArray &name : list) {
        for (const char *playlist : playlistFormats) {
            if (name == playlist)
                return true;
        }
    }
    return false;
}

// Every demuxer FFmpeg has but the playlist formats, as FFmpeg's format whitelist takes them.
const QByteArray &allowedFormats()
{
    static const QByteArray list = [] {
        QByteArray names;
        void *state = nullptr;
        while (const AVInputFormat *format = av_demuxer_iterate(&state)) {
            if (!format->name || isPlaylistFormat(format->name))
                continue;
            if (!names.isEmpty())
                names += ',';
            names += format->name;
        }
        return names;
    }();
    return list;
}

VideoEncoding::ColorRange colorRangeOf(AVColorRange range)
{
    switch (range) {
    case AVCOL_RANGE_MPEG:
        return VideoEncoding::ColorRangeLegal;
    case AVCOL_RANGE_JPEG:
        return VideoEncoding::ColorRangeFull;
    default:
        return VideoEncoding::ColorRangeUnspecified;
    }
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
    const QByteArray name = "file:" + path.toUtf8();
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", allowedFormats().constData(), 0);
    AVFormatContext *context = nullptr;
    const int opened = avformat_open_input(&context, name.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened != 0) {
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
                m_properties.insert(ColorRangeProperty, int(colorRangeOf(parameters->color_range)));
                break;
            }
        }
    }
    avformat_close_input(&context);
}

int AvFormatMediaInfo::colorRange() const
{
    const auto found = m_properties.constFind(ColorRangeProperty);
    if (found == m_properties.constEnd()) {
        qCWarning(lcLibrary) << "Unable to find metadata property";
        return 0;
    }
    bool ok = false;
    const int value = found.value().toInt(&ok);
    return ok ? value : 0;
}

} // namespace Media
