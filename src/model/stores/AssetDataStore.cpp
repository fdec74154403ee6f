#include "model/stores/AssetDataStore.h"

#include "LibraryLogging.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "model/search/ResultsNotifier.h"
#include "model/stores/AssetDataStoreEntryUpdateThread.h"
#include "model/users/User.h"
#include "util/core/CheckedConnect.h"
#include "util/thread/BackgroundCall.h"

#include <utility>

AssetDataStore::AssetDataStore(QObject *parent)
    : QObject(parent)
    , m_updateThread(new AsetDataStoreEntryUpdateThreadManager())
{
    m_updateThread->start(QThread::InheritPriority);
    // Entries added before the worker exists would not be watched.
    m_updateThread->waitForWorker();
    checked_connect(m_updateThread, SIGNAL(entryChanged(AssetEntry *, Qorm::Field)), this,
        SLOT(onEntryChanged(AssetEntry *, Qorm::Field)));
    connect(m_reread.timer(), &QTimer::timeout, this, &AssetDataStore::rereadUnread);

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
    forgetAll();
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
    took(entry, false);
    rowInserted(row);
    entryBecameDisplayed(entry);
    emit endInsert();
    emit entryAdded(entry);
}

void AssetDataStore::entryBecameValid(AssetEntry *entry)
{
    if (!entry)
        return;
    // The pending list is walked only when it holds the entry or one equal to it.
    bool pendingMatch = m_held.value(entry).pending > 0;
    const Key key = keyOf(entry);
    for (auto it = m_byKey.constFind(key); !pendingMatch && it != m_byKey.cend() && it.key() == key; ++it)
        pendingMatch = m_held.value(it.value()).pending > 0 && *it.value() == *entry;
    const int waiting = pendingEntries.count();
    for (int i = pendingEntries.count() - 1; pendingMatch && i >= 0; --i) {
        AssetEntry *pending = pendingEntries.at(i);
        if (pending == entry || *pending == *entry) {
            pendingEntries.removeAt(i);
            dropped(pending, true);
            if (pending != entry) {
                m_updateThread->removeEntry(pending);
                delete pending;
            }
        }
    }
    appendCurrent(entry);
    if (pendingEntries.count() != waiting)
        emit waitingChanged();
}

void AssetDataStore::entryBecameDisplayed(AssetEntry *) { }

void AssetDataStore::addEntry(AssetEntry *entry)
{
    if (!entry)
        return;
    if (m_held.contains(entry)) {
        // Handed over twice: the store holds it already, also when it holds an equal one too.
        entry->invalidated = false;
        return;
    }
    if (AssetEntry *held = heldEqual(entry)) {
        held->invalidated = false;
        delete entry;
        return;
    }
    entry->invalidated = false;
    m_updateThread->addEntry(entry);
    if (entry->isValid()) {
        appendCurrent(entry);
    } else {
        pendingEntries.append(entry);
        took(entry, true);
        // A clip whose load failed before the entry came is not read by itself.
        if (entry->clip && !entry->clip->loadFailure().isEmpty())
            takeUnread(entry);
        emit waitingChanged();
    }
}

void AssetDataStore::removeEntry(AssetEntry *entry)
{
    m_updateThread->removeEntry(entry);
    const int row = firstRow(entry);
    if (row < 0)
        return;
    emit beginRemove(row);
    currentEntries.removeAt(row);
    dropped(entry, false);
    rowRemoved(row);
    emit endRemove();
    emit entryRemoved(entry);
    // An entry held twice in the list stays until its last row is removed.
    if (m_held.value(entry).current == 0)
        delete entry;
}

