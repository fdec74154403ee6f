// Feeds fuzzed bus messages to the markers' message handler, as they come off the bus (any JSON
// object another client publishes) and as a bare name, and checks that the marker register is
// only ever told about ids above 0 and never about a change of this client's own.
#include "FuzzSupport.h"
#include "model/markers/MarkerRegister.h"
#include "model/markers/MarkersMessageHandler.h"
#include "services/messages/SystemMessageHandler.h"

#include <QByteArray>

#include <cstdint>

namespace {

void watch(Markers::MarkerRegister *hub)
{
    using R = Markers::MarkerRegister;
    QObject::connect(
        hub, &R::sequenceMarkerAdded, [](int sequence, int, bool local) { check(sequence > 0 && !local); });
    for (auto signal : {&R::sequenceMarkerUpdated, &R::sequenceMarkerDeleted, &R::clipMarkerAdded,
             &R::clipMarkerUpdated, &R::clipMarkerDeleted}) {
        QObject::connect(hub, signal, [](int id, bool local) { check(id > 0 && !local); });
    }
    for (auto signal : {&R::clipLogEntryAdded, &R::clipLogEntryUpdated, &R::clipLogEntryDeleted})
        QObject::connect(hub, signal, [](int capture, int log) { check(capture > 0 && log > 0); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MarkersMessageHandler *handler = [] {
        watch(Markers::MarkerRegister::instance());
        return new MarkersMessageHandler(Markers::MarkerRegister::instance(), nullptr);
    }();
    const QByteArray bytes = fuzzBytes(data, size);
    const SystemMessage message = SystemMessageHandler::messageFromJSON(bytes);
    if (message.isValid())
        handler->handleMessage(message.key(), message.value());
    // A name without a value carries no ids: nothing reaches the register.
    handler->handleMessage(QString::fromUtf8(bytes), QVariant());
    return 0;
}
