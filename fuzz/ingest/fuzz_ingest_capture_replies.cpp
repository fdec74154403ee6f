// Sends the ingest client's capture requests to a local server that answers every request with
// the fuzzed bytes, so each reads the reply its own way: the capture list, a capture's thumbnail
// (a picture), its preview ports and the output formats (as a data stream or as JSON). The first
// byte picks the request, the second the reply's type and status; the rest is the body.
#include "ReplyFuzzing.h"

#include "ingest/client/JSONClient.h"
#include "util/http/ConnectionMode.h"

#include <cstdint>

namespace {

// The registry's client of an ingest server, on the local server's port over plain HTTP.
class LocalClient : public Ingest::JSONClient
{
public:
    explicit LocalClient(quint16 port)
        : Ingest::JSONClient(QHostAddress(QHostAddress::LocalHost), QUuid::createUuid(), Ingest::IngestServer)
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

ReplyFuzzing::Harness<LocalClient> harness;

CaptureDescription someCapture()
{
    CaptureDescription capture;
    capture.serverId = QUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));
    capture.jobId = QUuid(QStringLiteral("{7a0c2e44-90b1-4c3e-b1f2-6e5d4c3b2a19}"));
    capture.captureId = 12;
    return capture;
}

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    [](LocalClient &c) { c.getCaptureDescriptions(); },
    [](LocalClient &c) { c.getCaptureThumbnail(someCapture()); },
    [](LocalClient &c) { c.getPreviewPorts(someCapture()); },
    [](LocalClient &c) { c.getAllOutputFormats(); },
    [](LocalClient &c) {
        c.setAllowQVariant(false);
        c.getAllOutputFormats();
        c.setAllowQVariant(true);
    },
    [](LocalClient &c) { c.isConnected(); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_ingest_capture_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
