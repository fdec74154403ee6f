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

void Layer::clearOtherVersions(const QUuid &, FileVersion) { }

void Layer::sectionRequested(const FileSection &) { }

qint64 Layer::fileSize(const QUuid &fileId)
{
    for (Layer *layer = this; layer; layer = layer->m_lowerLayer) {
        const qint64 size = layer->internalFileSize(fileId);
        if (size != -1)
            return size;
    }
    return -1;
}

int Layer::knownSizeOfBlock(const FileBlock &block)
{
    const qint64 size = fileSize(block.fileId);
    if (size < 0)
        return -1;
    const qint64 start = startOfBlock(block.index);
    if (block.index < 0 || start >= size)
        return 0;
    return int(qMin<qint64>(m_blockSize, size - start));
}

int Layer::sizeOfBlock(const FileBlock &block)
{
    const int size = knownSizeOfBlock(block);
    if (size < 0)
        qCWarning(lcLibrary) << "Cache::Layer failed to get file size" << block;
    return size;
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

bool Layer::hasItsLength(const QByteArray &block, const FileBlock &name)
{
    if (block.isEmpty())
        return false;
    // The size as it is now: a file that grew while the section was read keeps its new blocks. A
    // file no longer known (its last device has gone) has nothing to join.
    const int expected = knownSizeOfBlock(name);
    if (block.size() == expected)
        return true;
    if (expected >= 0)
        qCWarning(lcLibrary) << "Cache::Layer - block of the wrong length" << name << block.size() << "bytes, not"
                             << expected;
    return false;
}

bool Layer::walkBlocks(const FileSection &requested, const BlockVisit &visit)
{
    FileSection section;
    qint64 size = 0;
    int first = 0;
    int last = 0;
    if (!prepareSection(requested, section, size, first, last))
        return false;
    for (int index = first; index <= last; ++index) {
        const FileBlock name(section.fileId(), index, section.version());
        const QByteArray block = getBlock(name);
        if (!hasItsLength(block, name))
            return false;
        const qint64 blockStart = startOfBlock(index);
        const int from = index == first ? int(section.start() - blockStart) : 0;
        const int to = index == last ? int(section.exclusiveEnd() - blockStart) : block.size();
        // A block cut short by a file that shrank meanwhile ends the section early: none of it.
        if (to > block.size() || (index < last && block.size() != m_blockSize))
            return false;
        visit(block, from, to, first == last ? 0 : section.size());
    }
    return true;
}

QByteArray Layer::getSection(const FileSection &requested)
{
    sectionRequested(requested);
    QByteArray result;
    const bool whole = walkBlocks(requested, [&result](const QByteArray &block, int from, int to, qint64 joinedSize) {
        if (joinedSize == 0) {
            // One block: the stored bytes themselves when the section is the whole block.
            result = from == 0 && to == block.size() ? block : block.mid(from, to - from);
            return;
        }
        if (result.isEmpty())
            result.reserve(int(joinedSize));
        result.append(block.constData() + from, to - from);
    });
    return whole ? result : QByteArray();
}

bool Layer::prefetchSection(const FileSection &requested)
{
    return walkBlocks(requested, [](const QByteArray &, int, int, qint64) {});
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
    const QByteArray bytes
        = m_lowerLayer->getSection(FileSection(block.fileId, startOfBlock(block.index), m_blockSize, block.version));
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
