/*
 * Lets a store hand its entries to a background worker that fetches missing details through
 * blocking requests and reports changes of their assets. Store calls pass through the manager to
 * the worker, which keeps its own copy of each entry's ids and asset pointers, so a pass never
 * reads an entry. A timer repeats the pass until every watch is done, and a new entry starts it
 * again. Fetched values return as a signal to the manager, which writes them only while the same
 * watch stands. Where both locks are held, the manager's mutex is taken first.
 */
#include "model/stores/AssetDataStoreEntryUpdateThread.h"

#include "LibraryLogging.h"
#include "database/markers/OldMarkers.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/sequences/Sequence.h"
#include "services/metadata/QormAPI.h"
#include "util/core/CheckedConnect.h"
#include "util/thread/ThreadSanitizer.h"

#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// Queued signals can carry these types only once they are registered by name. Both constructors
// call this, since either object may come first; the static makes it happen once, even if two
// threads arrive together.
void registerTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<Qorm::Field>("Qorm::Field");
        qRegisterMetaType<AssetEntry *>("AssetEntry*");
        qRegisterMetaType<AssetEntryFill>("AssetEntryFill");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

AssetDataStoreEntryUpdateThreadImpl::AssetDataStoreEntryUpdateThreadImpl(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    registerTypes();
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &AssetDataStoreEntryUpdateThreadImpl::onTimeout);
    // The signal goes from the object to itself on purpose: addEntry() may run in the store's
    // thread, but a QTimer can only be started in its own. Emitted from another thread, the signal
    // is queued and the slot runs where the timer lives.
    connect(this, &AssetDataStoreEntryUpdateThreadImpl::startTimer, this,
        &AssetDataStoreEntryUpdateThreadImpl::onStartTimer);
}

AssetDataStoreEntryUpdateThreadImpl::~AssetDataStoreEntryUpdateThreadImpl() = default;

void AssetDataStoreEntryUpdateThreadImpl::addEntry(AssetEntry *entry)
{
    if (!entry)
        return;
    {
        QWriteLocker locker(&m_lock);
        // A second add of a watched entry changes nothing: the first watch keeps its serial and
        // its copied values, even if the entry's members have changed since.
        if (m_serials.contains(entry))
            return;
        Watch watch;
        watch.entry = entry;
        // Serials are never reused, so they tell apart two entries that had the same address. If
        // an entry with serial 5 is removed and deleted and a new one at that address gets 6, a
        // late fill for 5 no longer matches.
        watch.serial = m_nextSerial++;
        watch.clip = entry->clip;
        watch.sequence = entry->sequence;
        watch.image = entry->image;
        watch.file = entry->file;
        watch.logEntryID = entry->logEntryID;
        watch.markerID = entry->markerID;
        // Only an entry with no in time and at least one id needs a fetch. With logEntryID 12 and
        // a null in time this is true; with the in time already set it is false, and the pass only
        // waits for the clip.
        watch.needsFill = entry->inTime.isNull() && (entry->logEntryID != -1 || entry->markerID != -1);

        // Removed first and made again, so an asset shared by several entries is connected once.
        if (watch.clip) {
            watch.clip->disconnectValueChanged(this, SLOT(onClipChanged(Qorm::Field)));
            watch.clip->connectValueChanged(this, SLOT(onClipChanged(Qorm::Field)));
        }
        if (watch.sequence) {
            QObject *sequence = watch.sequence.data();
            const char *slot = SLOT(onSequenceChanged());
            // Each change of what a sequence's row shows: validity (its clips' loads among them),
            // entries, lock, name and picture.
            const char *const changes[] = {SIGNAL(validChanged(bool)), SIGNAL(entriesChanged()),
                SIGNAL(readOnlyChanged(bool)), SIGNAL(nameChanged(QString)), SIGNAL(thumbnailChanged(QImage))};
            for (const char *signal : changes) {
                disconnect(sequence, signal, this, slot);
                checked_connect(sequence, signal, this, slot);
            }
        }
        if (watch.image) {
            disconnect(watch.image.data(), SIGNAL(valueChanged(Qorm::Field)), this, SLOT(onImageChanged(Qorm::Field)));
            checked_connect(
                watch.image.data(), SIGNAL(valueChanged(Qorm::Field)), this, SLOT(onImageChanged(Qorm::Field)));
        }
        if (watch.file) {
            disconnect(watch.file.data(), SIGNAL(valueChanged(Qorm::Field)), this, SLOT(onFileChanged(Qorm::Field)));
            checked_connect(
                watch.file.data(), SIGNAL(valueChanged(Qorm::Field)), this, SLOT(onFileChanged(Qorm::Field)));
        }
        m_entries.append(watch);
        m_serials.insert(entry, watch.serial);
    }
    emit startTimer();
}

