#pragma once

// The media-files fixture's MOV and MP4 files as the movie reader reads them, for the tests that
// check whole files.

#include "media/mov/Reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace MovieFiles {

inline QString path(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/mov/") + name;
}

inline QJsonValue readJson(const QString &file)
{
    QFile json(file);
    if (!json.open(QIODevice::ReadOnly))
        return QJsonValue();
    const QJsonDocument document = QJsonDocument::fromJson(json.readAll());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// A number of the writer's JSON or ffprobe's (which writes some as text).
inline qint64 number(const QJsonValue &value)
{
    return value.isString() ? value.toString().toLongLong() : qint64(value.toDouble());
}

// A movie's reader and its tracks by "trak" position (null where none was kept).
struct Movie
{
    std::unique_ptr<Mov::Reader> reader;
    std::vector<Mov::Track *> byIndex;

    Mov::Track *at(int index) const
    {
        return index >= 0 && size_t(index) < byIndex.size() ? byIndex[size_t(index)] : nullptr;
    }
};

inline Movie read(QIODevice *device)
{
    Movie movie;
    movie.reader.reset(new Mov::Reader(device));
    QList<Mov::Track *> tracks;
    for (Mov::Track *track : movie.reader->videoTracks())
        tracks << track;
    for (Mov::Track *track : movie.reader->audioTracks())
        tracks << track;
    for (Mov::Track *track : movie.reader->timecodeTracks())
        tracks << track;
    for (Mov::Track *track : movie.reader->captionTracks())
        tracks << track;
    // A later "moov" repeats positions: its tracks go after all others (kind by kind, each
    // kind's in the order read).
    for (Mov::Track *track : tracks) {
        const size_t index = size_t(track->index());
        if (movie.byIndex.size() <= index)
            movie.byIndex.resize(index + 1, nullptr);
        if (!movie.byIndex[index])
            movie.byIndex[index] = track;
        else
            movie.byIndex.push_back(track);
    }
    return movie;
}

// "video", "sound", "tmcd", or the caption code.
inline QString kindOf(const Mov::Track &track)
{
    if (track.isVideo())
        return "video";
    if (track.isAudio())
        return "sound";
    if (track.isTimecode())
        return "tmcd";
    return QString::fromLatin1(track.fourcc());
}

// The bytes of a section of the file.
inline QByteArray bytesOf(QIODevice *device, const Binary::Section &section)
{
    if (section.isNull() || !device->seek(section.start()))
        return QByteArray();
    return device->read(section.size());
}

// The files of the fixture, by the name pattern.
inline QStringList files(const QString &pattern)
{
    return QDir(QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/mov")).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace MovieFiles
