// Sends the search client's requests (SearchJSONClient.cpp) to a local server that answers each
// with the fuzzed bytes: a direct search's hits, a created cached search, a page of one, a
// deletion, a search by query items, the searchable fields, a cached search named by text, a
// page by its parts, a sequence by name and the media-space walks, whose every request reads
// the same bytes (fuzz_interchange_search_client_walks gives the walks pages of their own).
// The first byte picks the request and whether the client asks for data streams or
// JSON, the second the reply's type and status; the rest is the body. What a reply gives must
// hold together: a created search without results has no cache id, a failed page holds nothing.
#include "ReplyFuzzing.h"

#include "LocalSearchClient.h"

#include "records/assets/AssetData.h"
#include "records/assets/ClipData.h"
#include "records/projects/SequenceData.h"

#include <cstddef>
#include <cstdint>

namespace {

using LocalClient = LocalSearchClient;

ReplyFuzzing::Harness<LocalClient> harness;

void page(LocalClient &client)
{
    Search::ResultRequest request;
    request.cacheID = QUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));
    request.count = 50;
    bool failed = false;
    const Search::ResultFromCache result = client.getSearchResults(request, failed);
    check(!failed || result.results.isEmpty());
}

void created(LocalClient &client)
{
    const Search::ResultFromCache result = client.createSearch(LocalClient::someSearch());
    check(result.total > 0 || result.cacheID.isNull());
    check(result.results.isEmpty());
}

void pageByParts(LocalClient &client)
{
    bool failed = false;
    const Search::ResultFromCache result = client.getSearchResults(
        QUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}")), Maybe<Qt::SortOrder>(Qt::DescendingOrder),
        Maybe<QString>(QStringLiteral("a&b")), Maybe<int>(50), Maybe<int>(50), failed);
    check(!failed || result.results.isEmpty());
}

void cachedByText(LocalClient &client)
{
    const Search::ResultFromCache result = client.createCachedSearch(QStringLiteral("/recent?x#y"));
    check(result.total > 0 || result.cacheID.isNull());
    check(result.results.isEmpty());
}

const QUuid mediaSpace(QStringLiteral("{6a1f3c2d-4b5e-4f70-9a8b-1c2d3e4f5a6b}"));

void mediaSpaceAssets(LocalClient &client)
{
    QList<Qorm::AssetData> assets;
    check(client.getMediaSpaceAssets(mediaSpace, assets) == assets.size());
}

void mediaSpaceClips(LocalClient &client)
{
    QList<Qorm::ClipData> clips;
    check(client.getMediaSpaceClips(mediaSpace, clips) == clips.size());
}

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call requests[] = {
    [](LocalClient &c) { c.search(LocalClient::someSearch()); },
    created,
    page,
    [](LocalClient &c) {
        Search::ResultFromCache cache;
        cache.cacheID = QUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));
        c.deleteSearch(cache);
    },
    [](LocalClient &c) {
        c.search({{QStringLiteral("clip_id"), QStringLiteral("7")}});
    },
    [](LocalClient &c) { c.searchFields(true, true, true); },
    cachedByText,
    pageByParts,
    [](LocalClient &c) { c.findSequence(QStringLiteral("Cut 2")); },
    mediaSpaceAssets,
    mediaSpaceClips,
};
// Each request once asking for JSON, once for data streams.
template<size_t Index, bool DataStream>
void askFor(LocalClient &client)
{
    client.setAllowQVariant(DataStream);
    requests[Index](client);
}

const Call calls[] = {askFor<0, false>, askFor<1, false>, askFor<2, false>, askFor<3, false>, askFor<0, true>,
    askFor<1, true>, askFor<2, true>, askFor<3, true>, askFor<4, false>, askFor<5, false>, askFor<6, false>,
    askFor<7, false>, askFor<8, false>, askFor<9, false>, askFor<10, false>, askFor<6, true>, askFor<7, true>,
    askFor<8, true>, askFor<9, true>, askFor<10, true>};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_interchange_search_client_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