// The asset's signals stay connected, because another watch may share the asset. A change from an
// asset that no watch holds matches nothing in watchedWhere() and is passed on for no entry.
void AssetDataStoreEntryUpdateThreadImpl::removeEntry(AssetEntry *entry)
{
    QWriteLocker locker(&m_lock);
    if (m_serials.remove(entry) == 0)
        return;
    for (int i = m_entries.count() - 1; i >= 0; --i) {
        if (m_entries.at(i).entry == entry)
            m_entries.removeAt(i);
    }
}

void AssetDataStoreEntryUpdateThreadImpl::clearAllEntries()
{
    QWriteLocker locker(&m_lock);
    m_entries.clear();
    m_serials.clear();
}

QList<AssetDataStoreEntryUpdateThreadImpl::Watch> AssetDataStoreEntryUpdateThreadImpl::watches() const
{
    QReadLocker locker(&m_lock);
    return m_entries;
}

// An entry that is not watched counts as done. The watch is copied under the lock and used after
// it is released, and its shared pointers keep the assets alive even if the entry is removed
// meanwhile.
bool AssetDataStoreEntryUpdateThreadImpl::updateEntry(AssetEntry *entry)
{
    Watch watch;
    {
        QReadLocker locker(&m_lock);
        auto found = std::find_if(
            m_entries.cbegin(), m_entries.cend(), [entry](const Watch &each) { return each.entry == entry; });
        if (found == m_entries.cend())
            return true;
        watch = *found;
    }
    return updateWatch(watch);
}

bool AssetDataStoreEntryUpdateThreadImpl::updateWatch(const Watch &watch)
{
    // Used only as an address to pass on, never read through: the store may delete the entry while
    // a request blocks.
    AssetEntry *entry = watch.entry;
    // Answering false keeps the timer running, so a clip that is not valid yet is looked at again
    // on the next pass, and nothing is fetched before it is valid.
    if (!watch.clip || !watch.clip->isValid())
        return false;
    if (!watch.needsFill)
        return true;

    // The requests block, so no lock is held here: the store may add and remove entries
    // meanwhile. The values are written into the entry in the store's thread.
    bool filled = false;
    if (watch.logEntryID != -1) {
        const Qorm::LogEntryData logEntry = QormAPI::getLogEntry(watch.logEntryID, false);
        if (logEntry.isValid()) {
            AssetEntryFill fill;
            fill.kind = AssetEntryFill::LogEntry;
            fill.watch = watch.serial;
            fill.inTime = logEntry.inTime();
            fill.outTime = logEntry.outTime();
            fill.thumbnailID = logEntry.thumbnailID();
            fill.comment = logEntry.comment();
            fill.name = logEntry.name();
            // A record without an in time still sends its values but does not count as filled.
            // With both ids set, the marker is then fetched too, and its fill follows with its own
            // time, comment and colour.
            filled = !fill.inTime.isNull();
            // Marked before the signal goes out, because the fill may wait in the store's event
            // queue while the next pass runs; that pass would otherwise fetch the same record
            // again.
            if (filled)
                markFilled(entry, watch.serial);
            emit entryFetched(entry, fill);
        } else {
            qCWarning(lcLibrary) << "EntryUpdateThreadImpl::updateEntry: failed to update log entry:"
                                 << watch.logEntryID;
        }
    }
    if (watch.markerID != -1 && !filled) {
        const Qorm::OldCaptureMarker marker = SQL::OldMarkers::getCaptureMarker(watch.markerID, false);
        if (marker.isValid()) {
            AssetEntryFill fill;
            fill.kind = AssetEntryFill::CaptureMarker;
            fill.watch = watch.serial;
            fill.inTime = marker.time();
            fill.comment = marker.comment();
            fill.color = marker.color();
            if (!fill.inTime.isNull())
                markFilled(entry, watch.serial);
            emit entryFetched(entry, fill);
        } else {
            qCWarning(lcLibrary) << "EntryUpdateThreadImpl::updateEntry: failed to update marker entry:"
                                 << watch.markerID;
        }
    }
    // Also reached after a failed fetch, so an unreadable record does not keep the timer running
    // by itself. Its needsFill stays set, and a later pass asks again.
    return true;
}

