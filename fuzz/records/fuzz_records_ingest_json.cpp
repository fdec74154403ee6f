// Feeds fuzzed JSON text to the readers of the ingest records, as the ingest servers' REST replies
// reach them. The first byte picks the reader. Whatever a record read, it writes JSON that reads
// back to a record writing the same JSON again.
#include "RecordFuzzing.h"

#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/JobEventData.h"
#include "records/ingestserver/JobScheduleData.h"
#include "records/ingestserver/JobSequenceData.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/Source.h"
#include "records/ingestserver/SourceConfigurationData.h"
#include "records/ingestserver/SourceProperty.h"
#include "util/json/JSON.h"

#include <QByteArray>

#include <cstdint>

namespace {

using RecordFuzzing::check;

// The properties of a value: read as a list or one property, written as their list.
struct Properties
{
    QList<Ingest::SourceProperty> properties;

    bool fromJSON(const QVariant &value)
    {
        properties = Ingest::sourcePropertiesFromJSON(value);
        return true;
    }
    QVariant toJSON() const { return Ingest::sourcePropertiesToJSON(properties); }
};

// The acquired source's reader makes a new record.
struct Acquired
{
    Ingest::AcquiredSource source;

    bool fromJSON(const QVariant &value)
    {
        source = Ingest::AcquiredSource::fromJSON(value);
        return true;
    }
    // Written under the key the reader reads, so that the id comes back.
    QVariant toJSON() const
    {
        QVariantMap map = source.toJSON().toMap();
        map.insert(QStringLiteral("input_id"), map.take(QStringLiteral("id")));
        return map;
    }
};

template<typename Record>
void fuzzRecord(const QVariant &value)
{
    RecordFuzzing::plainRoundTrip<Record>(value, 0);
}

void sourceChecks(const QVariant &value)
{
    fuzzRecord<Ingest::Source>(value);
    Ingest::Source source;
    source.fromJSON(value);
    // Matching and the display name take whatever was read.
    source.displayName();
    QList<Ingest::Source> sources {source, Ingest::Source()};
    Ingest::sort(sources);
    check(!Ingest::Source::matchingSources(sources, {source}, true).contains(Ingest::Source()));
}

void configurationChecks(const QVariant &value)
{
    fuzzRecord<Ingest::SourceConfigurationData>(value);
    Ingest::SourceConfigurationData configuration;
    configuration.fromJSON(value);
    QString error;
    // A configuration checked against itself: every key is known.
    if (!configuration.isValidUserSettings(configuration, error))
        check(!error.startsWith(QLatin1String("Invalid key")));
}

void formatChecks(const QVariant &value)
{
    fuzzRecord<Ingest::OutputFormat>(value);
    Ingest::OutputFormat format;
    format.fromJSON(value);
    format.frameFormat();
    const int channels = format.maxAudioChannels();
    check(channels == 8 || channels == 24);
    const QList<Ingest::OutputFormat> formats {format};
    check(Ingest::OutputFormat::filterOutRewrapCodecs(formats).size() <= 1);
    Ingest::OutputFormat::filterOutCodecsLessThan(formats, 720);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QVariant value = JSON::JSONToVariant(fuzzBytes(data, size, 1));
    switch (data[0] % 8) {
    case 0:
        sourceChecks(value);
        break;
    case 1:
        formatChecks(value);
        break;
    case 2:
        fuzzRecord<Ingest::JobEventData>(value);
        break;
    case 3:
        fuzzRecord<Ingest::JobScheduleData>(value);
        break;
    case 4:
        fuzzRecord<Ingest::JobSequenceData>(value);
        break;
    case 5:
        configurationChecks(value);
        break;
    case 6:
        fuzzRecord<Properties>(value);
        break;
    default:
        fuzzRecord<Acquired>(value);
        break;
    }
    return 0;
}
