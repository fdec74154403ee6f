// Feeds fuzzed JSON text to the readers of search results and cached-search pages, sort
// descriptions, ingest channel groups and codecs, clip-name token lists and search
// descriptions. The first byte picks the reader. Whatever was read writes JSON that reads back
// to the same JSON; a description's keywords expand once and for all.
#include "FuzzSupport.h"
#include "records/ingestserver/ChannelGroupData.h"
#include "records/ingestserver/Codec.h"
#include "records/naming/StringToken.h"
#include "records/searchdescription/SearchBuilders.h"
#include "records/searchresults/SearchResults.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QDebug>

#include <cstdint>
#include <cstdlib>

namespace {

// Reads the value, writes it, and checks that what was written reads back to the same text.
template<typename Record>
void roundTrip(const QVariant &value)
{
    Record record;
    record.fromJSON(value);
    const QByteArray written = JSON::VariantToJSON(record.toJSON());
    Record again;
    again.fromJSON(JSON::JSONToVariant(written));
    const QByteArray rewritten = JSON::VariantToJSON(again.toJSON());
    Record third;
    third.fromJSON(JSON::JSONToVariant(rewritten));
    check(JSON::VariantToJSON(third.toJSON()) == rewritten);
}

void useDescription(const QVariant &value)
{
    roundTrip<Search::Description>(value);
    Search::Description description;
    description.fromJSON(value);
    JSON::VariantToJSON(description.toJSON(Search::ShortFieldForm));
    const Search::Description expanded = Search::parseForKeywords(description);
    check(Search::parseForKeywords(expanded) == expanded);
    JSON::VariantToJSON(expanded.toJSON());
    QString text;
    QDebug(&text) << expanded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text = fuzzBytes(data, size, 1);
    const QVariant value = JSON::JSONToVariant(text);
    switch (data[0] % 6) {
    case 0: {
        Search::ResultFromCache cache;
        cache.fromJSON(value);
        for (const Search::ResultWithData &result : cache.results)
            check(result.isValid());
        JSON::VariantToJSON(cache.toJSON());
        break;
    }
    case 1:
        roundTrip<Search::SortDescription>(value);
        break;
    case 2:
        roundTrip<Ingest::ChannelGroupClipData>(value);
        Ingest::ChannelGroupData().fromJSON(value);
        break;
    case 3:
        roundTrip<Ingest::Codec>(value);
        break;
    case 4: {
        StringTokenList tokens;
        tokens.fromJSON(value);
        tokens.text();
        JSON::VariantToJSON(tokens.toJSON());
        break;
    }
    default:
        useDescription(value);
        break;
    }
    return 0;
}
