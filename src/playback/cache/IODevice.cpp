#include "playback/cache/IODevice.h"

#include "LibraryLogging.h"

#include "playback/cache/Cache.h"

#include <QDebug>

#include <cstring>

namespace Cache {

namespace {

// The most one read asks of the cache; readers read far less at a time.
constexpr qint64 maxReadBytes = qint64(64) << 20;
// How much of its start and of its end a device keeps to recognise its file grown by appending.
constexpr int recognisedBytes = 4096;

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
    m_head.clear();
    m_tail.clear();
    // Blocks of earlier contents of the file are of no further use.
    m_cache->clearOtherVersions(m_fileId, m_version);
    return QIODevice::open(mode);
}

qint64 IODevice::size() const
{
    if (!isOpen())
        return m_cache->fileSize(m_fileId);
    // Readers check their ranges against the size: the growth shows there first.
    const_cast<IODevice *>(this)->followGrowth();
    return m_openSize;
}

void IODevice::followGrowth()
{
    if (m_changed)
        return;
    // Known once another device of the file, or a failed read, has asked the server again.
    if (m_cache->fileSize(m_fileId) <= m_openSize)
        return;
    const FileVersion current = m_cache->fileVersion(m_fileId);
    if (current != m_version)
        followChange(current);
}

void IODevice::noteRead(qint64 position, const QByteArray &bytes)
{
    if (position == 0)
        m_head = bytes.left(recognisedBytes);
    const qint64 end = position + bytes.size();
    if (end == m_openSize) {
        const qint64 from = qMax(position, m_openSize - recognisedBytes);
        m_tailStart = from;
        m_tail = bytes.mid(int(from - position));
    }
}

bool IODevice::grewByAppending(FileVersion version, qint64 newSize)
{
    if (newSize <= m_openSize || m_head.isEmpty() || m_tail.isEmpty())
        return false;
    return m_cache->getSectionOfItsVersion(FileSection(m_fileId, 0, m_head.size(), version)) == m_head
        && m_cache->getSectionOfItsVersion(FileSection(m_fileId, m_tailStart, m_tail.size(), version)) == m_tail;
}

bool IODevice::followChange(FileVersion version)
{
    const qint64 newSize = m_cache->fileSize(m_fileId);
    // A capture being recorded only appends: the device reads on in the longer file.
    if (grewByAppending(version, newSize)) {
        m_version = version;
        m_openSize = newSize;
        return true;
    }
    m_changed = true;
    setErrorString(QStringLiteral("%1 changed on the server while it was read").arg(m_location));
    m_cache->clearOtherVersions(m_fileId, version);
    return false;
}

qint64 IODevice::readData(char *data, qint64 maxSize)
{
    if (m_changed)
        return -1;
    if (!isOpen() && size() < 0) {
        setErrorString(QStringLiteral("the size of %1 is unknown").arg(m_location));
        return -1;
    }
    const qint64 position = pos();
    if (maxSize <= 0)
        return 0;
    if (position >= m_openSize) {
        followGrowth();
        if (m_changed)
            return -1;
        if (position >= m_openSize)
            return 0;
    }
    const qint64 wanted = qMin(qMin(maxSize, m_openSize - position), maxReadBytes);
    QByteArray bytes = m_cache->getSectionOfItsVersion(FileSection(m_fileId, position, wanted, m_version));
    if (bytes.isEmpty()) {
        FileVersion current = 0;
        if (m_cache->refreshFileVersion(m_fileId, current) && current != m_version) {
            if (!followChange(current))
                return -1;
            bytes = m_cache->getSectionOfItsVersion(FileSection(m_fileId, position, wanted, m_version));
        }
    }
    if (bytes.isEmpty()) {
        setErrorString(QStringLiteral("bytes %1 to %2 of %3 cannot be had")
                           .arg(position)
                           .arg(position + wanted - 1)
                           .arg(m_location));
        return -1;
    }
    const qint64 taken = qMin<qint64>(bytes.size(), wanted);
    noteRead(position, bytes.left(int(taken)));
    std::memcpy(data, bytes.constData(), size_t(taken));
    return taken;
}

qint64 IODevice::writeData(const char *, qint64)
{
    qFatal("Cache::IODevice: shouldn't get here since we only open readonly");
    return -1;
}

} // namespace Cache
