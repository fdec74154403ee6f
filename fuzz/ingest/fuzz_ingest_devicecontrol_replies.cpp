// Sends the device-control client's requests (ingest/devicecontrol/JSONClient.cpp) to a local
// server that answers each with the fuzzed bytes: the devices, one device, a router's inputs, one
// input, its levels, an output's crosspoints and the switch of crosspoints. The first byte picks
// the request, the second the reply's status (bit 1: 401, else 200); the rest is the body. A
// failed request or a reply of the wrong JSON type gives nothing and a last error; lists take
// only what their records read.
#include "PlainServiceClient.h"
#include "ReplyFuzzing.h"

#include "ingest/devicecontrol/DeviceRecords.h"
#include "ingest/devicecontrol/JSONClient.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

namespace {

using LocalClient = TestHttp::PlainServiceClient<DeviceControl::JSONClient>;

ReplyFuzzing::Harness<LocalClient> harness;

const QUuid router(QStringLiteral("{0a0a0a0a-0000-4000-8000-000000000001}"));

// A failed request or a reply of the wrong type gives nothing; what is read writes again.
template<class Record>
void listRead(LocalClient &client, const QList<Record> &records)
{
    if (client.didError())
        check(records.isEmpty());
    for (const Record &record : records)
        record.toJSON();
}

template<class Record>
void oneRead(LocalClient &client, const Record &record)
{
    if (client.didError())
        check(!record.isValid());
    record.toJSON();
}

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    [](LocalClient &c) { listRead(c, c.getDevices()); },
    [](LocalClient &c) { oneRead(c, c.getDevice(router)); },
    [](LocalClient &c) { listRead(c, c.getRouterInputs(router)); },
    [](LocalClient &c) { oneRead(c, c.getRouterInput(router, 2)); },
    [](LocalClient &c) { listRead(c, c.getRouterLevels(router)); },
    [](LocalClient &c) { listRead(c, c.getRouterOutput(router, 7)); },
    [](LocalClient &c) {
        const bool switched
            = c.setRouterCrosspoints(router, {DeviceControl::DeviceCrosspoint(7, 3, QStringLiteral("V"))},
                QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        check(switched != c.didError());
    },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_ingest_devicecontrol_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
