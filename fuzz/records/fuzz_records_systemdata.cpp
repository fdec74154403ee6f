// Feeds fuzzed text to the value readers every record shares: dates as the services write them,
// timecodes with their rate, and custom-field values in their JSON-friendly text forms. The
// first byte picks the reader. Whatever was read writes a text that reads back to the same text.
#include "RecordFuzzing.h"
#include "records/base/SystemData.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace {

using Qorm::SystemData;

void fuzzDate(const QString &text, bool withMs)
{
    bool ok = false;
    const QDateTime date = withMs ? SystemData::dateWithMsFromString(text, &ok) : SystemData::dateFromString(text, &ok);
    RecordFuzzing::check(ok == (date.isValid() || text.isEmpty()));
    QDateTime into;
    RecordFuzzing::check(
        SystemData::dateFromStringInto(text, into) == (SystemData::dateFromString(text).isValid() || text.isEmpty()));
    if (!date.isValid())
        return;
    const QVariant written = withMs ? SystemData::dateWithMsToStringOrNull(date) : SystemData::dateToStringOrNull(date);
    if (written.toString().isEmpty())
        return; // a year outside what the text form holds
    const QDateTime again = withMs ? SystemData::dateWithMsFromString(written.toString())
                                   : SystemData::dateFromString(written.toString());
    RecordFuzzing::check(again.isValid());
    const QVariant rewritten
        = withMs ? SystemData::dateWithMsToStringOrNull(again) : SystemData::dateToStringOrNull(again);
    RecordFuzzing::check(rewritten == written);
}

void fuzzTimecode(const QString &text)
{
    const QVariant written = SystemData::timecodeToJSON(SystemData::timecodeFromJSON(text));
    const QVariant rewritten = SystemData::timecodeToJSON(SystemData::timecodeFromJSON(written));
    const QVariant third = SystemData::timecodeToJSON(SystemData::timecodeFromJSON(rewritten));
    RecordFuzzing::check(third == rewritten);
}

// Custom values arrive as JSON; the field's declared type decides how they are read.
void fuzzCustomValue(const QByteArray &json, std::uint8_t typeByte)
{
    const QVariant::Type types[] = {QVariant::Date, QVariant::Time, QVariant::DateTime, QVariant::Url, QVariant::Rect,
        QVariant::Color, SystemData::cronConfigType(), QVariant::Int, QVariant::Double, QVariant::Bool,
        QVariant::String, QVariant::Map, QVariant::List};
    const QVariant::Type type = types[typeByte % (sizeof(types) / sizeof(types[0]))];
    QVariant value = JSON::JSONToVariant(json);
    SystemData::variantFromJSONFriendly(type, value);
    Qorm::convertToType(value, type);
    SystemData::variantToJSONFriendly(type, value);
    JSON::VariantToJSON(QVariantMap {{QStringLiteral("value"), value}});
    SystemData::fromMapOrNUll(JSON::JSONToVariant(json).toMap(), QStringLiteral("id"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray rest = fuzzBytes(data, size, 2);
    const QString text = QString::fromUtf8(rest);
    switch (data[0] % 4) {
    case 0:
        fuzzDate(text, false);
        break;
    case 1:
        fuzzDate(text, true);
        break;
    case 2:
        fuzzTimecode(text);
        break;
    default:
        fuzzCustomValue(rest, data[1]);
        break;
    }
    return 0;
}
