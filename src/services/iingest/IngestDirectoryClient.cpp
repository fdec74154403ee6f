#include "services/iingest/IngestDirectoryClient.h"

#include "services/iingest/IngestServer.h"
#include "services/rpc/ConnectionSettings.h"
#include "services/rpc/Exception.h"

#include <utility>

namespace iingest {

namespace {

// Runs one remote call; the RPC exception becomes the tree's failure.
template<typename Call>
auto guarded(Call &&call) -> decltype(call())
{
    try {
        return call();
    } catch (const QRPC::Exception &exception) {
        throw ServerDirectoryClient::Failure(exception.type(), exception.reason());
    }
}

} // namespace

IngestDirectoryClient::IngestDirectoryClient()
    : m_server(std::make_unique<IngestServer>())
{
    m_server->setTimeout(QRPC::timeout());
    if (QRPC::heartbeatEnabled())
        m_server->enableKeepAlive(QRPC::heartbeatInterval(), QRPC::heartbeatTimeout());
}

IngestDirectoryClient::~IngestDirectoryClient()
{
    m_server->disconnectFromServer();
}

Version IngestDirectoryClient::connectToServer(const QString &host, quint16 port)
{
    return guarded([&] {
        m_server->connectToServer(host, port);
        return m_server->version();
    });
}

QList<ServerDirectoryClient::Entry> IngestDirectoryClient::getDirectoryListing(
    const QString &path, const QString &mountPointKey)
{
    const QList<Directory> listing = guarded([&] { return m_server->getDirectoryListing(path, mountPointKey); });
    QList<Entry> entries;
    entries.reserve(listing.size());
    for (const Directory &directory : listing)
        entries.append({directory.name, directory.hasChildren, directory.extraFlag});
    return entries;
}

bool IngestDirectoryClient::makeDirectory(const QString &path, const QString &mountPointKey)
{
    return guarded([&] { return m_server->makeDirectory(path, mountPointKey); });
}

void IngestDirectoryClient::install()
{
    ServerDirectoryClient::installMaker([] { return std::make_unique<IngestDirectoryClient>(); });
}

} // namespace iingest
