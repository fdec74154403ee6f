// Writing XML documents as the exports do. An export of 10,000 markers of short texts
// (XmlUtils::docToXMLData) beside QDom's own writer making the same bytes of the same document;
// a marker whose comment is 262,144 "<" (1 MB written) beside Python's ElementTree writing the
// same element (xml_writer.py: its time is that of the writing alone). QDom's writer, which
// escaped each character in place, took over ten seconds for that comment. All in real time.
#include "util/documents/XmlUtils.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QDomDocument>
#include <QLoggingCategory>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

constexpr int markerCount = 10000;
// Each "<" is written as "&lt;", four bytes, so the comment alone comes to 4 x 262,144 = 1,048,576
// bytes. The Python script gets the same count as its argument.
constexpr int escapedCharacters = 262144;

// Builds qorm > markers > 10,000 markers, with texts that vary by index. Marker 12 gets the name
// "Interview 12 & B-roll", "take 3" in its comment, rating 3 and customfield id "k5". The
// ampersand gives the writers something to escape in each name.
QDomDocument exportDocument()
{
    QDomDocument document;
    QDomElement root = XmlUtils::createElement(document, document, QStringLiteral("qorm"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2"));
    QDomElement markers = XmlUtils::createElement(document, root, QStringLiteral("markers"));
    for (int i = 0; i < markerCount; ++i) {
        QDomElement marker = XmlUtils::createElement(document, markers, QStringLiteral("marker"));
        XmlUtils::createTextContainingElement(
            document, marker, QStringLiteral("in"), QStringLiteral("10:00:00:00:25/1"));
        XmlUtils::createTextContainingElement(
            document, marker, QStringLiteral("name"), QStringLiteral("Interview %1 & B-roll").arg(i));
        XmlUtils::createTextContainingElement(
            document, marker, QStringLiteral("comment"), QStringLiteral("Good light, keep \"take %1\"").arg(i % 9));
        XmlUtils::createTextContainingElement(document, marker, QStringLiteral("rating"), i % 5 + 1);
        XmlUtils::createAttributeElement(
            document, marker, QStringLiteral("customfield"), QStringLiteral("id"), QStringLiteral("k%1").arg(i % 7));
    }
    return document;
}

// Same nesting as exportDocument, but with a single marker, so that nearly all the written bytes
// are escapes.
QDomDocument escapesDocument()
{
    QDomDocument document;
    QDomElement root = XmlUtils::createElement(document, document, QStringLiteral("qorm"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2"));
    QDomElement markers = XmlUtils::createElement(document, root, QStringLiteral("markers"));
    QDomElement marker = XmlUtils::createElement(document, markers, QStringLiteral("marker"));
    XmlUtils::createTextContainingElement(
        document, marker, QStringLiteral("comment"), QString(escapedCharacters, QLatin1Char('<')));
    return document;
}

// QDom's own writer through a UTF-8 stream, as the exports wrote their documents before.
QByteArray writtenByQDom(const QDomDocument &document)
{
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    // Set before saving, because EncodingFromTextStream makes QDom take the encoding from the
    // stream's codec.
    stream.setCodec("UTF-8");
    // The indent of 4 must agree with that of docToXMLData, or the byte comparison in
    // BM_WriteExport fails.
    document.save(stream, 4, QDomNode::EncodingFromTextStream);
    // The stream buffers its text, and the result is returned before its destructor runs, so the
    // end could be missing without this flush.
    stream.flush();
    return bytes;
}

void BM_WriteExport(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the tree is built once, outside the timed loop.
    static const QDomDocument document = exportDocument();
    // Checked once before timing: the two figures compare only if both writers make identical
    // bytes.
    if (XmlUtils::docToXMLData(document) != writtenByQDom(document)) {
        state.SkipWithError("the writers write other bytes");
        return;
    }
    qint64 bytes = 0;
    // Summing the sizes uses each result and gives the total for the throughput figure.
    for (auto _ : state)
        bytes += XmlUtils::docToXMLData(document).size();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QDomWriteExport(benchmark::State &state)
{
    static const QDomDocument document = exportDocument();
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += writtenByQDom(document).size();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_QDomWriteExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteEscapes(benchmark::State &state)
{
    static const QDomDocument document = escapesDocument();
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += XmlUtils::docToXMLData(document).size();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteEscapes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonWriteEscapes(benchmark::State &state)
{
    for (auto _ : state) {
        const auto answer = Bench::runPythonPeer(
            state, {QStringLiteral(ZUREDI_XML_WRITER_SCRIPT), QString::number(escapedCharacters)}, 120000);
        if (!answer)
            return;
        // Four bytes for each "<" is the least a right answer can hold; the tags come on top, so
        // the test is a lower bound, not an equality.
        if (answer->size() != 1 || answer->at(0).toLongLong() < 4 * escapedCharacters) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
}
// Manual time, so the cost of starting the interpreter is not counted by the library's own clock.
BENCHMARK(BM_PythonWriteEscapes)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    // The pairs name benchmarks by string, so renaming a function means changing its name here as
    // well.
    return Bench::runWithPeers(
        argc, argv, {{"BM_WriteExport", "BM_QDomWriteExport"}, {"BM_WriteEscapes", "BM_PythonWriteEscapes"}});
}
