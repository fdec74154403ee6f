#include "playback/cache/IODevice.h"

#include "LibraryLogging.h"

#include "playback/cache/Cache.h"

#include <QDebug>

#include <cstring>

namespace Cache {

namespace {

// The most one read asks of the cache; readers read far less at a time.
constexpr qint64 maxReadBytes = qint64(64) << 20;

} // namespace

IODevice::IODevice(Cache *cache, const QUuid &fileId, const QString &location, QObject *parent)
    : QIODevice(parent)
    , m_cache(cache)
    , m_fileId(fileId)
    , m_location(location)
{
    m_cache->addFileLocation(m_fileId, m_location);
}

IODevice::~IODevice()
{
    m_cache->removeFileLocation(m_fileId);
}

bool IODevice::open(OpenMode mode)
{
    if (mode != QIODevice::ReadOnly) {
        qCWarning(lcLibrary) << "Cache::IODevice: can only open readonly";
        return false;
    }
    // A file the server does not size (missing, or the server down) cannot be read: say so now
    // rather than open a device whose every read fails.
    const qint64 fileSize = m_cache->fileSize(m_fileId);
    if (fileSize < 0) {
        setErrorString(QStringLiteral("the size of %1 cannot be learned from its server").arg(m_location));
        return false;
    }
    m_openSize = fileSize;
    m_version = m_cache->fileVersion(m_fileId);
    m_changed = false;
    // Blocks of earlier contents of the file are of no further use.
    m_cache->clearOtherVersions(m_fileId, m_version);
    return QIODevice::open(mode);
}

qint64 IODevice::size() const
{
    return isOpen() ? m_openSize : m_cache->fileSize(m_fileId);
}

qint64 IODevice::readData(char *data, qint64 maxSize)
{
    if (m_changed)
        return -1;
    const qint64 total = size();
    if (total < 0) {
        setErrorString(QStringLiteral("the size of %1 is unknown").arg(m_location));
        return -1;
    }
    const qint64 position = pos();
    if (position >= total || maxSize <= 0)
        return 0;
    const qint64 wanted = qMin(qMin(maxSize, total - position), maxReadBytes);
    const QByteArray bytes = m_cache->getSection(FileSection(m_fileId, position, wanted, m_version));
    if (bytes.isEmpty()) {
        FileVersion current = 0;
        if (m_cache->refreshFileVersion(m_fileId, current) && current != m_version) {
            m_changed = true;
            setErrorString(QStringLiteral("%1 changed on the server while it was read").arg(m_location));
            m_cache->clearOtherVersions(m_fileId, current);
            return -1;
        }
        setErrorString(QStringLiteral("bytes %1 to %2 of %3 cannot be had")
                           .arg(position)
                           .arg(position + wanted - 1)
                           .arg(m_location));
        return -1;
    }
    const qint64 taken = qMin<qint64>(bytes.size(), wanted);
    std::memcpy(data, bytes.constData(), size_t(taken));
    return taken;
}

qint64 IODevice::writeData(const char *, qint64)
{
    qFatal("Cache::IODevice: shouldn't get here since we only open readonly");
    return -1;
}

} // namespace Cache
