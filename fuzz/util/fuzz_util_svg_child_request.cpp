// The SVG drawing child's reader of its input: a request (a header naming the box to fit and the
// size limit, then the document from outside) is answered with a reply its caller takes whole,
// a picture within the sizes the request names, or a reason it is refused.
#include "FuzzSupport.h"
#include "util/images/SvgChild.h"
#include "util/images/UtilImage.h"

#include <QGuiApplication>
#include <QtEndian>

#include <cstdint>

// Text is laid out with the GUI application's fonts, as in the child.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray request = fuzzBytes(data, size);
    const QByteArray reply = SvgChild::answer(request);
    // The sizes the caller would have asked for, as the child read them.
    QSize fitWithin;
    QSize limit;
    if (request.size() >= 20 && request.startsWith("ZSVQ")) {
        const auto at
            = [&request](int offset) { return qint32(qFromLittleEndian<quint32>(request.constData() + offset)); };
        if (at(4) > 0 && at(8) > 0)
            fitWithin = QSize(at(4), at(8));
        if (at(12) > 0 && at(16) > 0)
            limit = QSize(at(12), at(16));
    }
    SvgChild::ReplyReader reader(fitWithin, limit);
    check(reader.feed(reply.constData(), reply.size()));
    check(reader.whole());
    const SvgChild::Drawn drawn = reader.result();
    if (!drawn.image.isNull()) {
        check(drawn.refused.isEmpty());
        check(drawn.image.width() <= UtilImage::MaximumSide && drawn.image.height() <= UtilImage::MaximumSide);
    }
    return 0;
}
