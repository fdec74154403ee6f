// Feeds fuzzed bytes to the log entry's data-stream reader. An entry that was read cleanly is
// written in a form that reads back cleanly and writes the same bytes again.
#include "records/logentries/LogEntryData.h"

#include <QByteArray>
#include <QDataStream>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

void check(bool condition)
{
    if (!condition)
        abort();
}

QByteArray written(const Qorm::LogEntryData &entry)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << entry;
    return bytes;
}

bool read(const QByteArray &bytes, Qorm::LogEntryData &entry)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> entry;
    return in.status() == QDataStream::Ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Qorm::LogEntryData entry;
    if (!read(QByteArray(reinterpret_cast<const char *>(data), int(size)), entry))
        return 0;
    const QByteArray first = written(entry);
    Qorm::LogEntryData again;
    check(read(first, again));
    check(written(again) == first);
    return 0;
}
