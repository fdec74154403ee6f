#pragma once

// The metadata and files stand-ins on 127.0.0.1 with the metadata facade (QormAPI) pointed at
// them, for widgets and models that fetch pictures and save records through the facade.

#include "LocalServices.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "services/metadata/QormAPI.h"

#include <memory>

namespace TestMetadata {

class StandInServices
{
public:
    // Starts both, routes both service kinds to 127.0.0.1 and gives the facade a client of the
    // metadata stand-in and the files stand-in's port.
    bool start()
    {
        if (!service.start() || !files.start())
            return false;
        client = std::make_unique<StandInClient>(service.port());
        QormAPI::setClientForTesting(client.get());
        Metadata::JSONClient::setFilesHttpPortForTesting(files.port());
        routeServicesToLocalHost();
        return true;
    }
    // The facade's own client and port again.
    void stop()
    {
        Metadata::JSONClient::setFilesHttpPortForTesting(0);
        QormAPI::setClientForTesting(nullptr);
    }

    TestMetadataService service;
    TestFilesService files {&service};
    std::unique_ptr<StandInClient> client;
};

} // namespace TestMetadata
