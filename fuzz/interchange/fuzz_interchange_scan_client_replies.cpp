// Sends the scan client's requests (ScanJSONClient.cpp) to a local server that answers each with
// the fuzzed bytes: a scan of one asset, a scan of a media space and the stop of one. The first
// byte picks the request, the second the reply's type and status; the rest is the body. A scan
// that gives no id has said why.
#include "ReplyFuzzing.h"

#include "interchange/scan/ScanJSONClient.h"
#include "util/http/ConnectionMode.h"

#include <cstddef>
#include <cstdint>

namespace {

class LocalScanClient : public Scan::JSONClient
{
public:
    explicit LocalScanClient(quint16 port)
        : Scan::JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("pw"))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

ReplyFuzzing::Harness<LocalScanClient> harness;

void assetScan(LocalScanClient &client)
{
    AssetScanData data;
    data.mediaSpace = QStringLiteral("News");
    data.files = QStringList {QStringLiteral("/Volumes/News/a.mov")};
    client.singleAssetScan(data);
}

void spaceScan(LocalScanClient &client)
{
    const QUuid id = client.scanMediaSpace(QStringLiteral("News"), Scan::Quick, true, false, false, QString(), true);
    check(!id.isNull() || !client.getError().isEmpty());
}

void stop(LocalScanClient &client)
{
    client.stopScanMediaSpace(QStringLiteral("News"), QUuid());
}

using Call = ReplyFuzzing::Harness<LocalScanClient>::Call;

const Call calls[] = {assetScan, spaceScan, stop};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_interchange_scan_client_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
