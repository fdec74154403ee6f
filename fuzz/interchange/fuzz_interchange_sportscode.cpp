// Feeds fuzzed bytes to the SportsCode XML reader and turns its instances into log entries at
// the two rates its callers use, with SportsCode exports as seeds.
#include "FuzzSupport.h"
#include "SpelledOutXml.h"

#include "interchange/assetio/SportsCodeXML.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const AssetIO::SportsCode::SportCodeFile file = AssetIO::SportsCode::sportsCodeFileFromXML(bytes);
    // A record's values are its own: each code and label the document spells out is read once,
    // however instances and rows nest.
    const QString text = spelledOutXml(bytes);
    if (!text.isNull()) {
        int codes = 0;
        int labels = 0;
        for (const AssetIO::SportsCode::SportsCodeInstance &instance : file.instances) {
            codes += instance.code.isNull() ? 0 : 1;
            labels += instance.labels.size();
        }
        for (const AssetIO::SportsCode::SportsCodeRow &row : file.rows)
            codes += row.code.isNull() ? 0 : 1;
        check(codes <= text.count(QLatin1String("<code")));
        check(labels <= text.count(QLatin1String("<group")));
    }
    for (const Media::FrameRate &rate : {Media::FrameRate(100, 1, false), Media::FrameRate(30000, 1001, true)}) {
        const QList<Qorm::LogEntryData> entries = AssetIO::SportsCode::adaptToLogEntries(file, rate);
        check(entries.size() <= file.instances.size());
    }
    check(AssetIO::SportsCode::adaptToLogEntries(file, Media::FrameRate()).isEmpty());
    for (const AssetIO::SportsCode::SportsCodeRow &row : file.rows)
        check(row.color.isValid());
    return 0;
}
