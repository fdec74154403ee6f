#include "model/stores/AssetDataStore.h"

#include "model/entries/AssetEntry.h"
#include "model/stores/AssetDataStoreEntryUpdateThread.h"

AssetDataStore::AssetDataStore(QObject *parent)
    : QObject(parent)
{
}

AssetDataStore::~AssetDataStore() = default;

void AssetDataStore::refresh() { }
bool AssetDataStore::filterOnExtension() const
{
    return true;
}
bool AssetDataStore::excludeSubclips() const
{
    return m_excludeSubclips;
}
bool AssetDataStore::supportsPaging() const
{
    return false;
}
void AssetDataStore::setMaxPageSize(int) { }
int AssetDataStore::maxPageSize() const
{
    return 0;
}
int AssetDataStore::pages() const
{
    return 0;
}
bool AssetDataStore::setCurrentPage(int)
{
    return false;
}
int AssetDataStore::currentPage() const
{
    return -1;
}
void AssetDataStore::setSorting(Search::SortDescription) { }
QUuid AssetDataStore::mediaSpaceUUID() const
{
    return QUuid();
}
void AssetDataStore::entryBecameValid(AssetEntry *) { }
void AssetDataStore::entryBecameDisplayed(AssetEntry *) { }
void AssetDataStore::addEntry(AssetEntry *entry)
{
    delete entry;
}
void AssetDataStore::removeEntry(AssetEntry *) { }
void AssetDataStore::remove(int) { }
void AssetDataStore::entryBecameInvalid(AssetEntry *entry)
{
    removeEntry(entry);
}
void AssetDataStore::clearAllEntries() { }
void AssetDataStore::invalidateAllEntries() { }
void AssetDataStore::removeInvalidEntries() { }
int AssetDataStore::count() const
{
    return currentEntries.count();
}
AssetEntry *AssetDataStore::entry(int row)
{
    return currentEntries.at(row);
}
QList<AssetEntry *> AssetDataStore::entries()
{
    return currentEntries;
}
QList<int> AssetDataStore::indicesOf(AssetEntry *) const
{
    return {};
}
void AssetDataStore::onEntryChanged(AssetEntry *, Qorm::Field) { }
void AssetDataStore::appendCurrent(AssetEntry *) { }
