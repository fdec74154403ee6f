// The ingest client's readers of the "/ingest" replies, called straight on the fuzzed bytes: the
// one-record and list readers over the input, channel, channel-group, clip-name and job records,
// the location reader (a data stream or JSON, as the reply names it) with the media spaces it
// yields, and the timecode readers. The first byte picks the reader, the second a choice within
// it; the rest is the body.
#include "FuzzSupport.h"

#include "ingest/client/JSONClient.h"
#include "util/json/VariantBody.h"

#include <cstdint>

namespace {

template<class Record>
void readList(const QByteArray &body)
{
    QVariantList elements;
    if (!Ingest::JSONClient::listFromReply(body, elements))
        return;
    for (const QVariant &element : elements) {
        Record record;
        record.fromJSON(element);
        record.toJSON();
    }
}

template<class Record>
void readOne(const QByteArray &body)
{
    QVariant value;
    if (!Ingest::JSONClient::recordFromReply(body, value))
        return;
    Record record;
    record.fromJSON(value);
    record.toJSON();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray body = fuzzBytes(data, size, 2);
    const bool one = data[1] & 1;
    switch (data[0] % 8) {
    case 0:
        one ? readOne<Ingest::Source>(body) : readList<Ingest::Source>(body);
        break;
    case 1:
        one ? readOne<Ingest::ChannelData>(body) : readList<Ingest::ChannelData>(body);
        break;
    case 2:
        one ? readOne<Ingest::ChannelGroupData>(body) : readList<Ingest::ChannelGroupClipData>(body);
        break;
    case 3:
        one ? readOne<Ingest::SourceConfigurationData>(body) : readList<Ingest::OutputFormat>(body);
        break;
    case 4: {
        QVariantList elements;
        const QString type = one ? QString::fromLatin1(Util::QVariantContentType) : QStringLiteral("application/json");
        if (!Ingest::JSONClient::locationsFromReply(body, type, elements))
            break;
        for (const QVariant &element : elements) {
            check(element.userType() == QMetaType::QVariantMap);
            Qorm::MediaSpaceData space;
            if (space.fromJSON(element))
                space.toJSON(0);
        }
        break;
    }
    case 5: {
        QString error;
        const Media::Timecode timecode
            = Ingest::JSONClient::inputTimecodeFromReply(body, Media::FrameRate(30000, 1001, true), &error);
        check(timecode.isNull() != error.isEmpty() || body.isEmpty());
        if (!timecode.isNull())
            timecode.toString(Media::Timecode::FormatWithRate);
        break;
    }
    case 6: {
        const Media::Timecode timecode = Ingest::JSONClient::timecodeFromText(body);
        if (!timecode.isNull())
            timecode.toString(Media::Timecode::FormatWithRate);
        break;
    }
    default: {
        QVariant value;
        if (one && Ingest::JSONClient::recordFromReply(body, value)) {
            Ingest::JobData job;
            job.fromJSON(value, nullptr);
            Ingest::JSONClient::jobForLog(job);
        } else {
            QVariantList elements;
            if (Ingest::JSONClient::listFromReply(body, elements)) {
                for (const QVariant &element : elements) {
                    Ingest::JobData job;
                    job.fromJSON(element, nullptr);
                    job.toJSON();
                }
            }
        }
        break;
    }
    }
    return 0;
}
