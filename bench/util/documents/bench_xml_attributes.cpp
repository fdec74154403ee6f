// A document of one element with 100,000 attributes (1.1 MB), the form Qt's reader takes
// minutes over: XmlUtils::loadDomDocument refuses it by its scan of the document's text,
// against Python's expat reading the whole element (xml_attributes_reader.py). Beside it, what
// the bounds cost an ordinary document: 20,000 clips (4 MB) read into a DOM, in UTF-8 and in
// UTF-16, against expat building its tree of the same file. Ours is timed from the bytes to
// the refusal or the document, Python's from opening the file to its tree; both in real time.
#include "util/documents/XmlUtils.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextCodec>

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

constexpr int clipCount = 20000;

// Clips as the editing programs' files hold them: a few attributes, short texts, a path.
QByteArray makeClips(const char *codec)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<clips>\n").arg(QLatin1String(codec));
    for (int k = 0; k < clipCount; ++k) {
        const QString n = QString::number(k);
        xml += "  <clip id=\"" + n + "\" name=\"Clip " + n + "\">\n    <name>Zoë's clip " + n
            + "</name>\n    <duration>125</duration>\n    <rate timebase=\"25\" ntsc=\"FALSE\"/>\n"
              "    <file path=\"/Volumes/Media/Clip "
            + n + ".mov\">Clip " + n + " – take 1</file>\n  </clip>\n";
    }
    xml += "</clips>\n";
    QTextCodec::ConverterState state; // a byte-order mark where the encoding has one
    return QTextCodec::codecForName(codec)->fromUnicode(xml.constData(), xml.size(), &state);
}

const QByteArray &clips(const char *codec)
{
    static const QByteArray utf8 = makeClips("UTF-8");
    static const QByteArray utf16 = makeClips("UTF-16");
    return qstrcmp(codec, "UTF-8") == 0 ? utf8 : utf16;
}

QString ensureBenchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir::temp().filePath(QStringLiteral("zuredi-bench-documents/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void pythonReads(benchmark::State &state, const QString &path, int attributes, int elements)
{
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the XML file");
        return;
    }
    for (auto _ : state) {
        const auto answer
            = Bench::runPythonPeer(state, {QStringLiteral(ZUREDI_XML_ATTRIBUTES_READER_SCRIPT), path}, 120000);
        if (!answer)
            return;
        if (answer->size() != 2 || answer->at(0).toInt() != attributes || answer->at(1).toInt() != elements) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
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
    static const QString path = ensureBenchFile(QStringLiteral("attributes-100000.xml"), makeDocument());
    pythonReads(state, path, attributeCount, 1);
}
BENCHMARK(BM_PythonManyAttributes)->Unit(benchmark::kMillisecond)->UseManualTime();

void loadClips(benchmark::State &state, const char *codec)
{
    const QByteArray &xml = clips(codec);
    for (auto _ : state) {
        QDomDocument document;
        QString message;
        if (!XmlUtils::loadDomDocument(document, xml, &message)
            || document.documentElement().childNodes().size() != clipCount) {
            state.SkipWithError(qPrintable("the clips were not read: " + message));
            return;
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}

void BM_LoadClipsUtf8(benchmark::State &state)
{
    loadClips(state, "UTF-8");
}
BENCHMARK(BM_LoadClipsUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonClipsUtf8(benchmark::State &state)
{
    static const QString path = ensureBenchFile(QStringLiteral("clips-utf8.xml"), clips("UTF-8"));
    pythonReads(state, path, 0, 1 + 5 * clipCount);
}
BENCHMARK(BM_PythonClipsUtf8)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LoadClipsUtf16(benchmark::State &state)
{
    loadClips(state, "UTF-16");
}
BENCHMARK(BM_LoadClipsUtf16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonClipsUtf16(benchmark::State &state)
{
    static const QString path = ensureBenchFile(QStringLiteral("clips-utf16.xml"), clips("UTF-16"));
    pythonReads(state, path, 0, 1 + 5 * clipCount);
}
BENCHMARK(BM_PythonClipsUtf16)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    return Bench::runWithPeers(argc, argv,
        {{"BM_RefuseManyAttributes", "BM_PythonManyAttributes"}, {"BM_LoadClipsUtf8", "BM_PythonClipsUtf8"},
            {"BM_LoadClipsUtf16", "BM_PythonClipsUtf16"}});
}
