// A job file of 1,000 jobs (two inputs of two outputs each) written and read back with
// JobSerializer, beside the floor: the same document written with QXmlStreamWriter and read
// back into the same records with QXmlStreamReader. The set-up checks that both read back the
// same jobs.
#include "PeerRatios.h"

#include "ingest/jobfile/JobSerializer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks multiply their iterations by this count, so the reported item rate is jobs per
// second.
constexpr int jobCount = 1000;
const Media::FrameRate rate25 {25, 1, false};

// Builds the jobs once, at the first call, and hands out the same object afterwards. All fields
// follow from the loop indexes, so each run writes and compares the same content.
const JobSerializer::Jobs &sample()
{
    static const JobSerializer::Jobs made = [] {
        JobSerializer::Jobs jobs;
        for (int i = 0; i < jobCount; ++i) {
            JobSerializer::Job job;
            // The names repeat every seven jobs: job 8 belongs to user1 again, while its session
            // ID stays its own.
            job.user = QStringLiteral("user%1").arg(i % 7);
            job.sessionID = QStringLiteral("session-%1").arg(i);
            job.channel = i % 16;
            job.name = QStringLiteral("Job %1").arg(i);
            // The remainder keeps the day between 1 and 28: job 27 falls on the 28th and job 28 on
            // the 1st again.
            job.date = QDate(2026, 12, 1 + i % 28);
            job.repeatCount = i % 3;
            // The minute wraps at 60, so job 61 runs from 10:01:00:00 to 11:01:00:00. The end uses
            // the same minute one hour later and therefore stays after the start.
            job.startTime = Media::Timecode(10, i % 60, 0, 0, rate25);
            job.endTime = Media::Timecode(11, i % 60, 0, 0, rate25);
            for (int n = 0; n < 2; ++n) {
                JobSerializer::Input input;
                input.plugin = QStringLiteral("sdi");
                input.channel = n;
                input.sourceName = QStringLiteral("Cam %1").arg(n);
                for (int o = 0; o < 2; ++o) {
                    JobSerializer::Output output;
                    output.plugin = QStringLiteral("mxf");
                    output.wrapper = QStringLiteral("MXF Op1a");
                    // The two outputs of an input differ only in this number, which lets sameJobs
                    // notice when the last one read back is not the last one written.
                    output.format = QStringLiteral("XDCAM HD %1").arg(o);
                    output.mediaSpace = QStringLiteral("News");
                    input.outputs << output;
                }
                job.inputs << input;
            }
            jobs.jobs << job;
        }
        return jobs;
    }();
    return made;
}

// The directory is made at the first call and removed with its files when the program ends. The
// check and the benchmarks share it, so they rewrite the same two files.
QTemporaryDir &dir()
{
    static QTemporaryDir made;
    return made;
}

// Writes one field as a value element: key "channel", type "int" and text "3" for channel 3. The
// writer escapes the text itself, and floorRead passes the same three parts on to readValue.
void value(QXmlStreamWriter &w, const QString &key, const QString &type, const QString &text)
{
    w.writeStartElement(QStringLiteral("value"));
    w.writeAttribute(QStringLiteral("key"), key);
    w.writeAttribute(QStringLiteral("type"), type);
    w.writeCharacters(text);
    w.writeEndElement();
}

// Writes the document in nested order: a job's own values first, then its inputs, each with its
// values before its outputs. floorRead depends on that order to give a value to the right record.
void floorWrite(const JobSerializer::Jobs &jobs, const QString &path)
{
    QFile file(path);
    // Truncating makes each round replace the file of the round before, so it does not grow over
    // the iterations.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE velmorant-jobs>"));
    w.writeStartElement(QStringLiteral("jobs"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("2"));
    // This record is there only for its obf method. The session ID is written as obf returns it,
    // and the check in checked() shows that both readers turn it back into the original.
    const JobSerializer::Output scrambler;
    for (const JobSerializer::Job &job : jobs.jobs) {
        w.writeStartElement(QStringLiteral("job"));
        value(w, QStringLiteral("user"), QStringLiteral("string"), job.user);
        value(w, QStringLiteral("sessionid"), QStringLiteral("string"), scrambler.obf(job.sessionID));
        value(w, QStringLiteral("channel"), QStringLiteral("int"), QString::number(job.channel));
        value(w, QStringLiteral("date"), QStringLiteral("date"), job.date.toString(Qt::ISODate));
        value(w, QStringLiteral("name"), QStringLiteral("string"), job.name);
        value(w, QStringLiteral("repeat-count"), QStringLiteral("int"), QString::number(job.repeatCount));
        value(w, QStringLiteral("repeat"), QStringLiteral("int"), QString::number(job.repeat));
        value(w, QStringLiteral("start-time"), QStringLiteral("timecode"),
            job.startTime.toString(Media::Timecode::FormatColon));
        value(w, QStringLiteral("end-time"), QStringLiteral("timecode"),
            job.endTime.toString(Media::Timecode::FormatColon));
        // One frame rate is written for both timecodes, taken from the start. That is enough here
        // because the sample gives start and end the same rate.
        value(
            w, QStringLiteral("frame-rate"), QStringLiteral("framerate"), job.startTime.framerate().toRationalString());
        for (const JobSerializer::Input &input : job.inputs) {
            w.writeStartElement(QStringLiteral("input"));
            value(w, QStringLiteral("plugin"), QStringLiteral("string"), input.plugin);
            value(w, QStringLiteral("channel"), QStringLiteral("int"), QString::number(input.channel));
            value(w, QStringLiteral("source-name"), QStringLiteral("string"), input.sourceName);
            for (const JobSerializer::Output &output : input.outputs) {
                w.writeStartElement(QStringLiteral("output"));
                value(w, QStringLiteral("plugin"), QStringLiteral("string"), output.plugin);
                value(w, QStringLiteral("wrapper"), QStringLiteral("string"), output.wrapper);
                value(w, QStringLiteral("format"), QStringLiteral("string"), output.format);
                value(w, QStringLiteral("mediaspace"), QStringLiteral("string"), output.mediaSpace);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // Also closes the jobs element, which is still open here and has no writeEndElement of its
    // own.
    w.writeEndDocument();
}

// Reads into the records through their own value readers, as the DOM walk does.
JobSerializer::Jobs floorRead(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&file);
    JobSerializer::Jobs jobs;
    // The last entry is the record that receives the next value. The entries are plain pointers
    // into the lists being filled, so they may be used only until the list they point into grows.
    QList<XmlReaderWriter *> stack;
    // atEnd() also turns true on a parse error, so a broken file ends the loop and returns the
    // records read up to there.
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = r.name();
            if (name == QLatin1String("job")) {
                jobs.jobs << JobSerializer::Job(2);
                // The stack is replaced, not extended: appending a job may move the earlier ones
                // in memory, and pointers to them must not stay.
                stack = {&jobs.jobs.last()};
            } else if (name == QLatin1String("input")) {
                JobSerializer::Job &job = jobs.jobs.last();
                job.inputs << JobSerializer::Input(2);
                // The end of an input does not pop it, so the next input replaces it here. Until
                // then values go to the last input, which is why a job's own values have to come
                // before its first input.
                stack = {&job, &job.inputs.last()};
            } else if (name == QLatin1String("output")) {
                JobSerializer::Input &input = jobs.jobs.last().inputs.last();
                input.outputs << JobSerializer::Output(2);
                stack << &input.outputs.last();
            } else if (name == QLatin1String("value") && !stack.isEmpty()) {
                // Key and type are copied to strings first, because the attribute texts refer to
                // the reader's buffer and readElementText moves the reader on.
                const QString key = r.attributes().value(QLatin1String("key")).toString();
                const QString type = r.attributes().value(QLatin1String("type")).toString();
                // Reads past the end tag of the value element, so the loop does not see that tag.
                stack.last()->readValue(key, type, r.readElementText());
            }
        } else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("output")) {
            // Makes the input the last entry again. With two outputs the stack goes from job,
            // input, output back to job, input, and then takes the second output.
            stack.removeLast();
        }
    }
    return jobs;
}