bool AssetDataStoreEntryUpdateThreadImpl::isWatched(AssetEntry *entry, quint64 watch) const
{
    QReadLocker locker(&m_lock);
    const auto found = m_serials.constFind(entry);
    return found != m_serials.cend() && found.value() == watch;
}

bool AssetDataStoreEntryUpdateThreadImpl::isTimerActive() const
{
    return m_timerActive.load();
}

void AssetDataStoreEntryUpdateThreadImpl::update()
{
    onTimeout();
}

// Needs both address and serial to match, so a fetch that ends after its entry was removed and
// added again leaves the new watch unfilled. Writing to m_entries detaches it from the list a
// running pass holds, so that pass goes on with its own copy.
void AssetDataStoreEntryUpdateThreadImpl::markFilled(AssetEntry *entry, quint64 watch)
{
    QWriteLocker locker(&m_lock);
    const auto found = m_serials.constFind(entry);
    if (found == m_serials.cend() || found.value() != watch)
        return;
    for (Watch &each : m_entries) {
        if (each.entry == entry && each.serial == watch)
            each.needsFill = false;
    }
}

void AssetDataStoreEntryUpdateThreadImpl::shutdown()
{
    m_timer->stop();
    m_timerActive.store(false);
}

void AssetDataStoreEntryUpdateThreadImpl::onStartTimer()
{
    if (!m_timer->isActive())
        m_timer->start();
    m_timerActive.store(true);
}

// Works on a copy of the list, so entries can be added and removed during the pass. One added
// meanwhile is not in the copy, but its queued startTimer is delivered after this slot returns and
// restarts the timer if the pass has just stopped it.
void AssetDataStoreEntryUpdateThreadImpl::onTimeout()
{
    const QList<Watch> list = watches();
    bool done = true;
    // The call stands before "&& done": the other way round, the first unfinished watch would keep
    // all later ones from being updated in this pass.
    for (const Watch &watch : list)
        done = updateWatch(watch) && done;
    // The list shares its watches with m_entries, and removeEntry frees them in place once it
    // finds them no longer shared. Taking the lock again before the list lets go of them (at the
    // end) orders that freeing after this pass's reads.
    m_lock.lockForRead();
    m_lock.unlock();
    // Started again by the next addEntry; a pass run from another thread leaves the timer alone.
    if (done && QThread::currentThread() == thread())
        shutdown();
}

// Collects the matches under the read lock and returns them, so that callers emit without it. A
// slot called directly may then add or remove entries, which needs the write lock.
template<class Pred>
QList<AssetEntry *> AssetDataStoreEntryUpdateThreadImpl::watchedWhere(Pred pred) const
{
    QList<AssetEntry *> found;
    QReadLocker locker(&m_lock);
    for (const Watch &watch : m_entries) {
        if (pred(watch))
            found.append(watch.entry);
    }
    return found;
}

