// A document of one element with 100,000 attributes (1.1 MB), the form Qt's reader takes
// minutes over: XmlUtils::loadDomDocument refuses it by its scan of the bytes, against
// Python's expat reading the whole element (xml_attributes_reader.py). Ours is timed from the
// bytes to the refusal, Python's from opening the file to its element; both in real time.
#include "util/documents/XmlUtils.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

constexpr int attributeCount = 100000;

QByteArray makeDocument()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<clip";
    for (int k = 0; k < attributeCount; ++k)
        xml += " x" + QByteArray::number(k) + "=\"\"";
    return xml + "/>\n";
}

QString ensureBenchFile()
{
    const QString path = QDir::temp().filePath(QStringLiteral("zuredi-bench-documents/attributes-100000.xml"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes = makeDocument();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void BM_RefuseManyAttributes(benchmark::State &state)
{
    static const QByteArray xml = makeDocument();
    for (auto _ : state) {
        QDomDocument document;
        QString message;
        if (XmlUtils::loadDomDocument(document, xml, &message) || !message.contains(QLatin1String("attributes"))) {
            state.SkipWithError("the document was not refused for its attributes");
            return;
        }
        benchmark::DoNotOptimize(message.constData());
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK(BM_RefuseManyAttributes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonManyAttributes(benchmark::State &state)
{
    static const QString path = ensureBenchFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the XML file");
        return;
    }
    for (auto _ : state) {
        const auto answer
            = Bench::runPythonPeer(state, {QStringLiteral(ZUREDI_XML_ATTRIBUTES_READER_SCRIPT), path}, 120000);
        if (!answer)
            return;
        if (answer->size() != 1 || answer->at(0).toInt() != attributeCount) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
}
BENCHMARK(BM_PythonManyAttributes)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    return Bench::runWithPeers(argc, argv, {{"BM_RefuseManyAttributes", "BM_PythonManyAttributes"}});
}
