// Reads fuzzed bytes as an SVG from outside through the content pass alone, as the picture reader
// does once the XML bounds hold: a document it takes holds no <image> (prefixed or not) and no
// processing instruction, and reads the same when read again; what it takes is then measured for
// drawing at a small size, within the caps.
#include "FuzzSupport.h"
#include "util/documents/XmlUtils.h"
#include "util/images/SvgContent.h"

#include <QGuiApplication>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstdint>

namespace {

// Read with a reader of Qt's own, apart from the pass: nothing the pass takes out is left.
void checkNothingLoaded(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        check(token != QXmlStreamReader::ProcessingInstruction);
        if (token == QXmlStreamReader::StartElement)
            check(reader.name() != QLatin1String("image"));
    }
}

} // namespace

// Text is laid out with the GUI application's fonts when the drawing is measured.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As the drawing child takes a document: the readers after the bounds read the characters
    // they were taken on.
    QString refused;
    const QByteArray bytes = XmlUtils::boundedBytes(fuzzBytes(data, size), &refused);
    if (!refused.isEmpty())
        return 0;
    const SvgContent::Content content = SvgContent::read(bytes);
    if (!content.refused.isEmpty())
        return 0;
    check(content.weight <= SvgContent::MaximumWeight && content.numbers <= SvgContent::MaximumNumbers);
    checkNothingLoaded(content.bytes);
    const SvgContent::Content again = SvgContent::read(content.bytes);
    check(again.refused.isEmpty() && again.bytes == content.bytes);
    QSvgRenderer renderer;
    if (renderer.load(content.bytes))
        SvgContent::drawingRefusal(content, renderer, 64, 64);
    return 0;
}
