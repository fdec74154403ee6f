#pragma once

#include "ui/serverfolders/ServerDirectoryClient.h"

#include <memory>

namespace iingest {

class IngestServer;

// The server directory tree's client of one ingest server: its object "IngestServer" over RPC,
// with the time-out and keep-alive of the RPC settings. Every failure of the connection or of a
// call, and every exception the server names, is thrown as a ServerDirectoryClient::Failure
// with the exception's type and reason.
class IngestDirectoryClient : public ServerDirectoryClient
{
public:
    IngestDirectoryClient();
    ~IngestDirectoryClient() override;

    Version connectToServer(const QString &host, quint16 port) override;
    QList<Entry> getDirectoryListing(const QString &path, const QString &mountPointKey) override;
    bool makeDirectory(const QString &path, const QString &mountPointKey) override;

    // Makes the server directory trees reach ingest servers through this client.
    static void install();

private:
    std::unique_ptr<IngestServer> m_server;
};

} // namespace iingest