// The sender of a change is compared by address and never read: a change queued to this thread
// may be delivered after its asset went in another thread, once no entry watches it.
void AssetDataStoreEntryUpdateThreadImpl::onClipChanged(Qorm::Field field)
{
    const QObject *clip = sender();
    if (!clip)
        return;
    const QList<AssetEntry *> found = watchedWhere([clip](const Watch &watch) { return watch.clip.data() == clip; });
    for (AssetEntry *entry : found)
        emit entryChanged(entry, field);
}

// Takes no argument, so the five signals with their differing parameters can share it. Which of
// them came is lost, and each is reported as FieldValid.
void AssetDataStoreEntryUpdateThreadImpl::onSequenceChanged()
{
    const QObject *sequence = sender();
    if (!sequence)
        return;
    const QList<AssetEntry *> found
        = watchedWhere([sequence](const Watch &watch) { return watch.sequence.data() == sequence; });
    for (AssetEntry *entry : found)
        emit entryChanged(entry, Qorm::FieldValid);
}

void AssetDataStoreEntryUpdateThreadImpl::onImageChanged(Qorm::Field field)
{
    const QObject *image = sender();
    if (!image)
        return;
    const QList<AssetEntry *> found = watchedWhere([image](const Watch &watch) { return watch.image.data() == image; });
    for (AssetEntry *entry : found)
        emit entryChanged(entry, field);
}

void AssetDataStoreEntryUpdateThreadImpl::onFileChanged(Qorm::Field field)
{
    const QObject *file = sender();
    if (!file)
        return;
    const QList<AssetEntry *> found = watchedWhere([file](const Watch &watch) { return watch.file.data() == file; });
    for (AssetEntry *entry : found)
        emit entryChanged(entry, field);
}

AsetDataStoreEntryUpdateThreadManager::AsetDataStoreEntryUpdateThreadManager(QObject *parent)
    : QThread(parent)
{
    registerTypes();
}

AsetDataStoreEntryUpdateThreadManager::~AsetDataStoreEntryUpdateThreadManager()
{
    qCDebug(lcLibrary) << "EntryUpdateThreadManager::EntryUpdateThreadManager >> DTOR";
    // quit() ends exec() in run(), and wait() returns once run() has let its worker go, so the
    // mutex and the wait condition are no longer used by the thread when they are destroyed.
    quit();
    wait();
    Thread::takeOver(this);
    qCDebug(lcLibrary) << "EntryUpdateThreadManager::EntryUpdateThreadManager << DTOR";
    if (isRunning() || !isFinished())
        qCDebug(lcLibrary) << "\nEntryUpdateThreadManager::EntryUpdateThreadManager - not shutdown";
}

// Holding the mutex for the whole call keeps the worker alive, since run() needs the same mutex to
// withdraw it. The calls that may block use claimWorker() instead.
void AsetDataStoreEntryUpdateThreadManager::addEntry(AssetEntry *entry)
{
    QMutexLocker locker(&m_mutex);
    if (m_worker)
        m_worker->addEntry(entry);
}

void AsetDataStoreEntryUpdateThreadManager::removeEntry(AssetEntry *entry)
{
    QMutexLocker locker(&m_mutex);
    if (m_worker)
        m_worker->removeEntry(entry);
}

// Reads the pointer and counts the user under one lock, so run() cannot destroy the worker in
// between. Each claim that is not null must be released exactly once, or run() waits forever; a
// null claim is not counted and must not be released.
AssetDataStoreEntryUpdateThreadImpl *AsetDataStoreEntryUpdateThreadManager::claimWorker()
{
    QMutexLocker locker(&m_mutex);
    if (m_worker)
        ++m_busy;
    return m_worker;
}

void AsetDataStoreEntryUpdateThreadManager::releaseWorker()
{
    QMutexLocker locker(&m_mutex);
    --m_busy;
    // The condition serves both run() and waitForWorker(), so all are woken and each checks its
    // own condition again. With two claims open, run() wakes at 1, waits on, and leaves at 0.
    m_workerChanged.wakeAll();
}

