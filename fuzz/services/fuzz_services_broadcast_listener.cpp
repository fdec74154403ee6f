// Hands the broadcast listener datagrams as a read of its socket would, from anyone on the
// network, and lets its host time-out tick now and then; what it accepts goes on to the UDP
// provider of a service monitor, which makes host monitors of the announcements. Payloads that
// begin with "{" are sent compressed as servers send them, so the announcements' JSON is reached
// often. A host is reported stopped only after it was reported started.
#include "FuzzSupport.h"

#include "services/broadcast/BroadcastListenerPrivate.h"
#include "services/broadcast/BroadcastPacket.h"
#include "services/monitor/ServiceMonitor.h"
#include "services/monitor/ServiceMonitorUdp.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>

namespace {

const QHostAddress sources[] = {QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("10.1.0.7")),
    QHostAddress(QStringLiteral("fe80::1")), QHostAddress()};

QByteArray payloadOf(const QByteArray &bytes)
{
    if (!bytes.startsWith('{'))
        return bytes;
    // As servers write them: the length (4 bytes, big-endian), then the zlib stream.
    return qCompress(bytes, 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    static QTemporaryDir home;
    if (!home.isValid())
        qFatal("fuzz_services_broadcast_listener: no temporary folder");
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(home.filePath(QStringLiteral("udp.conf")));
    // The socket takes a free port; datagrams come through the read seam, not the network.
    Settings::instance()->setValue(Settings::Key("broadcast-port"), 0, Settings::MemoryStore);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    ServiceMonitor monitor(
        [](ServiceMonitor *owner) -> ServiceMonitorInterface * { return new ServiceMonitorUdp(owner); });
    auto *provider = static_cast<ServiceMonitorUdp *>(monitor.providers().first());
    BroadcastListener &listener = provider->listener();
    auto *reader = listener.findChild<BroadcastListener::BroadcastListenerPrivate *>();
    check(reader != nullptr);

    const uint8_t options = input.ConsumeIntegral<uint8_t>();
    if (options & 1)
        listener.setListeningVersion(Version());
    if (options & 2)
        listener.setListeningBroadcastGroup(QUuid(QStringLiteral("{0000000a-5555-4000-8000-000000000001}")), "x");
    listener.setIgnoreLocalIPs(options & 4);

    QSet<QUuid> started;
    QObject::connect(&listener, &BroadcastListener::broadcastingStarted,
        [&started](const QHostAddress &, const QUuid &id) { started.insert(id); });
    QObject::connect(&listener, &BroadcastListener::broadcastingStopped,
        [&started](const QHostAddress &, const QUuid &id) { check(started.contains(id)); });

    while (input.remaining_bytes() > 0) {
        QList<QPair<QByteArray, QHostAddress>> datagrams;
        const int count = input.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRandomLengthString(2048));
            datagrams.append({payloadOf(bytes), input.PickValueInArray(sources)});
        }
        reader->handleDatagrams(datagrams);
        const int ticks = input.ConsumeIntegralInRange(0, 5);
        for (int i = 0; i < ticks; ++i)
            reader->onTimerTimeout();
    }
    QCoreApplication::processEvents();
    return 0;
}
