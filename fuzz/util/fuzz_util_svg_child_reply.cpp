// The caller's reader of what the SVG drawing child writes: whatever the child writes, in
// whatever pieces, a picture is taken only whole, of the size and format its header announces,
// within the caps and the box asked for; anything else is refused with a reason.
#include "FuzzSupport.h"
#include "util/images/SvgChild.h"
#include "util/images/UtilImage.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes choose the box, the limit and the size of the pieces the reply comes in.
    if (size < 3)
        return 0;
    const QSize fitWithin = data[0] == 0 ? QSize() : QSize(data[0] * 8, data[0] * 4);
    const QSize limit = data[1] == 0 ? QSize() : QSize(data[1] * 16, data[1] * 16);
    const int piece = 1 + data[2] % 64;
    const QByteArray reply = fuzzBytes(data, size, 3);
    SvgChild::ReplyReader reader(fitWithin, limit);
    bool taken = true;
    for (int at = 0; at < reply.size() && taken; at += piece)
        taken = reader.feed(reply.constData() + at, std::min(piece, int(reply.size()) - at));
    const SvgChild::Drawn drawn = reader.result();
    check(!reader.whole() || taken);
    if (!reader.whole()) {
        check(drawn.image.isNull() && !drawn.refused.isEmpty());
        return 0;
    }
    if (!drawn.image.isNull()) {
        const QSize got = drawn.image.size();
        check(drawn.refused.isEmpty());
        check(got.width() <= UtilImage::MaximumSide && got.height() <= UtilImage::MaximumSide);
        check(qint64(got.width()) * got.height() * 4 <= UtilImage::MaximumDecodedBytes);
        check(!fitWithin.isValid() || (got.width() <= fitWithin.width() && got.height() <= fitWithin.height()));
        check(!limit.isValid() || (got.width() <= limit.width() && got.height() <= limit.height()));
        check(qint64(reply.size()) == 28 + qint64(got.width()) * got.height() * 4);
    }
    return 0;
}
