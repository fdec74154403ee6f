#include "playback/cache/Layer.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Cache {

namespace {

// The largest section one request may ask for; readers read far less at a time.
constexpr qint64 maxSectionBytes = qint64(1) << 30;

} // namespace

Layer::Layer(int blockSize)
    : m_blockSize(qMax(blockSize, 1))
{
    if (blockSize < 1)
        qCWarning(lcLibrary) << "Cache::Layer: block size" << blockSize << "taken as 1";
}

Layer::~Layer() = default;

void Layer::clear(const QUuid &) { }

qint64 Layer::fileSize(const QUuid &fileId)
{
    for (Layer *layer = this; layer; layer = layer->m_lowerLayer) {
        const qint64 size = layer->internalFileSize(fileId);
        if (size != -1)
            return size;
    }
    return -1;
}

int Layer::sizeOfBlock(const FileBlock &block)
{
    const qint64 size = fileSize(block.fileId);
    if (size < 0) {
        qCWarning(lcLibrary) << "Cache::Layer failed to get file size" << block;
        return -1;
    }
    const qint64 start = startOfBlock(block.index);
    if (block.index < 0 || start >= size)
        return 0;
    return int(qMin<qint64>(m_blockSize, size - start));
}

bool Layer::prepareSection(const FileSection &requested, FileSection &section, qint64 &fileSize, int &first, int &last)
{
    fileSize = this->fileSize(requested.fileId());
    if (fileSize < 0) {
        qCWarning(lcLibrary) << "file is unknown to cache" << requested.fileId().toString();
        return false;
    }
    if (requested.start() < 0 || requested.size() <= 0)
        return false;
    section = requested;
    // The file's size is less than the section's end (compared without overflowing).
    if (fileSize - section.start() < section.size())
        section = section.clampedToSize(fileSize);
    if (section.size() <= 0)
        return false;
    const qint64 lastIndex = section.inclusiveEnd() / m_blockSize;
    if (section.size() > maxSectionBytes || lastIndex > std::numeric_limits<int>::max()) {
        qCWarning(lcLibrary) << "Cache::Layer - section out of reach" << section;
        return false;
    }
    first = int(section.start() / m_blockSize);
    last = int(lastIndex);
    return true;
}

namespace {

// Whether a block has the length its place in a file of that size gives it; a stale or short
// block would shift everything joined after it.
bool hasItsLength(const QByteArray &block, const FileBlock &name, qint64 start, int blockSize, qint64 fileSize)
{
    const qint64 expected = qMin<qint64>(blockSize, fileSize - start);
    if (block.size() == expected)
        return true;
    if (!block.isEmpty())
        qCWarning(lcLibrary) << "Cache::Layer - block of the wrong length" << name << block.size() << "bytes, not"
                             << expected;
    return false;
}

} // namespace

QByteArray Layer::getSection(const FileSection &requested)
{
    FileSection section;
    qint64 size = 0;
    int first = 0;
    int last = 0;
    if (!prepareSection(requested, section, size, first, last))
        return QByteArray();

    QByteArray result;
    for (int index = first;; ++index) {
        const FileBlock name(section.fileId(), index);
        const QByteArray block = getBlock(name);
        const qint64 blockStart = startOfBlock(index);
        if (!hasItsLength(block, name, blockStart, m_blockSize, size))
            return QByteArray();
        const int from = index == first ? int(section.start() - blockStart) : 0;
        const int to = index == last ? int(section.exclusiveEnd() - blockStart) : block.size();
        if (first == last)
            return from == 0 && to == block.size() ? block : block.mid(from, to - from);
        if (index == first)
            result.reserve(int(section.size()));
        result.append(block.constData() + from, to - from);
        if (index == last)
            return result;
    }
}

bool Layer::prefetchSection(const FileSection &requested)
{
    FileSection section;
    qint64 size = 0;
    int first = 0;
    int last = 0;
    if (!prepareSection(requested, section, size, first, last))
        return false;
    for (int index = first; index <= last; ++index) {
        const FileBlock name(section.fileId(), index);
        if (!hasItsLength(getBlock(name), name, startOfBlock(index), m_blockSize, size))
            return false;
    }
    return true;
}

QByteArray Layer::getBlock(const FileBlock &block)
{
    return m_lowerLayer ? getBlockWithLowerLayer(block) : internalGetBlock(block);
}

QByteArray Layer::getBlockWithLowerLayer(const FileBlock &block)
{
    QMutexLocker locker(&m_mutex);
    waitUntilNobodyFetching(block);
    QByteArray bytes = internalGetBlock(block);
    if (!bytes.isEmpty())
        return bytes;
    bytes = fetchAndInsertFromLower(block);
    // Successful or not: whoever waited looks again, and fetches the block itself if it is missing.
    m_fetchDone.wakeAll();
    return bytes;
}

QByteArray Layer::fetchAndInsertFromLower(const FileBlock &block)
{
    m_fetching.insert(block);
    m_mutex.unlock();
    // The layer below cuts the range at the end of the file and may use blocks of its own size.
    const QByteArray bytes = m_lowerLayer->getSection(FileSection(block.fileId, startOfBlock(block.index), m_blockSize));
    m_mutex.lock();
    if (!bytes.isEmpty())
        insertBlock(block, bytes);
    m_fetching.erase(block);
    return bytes;
}

void Layer::waitUntilNobodyFetching(const FileBlock &block)
{
    while (m_fetching.count(block))
        m_fetchDone.wait(&m_mutex);
}

} // namespace Cache
