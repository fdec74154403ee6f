#include "services/iingest/IngestExceptions.h"

namespace iingest {

void exceptionFactory(const QString &typeName, const QString &message)
{
    QRPC::raiseNamed(typeName, message,
        {{"ControlException", &QRPC::raiseAs<ControlException>}, {"ModuleException", &QRPC::raiseAs<ModuleException>},
            {"PluginException", &QRPC::raiseAs<PluginException>},
            {"ConfigurationException", &QRPC::raiseAs<ConfigurationException>},
            {"ConnectionException", &QRPC::raiseAs<ConnectionException>},
            {"DirectoryListingException", &QRPC::raiseAs<DirectoryListingException>},
            {"DirectoryCreationException", &QRPC::raiseAs<DirectoryCreationException>},
            {"MountException", &QRPC::raiseAs<MountException>}, {"SourceException", &QRPC::raiseAs<SourceException>},
            {"LoginException", &QRPC::raiseAs<LoginException>}});
}

} // namespace iingest
