// The archive stub's reply and signal decoders, and the archive records' readers. The first byte
// picks a method, whose call gets the rest of the input as its reply payload; then the signal
// decoder, which takes the rest as a signal packet; then a record type, read from the rest: a
// record that reads, written and read again, is the same record.
#include "StubFuzzing.h"

#include "services/ikeb/KebServer.h"
#include "services/keb/RestoreRecords.h"

#include <cstdint>

namespace {

using Stub = ikeb::KebServer;
using Call = std::function<void(Stub &)>;

const Call calls[] = {
    [](Stub &s) { s.pingServer(); },
    [](Stub &s) { s.version(); },
    [](Stub &s) { s.build(); },
    [](Stub &s) { s.release(); },
    [](Stub &s) { s.login(QStringLiteral("anna")); },
    [](Stub &s) { s.createRestoreJob(); },
    [](Stub &s) { s.updateRestoreJob(Keb::RestoreJob()); },
    [](Stub &s) { s.startRestoreJob(1); },
    [](Stub &s) { s.stopRestoreJob(1); },
    [](Stub &s) { s.removeRestoreJob(1); },
    [](Stub &s) { s.getRestoreJobs(); },
    [](Stub &s) { s.getRestoreJob(1); },
    [](Stub &s) { s.getRestoreTargets(); },
    [](Stub &s) { s.setEnabled(true); },
    [](Stub &s) { s.enabled(); },
    [](Stub &s) { s.deleteBackups({}); },
    [](Stub &s) { s.getKebBackupLocation({}); },
    [](Stub &s) { s.getBackupRaids(); },
    [](Stub &s) { s.getBackupTapeServers(); },
};

using StubFuzzing::roundTrip;
const StubFuzzing::RoundTrip records[] = {
    &roundTrip<Keb::Backup>,
    &roundTrip<Keb::BackupLocationOnKebServer>,
    &roundTrip<Keb::FileDetail>,
    &roundTrip<Keb::BackupDetail>,
    &roundTrip<Keb::BackupRaid>,
    &roundTrip<Keb::BackupTapeServer>,
    &roundTrip<Keb::RestoreTarget>,
    &roundTrip<Keb::RestoreItem>,
    &roundTrip<Keb::RestoreJob>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StubFuzzing::callDecodeOrRoundTrip(data, size, calls, records);
    return 0;
}
