/*
 * Decides which of the two raw streams are usable and writes only those to JSON. The presence
 * checks gate the output, so a half-filled stream is left out as a whole, while equality compares
 * every field whether or not its stream is complete.
 */
#include "records/ingestserver/IngestStreamFormat.h"

#include <QVariantMap>

namespace Ingest {

bool IngestStreamFormat::hasVideoStream() const
{
    // Both dimensions must be positive, so a zero or negative size counts as no video even when
    // the other fields are set.
    const Media::FrameSize size = m_frameFormat.size();
    return size.width() > 0 && size.height() > 0 && m_frameFormat.pixelPacking() != Media::FrameFormat::PackingInvalid
        && m_frameSizeInBytes != 0 && !m_videoSocketPath.isEmpty();
}

bool IngestStreamFormat::hasAudioStream() const
{
    return m_audioFormat.channelCount() != 0 && m_audioFormat.numSamples() != 0 && m_audioFormat.bitsPerSample() != 0
        && !m_audioSocketPath.isEmpty();
}

QVariant IngestStreamFormat::toJSON() const
{
    QVariantMap map;
    if (hasVideoStream()) {
        const Media::FrameSize size = m_frameFormat.size();
        map.insert(QStringLiteral("video"),
            QVariantMap {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()},
                {QStringLiteral("pixel_packing"),
                    Media::FrameFormat::pixelPackingAsString(m_frameFormat.pixelPacking())},
                {QStringLiteral("frame_size_in_bytes"), QVariant::fromValue<quint64>(m_frameSizeInBytes)},
                {QStringLiteral("socket_path"), m_videoSocketPath}});
    }
    // Independent of the video check: audio alone is still written, although isValid is false for
    // such a format.
    if (hasAudioStream()) {
        // Starts from the audio format's own map; the keys inserted next replace any of the same
        // name in it.
        QVariantMap audio = m_audioFormat.toJSON().toMap();
        audio.insert(QStringLiteral("format"), QStringLiteral("pcm_s16le"));
        audio.insert(QStringLiteral("socket_path"), m_audioSocketPath);
        map.insert(QStringLiteral("audio"), audio);
    }
    // Written even when empty, so a format without streams still gives a map with this one key.
    map.insert(QStringLiteral("name"), m_name);
    return map;
}

bool IngestStreamFormat::operator==(const IngestStreamFormat &other) const
{
    return m_frameSizeInBytes == other.m_frameSizeInBytes && m_name == other.m_name
        && m_videoSocketPath == other.m_videoSocketPath && m_audioSocketPath == other.m_audioSocketPath
        && m_frameFormat == other.m_frameFormat && m_audioFormat == other.m_audioFormat;
}

} // namespace Ingest