// Compares the fields named below and the shape of the lists; other fields, such as the job name,
// do not affect the result.
bool sameJobs(const JobSerializer::Jobs &a, const JobSerializer::Jobs &b)
{
    if (a.jobs.size() != b.jobs.size())
        return false;
    for (int i = 0; i < a.jobs.size(); ++i) {
        const JobSerializer::Job &x = a.jobs.at(i);
        const JobSerializer::Job &y = b.jobs.at(i);
        if (x.user != y.user || x.sessionID != y.sessionID || x.startTime != y.startTime || x.endTime != y.endTime
            || x.date != y.date || x.inputs.size() != y.inputs.size())
            return false;
        // The input counts are equal by now, so index n is valid on both sides. last() needs at
        // least one output per input, and the sample has two.
        for (int n = 0; n < x.inputs.size(); ++n)
            if (x.inputs.at(n).outputs.size() != y.inputs.at(n).outputs.size()
                || x.inputs.at(n).outputs.last().format != y.inputs.at(n).outputs.last().format)
                return false;
    }
    return true;
}

bool checked(benchmark::State &state)
{
    // Runs once per process, whichever benchmark comes first, and outside the timed loops. The
    // result is kept for the other benchmark.
    static const bool same = [] {
        const QString ours = dir().filePath(QStringLiteral("ours"));
        const QString floor = dir().filePath(QStringLiteral("floor"));
        JobSerializer::writeJobsFile(sample(), ours);
        floorWrite(sample(), floor);
        // Each form is compared with the sample itself, not just with the other. The last
        // comparison reads the floor's file with JobSerializer, which shows that the floor writes
        // a document the real reader understands.
        return sameJobs(JobSerializer::readJobsFile(ours), sample()) && sameJobs(floorRead(floor), sample())
            && sameJobs(JobSerializer::readJobsFile(floor), sample());
    }();
    // Marks the benchmark as failed but does not leave it, so the caller has to return when this
    // function gives false.
    if (!same)
        state.SkipWithError("the two forms do not read back the same jobs");
    return same;
}

// One iteration is a full write and a full read of the same file.
void BM_JobFile(benchmark::State &state)
{
    if (!checked(state))
        return;
    const QString path = dir().filePath(QStringLiteral("ours"));
    for (auto _ : state) {
        JobSerializer::writeJobsFile(sample(), path);
        benchmark::DoNotOptimize(JobSerializer::readJobsFile(path));
    }
    // Ten iterations, for example, count as 10,000 jobs.
    state.SetItemsProcessed(state.iterations() * jobCount);
}

// Takes the same steps as BM_JobFile with the floor's functions and its own file, so the two times
// can be set against each other.
void BM_XmlStreams(benchmark::State &state)
{
    if (!checked(state))
        return;
    const QString path = dir().filePath(QStringLiteral("floor"));
    for (auto _ : state) {
        floorWrite(sample(), path);
        benchmark::DoNotOptimize(floorRead(path));
    }
    state.SetItemsProcessed(state.iterations() * jobCount);
}

} // namespace

// The function names become the benchmark names, and the pair in main has to repeat them exactly.
BENCHMARK(BM_JobFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlStreams)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The readers' and writers' debug lines would be most of the time.
    qputenv("QT_LOGGING_RULES", "zuredi.*.debug=false");
    return Bench::runWithPeers(argc, argv, {{"BM_JobFile", "BM_XmlStreams"}});
}
