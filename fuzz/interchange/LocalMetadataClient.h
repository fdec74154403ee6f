#pragma once

// The metadata client of the fuzz targets: the local server's port over plain HTTP, one attempt
// per request.

#include "services/metadata/JSONClient.h"
#include "util/http/ConnectionMode.h"

class LocalMetadataClient : public Metadata::JSONClient
{
public:
    explicit LocalMetadataClient(quint16 port)
        : Metadata::JSONClient(QStringLiteral("ada"), QStringLiteral("pw"))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};
