// Job files as they lie on disk, whatever wrote them: readJobsFile takes any bytes without
// crashing, and what it read writes out and reads back as the same jobs, inputs and outputs.
// The records read their value nodes through XmlReaderWriter.cpp (src/ingest/jobfile), so this
// target is that reader's too.
#include "FuzzSupport.h"

#include "ingest/jobfile/JobSerializer.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

int outputCount(const JobSerializer::Jobs &jobs)
{
    int count = 0;
    for (const JobSerializer::Job &job : jobs.jobs)
        for (const JobSerializer::Input &input : job.inputs)
            count += input.outputs.size();
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmorant-jobs"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzzBytes(data, size));
    }
    const JobSerializer::Jobs read = JobSerializer::readJobsFile(path);
    const QString again = dir.filePath(QStringLiteral("again"));
    JobSerializer::writeJobsFile(read, again);
    const JobSerializer::Jobs back = JobSerializer::readJobsFile(again);
    check(back.jobs.size() == read.jobs.size());
    check(outputCount(back) == outputCount(read));
    for (int i = 0; i < read.jobs.size(); ++i) {
        check(back.jobs.at(i).inputs.size() == read.jobs.at(i).inputs.size());
        check(back.jobs.at(i).user == read.jobs.at(i).user);
        check(back.jobs.at(i).fileMetaData == read.jobs.at(i).fileMetaData);
    }
    return 0;
}
