// Plain icons of 48 x 48 (gradients, curves, dashes, text) drawn by the SVG child, as every SVG
// from outside now is, against the same drawing in this process (the child's own work, without
// starting a program, writing the request and reading the reply). The ratio of the two is what
// a child costs per picture. Then the largest document the caps admit (a 4 x 3 picture and
// blanks up to MaximumSvgBytes) drawn by the child against Qt's image reader reading it once in
// this process: what the child's bounds and cleaning cost besides Qt's own reading.
#include "util/images/SvgChild.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <benchmark/benchmark.h>

namespace {

QByteArray icon(int variant)
{
    const QByteArray n = QByteArray::number(variant);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\" width=\"48\" height=\"48\">"
           "<defs><radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/>"
           "<stop offset=\"1\" stop-color=\"#3"
        + n
        + "c\"/></radialGradient></defs>"
          "<rect width=\"48\" height=\"48\" rx=\"6\" fill=\"url(#g)\" stroke=\"#124\"/>"
          "<path d=\"M8 40 C 8 2"
        + n
        + ", 20 8, 40 8 L 40 40 Z\" fill=\"#fc0\" fill-opacity=\"0.7\" "
          "stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"3 1\"/>"
          "<circle cx=\"24\" cy=\"24\" r=\"1"
        + n
        + "\" fill=\"none\" stroke=\"red\" stroke-width=\"3\"/>"
          "<text x=\"4\" y=\"46\" font-size=\"8\">Icon "
        + n + "</text></svg>";
}

void inProcess(benchmark::State &state)
{
    int variant = 0;
    for (auto _ : state) {
        const SvgChild::Drawn drawn = SvgChild::drawHere(icon(variant++ % 10), QSize(), QSize());
        if (drawn.image.isNull())
            state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(drawn.image.constBits());
    }
}
BENCHMARK(inProcess)->Unit(benchmark::kMillisecond);

void inChild(benchmark::State &state)
{
    SvgChild::setProgram(QStringLiteral(ZUREDI_SVG_RENDER_PROGRAM));
    int variant = 0;
    for (auto _ : state) {
        const SvgChild::Drawn drawn = SvgChild::draw(icon(variant++ % 10), QSize(), QSize());
        if (drawn.image.isNull())
            state.SkipWithError(qPrintable(drawn.refused));
        benchmark::DoNotOptimize(drawn.image.constBits());
    }
}
BENCHMARK(inChild)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray largest()
{
    const QByteArray picture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
                               "<rect width=\"4\" height=\"3\" fill=\"blue\"/></svg>\n";
    return picture + QByteArray(int(UtilImage::MaximumSvgBytes) - picture.size(), ' ');
}

void largestByQtAlone(benchmark::State &state)
{
    QByteArray document = largest();
    for (auto _ : state) {
        QBuffer buffer(&document);
        buffer.open(QIODevice::ReadOnly);
        const QImage image = QImageReader(&buffer, "svg").read();
        if (image.isNull())
            state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(largestByQtAlone)->Unit(benchmark::kMillisecond);

void largestInChild(benchmark::State &state)
{
    SvgChild::setProgram(QStringLiteral(ZUREDI_SVG_RENDER_PROGRAM));
    const QByteArray document = largest();
    for (auto _ : state) {
        const SvgChild::Drawn drawn = SvgChild::draw(document, QSize(), QSize());
        if (drawn.image.isNull())
            state.SkipWithError(qPrintable(drawn.refused));
        benchmark::DoNotOptimize(drawn.image.constBits());
    }
}
BENCHMARK(largestInChild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
