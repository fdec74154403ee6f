/*
 * Reads a data file through a chain in which the packet reader uses the index, the index uses the
 * file and the file uses the device. The chain is built in that order and released in reverse.
 */
#include "media/mxfcontainers/OpAtomDataStream.h"

#include "LibraryLogging.h"

#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"

#include <QIODevice>

namespace Media {

OpAtomDataStream::OpAtomDataStream(QIODevice *device)
    : MxfDataStream(nullptr, 0)
    , m_device(device)
{
    // The result is not kept; callers ask hasIndex() instead.
    init();
}

OpAtomDataStream::~OpAtomDataStream()
{
    // The reading engine keeps a pointer to the reader until the base goes.
    setPacketReader(nullptr);
    m_packetReader.reset();
    m_index.reset();
    m_file.reset();
    m_device.reset();
}

bool OpAtomDataStream::init()
{
    // Detached first, so that the base never holds a reader that is being replaced. After a failed
    // index it stays null.
    setPacketReader(nullptr);
    m_packetReader.reset();
    m_index.reset();
    m_file.reset(new Mxf::File(m_device.get()));
    m_index.reset(new Mxf::Index(m_file.get(), Mxf::FrameWrapped));
    if (!m_index->init()) {
        qCWarning(lcLibrary) << "Media::OpAtomDataStream: failed to get index";
        return false;
    }
    m_packetReader.reset(new Mxf::IndexPacketReader(m_index.get()));
    setPacketReader(m_packetReader.get());
    return true;
}

bool OpAtomDataStream::seek(int frame)
{
    return mxfSeek(frame);
}

} // namespace Media
