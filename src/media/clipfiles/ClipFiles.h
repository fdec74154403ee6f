#pragma once

#include "util/filetypes/FileType.h"

#include <QList>
#include <QMetaType>
#include <QUrl>

class QDataStream;
class QDebug;
class QFileInfo;
class QVariant;

namespace Media {

// The media files of one clip as a reader opens them: the primary file, separate audio and
// data essence files (an OP-Atom clip keeps those apart), the primary file's container type,
// an audio offset in video frames and whether the slow full pass over the media may run.
// Setters store what they are given; nothing is checked or derived.
class ClipFiles
{
public:
    ClipFiles() = default;

    QUrl primary() const { return m_primary; }
    void setPrimary(const QUrl &primary) { m_primary = primary; }
    // The absolute path of the file.
    void setPrimaryFromLocalFile(const QFileInfo &info);
    // The path as given; a relative path stays relative.
    void setPrimaryFromLocalFile(const QString &path);

    QList<QUrl> extraAudio() const { return m_extraAudio; }
    void setExtraAudio(const QList<QUrl> &files) { m_extraAudio = files; }
    void setExtraAudioFromLocalFiles(const QList<QString> &paths);

    QList<QUrl> extraData() const { return m_extraData; }
    void setExtraData(const QList<QUrl> &files) { m_extraData = files; }
    void setExtraDataFromLocalFiles(const QList<QString> &paths);

    // Never derived from the primary file: whoever builds the set decides it.
    Util::FileType containerType() const { return m_containerType; }
    void setContainerType(const Util::FileType &type) { m_containerType = type; }

    // Video frames added to the frame number whenever the separate audio files are positioned.
    unsigned int audioOffset() const { return m_audioOffset; }
    void setAudioOffset(unsigned int offset) { m_audioOffset = offset; }

    // Cleared for clips on devices too slow for the full pass.
    bool isFullSearchAllowed() const { return m_fullSearchAllowed; }
    void setIsFullSearchAllowed(bool allowed) { m_fullSearchAllowed = allowed; }

    // The object of ingest job records. The full-pass flag is neither written nor read.
    QVariant toJSON() const;
    // Keys that are absent leave their fields alone. Always true.
    bool fromJSON(const QVariant &json);

private:
    QUrl m_primary;
    QList<QUrl> m_extraAudio;
    QList<QUrl> m_extraData;
    Util::FileType m_containerType;
    unsigned int m_audioOffset = 0;
    bool m_fullSearchAllowed = true;
};

QDebug operator<<(QDebug debug, const ClipFiles &files);
// Fields in declaration order; the container type as its standard suffix (empty for none).
QDataStream &operator<<(QDataStream &stream, const ClipFiles &files);
QDataStream &operator>>(QDataStream &stream, ClipFiles &files);

} // namespace Media

Q_DECLARE_METATYPE(Media::ClipFiles)
