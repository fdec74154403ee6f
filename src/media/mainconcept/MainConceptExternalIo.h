#pragma once

#include "media/codeckit/ExternalIo.h"
#include "media/codeckit/MpegInfo.h"
#include "media/mainconcept/MainConceptContext.h"

#include <QByteArray>
#include <QUrl>

class QIODevice;

namespace Media {

class UrlOpener;

// Lets the kit's demultiplexer and stream-information reader read a file through the program's
// URL opener, so local files and proxies behind the block cache read the same way. The device is
// opened on first need and kept until the object goes; the kit's close calls leave it open.
class MainConceptExternalIo
{
public:
    MainConceptExternalIo(UrlOpener *opener, const QUrl &url);
    virtual ~MainConceptExternalIo();
    MainConceptExternalIo(const MainConceptExternalIo &) = delete;
    MainConceptExternalIo &operator=(const MainConceptExternalIo &) = delete;

    // The demultiplexer's record, or null when the file cannot be opened (a later call tries
    // again).
    CodecKit::ExternalIo *mcStruct();
    // The kit's stream information of the file, already read once; null when the file cannot
    // be opened. The caller frees it with CodecKit::mpegInFree.
    CodecKit::MpegInfo *createMpegInfo();

    // The demultiplexer's entries: the handle is the device.
    int open(const char *fileName, void **handle);
    int openW(const uint16_t *fileName, void **handle);
    int seek(void *handle, long long position);
    int read(void *handle, uint8_t *buffer, uint32_t count);
    void close(void *handle);
    // The stream-information reader's entries: handles count the opens from 1, all of them
    // reading the one device.
    long open(const char *fileName);
    int seek(long handle, long long position);
    int read(long handle, uint8_t *buffer, uint32_t count);
    void close(long handle);
    // The device's position; 0 without a device.
    long long pos() const;

    MainConceptContext &context() { return m_context; }

private:
    QIODevice *ensureDevice();

    UrlOpener *m_opener;
    QUrl m_url;
    MainConceptContext m_context;
    CodecKit::ExternalIo m_record;
    int m_openCount = 0;
    QIODevice *m_device = nullptr;
    // The file name handed to the stream-information reader lives here.
    QByteArray m_fileName;
};

} // namespace Media
