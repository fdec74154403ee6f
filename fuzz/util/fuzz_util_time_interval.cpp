// Reads fuzzed text as a time interval, as job files and service records hand it over. An
// interval that is not null writes a text that reads back to the same interval; any interval
// advances a date and a timecode without fault, and travels through a data stream unchanged.
#include "FuzzSupport.h"
#include "media/core/Timecode.h"
#include "records/servicedata/TimeInterval.h"

#include <QDataStream>
#include <QDate>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    TimeInterval interval;
    interval.fromString(text);
    if (!interval.isNull()) {
        TimeInterval again;
        again.fromString(interval.toString());
        check(again == interval);
    }

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << interval;
    }
    TimeInterval streamed;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> streamed;
    check(streamed == interval);

    QDate date(2024, 1, 31);
    Media::Timecode timecode(23, 30, 0, 0, Media::FrameRate(25, 1, false));
    interval.applyToDateTime(date, timecode);
    return 0;
}
