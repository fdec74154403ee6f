/*
 * Holds the one shared set of lookups behind a mutex, since one thread may copy the pointer in
 * installed() while another replaces it in install().
 */
#include "model/assets/AssetDatabaseLookups.h"

#include <mutex>

namespace Qorm {

namespace {

std::mutex gMutex;
std::shared_ptr<AssetDatabaseLookups> gInstalled;

} // namespace

AssetDatabaseLookups::~AssetDatabaseLookups() = default;

void AssetDatabaseLookups::install(std::shared_ptr<AssetDatabaseLookups> lookups)
{
    std::lock_guard<std::mutex> locker(gMutex);
    gInstalled = std::move(lookups);
}

std::shared_ptr<AssetDatabaseLookups> AssetDatabaseLookups::installed()
{
    std::lock_guard<std::mutex> locker(gMutex);
    return gInstalled;
}

} // namespace Qorm
