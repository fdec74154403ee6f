// The XML mapping reader on a generated 10 MB FCP 7 XML sample (one sequence of clips with
// names, rates, logging info, comments and file references): the reader as the mapping
// import runs it, beside a bare QXmlStreamReader token loop over the same bytes (the floor:
// tokenising alone) and xmllint --stream --noout (libxml2's streaming reader, a separate
// process that reads the file). Every side reads the file from disk on each iteration.
#include "records/mappings/XMLMetadataMapping.h"

#include "PeerRatios.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 sampleBytes = 10 * 1024 * 1024;

QByteArray fcp7Clip(int i)
{
    return QStringLiteral("    <clip id=\"masterclip-%1\">\n"
                          "      <name>Interview %1 &amp; B-roll</name>\n"
                          "      <duration>%2</duration>\n"
                          "      <rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>\n"
                          "      <logginginfo><scene>%3</scene><shottake>%4</shottake>"
                          "<lognote>Good light, keep</lognote></logginginfo>\n"
                          "      <comments><mastercomment1>Take %4 of scene %3</mastercomment1>"
                          "<clipcommenta>Keep</clipcommenta></comments>\n"
                          "      <file id=\"file-%1\"><name>A%1_C002.mov</name>"
                          "<pathurl>file://localhost/Volumes/Media/Day%5/A%1_C002.mov</pathurl>"
                          "<media><video><samplecharacteristics><width>1920</width><height>1080</height>"
                          "</samplecharacteristics></video></media></file>\n"
                          "    </clip>\n")
        .arg(i)
        .arg(1500 + i % 700)
        .arg(i % 40)
        .arg(i % 9 + 1)
        .arg(i % 5)
        .toUtf8();
}

// Made once per run in a folder that goes with the process.
QString samplePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString made = dir.path() + QStringLiteral("/sample-fcp7.xml");
        QFile file(made);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
            return QString();
        file.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n  <sequence>\n");
        for (int i = 0; file.size() < sampleBytes; ++i)
            file.write(fcp7Clip(i));
        file.write("  </sequence>\n</xmeml>\n");
        return made;
    }();
    return path;
}

QByteArray readSample()
{
    QFile file(samplePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int readWithMapping()
{
    Qorm::FCPXMLMetadataMapping mapping;
    mapping.setImportData(readSample());
    if (!mapping.import({}).isEmpty())
        return -1;
    return mapping.fieldMappingList().size();
}

qint64 tokenLoop()
{
    const QByteArray data = readSample();
    QXmlStreamReader reader(data);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return reader.hasError() ? -1 : tokens;
}

bool xmllint()
{
    QProcess process;
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), samplePath()});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_XmlMappingReader(benchmark::State &state)
{
    if (samplePath().isEmpty() || readWithMapping() <= 0) {
        state.SkipWithError("the sample cannot be made or read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(readWithMapping());
    state.SetBytesProcessed(state.iterations() * QFile(samplePath()).size());
}
BENCHMARK(BM_XmlMappingReader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmlStreamTokens(benchmark::State &state)
{
    if (samplePath().isEmpty() || tokenLoop() <= 0) {
        state.SkipWithError("the sample cannot be made or read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenLoop());
    state.SetBytesProcessed(state.iterations() * QFile(samplePath()).size());
}
BENCHMARK(BM_XmlStreamTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintStream(benchmark::State &state)
{
    if (samplePath().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty() || !xmllint()) {
        state.SkipWithError("xmllint (libxml2-utils) is not installed or refuses the sample");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(xmllint());
    state.SetBytesProcessed(state.iterations() * QFile(samplePath()).size());
}
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The default-target lookup warns for names that are no fixed field; not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    return Bench::runWithPeers(
        argc, argv, {{"BM_XmlMappingReader", "BM_XmllintStream"}, {"BM_XmlMappingReader", "BM_XmlStreamTokens"}});
}