bool AsetDataStoreEntryUpdateThreadManager::updateEntry(AssetEntry *entry)
{
    // A pass may block on its requests, so the mutex is not held across it: the claim keeps
    // run() from letting the worker go meanwhile.
    AssetDataStoreEntryUpdateThreadImpl *worker = claimWorker();
    if (!worker)
        return false;
    const bool done = worker->updateEntry(entry);
    releaseWorker();
    return done;
}

void AsetDataStoreEntryUpdateThreadManager::clearAllEntries()
{
    QMutexLocker locker(&m_mutex);
    if (m_worker)
        m_worker->clearAllEntries();
}

void AsetDataStoreEntryUpdateThreadManager::update()
{
    AssetDataStoreEntryUpdateThreadImpl *worker = claimWorker();
    if (!worker)
        return;
    worker->update();
    releaseWorker();
}

bool AsetDataStoreEntryUpdateThreadManager::waitForWorker()
{
    QMutexLocker locker(&m_mutex);
    // isRunning() gives false at once for a thread that was not started, and m_ended covers a run
    // that made and dropped its worker before this waiter woke.
    while (!m_worker && !m_ended && isRunning())
        m_workerChanged.wait(&m_mutex);
    return m_worker != nullptr;
}

bool AsetDataStoreEntryUpdateThreadManager::hasWorker()
{
    QMutexLocker locker(&m_mutex);
    return m_worker != nullptr;
}

void AsetDataStoreEntryUpdateThreadManager::run()
{
    {
        // Made on this thread's stack, so the worker and its timer belong to this thread and are
        // gone before the hand-over below.
        AssetDataStoreEntryUpdateThreadImpl worker;
        checked_connect(&worker, SIGNAL(entryChanged(AssetEntry *, Qorm::Field)), this,
            SIGNAL(entryChanged(AssetEntry *, Qorm::Field)));
        checked_connect(&worker, SIGNAL(entryFetched(AssetEntry *, AssetEntryFill)), this,
            SLOT(onEntryFetched(AssetEntry *, AssetEntryFill)));
        {
            QMutexLocker locker(&m_mutex);
            m_worker = &worker;
            m_ended = false;
            m_workerChanged.wakeAll();
        }
        exec();
        worker.shutdown();
        QMutexLocker locker(&m_mutex);
        // Withdrawn before waiting: new calls find no worker, so m_busy can only fall. The wait
        // releases the mutex, which lets releaseWorker() in. The locker, declared after the
        // worker, unlocks before the worker is destroyed.
        m_worker = nullptr;
        m_ended = true;
        m_workerChanged.wakeAll();
        while (m_busy > 0)
            m_workerChanged.wait(&m_mutex);
    }
    // Everything this thread did comes before what the destructor does after wait().
    Thread::handOver(this);
}

void AsetDataStoreEntryUpdateThreadManager::onEntryFetched(AssetEntry *entry, AssetEntryFill fill)
{
    // Runs in the store's thread, which owns the entries: an entry still watched under the same
    // watch has not been taken away, so it has not been deleted either.
    {
        QMutexLocker locker(&m_mutex);
        if (!m_worker || !m_worker->isWatched(entry, fill.watch))
            return;
        if (fill.kind == AssetEntryFill::LogEntry) {
            entry->inTime = fill.inTime;
            entry->outTime = fill.outTime;
            entry->setThumbnailOverride(fill.thumbnailID);
            entry->comment = fill.comment;
            entry->name = fill.name;
        } else {
            // A marker has no out time, name or thumbnail, so those members of the entry keep
            // their values.
            entry->inTime = fill.inTime;
            entry->comment = fill.comment;
            entry->setColor(fill.color);
        }
    }
    // Sent after the mutex is released, because a receiver may call addEntry() or removeEntry(),
    // which lock it again, and it is not recursive. One signal stands for all values written.
    emit entryChanged(entry, Qorm::FieldThumbnail);
}
