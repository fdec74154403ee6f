// Feeds fuzzed JSON text to the custom-metadata readers, as the metadata service's replies reach
// them. The first byte picks the reader. Whatever a record read, it writes JSON that reads back
// to a record writing the same JSON again; a template's grid is laid out and its groups
// validated whatever the server put in rows, columns and spans.
#include "RecordFuzzing.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/metadata/CustomMetaDataFieldValuesData.h"
#include "records/metadata/CustomMetaDataUIGrid.h"
#include "records/metadata/CustomMetaDataUIGroupData.h"
#include "util/json/JSON.h"

#include <QByteArray>

#include <cstdint>

namespace {

void fuzzTemplate(const QVariant &value)
{
    RecordFuzzing::jsonRoundTrip<Qorm::CustomMetaDataConfigurationData>(value, {1});
    Qorm::CustomMetaDataConfigurationData configuration;
    configuration.fromJSON(value);
    JSON::VariantToJSON(configuration.mergeSettings(value));
    const Qorm::CustomMetaDataUIGrid grid(configuration.fields(), configuration.uiGrouping());
    RecordFuzzing::check(grid.layouts.size() <= configuration.uiGrouping().size() + 1);
    configuration.validateUIGroups();
}

void fuzzField(const QVariant &value)
{
    RecordFuzzing::jsonRoundTrip<Qorm::CustomMetaDataFieldData>(value, {1});
    Qorm::CustomMetaDataFieldData field;
    field.fromJSON(value);
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QVariant converted = it.value();
        Qorm::CustomMetaDataFieldData::conformValueToType(converted, field.type());
        field.isValidValueForRequiredField(it.value());
        field.toSimpleString(it.value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text = fuzzBytes(data, size, 1);
    const QVariant value = JSON::JSONToVariant(text);
    switch (data[0] % 4) {
    case 0:
        fuzzTemplate(value);
        break;
    case 1:
        fuzzField(value);
        break;
    case 2:
        RecordFuzzing::jsonRoundTrip<Qorm::CustomMetaDataFieldValuesData>(value, {1});
        break;
    default:
        RecordFuzzing::jsonRoundTrip<Qorm::CustomMetaDataUIGroupData>(value, {1});
        break;
    }
    return 0;
}
