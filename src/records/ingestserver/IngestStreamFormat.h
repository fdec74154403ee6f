#pragma once

#include "media/audio/AudioInfo.h"
#include "media/core/FrameFormat.h"

#include <QString>
#include <QVariant>

namespace Ingest {

// The raw streams a server offers for a source: one video and one audio stream, each read from
// a socket path, with the formats of their data.
class IngestStreamFormat
{
public:
    IngestStreamFormat() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Media::FrameFormat frameFormat() const { return m_frameFormat; }
    void setFrameFormat(const Media::FrameFormat &format) { m_frameFormat = format; }
    Media::AudioInfo audioFormat() const { return m_audioFormat; }
    void setAudioFormat(const Media::AudioInfo &format) { m_audioFormat = format; }
    QString videoSocketPath() const { return m_videoSocketPath; }
    void setVideoSocketPath(const QString &path) { m_videoSocketPath = path; }
    QString audioSocketPath() const { return m_audioSocketPath; }
    void setAudioSocketPath(const QString &path) { m_audioSocketPath = path; }
    unsigned long long frameSizeInBytes() const { return m_frameSizeInBytes; }
    void setFrameSizeInBytes(const unsigned long long &bytes) { m_frameSizeInBytes = bytes; }

    // A frame size, a packing, a frame's byte count and a socket path.
    bool hasVideoStream() const;
    // Channels, samples, sample bits and a socket path.
    bool hasAudioStream() const;
    // A format is complete with its video stream; audio alone is not enough.
    bool isValid() const { return hasVideoStream(); }

    // "name" always; "video" and "audio" for the streams there are. There is no reader: the
    // server alone makes stream formats.
    QVariant toJSON() const;

    bool operator==(const IngestStreamFormat &other) const;
    bool operator!=(const IngestStreamFormat &other) const { return !(*this == other); }

private:
    quint64 m_frameSizeInBytes = 0;
    QString m_name;
    QString m_videoSocketPath;
    QString m_audioSocketPath;
    Media::FrameFormat m_frameFormat;
    Media::AudioInfo m_audioFormat;
};

} // namespace Ingest
