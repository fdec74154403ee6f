#include "model/stores/AssetDataStoreEntryUpdateThread.h"

AssetDataStoreEntryUpdateThreadImpl::AssetDataStoreEntryUpdateThreadImpl(QObject *parent)
    : QObject(parent)
{
}

AssetDataStoreEntryUpdateThreadImpl::~AssetDataStoreEntryUpdateThreadImpl() = default;

void AssetDataStoreEntryUpdateThreadImpl::addEntry(AssetEntry *) { }
void AssetDataStoreEntryUpdateThreadImpl::removeEntry(AssetEntry *) { }
void AssetDataStoreEntryUpdateThreadImpl::clearAllEntries() { }
bool AssetDataStoreEntryUpdateThreadImpl::updateEntry(AssetEntry *)
{
    return true;
}
void AssetDataStoreEntryUpdateThreadImpl::update() { }
void AssetDataStoreEntryUpdateThreadImpl::shutdown() { }
bool AssetDataStoreEntryUpdateThreadImpl::isWatched(AssetEntry *, quint64) const
{
    return false;
}
void AssetDataStoreEntryUpdateThreadImpl::markFilled(AssetEntry *, quint64) { }
bool AssetDataStoreEntryUpdateThreadImpl::isTimerActive() const
{
    return false;
}
void AssetDataStoreEntryUpdateThreadImpl::onStartTimer() { }
void AssetDataStoreEntryUpdateThreadImpl::onTimeout() { }
void AssetDataStoreEntryUpdateThreadImpl::onClipChanged(Qorm::Field) { }
void AssetDataStoreEntryUpdateThreadImpl::onSequenceChanged() { }
void AssetDataStoreEntryUpdateThreadImpl::onImageChanged(Qorm::Field) { }
void AssetDataStoreEntryUpdateThreadImpl::onFileChanged(Qorm::Field) { }

AsetDataStoreEntryUpdateThreadManager::AsetDataStoreEntryUpdateThreadManager(QObject *parent)
    : QThread(parent)
{
}

AsetDataStoreEntryUpdateThreadManager::~AsetDataStoreEntryUpdateThreadManager()
{
    quit();
    wait();
}

void AsetDataStoreEntryUpdateThreadManager::addEntry(AssetEntry *) { }
void AsetDataStoreEntryUpdateThreadManager::removeEntry(AssetEntry *) { }
bool AsetDataStoreEntryUpdateThreadManager::updateEntry(AssetEntry *)
{
    return false;
}
void AsetDataStoreEntryUpdateThreadManager::clearAllEntries() { }
void AsetDataStoreEntryUpdateThreadManager::update() { }
bool AsetDataStoreEntryUpdateThreadManager::waitForWorker()
{
    return false;
}
bool AsetDataStoreEntryUpdateThreadManager::hasWorker()
{
    return false;
}
void AsetDataStoreEntryUpdateThreadManager::run() { }
void AsetDataStoreEntryUpdateThreadManager::onEntryFetched(AssetEntry *, AssetEntryFill) { }
