// Reads fuzzed bytes as a DPX and as a Cineon still and checks that a picture it gives fits its block.
#include "FuzzSupport.h"
#include "media/containers/Cineon.h"

#include <QBuffer>

#include <cstdint>

namespace {

void checkPicture(const Media::Picture &picture)
{
    if (picture.isNull())
        return;
    const Media::Plane &plane = picture.plane(0);
    check(plane.fullBytesPerLine() >= plane.validBytesPerLine());
    check(qint64(plane.fullBytesPerLine()) * (picture.fullSize().height() - 1) + plane.validBytesPerLine()
        <= plane.mem().size());
    // Touch every byte so that the sanitizers see a picture over too little memory.
    const unsigned char *bytes = plane.mem().constUcharPtr();
    unsigned sum = 0;
    for (qint64 i = 0; i < plane.mem().size(); ++i)
        sum += bytes[i];
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        Cineon::DPXFile dpx(&buffer);
        StillImageMetadata metadata;
        checkPicture(dpx.load(Media::FrameSize(), &metadata));
    }
    {
        Cineon::CINFile cin(&buffer);
        checkPicture(cin.load(Media::FrameSize(), nullptr));
    }
    return 0;
}
