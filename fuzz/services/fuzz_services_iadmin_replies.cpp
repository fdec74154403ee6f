// The admin server stub's reply and signal decoders, and the admin records' readers. The first
// byte picks a method, whose call gets the rest of the input as its reply payload; then the
// signal decoder, which takes the rest as a signal packet; then a record type, read from the
// rest: a record that reads, written and read again, is the same record.
#include "StubFuzzing.h"

#include "services/iadmin/AdminRecords.h"
#include "services/iadmin/AdminServer.h"

#include <cstdint>

namespace {

using Stub = iadmin::AdminServer;
using Call = std::function<void(Stub &)>;

const Call calls[] = {
    [](Stub &s) { s.pingServer(); },
    [](Stub &s) { s.version(); },
    [](Stub &s) { s.build(); },
    [](Stub &s) { s.release(); },
    [](Stub &s) { s.login(QStringLiteral("anna"), QStringLiteral("secret"), Qorm::AppZuredi, QString()); },
    [](Stub &s) { s.logout(); },
    [](Stub &s) { s.acquireChannel(1); },
    [](Stub &s) { s.releaseChannel(1); },
    [](Stub &s) { s.getChannelStatus(); },
    [](Stub &s) { s.getUserCodecs(1); },
    [](Stub &s) { s.getUserInputs(1); },
    [](Stub &s) { s.getServer(1); },
    [](Stub &s) { s.getLoggedInUsers(); },
    [](Stub &s) { s.getProxyMountDetails(); },
    [](Stub &s) { s.getScanMountDetails(); },
    [](Stub &s) { s.getAutomationMountDetails(); },
    [](Stub &s) { s.getProxyManagementConfig(); },
    [](Stub &s) { s.getVelmorantMasterServerDetails(); },
    [](Stub &s) { s.getDatabaseServerDetails(); },
    [](Stub &s) { s.getFileServerDetails(); },
    [](Stub &s) { s.getScanServerDetails(); },
    [](Stub &s) { s.getAutomationServerDetails(); },
    [](Stub &s) { s.getPelorinServerDetails(); },
    [](Stub &s) { s.getIngestServersDetails(); },
    [](Stub &s) { s.getKebMasterServerDetails(); },
    [](Stub &s) { s.setKebEnabled(true); },
    [](Stub &s) { s.getKebEnabled(); },
    [](Stub &s) { s.getNetworkMode(); },
    [](Stub &s) { s.setNetworkMode(QStringLiteral("manual")); },
    [](Stub &s) { s.getServerName(1); },
    [](Stub &s) { s.getTovaxIngestServersDetails(); },
    [](Stub &s) { s.setAllowRememberMe(true); },
    [](Stub &s) { s.getAllowRememberMe(); },
    [](Stub &s) { s.getDevicecontrolServerDetails(); },
};

using StubFuzzing::roundTrip;
const StubFuzzing::RoundTrip records[] = {
    &roundTrip<iadmin::Source>,
    &roundTrip<iadmin::Codec>,
    &roundTrip<iadmin::UserDetails>,
    &roundTrip<iadmin::ProxyMountDetails>,
    &roundTrip<iadmin::LoggedInUser>,
    &roundTrip<iadmin::ChannelStatus>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StubFuzzing::callDecodeOrRoundTrip(data, size, calls, records);
    return 0;
}
