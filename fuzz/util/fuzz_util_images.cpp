// Reads fuzzed bytes as a picture from outside: as PNG, in the format the content shows, and as a
// thumbnail, for a record and for a row of the log. Whatever the header declares, no picture
// beyond the caps is decoded, and a thumbnail comes out no larger than its box. "/tmp/zuredi-fuzz-fifo" is a FIFO that
// nothing writes to: an SVG naming it (as a picture or a style sheet) would block for good, were it opened.
#include "FuzzSupport.h"
#include "util/images/UtilImage.h"

#include <QGuiApplication>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>

namespace {

void checkWithinCaps(const QImage &image, int side)
{
    if (image.isNull())
        return;
    check(image.width() <= side && image.height() <= side);
    check(qint64(image.width()) * image.height() * 4 <= UtilImage::MaximumDecodedBytes);
}

void checkWithin(const QImage &image, const QSize &box)
{
    check(image.isNull() || (image.width() <= box.width() && image.height() <= box.height()));
}

} // namespace

// Pictures are read inside the GUI application: an SVG's text is laid out with its fonts.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    struct stat named = {};
    if (stat("/tmp/zuredi-fuzz-fifo", &named) != 0 && mkfifo("/tmp/zuredi-fuzz-fifo", 0600) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    checkWithinCaps(UtilImage::readImage(bytes, "PNG"), UtilImage::MaximumSide);
    checkWithinCaps(UtilImage::readImage(bytes), UtilImage::MaximumSide);
    checkWithinCaps(UtilImage::readThumbnail(bytes), UtilImage::ThumbnailDecodeSide);
    // The size a log row shows its picture at.
    const QSize row(40, 22);
    checkWithin(UtilImage::readThumbnail(bytes, row), row);
    return 0;
}
