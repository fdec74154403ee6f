// The ingest client's readers of the capture replies, called straight on the fuzzed bytes
// (many more inputs a second than through the local server): the capture list, a thumbnail
// picture, the preview ports and the output formats as JSON or as a data stream. The first byte
// picks the reader, bit 0 of the second the output formats' form; the rest is the body.
#include "FuzzSupport.h"

#include "ingest/client/JSONClient.h"
#include "util/json/VariantBody.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray body = fuzzBytes(data, size, 2);
    switch (data[0] % 4) {
    case 0: {
        bool allValid = false;
        for (const CaptureDescription &capture : Ingest::JSONClient::capturesFromReply(body, &allValid))
            capture.toJSON();
        break;
    }
    case 1: {
        const QImage image = Ingest::JSONClient::thumbnailFromReply(body);
        if (!image.isNull())
            image.pixel(0, 0);
        break;
    }
    case 2:
        Ingest::JSONClient::previewFromReply(body).toJSON();
        break;
    default: {
        const QString type = (data[1] & 1) ? QString::fromLatin1(Util::QVariantContentType) : QString();
        for (const Ingest::OutputFormat &format : Ingest::JSONClient::outputFormatsFromReply(body, type))
            format.toJSON();
        break;
    }
    }
    return 0;
}
