// Sends the ingest client's "/ingest" requests to a local server that answers every request with
// the fuzzed bytes, so each reads the reply its own way: inputs, an input's thumbnail and
// timecode, a new input, channels, channel groups and their clip names, settings, locations (a
// data stream or JSON, by the reply's type), outputs, jobs and the clock. The first byte picks
// the request, the second the reply's type and status; the rest is the body.
#include "ReplyFuzzing.h"

#include "ingest/client/JSONClient.h"
#include "util/http/ConnectionMode.h"

#include <cstdint>

namespace {

const QUuid someInput(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));
const QUuid someJob(QStringLiteral("{7a0c2e44-90b1-4c3e-b1f2-6e5d4c3b2a19}"));

// The user's client of an ingest server, on the local server's port over plain HTTP.
class LocalClient : public Ingest::JSONClient
{
public:
    explicit LocalClient(quint16 port)
        : Ingest::JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("secret"))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

ReplyFuzzing::Harness<LocalClient> harness;

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    [](LocalClient &c) { c.getAllInputs(true); },
    [](LocalClient &c) { c.getInput(someInput, true); },
    [](LocalClient &c) { c.getInputThumbnailWithTimecode(someInput, 320); },
    [](LocalClient &c) { c.getInputTimecode(someInput, Media::FrameRate(25, 1, false)); },
    [](LocalClient &c) { c.addInputSource(Ingest::SourceConfigurationData()); },
    [](LocalClient &c) { c.allSourceConfigurationData(); },
    [](LocalClient &c) { c.getSourceConfigurationData(QStringLiteral("NDI")); },
    [](LocalClient &c) { c.getAllChannels(); },
    [](LocalClient &c) { c.getChannel(1); },
    [](LocalClient &c) { c.getAllChannelGroups(); },
    [](LocalClient &c) { c.getChannelGroup(1); },
    [](LocalClient &c) { c.getClipNamesForChannelGroup(1, QStringLiteral("news")); },
    [](LocalClient &c) { c.createChannelGroup(Ingest::ChannelGroupData()); },
    [](LocalClient &c) { c.getNumberOfChannels(); },
    [](LocalClient &c) { c.getLocations(3, Qorm::CodecData(QStringLiteral("xdcam"), QStringLiteral("mxf"))); },
    [](LocalClient &c) { c.getAllLocations(); },
    [](LocalClient &c) { c.getLocation(someInput); },
    [](LocalClient &c) {
        QList<Ingest::OutputFormat> formats;
        c.getAllOutputs(formats);
    },
    [](LocalClient &c) { c.getOutput(someInput); },
    [](LocalClient &c) { c.createJob(Ingest::JobData()); },
    [](LocalClient &c) { c.getJob(someJob); },
    [](LocalClient &c) { c.getAllJobs(); },
    [](LocalClient &c) { c.getJobTimecode(someJob); },
    [](LocalClient &c) { c.stopJob(someJob); },
    [](LocalClient &c) { c.getQtTime(someInput); },
    [](LocalClient &c) { c.getTimecode(someInput); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_ingest_rest_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
