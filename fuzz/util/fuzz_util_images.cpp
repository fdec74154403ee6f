// Reads fuzzed bytes as a picture from outside: as PNG, in the format the content shows, and as a
// thumbnail, for a record and for a row of the log, on a worker thread as the program reads them
// (on the GUI thread an SVG is refused at once), an SVG drawn by the program's drawing child.
// Whatever the header declares, no picture beyond the caps is decoded, and a thumbnail comes out
// no larger than its box.
// "/tmp/zuredi-fuzz-fifo" is a FIFO that nothing writes to: an SVG naming it (as a picture or a
// style sheet) would hold its child, were it opened, until the child's deadline. A child spending
// CPU is stopped by its CPU time first, so a child killed at the deadline waited on something; it
// stops the run, as does a child that crashed (a sanitizer's report ends it with a status).
#include "FuzzSupport.h"
#include "util/images/SvgChild.h"
#include "util/images/UtilImage.h"

#include <QGuiApplication>
#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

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

// Set by the reader's warnings of a drawing child that waited on something or crashed.
std::atomic<bool> childFailed {false};

void quietButChildFailures(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("did not answer within its deadline"))
        || message.contains(QLatin1String("the SVG drawing program died of signal"))
        || message.contains(QLatin1String("the SVG drawing program ended with status")))
        childFailed = true;
}

void readAll(const QByteArray &bytes)
{
    checkWithinCaps(UtilImage::readImage(bytes, "PNG"), UtilImage::MaximumSide);
    checkWithinCaps(UtilImage::readImage(bytes), UtilImage::MaximumSide);
    checkWithinCaps(UtilImage::readThumbnail(bytes), UtilImage::ThumbnailDecodeSide);
    // The size a log row shows its picture at.
    const QSize row(40, 22);
    checkWithin(UtilImage::readThumbnail(bytes, row), row);
}

// The call made on a thread of its own, waited for.
template<typename Call>
void onWorker(Call call)
{
    std::thread worker(call);
    worker.join();
}

} // namespace

// Pictures are read inside the GUI application, as the program's are: the child lays an SVG's
// text out with its fonts.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quietButChildFailures);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    struct stat named = {};
    if (stat("/tmp/zuredi-fuzz-fifo", &named) != 0 && mkfifo("/tmp/zuredi-fuzz-fifo", 0600) != 0)
        abort();
    SvgChild::setProgram(QStringLiteral(ZUREDI_SVG_RENDER_PROGRAM));
    // A run whose SVGs are not drawn (no drawing program, refused on this thread) tests none.
    onWorker([] {
        const QByteArray tiny("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
                              "<rect width=\"4\" height=\"3\" fill=\"blue\"/></svg>");
        UtilImage::NotDrawn notDrawn = UtilImage::NotDrawn::No;
        const QImage drawn = UtilImage::readImage(tiny, QByteArray(), QSize(), QSize(), &notDrawn);
        check(drawn.size() == QSize(4, 3) && notDrawn == UtilImage::NotDrawn::No);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    onWorker([&bytes] { readAll(bytes); });
    check(!childFailed);
    return 0;
}
