/*
 * Bridges the kit's C-style file callbacks to one QIODevice. mcStruct and createMpegInfo fill the
 * kit's records with the free functions below and put this object in the context field; each
 * function turns the context back into the object and calls the matching method. Both sets of
 * entries share the device, and so its position: a seek through one moves the other.
 */
#include "media/mainconcept/MainConceptExternalIo.h"
#include "LibraryLogging.h"

#include "media/readers/UrlOpener.h"

#include <QDebug>
#include <QIODevice>

namespace Media {

namespace {

// Valid only because both records store a plain pointer to this class as their context. The object
// must therefore outlive any use of the records.
MainConceptExternalIo *ownerOf(void *context)
{
    return static_cast<MainConceptExternalIo *>(context);
}

int openEntry(void *context, const char *fileName, void **handle)
{
    return ownerOf(context)->open(fileName, handle);
}

int openWideEntry(void *context, const uint16_t *fileName, void **handle)
{
    return ownerOf(context)->openW(fileName, handle);
}

int seekEntry(void *context, void *handle, int64_t position)
{
    return ownerOf(context)->seek(handle, position);
}

int readEntry(void *context, void *handle, uint8_t *buffer, uint32_t count)
{
    return ownerOf(context)->read(handle, buffer, count);
}

void closeEntry(void *context, void *handle)
{
    ownerOf(context)->close(handle);
}

long openNumbered(void *context, const char *fileName)
{
    // Success is a number above 0 here and 0 means failure, the reverse of openEntry.
    return ownerOf(context)->open(fileName);
}

int seekNumbered(void *context, long handle, int64_t position)
{
    return ownerOf(context)->seek(handle, position);
}

int readNumbered(void *context, long handle, uint8_t *buffer, uint32_t count)
{
    return ownerOf(context)->read(handle, buffer, count);
}

void closeNumbered(void *context, long handle)
{
    ownerOf(context)->close(handle);
}

int seekDevice(QIODevice *device, long long position)
{
    // Gives the kit 0 for success and 1 for failure; a negative position is refused before the
    // device sees it.
    return device && position >= 0 && device->seek(position) ? 0 : 1;
}

int readDevice(QIODevice *device, uint8_t *buffer, uint32_t count)
{
    if (!device)
        return 0;
    // One call reads at most what an int counts.
    const qint64 wanted = qMin<qint64>(count, 0x7FFFFFFF);
    // A request for 0xFFFFFFFF bytes is cut to 0x7FFFFFFF, so the count fits the int returned. A
    // read error comes back from QIODevice as -1 and is passed on.
    return int(device->read(reinterpret_cast<char *>(buffer), wanted));
}

} // namespace

MainConceptExternalIo::MainConceptExternalIo(UrlOpener *opener, const QUrl &url)
    : m_opener(opener)
    , m_url(url)
    , m_context(QStringLiteral("MainConceptExternalIo"), MainConceptContext::instanceText(this))
{
}

MainConceptExternalIo::~MainConceptExternalIo()
{
    delete m_device;
}

QIODevice *MainConceptExternalIo::ensureDevice()
{
    if (!m_device && m_opener)
        m_device = m_opener->createAndOpenDevice(QUrl(m_url));
    return m_device;
}

CodecKit::ExternalIo *MainConceptExternalIo::mcStruct()
{
    m_record.open = openEntry;
    m_record.openWide = openWideEntry;
    m_record.seek = seekEntry;
    m_record.read = readEntry;
    m_record.close = closeEntry;
    QIODevice *device = ensureDevice();
    if (!device)
        return nullptr;
    // Taken anew at each call, so a device that has grown is described with its current size.
    m_record.fileSize = device->size();
    m_record.context = this;
    return &m_record;
}

CodecKit::MpegInfo *MainConceptExternalIo::createMpegInfo()
{
    CodecKit::MpegInfo *info = CodecKit::mpegInCreate(&m_context.callbacks, 0);
    if (!info)
        return nullptr;
    QIODevice *device = ensureDevice();
    if (!device) {
        // The caller gets null and could not free the record itself.
        CodecKit::mpegInFree(info);
        return nullptr;
    }
    // The record keeps only a pointer to the characters, so a temporary would be gone before the
    // kit reads the name. The open entries ignore the name; they use m_url.
    m_fileName = m_url.toLocalFile().toLocal8Bit();
    info->fileName = m_fileName.constData();
    info->fileSize = device->size();
    info->open = openNumbered;
    info->seek = seekNumbered;
    info->read = readNumbered;
    info->close = closeNumbered;
    info->externalIo = 1;
    info->context = this;
    // Has to come last: it reads the stream through the entries, size and context set above.
    CodecKit::mpegInGetInfo(info);
    return info;
}

int MainConceptExternalIo::open(const char *, void **handle)
{
    QIODevice *device = ensureDevice();
    if (handle)
        *handle = device;
    return device ? 0 : 1;
}

int MainConceptExternalIo::openW(const uint16_t *, void **handle)
{
    qCWarning(lcLibrary) << "MainConceptExternalIo::openW not supported";
    if (handle)
        *handle = nullptr;
    return 1;
}

int MainConceptExternalIo::seek(void *handle, long long position)
{
    return seekDevice(static_cast<QIODevice *>(handle), position);
}

int MainConceptExternalIo::read(void *handle, uint8_t *buffer, uint32_t count)
{
    auto *device = static_cast<QIODevice *>(handle);
    // A null handle is an error here (-1), whereas the numbered read below answers 0 without a
    // device.
    return device ? readDevice(device, buffer, count) : -1;
}

// The device is shared with the numbered entries, so closing one handle must not end it.
void MainConceptExternalIo::close(void *) { }

long MainConceptExternalIo::open(const char *)
{
    if (!ensureDevice())
        return 0;
    // The numbers only tell the kit that the open succeeded; seek and read do not look at them.
    return ++m_openCount;
}

int MainConceptExternalIo::seek(long, long long position)
{
    return m_device ? seekDevice(m_device, position) : 0;
}

int MainConceptExternalIo::read(long, uint8_t *buffer, uint32_t count)
{
    return readDevice(m_device, buffer, count);
}

void MainConceptExternalIo::close(long) { }

long long MainConceptExternalIo::pos() const
{
    return m_device ? m_device->pos() : 0;
}

} // namespace Media
