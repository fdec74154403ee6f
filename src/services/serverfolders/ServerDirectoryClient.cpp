/*
 * Holds the one process-wide maker of directory clients, which make() calls for a new client that
 * the caller then owns.
 */
#include "services/serverfolders/ServerDirectoryClient.h"

namespace {

ServerDirectoryClient::Maker &installedMaker()
{
    static ServerDirectoryClient::Maker maker;
    return maker;
}

} // namespace

ServerDirectoryClient::~ServerDirectoryClient() = default;

void ServerDirectoryClient::installMaker(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<ServerDirectoryClient> ServerDirectoryClient::make()
{
    const Maker &maker = installedMaker();
    return maker ? maker() : nullptr;
}
