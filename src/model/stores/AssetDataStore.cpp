#include "model/stores/AssetDataStore.h"

#include "LibraryLogging.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "model/entries/AssetEntry.h"
#include "model/stores/AssetDataStoreEntryUpdateThread.h"
#include "model/users/User.h"
#include "ui/search/ResultsNotifier.h"
#include "util/core/CheckedConnect.h"
#include "util/thread/BackgroundCall.h"

AssetDataStore::AssetDataStore(QObject *parent)
    : QObject(parent)
    , m_updateThread(new AsetDataStoreEntryUpdateThreadManager())
{
    m_updateThread->start(QThread::InheritPriority);
    // Entries added before the worker exists would not be watched.
    m_updateThread->waitForWorker();
    checked_connect(m_updateThread, SIGNAL(entryChanged(AssetEntry *, Qorm::Field)), this,
        SLOT(onEntryChanged(AssetEntry *, Qorm::Field)));

    readExcludeSubclips();
}

// The client retries an unreachable service for seconds: the setting is read on a background
// thread, and the flag stays false until it arrives.
void AssetDataStore::readExcludeSubclips()
{
    const Qorm::UserData user = User::current();
    Thread::runInBackground(
        this,
        [user]() -> QVariant {
            Search::JSONClient client(user);
            const QVariant exclude = client.getServiceSetting(
                QStringLiteral("search"), QStringLiteral("exclude-virtual-subclips"), QVariant());
            return client.didError() ? QVariant() : QVariant(exclude.toBool());
        },
        [this](const QVariant &exclude) {
            m_excludeSubclipsRead = true;
            if (exclude.isValid() && exclude.toBool() != m_excludeSubclips) {
                m_excludeSubclips = exclude.toBool();
                emit excludeSubclipsChanged(m_excludeSubclips);
            }
            emit excludeSubclipsRead();
        });
}

bool AssetDataStore::hasReadExcludeSubclips() const
{
    return m_excludeSubclipsRead;
}

AssetDataStore::~AssetDataStore()
{
    qCDebug(lcLibrary) << "AssetDataStore::DTOR";
    qCDebug(lcLibrary) << "  Current entries:" << currentEntries.count();
    qCDebug(lcLibrary) << "  Pending:        " << pendingEntries.count();
    m_updateThread->clearAllEntries();
    const QList<AssetEntry *> all = pendingEntries + currentEntries;
    pendingEntries.clear();
    currentEntries.clear();
    qDeleteAll(all);
    m_updateThread->deleteLater();
}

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

int AssetDataStore::displayRow(const AssetEntry *) const
{
    return currentEntries.count();
}

void AssetDataStore::appendCurrent(AssetEntry *entry)
{
    const int row = qBound(0, displayRow(entry), currentEntries.count());
    emit beginInsert(row);
    currentEntries.insert(row, entry);
    entryBecameDisplayed(entry);
    emit endInsert();
    emit entryAdded(entry);
}

void AssetDataStore::entryBecameValid(AssetEntry *entry)
{
    if (!entry)
        return;
    for (int i = pendingEntries.count() - 1; i >= 0; --i) {
        AssetEntry *pending = pendingEntries.at(i);
        if (pending == entry || *pending == *entry) {
            pendingEntries.removeAt(i);
            if (pending != entry) {
                m_updateThread->removeEntry(pending);
                delete pending;
            }
        }
    }
    appendCurrent(entry);
}

void AssetDataStore::entryBecameDisplayed(AssetEntry *) { }

void AssetDataStore::addEntry(AssetEntry *entry)
{
    if (!entry)
        return;
    for (const QList<AssetEntry *> *list : {&pendingEntries, &currentEntries}) {
        for (AssetEntry *held : *list) {
            if (held != entry && *held == *entry) {
                held->invalidated = false;
                delete entry;
                return;
            }
            if (held == entry) {
                // Handed over twice: the store holds it already.
                held->invalidated = false;
                return;
            }
        }
    }
    entry->invalidated = false;
    m_updateThread->addEntry(entry);
    if (entry->isValid())
        appendCurrent(entry);
    else
        pendingEntries.append(entry);
}

void AssetDataStore::removeEntry(AssetEntry *entry)
{
    m_updateThread->removeEntry(entry);
    const int row = currentEntries.indexOf(entry);
    if (row < 0)
        return;
    emit beginRemove(row);
    currentEntries.removeAt(row);
    emit endRemove();
    emit entryRemoved(entry);
    // An entry held twice in the list stays until its last row is removed.
    if (!currentEntries.contains(entry))
        delete entry;
}

void AssetDataStore::remove(int row)
{
    if (row < 0 || row >= currentEntries.count())
        return;
    emit beginRemove(row);
    AssetEntry *entry = currentEntries.takeAt(row);
    if (!currentEntries.contains(entry))
        m_updateThread->removeEntry(entry);
    emit endRemove();
    emit entryRemoved(entry);
    if (!currentEntries.contains(entry))
        delete entry;
}

void AssetDataStore::entryBecameInvalid(AssetEntry *entry)
{
    removeEntry(entry);
}

void AssetDataStore::clearAllEntries()
{
    emit beginClear();
    m_updateThread->clearAllEntries();
    const QList<AssetEntry *> current = currentEntries;
    for (AssetEntry *entry : current)
        removeEntry(entry);
    const QList<AssetEntry *> rest = pendingEntries + currentEntries;
    pendingEntries.clear();
    currentEntries.clear();
    qDeleteAll(rest);
    emit endClear();
}

void AssetDataStore::invalidateAllEntries()
{
    for (AssetEntry *entry : qAsConst(pendingEntries))
        entry->invalidated = true;
    for (AssetEntry *entry : qAsConst(currentEntries))
        entry->invalidated = true;
}

void AssetDataStore::removeInvalidEntries()
{
    QList<AssetEntry *> marked;
    for (AssetEntry *entry : qAsConst(currentEntries)) {
        if (entry->invalidated)
            marked.append(entry);
    }
    for (AssetEntry *entry : qAsConst(marked))
        removeEntry(entry);
}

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

QList<int> AssetDataStore::indicesOf(AssetEntry *entry) const
{
    QList<int> rows;
    for (int i = 0; i < currentEntries.count(); ++i) {
        if (currentEntries.at(i) == entry)
            rows.append(i);
    }
    return rows;
}

bool AssetDataStore::holds(const AssetEntry *entry) const
{
    return entry
        && (currentEntries.contains(const_cast<AssetEntry *>(entry))
            || pendingEntries.contains(const_cast<AssetEntry *>(entry)));
}

void AssetDataStore::announceChanged(AssetEntry *entry)
{
    const QList<int> rows = indicesOf(entry);
    for (int row : rows)
        emit dataChanged(row);
}

void AssetDataStore::onEntryChanged(AssetEntry *entry, Qorm::Field field)
{
    if (!entry || (!pendingEntries.contains(entry) && !currentEntries.contains(entry)))
        return;
    const QList<int> rows = indicesOf(entry);
    if (rows.isEmpty()) {
        if (entry->isValid())
            entryBecameValid(entry);
        return;
    }
    if (!entry->isValid()) {
        removeEntry(entry);
        return;
    }
    if (field == Qorm::FieldThumbnail || field == Qorm::FieldValid || field == Qorm::FieldStatus) {
        for (int row : rows)
            currentEntries.at(row)->invalidateThumbs();
    }
    for (int row : rows)
        emit dataChanged(row);
}

void AssetDataStore::notifyCount()
{
    Search::ResultsNotifier::instance()->notifySearchResults(Search::Description(), count());
}
