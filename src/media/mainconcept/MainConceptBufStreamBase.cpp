/*
 * Lets a C++ object stand behind a record of plain function pointers. The constructor fills the
 * record with the entry functions, and privateCell leads each of them back to the object, whose
 * virtual operations a subclass can override. Record and cell belong to the object and are
 * released by free, reached through the record or from the destructor, whichever comes first.
 */
#include "media/mainconcept/MainConceptBufStreamBase.h"
#include "LibraryLogging.h"

#include <QDebug>

using Media::CodecKit::bufstream;

namespace {

// privateCell points to a heap cell holding the object's address, hence the double pointer. This
// works only until free deletes the cell.
MainConceptBufStreamBase *ownerOf(bufstream *stream)
{
    return *static_cast<MainConceptBufStreamBase **>(stream->privateCell);
}

uint32_t usableBytesEntry(bufstream *stream)
{
    return ownerOf(stream)->usableBytes();
}

uint8_t *requestEntry(bufstream *stream, uint32_t count)
{
    return ownerOf(stream)->request(count);
}

uint32_t confirmEntry(bufstream *stream, uint32_t count)
{
    return ownerOf(stream)->confirm(count);
}

uint32_t copyBytesEntry(bufstream *stream, uint8_t *data, uint32_t count)
{
    return ownerOf(stream)->copyBytes(data, count);
}

uint32_t chunkSizeEntry(bufstream *stream)
{
    return ownerOf(stream)->chunkSize();
}

uint32_t auxInfoEntry(bufstream *stream, uint32_t offset, uint32_t id, void *info, uint32_t infoSize)
{
    return ownerOf(stream)->auxInfo(offset, id, info, infoSize);
}

uint32_t splitEntry(bufstream *stream)
{
    return ownerOf(stream)->split();
}

void doneEntry(bufstream *stream, int32_t abort)
{
    ownerOf(stream)->done(abort);
}

void freeEntry(bufstream *stream)
{
    // The call deletes the record, so stream must not be touched after it.
    ownerOf(stream)->free();
}

} // namespace

MainConceptBufStreamBase::MainConceptBufStreamBase()
    : m_stream(new bufstream)
{
    m_stream->usableBytes = usableBytesEntry;
    m_stream->request = requestEntry;
    m_stream->confirm = confirmEntry;
    m_stream->copyBytes = copyBytesEntry;
    m_stream->chunkSize = chunkSizeEntry;
    m_stream->auxInfo = auxInfoEntry;
    m_stream->split = splitEntry;
    m_stream->done = doneEntry;
    m_stream->free = freeEntry;
    // ownerOf casts the void pointer back to exactly this type, so the two must change together.
    m_stream->privateCell = new MainConceptBufStreamBase *(this);
    m_stream->flags = 1;
}

MainConceptBufStreamBase::~MainConceptBufStreamBase()
{
    // A record released earlier through its free entry leaves m_stream null; that is logged, and
    // the free call below then does nothing.
    if (!m_stream)
        qCWarning(lcLibrary) << "MainConceptBufferStream: stream unexpectedly freed by someone else";
    if (!m_done)
        qCWarning(lcLibrary) << "MainConceptBufferStream: freeing stream before it is done";
    free();
}

uint32_t MainConceptBufStreamBase::usableBytes()
{
    qCWarning(lcLibrary) << "MainConceptBufferStream: ::usableBytes called";
    return 0;
}

uint8_t *MainConceptBufStreamBase::request(uint32_t)
{
    qCWarning(lcLibrary) << "MainConceptBufferStream: ::request called";
    return nullptr;
}

uint32_t MainConceptBufStreamBase::confirm(uint32_t)
{
    qCWarning(lcLibrary) << "MainConceptBufferStream: ::confirm called";
    return 0;
}

uint32_t MainConceptBufStreamBase::copyBytes(uint8_t *, uint32_t)
{
    qCWarning(lcLibrary) << "MainConceptBufferStream: ::copyBytes called";
    return 0;
}

uint32_t MainConceptBufStreamBase::chunkSize()
{
    qCWarning(lcLibrary) << "MainConceptBufferStream: ::chunkSize called";
    return 0;
}

uint32_t MainConceptBufStreamBase::auxInfo(uint32_t, uint32_t, void *, uint32_t)
{
    qCWarning(lcLibrary) << "MainConceptBufferStream: ::auxInfo called";
    return 0;
}

uint32_t MainConceptBufStreamBase::split()
{
    qCWarning(lcLibrary) << "MainConceptBufferStream: ::split called";
    return 0;
}

void MainConceptBufStreamBase::done(int32_t)
{
    if (m_done)
        qCWarning(lcLibrary) << "MainConceptBufferStream: done called twice";
    // Only the flag changes; record and cell stay valid until free.
    m_done = true;
}

void MainConceptBufStreamBase::free()
{
    if (!m_stream)
        return;
    if (m_stream->privateCell) {
        // This goes through the record's entry, which finds the object by way of the cell, so the
        // cell may be deleted only afterwards.
        m_stream->done(m_stream, 0);
        delete static_cast<MainConceptBufStreamBase **>(m_stream->privateCell);
        m_stream->privateCell = nullptr;
    }
    delete m_stream;
    // The null makes a second free return at the top and stops stream() from handing out a deleted
    // record.
    m_stream = nullptr;
}
