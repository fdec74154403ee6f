#include "media/audio/OwnedAudio.h"
#include "LibraryLogging.h"

#include "media/audio/AudioSpec.h"
#include "util/mem/Section.h"

#include <QDebug>

#include <limits>

namespace Media {

namespace {

// A block size for the byte count, or an empty block when it cannot be one.
qint32 blockSize(qint64 bytes)
{
    if (bytes < 0 || bytes > std::numeric_limits<qint32>::max()) {
        qCWarning(lcLibrary) << "OwnedAudio: can't allocate" << bytes << "bytes";
        return 0;
    }
    return qint32(bytes);
}

} // namespace

OwnedAudio::OwnedAudio(const AudioSpec &spec, int sampleSetCount)
    : m_mem(Mem::BlockRef::allocate(blockSize(spec.bytesForStoredSets(sampleSetCount))))
{
}

OwnedAudio::~OwnedAudio() = default;

void OwnedAudio::reAllocMem(int bytes)
{
    m_mem = Mem::BlockRef::allocate(blockSize(bytes));
}

Mem::Section OwnedAudio::mem() const
{
    return m_mem.section();
}

bool OwnedAudio::hasEnoughMem(qint64 bytes) const
{
    const qint64 size = hasMem() ? m_mem->size() : 0;
    return size >= bytes;
}

} // namespace Media
