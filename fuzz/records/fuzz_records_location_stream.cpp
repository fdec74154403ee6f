// Feeds fuzzed bytes to the location's data-stream reader. A location that was read cleanly is
// written in a form that reads back cleanly and writes the same bytes again.
#include "records/assets/LocationData.h"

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

QByteArray written(const Qorm::LocationData &location)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << location;
    return bytes;
}

bool read(const QByteArray &bytes, Qorm::LocationData &location)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> location;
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
    Qorm::LocationData location;
    if (!read(QByteArray(reinterpret_cast<const char *>(data), int(size)), location))
        return 0;
    const QByteArray first = written(location);
    Qorm::LocationData again;
    check(read(first, again));
    check(written(again) == first);
    return 0;
}
