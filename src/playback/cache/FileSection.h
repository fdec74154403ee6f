#pragma once

#include "playback/cache/FileBlock.h"

#include <QUuid>

class QDebug;

namespace Cache {

// A byte range of one version of a file. The default value is null: no file, start and size -1.
class FileSection
{
public:
    FileSection() = default;
    FileSection(const QUuid &fileId, qint64 start, qint64 size, FileVersion version = 0)
        : m_fileId(fileId)
        , m_start(start)
        , m_size(size)
        , m_version(version)
    {
    }

    QUuid fileId() const { return m_fileId; }
    qint64 start() const { return m_start; }
    qint64 size() const { return m_size; }
    FileVersion version() const { return m_version; }
    bool isNull() const { return m_fileId.isNull(); }
    qint64 inclusiveEnd() const { return m_start + m_size - 1; }
    qint64 exclusiveEnd() const { return m_start + m_size; }

    // The part of the range that lies inside a file of that size (empty when it starts at or
    // after the end).
    FileSection clampedToSize(qint64 fileSize) const;

    bool operator==(const FileSection &other) const
    {
        return m_fileId == other.m_fileId && m_start == other.m_start && m_size == other.m_size
            && m_version == other.m_version;
    }

private:
    QUuid m_fileId;
    qint64 m_start = -1;
    qint64 m_size = -1;
    FileVersion m_version = 0;
};

QDebug operator<<(QDebug debug, const FileSection &section);

} // namespace Cache