void AssetDataStore::remove(int row)
{
    if (row < 0 || row >= currentEntries.count())
        return;
    emit beginRemove(row);
    AssetEntry *entry = currentEntries.takeAt(row);
    dropped(entry, false);
    rowRemoved(row);
    if (m_held.value(entry).current == 0)
        m_updateThread->removeEntry(entry);
    emit endRemove();
    emit entryRemoved(entry);
    if (m_held.value(entry).current == 0)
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
    const bool waited = !pendingEntries.isEmpty();
    const QList<AssetEntry *> rest = pendingEntries + currentEntries;
    pendingEntries.clear();
    currentEntries.clear();
    forgetAll();
    qDeleteAll(rest);
    emit endClear();
    if (waited)
        emit waitingChanged();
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

int AssetDataStore::waitingCount() const
{
    return pendingEntries.count() - m_unread.size();
}

int AssetDataStore::unreadCount() const
{
    return m_unread.size();
}

QString AssetDataStore::unreadReason() const
{
    return m_unread.isEmpty() ? QString() : m_unreadReason;
}

void AssetDataStore::setRereadPauses(int firstMs, int longestMs)
{
    m_reread.setPauses(firstMs, longestMs);
}

int AssetDataStore::rereadPause() const
{
    return m_reread.waitingMs();
}

bool AssetDataStore::takeUnread(AssetEntry *entry)
{
    if (m_unread.contains(entry))
        return false;
    m_unreadReason = entry->clip->loadFailure();
    qCDebug(lcLibrary).noquote() << "AssetDataStore: could not read" << entry->clip->debugName() << "-"
                                 << m_unreadReason;
    m_unread.insert(entry);
    --m_clipsLoading;
    rereadRoundChanged();
    return true;
}

void AssetDataStore::rereadRoundChanged()
{
    // The pause starts once none of the clips is being read, so that a round of failures doubles
    // it once; a round in which all came ends the waits.
    if (m_clipsLoading > 0)
        return;
    if (m_unread.isEmpty())
        m_reread.reset();
    else
        m_reread.startUnlessWaiting();
}

// The clips of the entries not read go to the generator again, tried once: a failure is counted
// again at once rather than after the client's own pauses.
void AssetDataStore::rereadUnread()
{
    const QSet<AssetEntry *> unread = std::exchange(m_unread, {});
    qCDebug(lcLibrary) << "AssetDataStore: reading" << unread.size() << "clip record(s) again";
    m_clipsLoading += unread.size();
    for (AssetEntry *entry : unread)
        entry->clip->refresh(false, Qorm::Clip::Attempts::Once);
    emit waitingChanged();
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
    if (m_held.value(entry).current <= 1) {
        const int row = firstRow(entry);
        return row < 0 ? QList<int>() : QList<int> {row};
    }
    QList<int> rows;
    for (int i = 0; i < currentEntries.count(); ++i) {
        if (currentEntries.at(i) == entry)
            rows.append(i);
    }
    return rows;
}

bool AssetDataStore::holds(const AssetEntry *entry) const
{
    return entry && m_held.contains(const_cast<AssetEntry *>(entry));
}

void AssetDataStore::announceChanged(AssetEntry *entry)
{
    const QList<int> rows = indicesOf(entry);
    for (int row : rows)
        emit dataChanged(row);
}

void AssetDataStore::onEntryChanged(AssetEntry *entry, Qorm::Field field)
{
    if (!entry || !m_held.contains(entry))
        return;
    rekey(entry);
    const QList<int> rows = indicesOf(entry);
    if (rows.isEmpty()) {
        if (entry->isValid())
            entryBecameValid(entry);
        else if (m_held.value(entry).pending > 0 && entry->clip && !entry->clip->loadFailure().isEmpty()
            && takeUnread(entry))
            emit waitingChanged();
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

bool AssetDataStore::Key::operator==(const Key &other) const
{
    return sequence == other.sequence && image == other.image && file == other.file && clip == other.clip
        && logEntryID == other.logEntryID && markerID == other.markerID && projectID == other.projectID;
}

uint qHash(const AssetDataStore::Key &key, uint seed)
{
    uint hash = seed;
    const auto mix = [&hash](uint value) { hash ^= value + 0x9e3779b9u + (hash << 6) + (hash >> 2); };
    mix(qHash(key.sequence));
    mix(qHash(key.image));
    mix(qHash(key.file));
    mix(qHash(key.clip));
    mix(qHash(key.logEntryID));
    mix(qHash(key.markerID));
    mix(qHash(key.projectID));
    return hash;
}

AssetDataStore::Key AssetDataStore::keyOf(const AssetEntry *entry)
{
    Key key;
    key.sequence = entry->sequence.data();
    key.image = entry->image.data();
    key.file = entry->file.data();
    key.clip = entry->clip.data();
    key.logEntryID = entry->logEntryID;
    key.markerID = entry->markerID;
    key.projectID = entry->projectID;
    return key;
}

void AssetDataStore::took(AssetEntry *entry, bool pending)
{
    Held &held = m_held[entry];
    if (held.pending == 0 && held.current == 0) {
        held.key = keyOf(entry);
        m_byKey.insert(held.key, entry);
    }
    if (pending && held.pending == 0 && entry->clip)
        ++m_clipsLoading;
    ++(pending ? held.pending : held.current);
}

void AssetDataStore::dropped(AssetEntry *entry, bool pending)
{
    const auto held = m_held.find(entry);
    if (held == m_held.end())
        return;
    int &count = pending ? held->pending : held->current;
    count = qMax(0, count - 1);
    if (held->current == 0)
        m_rowOf.remove(entry);
    if (pending && held->pending == 0 && entry->clip) {
        if (!m_unread.remove(entry))
            --m_clipsLoading;
        rereadRoundChanged();
    }
    if (held->pending == 0 && held->current == 0) {
        m_byKey.remove(held->key, entry);
        m_held.erase(held);
    }
}

void AssetDataStore::forgetAll()
{
    m_unread.clear();
    m_clipsLoading = 0;
    m_reread.reset();
    m_held.clear();
    m_byKey.clear();
    m_rowOf.clear();
    m_validRows = 0;
    m_rowBase = 0;
}

void AssetDataStore::rekey(AssetEntry *entry)
{
    const auto held = m_held.find(entry);
    if (held == m_held.end())
        return;
    const Key key = keyOf(entry);
    if (key == held->key)
        return;
    m_byKey.remove(held->key, entry);
    held->key = key;
    m_byKey.insert(key, entry);
}

AssetEntry *AssetDataStore::heldEqual(const AssetEntry *entry) const
{
    const Key key = keyOf(entry);
    AssetEntry *found = nullptr;
    int matches = 0;
    for (auto it = m_byKey.constFind(key); it != m_byKey.cend() && it.key() == key; ++it) {
        if (it.value() != entry && *it.value() == *entry) {
            found = it.value();
            ++matches;
        }
    }
    if (matches <= 1)
        return found;
    // Several equal ones: the first in the lists' order, as a walk over them finds it.
    for (const QList<AssetEntry *> *list : {&pendingEntries, &currentEntries}) {
        for (AssetEntry *held : *list) {
            if (held != entry && *held == *entry)
                return held;
        }
    }
    return found;
}

int AssetDataStore::firstRow(AssetEntry *entry) const
{
    const int times = m_held.value(entry).current;
    if (times == 0)
        return -1;
    if (times > 1)
        return currentEntries.indexOf(entry);
    const auto indexed = [&]() {
        const auto known = m_rowOf.constFind(entry);
        if (known == m_rowOf.cend())
            return -1;
        const int row = known.value() - m_rowBase;
        return row >= 0 && row < m_validRows && row < currentEntries.count() && currentEntries.at(row) == entry ? row
                                                                                                                : -1;
    };
    int row = indexed();
    if (row >= 0)
        return row;
    if (m_validRows < currentEntries.count()) {
        for (int i = m_validRows; i < currentEntries.count(); ++i)
            m_rowOf.insert(currentEntries.at(i), i + m_rowBase);
        m_validRows = currentEntries.count();
        row = indexed();
        if (row >= 0)
            return row;
    }
    // The index is wrong: a walk settles it.
    row = currentEntries.indexOf(entry);
    m_rowOf.clear();
    m_validRows = 0;
    return row;
}

void AssetDataStore::rowInserted(int row)
{
    const int count = currentEntries.count();
    if (row == count - 1 && m_validRows == row) {
        m_rowOf.insert(currentEntries.at(row), row + m_rowBase);
        ++m_validRows;
    } else if (row == 0) {
        // Every row moves on by one: the base moves instead.
        --m_rowBase;
        m_rowOf.insert(currentEntries.at(0), m_rowBase);
        m_validRows = qMin(m_validRows + 1, count);
    } else {
        m_validRows = qMin(m_validRows, row);
    }
}

void AssetDataStore::rowRemoved(int row)
{
    if (row == 0 && m_validRows > 0) {
        ++m_rowBase;
        --m_validRows;
    } else {
        m_validRows = qMin(m_validRows, row);
    }
}
