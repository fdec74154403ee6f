// Feeds fuzzed bytes to the DixonSports XML reader.
#include "FuzzSupport.h"
#include "SpelledOutXml.h"

#include "interchange/assetio/DixonSports.h"

#include <cstdint>

// The parsed entries are held against plain counts over the input text, so a pair or action given
// to two nested entries shows up as a total that is too high.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<AssetIO::DixonSports::Entry> entries = AssetIO::DixonSports::dixonFileFromXML(bytes);
    // This goes one way only: input with the word may still give no entries.
    if (!entries.isEmpty())
        check(bytes.contains("LogEntry"));
    // Each pair and action is read once, by the nearest entry round it.
    const QString text = spelledOutXml(bytes);
    int pairs = 0;
    int actions = 0;
    for (const AssetIO::DixonSports::Entry &entry : entries) {
        pairs += entry.nameValues.size();
        actions += entry.playerActions.size();
    }
    // The count also takes in end tags, so it is a loose limit: one pair with start and end tag
    // gives 1 against 2. A null text skips it.
    check(text.isNull() || pairs <= text.count(QLatin1String("NameValue")));
    check(text.isNull() || actions <= text.count(QLatin1String("PlayerAction")));
    for (const AssetIO::DixonSports::Entry &entry : entries) {
        for (auto it = entry.nameValues.constBegin(); it != entry.nameValues.constEnd(); ++it)
            check(!it.key().isEmpty() && !it.value().isEmpty());
        for (const AssetIO::DixonSports::PlayerAction &player : entry.playerActions) {
            for (const AssetIO::DixonSports::Action &action : player.actions) {
                for (const QString &sub : action.subCategories)
                    check(!sub.isEmpty());
            }
        }
    }
    return 0;
}
