/*
 * Cuts byte ranges to a file's size and prints them for the log.
 */
#include "playback/cache/FileSection.h"

#include <QDebug>

namespace Cache {

FileSection FileSection::clampedToSize(qint64 fileSize) const
{
    // In a file of 100 bytes, start 80 and size 50 become 80 and 20; start 120 becomes 100 with
    // size 0.
    const qint64 start = qMin(m_start, fileSize);
    return FileSection(m_fileId, start, qMin(fileSize - start, m_size), m_version);
}

QDebug operator<<(QDebug debug, const FileSection &section)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "FileSection(" << section.fileId().toString() << ", " << section.start() << ", "
                              << section.size() << ')';
    return debug;
}

} // namespace Cache
