// Sends the search client's requests (SearchJSONClient.cpp) to a local server that answers each
// with the fuzzed bytes: a direct search's hits, a created cached search, a page of one, a
// deletion. The first byte picks the request and whether the client asks for data streams or
// JSON, the second the reply's type and status; the rest is the body. What a reply gives must
// hold together: a created search without results has no cache id, a failed page holds nothing.
#include "ReplyFuzzing.h"

#include "LocalSearchClient.h"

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
};
// Each request once asking for JSON, once for data streams.
template<size_t Index, bool DataStream>
void askFor(LocalClient &client)
{
    client.setAllowQVariant(DataStream);
    requests[Index](client);
}

const Call calls[] = {askFor<0, false>, askFor<1, false>, askFor<2, false>, askFor<3, false>, askFor<0, true>,
    askFor<1, true>, askFor<2, true>, askFor<3, true>};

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
