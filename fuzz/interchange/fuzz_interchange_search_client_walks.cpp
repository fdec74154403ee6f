// The search client's media-space walks (SearchJSONClient.cpp) against a local server that
// creates every cached search with a total the input gives and answers every page with the
// fuzzed bytes. Byte 0 picks the walk and whether the client asks for data streams, byte 1 the
// pages' type (bit 0: a data stream, else JSON) and status (bit 1: 500), bytes 2 and 3 the
// total, and with bit 7 of byte 2 set, a walk limit of 1 to 120 results; the rest is the page.
// Whatever the pages say, a walk asks for at most total/50 + 1 of them and no more than its
// limit's pages, gathers no more records than its limit and deletes the search it created, once.
#include "FuzzSupport.h"
#include "LocalSearchClient.h"
#include "TestHttpServer.h"

#include "interchange/searchclient/SearchJSONClient.h"
#include "records/assets/AssetData.h"
#include "records/assets/ClipData.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <cstddef>
#include <cstdint>

namespace {

const QString cacheID = QStringLiteral("1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15");
const QUuid mediaSpace(QStringLiteral("{6a1f3c2d-4b5e-4f70-9a8b-1c2d3e4f5a6b}"));

QMutex lock;
QByteArray pageBody;
QByteArray pageType;
int pageStatus = 200;
int total = 0;

// Kept to the end of the process: destroyed after Qt's own globals they would crash at exit.
QCoreApplication *application = nullptr;
TestHttp::Server *server = nullptr;
LocalSearchClient *client = nullptr;

int countOf(const QByteArray &method)
{
    int count = 0;
    for (const TestHttp::Request &request : server->requests())
        count += request.method == method ? 1 : 0;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    application = new QCoreApplication(*argc, *argv);
    server = new TestHttp::Server;
    if (!server->start())
        qFatal("fuzz_interchange_search_client_walks: the local server did not start");
    // The creation answers in the type the client asks for, as the service does.
    server->route("POST", QStringLiteral("/search/cached"), [](const TestHttp::Request &request) {
        QMutexLocker locker(&lock);
        const QVariantMap reply {{QStringLiteral("results"), total}, {QStringLiteral("cache_id"), cacheID}};
        if (request.header("Accept") == QByteArray(Util::QVariantContentType))
            return TestHttp::Reply::text(200, Util::qvariantToByteArray(reply), Util::QVariantContentType);
        return TestHttp::Reply::json(JSON::VariantToJSON(reply));
    });
    server->route("GET", QStringLiteral("/search/cached/*"), [](const TestHttp::Request &) {
        QMutexLocker locker(&lock);
        return TestHttp::Reply::text(pageStatus, pageBody, pageType);
    });
    server->route("DELETE", QStringLiteral("/search/cached/*"),
        [](const TestHttp::Request &) { return TestHttp::Reply::json("true"); });
    client = new LocalSearchClient(server->port());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    int created = 0;
    {
        QMutexLocker locker(&lock);
        pageBody = fuzzBytes(data, size, 4);
        pageType = (data[1] & 1) ? QByteArray(Util::QVariantContentType) : QByteArray("application/json");
        pageStatus = (data[1] & 2) ? 500 : 200;
        total = (data[2] << 8 | data[3]) % 1000;
        created = total;
    }
    client->setAllowQVariant(data[0] & 4);
    const int limit = (data[2] & 0x80) ? 1 + data[2] % 120 : Search::JSONClient::defaultWalkLimit;
    client->setWalkLimit(limit);
    switch (data[0] % 3) {
    case 0: {
        QList<Qorm::AssetData> assets;
        check(client->getMediaSpaceAssets(mediaSpace, assets) == assets.size());
        check(assets.size() <= limit);
        break;
    }
    case 1: {
        QList<Qorm::ClipData> clips;
        check(client->getMediaSpaceClips(mediaSpace, clips) == clips.size());
        check(clips.size() <= limit);
        break;
    }
    default: {
        // A caller that walks page by page, as far as the states lead it.
        QList<Qorm::ClipData> clips;
        Search::ResultFromCache state = client->getMediaSpaceClips(Search::ResultFromCache(), mediaSpace, clips);
        for (int pages = 1; !state.cacheID.isNull(); ++pages) {
            check(pages <= created);
            check(state.start >= pages && state.start <= limit);
            state = client->getMediaSpaceClips(state, mediaSpace, clips);
        }
        check(clips.size() <= limit);
        break;
    }
    }
    check(countOf("POST") == 1);
    if (data[0] % 3 != 2) {
        check(countOf("GET") <= created / 50 + 1);
        check(countOf("GET") <= (limit + 49) / 50);
    }
    check(countOf("DELETE") == (created > 0 ? 1 : 0));
    server->clearRequests();
    return 0;
}
