#pragma once

#include "services/serverfolders/ServerDirectoryClient.h"

#include <memory>

namespace iingest {

class IngestServer;

// The server directory tree's client of one ingest server: its object "IngestServer" over RPC,
// with the time-out and keep-alive of the RPC settings, through the stub's calls that do not
// wait. Every failure of the connection or of a call, and every exception the server names,
// comes as a ServerDirectoryClient::Failure with the exception's type and reason.
class IngestDirectoryClient : public ServerDirectoryClient
{
public:
    IngestDirectoryClient();
    ~IngestDirectoryClient() override;

    void connectToServer(const QString &host, quint16 port, const Done<Version> &done) override;
    void getDirectoryListing(
        const QString &path, const QString &mountPointKey, const Done<QList<Entry>> &done) override;
    void makeDirectory(const QString &path, const QString &mountPointKey, const Done<bool> &done) override;

    // Makes the server directory trees reach ingest servers through this client.
    static void install();

private:
    std::unique_ptr<IngestServer> m_server;
    // Cleared first on deletion: answers the disconnection gives then reach nobody.
    std::shared_ptr<bool> m_alive;
};

} // namespace iingest
