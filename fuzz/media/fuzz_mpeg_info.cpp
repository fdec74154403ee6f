// Reads fuzzed bytes as an MPEG file the way the MPEG-2 container asks for its stream
// information: through the external I/O over a memory device, once plain and once with the
// picture details. The header reader also takes the bytes as one elementary stream.
#include "FuzzSupport.h"
#include "media/codeckit/MpegInfo.h"
#include "media/codeckit/MpegVideoHeaders.h"
#include "media/mainconcept/MainConceptExternalIo.h"
#include "media/readers/UrlOpener.h"

#include <QBuffer>
#include <QUrl>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdint>

namespace {

class MemoryOpener : public Media::UrlOpener
{
public:
    explicit MemoryOpener(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    QIODevice *createDevice(const QUrl &) override
    {
        auto *buffer = new QBuffer;
        buffer->setData(m_bytes);
        return buffer;
    }

private:
    QByteArray m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    MemoryOpener opener(bytes);
    Media::MainConceptExternalIo io(&opener, QUrl(QStringLiteral("memory:/fuzz.mpg")));
    Media::CodecKit::MpegInfo *info = io.createMpegInfo();
    check(info != nullptr);
    check(info->fileSize == qint64(size));
    check(info->width >= 0 && info->width < (1 << 14) && info->height >= 0 && info->height < (1 << 14));
    check(info->intraOnly == 0 || info->intraOnly == 1);
    io.seek(0L, 0LL);
    info->pictureDetails = 1;
    const int result = Media::CodecKit::mpegInGetInfo(info);
    check(result != Media::CodecKit::MpegInfoOk || (info->width > 0 && info->height > 0));
    Media::CodecKit::mpegInFree(info);

    Media::CodecKit::MpegVideoHeaders headers;
    headers.scan(data, size);
    headers.finish();
    check(headers.frameCount() >= 0 && headers.width() >= 0);
    return 0;
}
