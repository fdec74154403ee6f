#include "database/settings/SettingUpdateThread.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/settings/SettingValue.h"
#include "database/settings/SettingsIds.h"
#include "util/thread/ThreadSanitizer.h"
#include "util/thread/WaitNotes.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace Qorm {

namespace {

const QString gSettings = QStringLiteral("settings");

// The calling thread's connection, opened once when it is not.
void prepareConnection()
{
    Database::Connection *connection = Database::Connection::instance(gSettings);
    if (!connection->connected())
        connection->open();
}

} // namespace

SettingEntry settingEntryFromRow(const QVector<QVariant> &row, const std::function<QString(int)> &keyText)
{
    SettingEntry e;
    e.keyId = Database::Util::dbIdFromVariant(row.value(1));
    e.key = keyText(e.keyId);
    e.valueId = Database::Util::dbIdFromVariant(row.value(0));
    e.value = dataToQVariant(row.value(2).toByteArray());
    return e;
}

QList<Settings::Key> keysBelow(const QList<SettingEntry> &entries, const QString &path)
{
    // Only keys below the path: "ab" holds "ab/c", not "abc/d".
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
    QList<Settings::Key> result;
    for (const SettingEntry &e : entries) {
        // A removed key is gone already, though its row may still wait for the next pass.
        if (!e.removed && e.key.startsWith(prefix))
            result.append(Settings::Key(e.key.mid(prefix.size()), Settings::Key::Reset));
    }
    return result;
}

SettingUpdateThreadImpl::SettingUpdateThreadImpl(int intervalMs, QObject *parent)
    : QObject(parent)
{
    Database::Connection::instance(gSettings)->openIfNecessary();
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SettingUpdateThreadImpl::onTimeout);
    m_timer.start();
    m_soon.setSingleShot(true);
    connect(&m_soon, &QTimer::timeout, this, &SettingUpdateThreadImpl::onTimeout);
}

SettingUpdateThreadImpl::~SettingUpdateThreadImpl()
{
    if (Database::Connection::haveInstance(gSettings))
        Database::Connection::instance(gSettings)->close();
}

void SettingUpdateThreadImpl::setup(SettingUpdateThreadManager *manager)
{
    m_manager = manager;
    onTimeout();
}

void SettingUpdateThreadImpl::shutdown()
{
    m_timer.stop();
    m_soon.stop();
}

void SettingUpdateThreadImpl::onTimeout()
{
    // This pass takes every change made before it.
    m_soon.stop();
    if (m_manager)
        m_manager->pass();
}

void SettingUpdateThreadImpl::passSoon(int milliseconds)
{
    if (!m_soon.isActive() && m_timer.isActive())
        m_soon.start(milliseconds);
}

SettingUpdateThreadManager::SettingUpdateThreadManager(int intervalMs, int passWaitMs)
    : m_intervalMs(intervalMs)
    , m_passWaitMs(passWaitMs)
    // Read here: the thread makes its connection while init's caller may hold the settings.
    , m_options(Database::ConnectionOptions::fromSettings())
{
}

SettingUpdateThreadManager::~SettingUpdateThreadManager()
{
    qCDebug(lcLibrary) << "SettingUpdateThreadManager >> DTOR";
    shutdown();
    quit();
    wait();
    // Not left by finish(): what the keeper does is waited for, however long the disk takes.
    if (m_keeper.joinable())
        m_keeper.join();
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        m_writeWatchEnded = true;
        m_writeChanged.notify_all();
    }
    if (m_writeWatch.joinable())
        m_writeWatch.join();
    Thread::takeOver(this);
    qCDebug(lcLibrary) << "SettingUpdateThreadManager << DTOR";
    if (isRunning() || (m_started && !isFinished()))
        qCDebug(lcLibrary) << "\nSettingUpdateThreadManager - not shutdown";
}

void SettingUpdateThreadManager::run()
{
    Database::Connection::setOptionsForCurrentThread(m_options);
    {
        SettingUpdateThreadImpl worker(m_intervalMs);
        {
            QMutexLocker lock(&m_workerMutex);
            m_worker = &worker;
        }
        worker.setup(this);
        exec();
        worker.shutdown();
        QMutexLocker lock(&m_workerMutex);
        m_worker = nullptr;
    }
    {
        QMutexLocker lock(&m_passMutex);
        m_runEnded = true;
        m_passEnded.wakeAll();
    }
    // What the thread did, its worker's end included, comes before the destructor goes on.
    Thread::handOver(this);
}

bool SettingUpdateThreadManager::workerRunning()
{
    QMutexLocker lock(&m_workerMutex);
    return m_worker != nullptr;
}

void SettingUpdateThreadManager::init(const QString &root)
{
    takeKept(root);
    switchRoot(root);
    const QDeadlineTimer deadline(loadWaitMs);
    QMutexLocker lock(&m_waitMutex);
    while (!m_loadDone) {
        if (!m_loaded.wait(&m_waitMutex, deadline)) {
            qCWarning(lcLibrary) << "SettingUpdateThreadManager::init: the settings did not load in" << loadWaitMs
                                 << "ms; they come when the database answers";
            return;
        }
    }
}

void SettingUpdateThreadManager::setRoot(const QString &root)
{
    switchRoot(root);
}

void SettingUpdateThreadManager::switchRoot(const QString &root)
{
    bool start = false;
    {
        QMutexLocker lock(&m_workerMutex);
        start = !m_started;
        m_started = true;
    }
    if (start) {
        {
            QMutexLocker lock(&m_listMutex);
            m_root = root;
        }
        QThread::start(QThread::currentThread()->priority());
        return;
    }

    {
        QMutexLocker lock(&m_listMutex);
        if (root == m_root)
            return;
        // Before its first load the thread reads the root itself.
        if (!workerRunning() || m_shutdown) {
            m_root = root;
            m_needsLoad = true;
            return;
        }
        // A new login: what the old root still had to write goes under it, then the new root
        // loads; both with the next pass.
        m_leftByRoots.append({m_root, m_entries});
        m_entries.clear();
        m_root = root;
        m_needsLoad = true;
    }
    if (QThread::currentThread() == this) {
        pass();
        return;
    }
    quint64 begunBefore = 0;
    {
        QMutexLocker lock(&m_passMutex);
        begunBefore = m_passesBegun;
    }
    if (requestPass())
        waitForPass(begunBefore, m_passWaitMs, "setRoot");
}

SettingEntry *SettingUpdateThreadManager::entry(const QString &key)
{
    for (SettingEntry &e : m_entries) {
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

void SettingUpdateThreadManager::set(const QString &root, const QString &key, const QVariant &value)
{
    switchRoot(root);
    bool byClose = false;
    {
        QMutexLocker lock(&m_listMutex);
        SettingEntry *e = entry(key);
        // What it holds already (the database's, or a change on its way): nothing is to be
        // written or kept for it.
        if (e && !e->removed && qVariantToData(e->value) == qVariantToData(value))
            return;
        if (!e) {
            m_entries.append(SettingEntry());
            e = &m_entries.last();
            e->key = key;
        }
        e->needsUpdate = true;
        e->value = value;
        e->removed = false;
        e->change = ++m_changes;
        byClose = sendingFirst();
        e->byClose = byClose;
    }
    watchChange(byClose);
    keepChange();
}

bool SettingUpdateThreadManager::sendingFirst()
{
    QMutexLocker status(&m_keepStatusMutex);
    return m_sendFirst;
}

void SettingUpdateThreadManager::keepChange()
{
    {
        QMutexLocker status(&m_keepStatusMutex);
        if (m_sendFirst) {
            m_sentFirst = true;
            status.unlock();
            requestKeep(sendFirstWaitMs);
            return;
        }
    }
    // On this computer before the database hears of it, whatever the database does meanwhile.
    keepSoon();
}

void SettingUpdateThreadManager::setSendFirst(bool first)
{
    bool sent = false;
    {
        QMutexLocker status(&m_keepStatusMutex);
        m_sendFirst = first;
        sent = !first && m_sentFirst;
        if (!first)
            m_sentFirst = false;
    }
    if (sent)
        requestPass();
}

QVariant SettingUpdateThreadManager::get(const QString &root, const QString &key)
{
    switchRoot(root);
    QMutexLocker lock(&m_listMutex);
    const SettingEntry *e = entry(key);
    return e && !e->removed ? e->value : QVariant();
}

void SettingUpdateThreadManager::remove(const QString &root, const QString &key)
{
    switchRoot(root);
    QMutexLocker lock(&m_listMutex);
    // The key and, for a group, the keys beneath it, as the local file removes them.
    const QString below = key.isEmpty() ? QString() : key + QLatin1Char('/');
    bool found = false;
    const bool byClose = sendingFirst();
    for (SettingEntry &e : m_entries) {
        if (e.key == key || (!below.isEmpty() && e.key.startsWith(below))) {
            e.removed = true;
            e.change = ++m_changes;
            e.byClose = byClose;
            found = found || e.key == key;
        }
    }
    // A row the load did not bring (written since by another program of the same user) is
    // deleted too, so that the next start does not read it back.
    if (!found && !key.isEmpty()) {
        SettingEntry e;
        e.key = key;
        e.needsUpdate = false;
        e.removed = true;
        e.change = ++m_changes;
        e.byClose = byClose;
        m_entries.append(e);
    }
    lock.unlock();
    watchChange(byClose);
    keepChange();
}

QList<Settings::Key> SettingUpdateThreadManager::keys(const QString &path)
{
    QMutexLocker lock(&m_listMutex);
    return keysBelow(m_entries, path);
}

void SettingUpdateThreadManager::update(int milliseconds)
{
    if (QThread::currentThread() == this) {
        pass();
        return;
    }
    quint64 begunBefore = 0;
    {
        QMutexLocker lock(&m_passMutex);
        begunBefore = m_passesBegun;
    }
    if (!requestPass())
        return;
    waitForPass(begunBefore, milliseconds < 0 ? m_passWaitMs : milliseconds, "update");
}

void SettingUpdateThreadManager::waitForPass(quint64 begunBefore, int milliseconds, const char *what)
{
    // A pass begun after the request holds every change made before it.
    QDeadlineTimer deadline(milliseconds);
    const Thread::WaitNote note(QStringLiteral("the settings database (a write of the settings)"));
    QMutexLocker lock(&m_passMutex);
    while (m_passesEnded <= begunBefore && !m_runEnded) {
        if (!m_passEnded.wait(&m_passMutex, deadline)) {
            qCWarning(lcLibrary).noquote()
                << QStringLiteral("SettingUpdateThreadManager::%1: the pass did not end in").arg(QLatin1String(what))
                << milliseconds << "ms; it goes on on the store's thread";
            return;
        }
    }
}

bool SettingUpdateThreadManager::requestPass()
{
    QMutexLocker lock(&m_workerMutex);
    if (!m_worker)
        return false;
    QMetaObject::invokeMethod(m_worker, &SettingUpdateThreadImpl::onTimeout, Qt::QueuedConnection);
    return true;
}

void SettingUpdateThreadManager::keepUnstoredIn(const QString &path)
{
    QMutexLocker keepLock(&m_keepMutex);
    m_put.clear();
    QMutexLocker status(&m_keepStatusMutex);
    m_unstoredFile = path;
    m_keptStatus.clear();
}

QString SettingUpdateThreadManager::keyOf(const UnstoredSettings::Change &change)
{
    return change.root + QLatin1Char('\n') + change.key;
}

QStringList SettingUpdateThreadManager::setAside()
{
    QMutexLocker status(&m_keepStatusMutex);
    return m_setAside;
}

void SettingUpdateThreadManager::takeKept(const QString &root)
{
    QMutexLocker keepLock(&m_keepMutex);
    if (m_unstoredFile.isEmpty() || m_keepTaken)
        return;
    m_keepTaken = true;
    QStringList aside;
    const QList<UnstoredSettings::Change> kept
        = UnstoredSettings::read(m_unstoredFile, &aside, QDeadlineTimer(startLockWaitMs));
    {
        QMutexLocker status(&m_keepStatusMutex);
        m_setAside << aside;
    }
    if (kept.isEmpty())
        return;
    qCInfo(lcLibrary) << "Unstored settings: an earlier run kept" << kept.size()
                      << "changes on this computer; they are written when the settings database answers";
    QMutexLocker lock(&m_listMutex);
    for (const UnstoredSettings::Change &change : qAsConst(kept)) {
        SettingEntry e;
        e.key = change.key;
        e.value = change.value;
        e.removed = change.removed;
        e.needsUpdate = !change.removed;
        // The user's, and newer than what the database holds: the load does not replace them.
        e.change = ++m_changes;
        // In the file as they are: this run takes them out once the database has them.
        m_put.insert(keyOf(change), {change, e.change, false});
        {
            QMutexLocker status(&m_keepStatusMutex);
            m_keptStatus.insert(keyOf(change), e.change);
        }
        QList<SettingEntry> *entries = nullptr;
        if (change.root == root) {
            entries = &m_entries;
        } else {
            for (auto &[other, left] : m_leftByRoots) {
                if (other == change.root)
                    entries = &left;
            }
            if (!entries) {
                m_leftByRoots.append({change.root, {}});
                entries = &m_leftByRoots.last().second;
            }
        }
        entries->append(e);
    }
}

QList<std::pair<UnstoredSettings::Change, quint64>> SettingUpdateThreadManager::unstoredChanges(int *byClose) const
{
    QList<std::pair<UnstoredSettings::Change, quint64>> changes;
    if (byClose)
        *byClose = 0;
    const auto add = [&changes, byClose](const QString &root, const SettingEntry &e) {
        // What a load brought and no one changed is the database's already.
        if (e.change == 0 || (!e.removed && !e.needsUpdate && e.valueId != -1))
            return;
        changes.append({{root, e.key, e.removed, e.removed ? QVariant() : e.value}, e.change});
        if (byClose && e.byClose)
            ++*byClose;
    };
    for (const auto &[root, entries] : m_leftByRoots) {
        for (const SettingEntry &e : entries)
            add(root, e);
    }
    for (const SettingEntry &e : m_entries)
        add(m_root, e);
    return changes;
}

bool SettingUpdateThreadManager::keepUnstored(bool last, QDeadlineTimer deadline)
{
    // A keep under way may wait on a slow disk: the end's waits for it until its deadline only,
    // and the keeper's (only the end's can be under way then) for a while, then tries again.
    if (!m_keepMutex.tryLock(last ? int(qBound<qint64>(0, deadline.remainingTime(), endKeepWaitMs)) : passKeepWaitMs)) {
        if (!last) {
            keepSoon();
            return false;
        }
        const QString waits = Thread::waitsUnderWay().join(QStringLiteral("; "));
        QMutexLocker status(&m_keepStatusMutex);
        m_keepFailure = QStringLiteral("a keep under way still waits on %1")
                            .arg(waits.isEmpty() ? QStringLiteral("the disk") : waits);
        return false;
    }
    const auto unlock = qScopeGuard([this] {
        m_keepMutex.unlock();
        tellUnstored();
    });
    QString failure;
    {
        QMutexLocker status(&m_keepStatusMutex);
        if (m_unstoredFile.isEmpty())
            return false;
        failure = m_keepFailure;
        // Once the end has begun, only its own keep writes.
        if (m_keepFinal && !last)
            return failure.isEmpty();
    }
    if (m_keepEnded)
        return failure.isEmpty();
    QList<std::pair<UnstoredSettings::Change, quint64>> changes;
    {
        QMutexLocker lock(&m_listMutex);
        // The end has dropped the entries: what the file holds stays.
        if (m_shutdown)
            return failure.isEmpty();
        changes = unstoredChanges();
    }
    m_keepEnded = last;
    // What is new since the last write goes over what the file holds; what this process put there
    // before stays as another process left it (its later change of the key), and goes back only if
    // the file lost it; what the database took goes, unless another process changed it since.
    UnstoredSettings::Merge merge;
    QSet<QString> current;
    for (const auto &[change, sequence] : qAsConst(changes)) {
        const QString key = keyOf(change);
        current.insert(key);
        const auto put = m_put.constFind(key);
        if (put == m_put.constEnd() || put->sequence != sequence)
            merge.put << change;
        else if (!put->overtaken)
            merge.ensure << change;
    }
    for (auto put = m_put.cbegin(); put != m_put.cend(); ++put) {
        if (!current.contains(put.key()))
            merge.drop << put->change;
    }
    // Nothing of this process's in the file, nothing to put there.
    if (merge.put.isEmpty() && merge.ensure.isEmpty() && merge.drop.isEmpty() && failure.isEmpty() && m_put.isEmpty())
        return true;
    QList<UnstoredSettings::Change> onDisk;
    QString error;
    QStringList aside;
    const bool kept = UnstoredSettings::merge(m_unstoredFile, merge, &onDisk, &error, &aside, deadline);
    if (kept) {
        QHash<QString, Put> put;
        for (const auto &[change, sequence] : qAsConst(changes)) {
            const QString key = keyOf(change);
            // The disk decides: a change counts as kept only as the file holds it.
            bool held = false;
            bool other = false;
            for (const UnstoredSettings::Change &there : qAsConst(onDisk)) {
                if (UnstoredSettings::sameKey(there, change)) {
                    held = true;
                    other = !UnstoredSettings::sameChange(there, change);
                }
            }
            if (held)
                put.insert(key, {change, sequence, other});
        }
        m_put = put;
        if (!failure.isEmpty())
            qCInfo(lcLibrary).noquote() << "Unstored settings: kept on this computer again in" << m_unstoredFile;
    } else if (error != failure) {
        qCWarning(lcLibrary).noquote() << "Unstored settings: cannot keep the settings not stored yet in"
                                       << m_unstoredFile << ":" << error;
    }
    QMutexLocker status(&m_keepStatusMutex);
    m_setAside << aside;
    m_keepFailure = kept ? QString() : error;
    if (kept) {
        m_keptStatus.clear();
        for (auto put = m_put.cbegin(); put != m_put.cend(); ++put)
            m_keptStatus.insert(put.key(), put->sequence);
    }
    return kept;
}

void SettingUpdateThreadManager::tellUnstored()
{
    const Unstored now = unstored();
    {
        QMutexLocker status(&m_keepStatusMutex);
        if (m_unstoredTold && now.count == m_toldUnstored.count && now.keptCount == m_toldUnstored.keptCount
            && now.kept == m_toldUnstored.kept && now.failure == m_toldUnstored.failure)
            return;
        m_unstoredTold = true;
        m_toldUnstored = now;
    }
    emit unstoredChanged();
}

void SettingUpdateThreadManager::keepSoon()
{
    requestKeep();
}

quint64 SettingUpdateThreadManager::requestKeep(int afterMs)
{
    QMutexLocker status(&m_keepStatusMutex);
    if (m_unstoredFile.isEmpty() || m_keeperClosed)
        return 0;
    // A keeper under way takes what changed meanwhile in one more write; one that waits to try
    // again tries now. A keep asked for later waits for that, unless one is asked for now.
    const auto now = std::chrono::steady_clock::now();
    const bool waiting = m_keepServed < m_keepRequests;
    if (afterMs <= 0)
        m_keepNotBefore = now;
    else if (!waiting || m_keepNotBefore > now)
        m_keepNotBefore = std::max(m_keepNotBefore, now + std::chrono::milliseconds(afterMs));
    const quint64 request = ++m_keepRequests;
    if (m_keeperRunning) {
        m_keeperChanged.wakeAll();
        return request;
    }
    if (m_keeper.joinable())
        m_keeper.join();
    m_keeperRunning = true;
    m_keeper = std::thread([this] {
        QMutexLocker status(&m_keepStatusMutex);
        while (m_keepServed < m_keepRequests && !m_keeperClosed) {
            const auto wait = m_keepNotBefore - std::chrono::steady_clock::now();
            if (wait > std::chrono::milliseconds(0)) {
                m_keeperChanged.wait(&m_keepStatusMutex,
                    QDeadlineTimer(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count() + 1));
                continue;
            }
            const quint64 serving = m_keepRequests;
            status.unlock();
            const bool kept = keepUnstored();
            status.relock();
            m_keepServed = serving;
            m_keeperChanged.wakeAll();
            // The file did not take them (a full or read-only disk, another process's lock): tried
            // again in a while, no other change needed, until it does or the end comes.
            if (!kept && m_keepServed == m_keepRequests && !m_keeperClosed) {
                m_keeperChanged.wait(&m_keepStatusMutex, keepRetryMs);
                if (m_keepServed == m_keepRequests)
                    ++m_keepRequests;
            }
        }
        m_keeperRunning = false;
        m_keeperChanged.wakeAll();
    });
    return request;
}

void SettingUpdateThreadManager::keepBeforeSending()
{
    {
        // The changes the database is asked for first are kept after it had its moment.
        QMutexLocker status(&m_keepStatusMutex);
        if (m_keepNotBefore > std::chrono::steady_clock::now())
            return;
    }
    keepAndWait();
}

void SettingUpdateThreadManager::keepAndWait()
{
    const quint64 request = requestKeep();
    if (request == 0)
        return;
    const QDeadlineTimer deadline(passKeepWaitMs);
    QMutexLocker status(&m_keepStatusMutex);
    while (m_keepServed < request && !m_keeperClosed) {
        if (!m_keeperChanged.wait(&m_keepStatusMutex, deadline))
            return;
    }
}

bool SettingUpdateThreadManager::keeperEnded()
{
    QMutexLocker status(&m_keepStatusMutex);
    if (m_keeperRunning)
        return false;
    if (m_keeper.joinable()) {
        status.unlock();
        m_keeper.join();
    }
    return true;
}

SettingUpdateThreadManager::Unstored SettingUpdateThreadManager::unstored()
{
    Unstored unstored;
    QList<std::pair<UnstoredSettings::Change, quint64>> changes;
    {
        QMutexLocker lock(&m_listMutex);
        changes = unstoredChanges(&unstored.byClose);
    }
    unstored.count = changes.size();
    QMutexLocker status(&m_keepStatusMutex);
    // Set once, before init.
    const bool file = !m_unstoredFile.isEmpty();
    for (const auto &[change, sequence] : qAsConst(changes)) {
        const auto kept = m_keptStatus.constFind(keyOf(change));
        if (file && kept != m_keptStatus.constEnd() && kept.value() == sequence)
            ++unstored.keptCount;
    }
    unstored.failure = file ? m_keepFailure : QStringLiteral("no file keeps them");
    unstored.kept = file && m_keepFailure.isEmpty() && unstored.keptCount == unstored.count;
    return unstored;
}

void SettingUpdateThreadManager::shutdown()
{
    // One deadline for the keep under way and the end's own, lock and all.
    const QDeadlineTimer deadline(endKeepWaitMs);
    bool keeperLeft = false;
    {
        QMutexLocker status(&m_keepStatusMutex);
        m_keeperClosed = true;
        m_keepFinal = true;
        m_keeperChanged.wakeAll();
        while (m_keeperRunning) {
            if (!m_keeperChanged.wait(&m_keepStatusMutex, deadline))
                break;
        }
        keeperLeft = m_keeperRunning;
    }
    if (!keeperLeft)
        keeperEnded();
    keepUnstored(true, deadline);
    // Only what the file does not hold is lost; what a load brought and nobody changed is the
    // database's.
    const Unstored left = unstored();
    QMutexLocker lock(&m_listMutex);
    if (left.keptCount < left.count) {
        QMutexLocker status(&m_keepStatusMutex);
        for (const auto &[change, sequence] : unstoredChanges()) {
            if (m_keptStatus.value(keyOf(change)) != sequence)
                qCWarning(lcLibrary) << "shutdown: entry was still to be updated:" << change.key << " - did you flush?";
        }
        if (!left.failure.isEmpty())
            qCWarning(lcLibrary).noquote() << "shutdown:" << left.count - left.keptCount
                                           << "settings not stored yet are not kept on this computer:" << left.failure;
    }
    if (left.keptCount > 0)
        qCInfo(lcLibrary).noquote() << "shutdown:" << left.keptCount << "settings not stored yet are kept in"
                                    << m_unstoredFile << "until the settings database takes them";
    m_entries.clear();
    m_leftByRoots.clear();
    m_shutdown = true;
}

bool SettingUpdateThreadManager::finish(int milliseconds)
{
    quit();
    const Thread::WaitNote note(QStringLiteral("the settings database (the settings store's last write)"));
    bool ended = wait(QDeadlineTimer(milliseconds));
    if (!ended) {
        // Its pass waits on a server that does not answer: the wait is cut short, and the pass
        // makes no other statement. A connect under way cannot be cut short: it takes its
        // time-out, which the program's end does not wait out.
        const bool closing = Database::Connection::closing();
        const int cut = Database::Connection::interruptWaits(this);
        if (cut > 0)
            qCWarning(lcLibrary) << "SettingUpdateThreadManager: the store's thread still waits on the database after"
                                 << milliseconds << "ms; its wait is cut short";
        else
            qCWarning(lcLibrary) << "SettingUpdateThreadManager: the store's thread still waits on the database after"
                                 << milliseconds << "ms, in a connect or a step no wait of which can be cut short"
                                 << (closing ? "; the program ends without it" : "");
        const int again = closing ? qMin(milliseconds, closingFinishMs)
                                  : milliseconds + Database::Connection::connectTimeoutSeconds * 1000;
        ended = wait(QDeadlineTimer(again));
        if (!ended)
            qCWarning(lcLibrary) << "SettingUpdateThreadManager: the store's thread did not end; it ends by itself";
    }
    if (!keeperEnded()) {
        qCWarning(lcLibrary) << "SettingUpdateThreadManager: a keep of the settings not stored yet still waits on the "
                                "disk; it ends by itself";
        // Nobody joins it: the object is left to it.
        QMutexLocker status(&m_keepStatusMutex);
        if (m_keeper.joinable())
            m_keeper.detach();
        return false;
    }
    return ended;
}

void SettingUpdateThreadManager::pass()
{
    {
        QMutexLocker lock(&m_passMutex);
        ++m_passesBegun;
    }
    const auto ended = qScopeGuard([this] {
        QMutexLocker lock(&m_passMutex);
        ++m_passesEnded;
        m_passEnded.wakeAll();
    });
    QMutexLocker passLock(&m_passLock);
    // What this pass is to write is on this computer first, in case the database never takes it
    // (a disk that takes long holds the pass up for a while only).
    keepBeforeSending();
    QList<std::pair<QString, QList<SettingEntry>>> left;
    bool load = false;
    bool write = true;
    bool pending = false;
    // From here a change waits for this pass.
    beginPass();
    {
        QMutexLocker lock(&m_listMutex);
        if (m_shutdown) {
            lock.unlock();
            endWriting(true);
            return;
        }
        // Copied: they stay in the list, and in the file, until they are written.
        left = m_leftByRoots;
        load = m_needsLoad;
        // Set before the load came: written once the load has answered, as they are newer.
        write = !load || !m_entries.isEmpty();
        pending = !unstoredChanges().isEmpty();
    }
    // The user's changes are to be written: a database that keeps the pass waiting is told of
    // while it waits.
    if (pending)
        beginWriting();
    prepareConnection();
    QList<std::pair<QString, QList<SettingEntry>>> unwritten;
    for (auto &[root, entries] : left) {
        QList<bool> deleted;
        writeEntries(root, entries, deleted);
        QList<SettingEntry> still;
        for (int i = 0; i < entries.size(); ++i) {
            const SettingEntry &e = entries.at(i);
            if (e.removed ? !deleted.at(i) : (e.needsUpdate || e.valueId == -1))
                still.append(e);
        }
        if (!still.isEmpty())
            unwritten.append({root, still});
    }
    // What was written goes from the list, unless it changed meanwhile; the rest is tried again
    // by the next pass rather than lost.
    if (!left.isEmpty()) {
        QMutexLocker lock(&m_listMutex);
        for (const auto &[root, entries] : qAsConst(left)) {
            for (auto &[other, held] : m_leftByRoots) {
                if (other != root)
                    continue;
                for (const SettingEntry &e : entries) {
                    bool still = false;
                    for (const auto &[unwrittenRoot, unwrittenEntries] : qAsConst(unwritten)) {
                        for (const SettingEntry &u : unwrittenEntries)
                            still = still || (unwrittenRoot == root && u.key == e.key && u.change == e.change);
                    }
                    if (still)
                        continue;
                    for (int k = 0; k < held.size(); ++k) {
                        if (held.at(k).key == e.key && held.at(k).change == e.change) {
                            held.removeAt(k);
                            break;
                        }
                    }
                }
            }
        }
        m_leftByRoots.erase(
            std::remove_if(m_leftByRoots.begin(), m_leftByRoots.end(),
                [](const std::pair<QString, QList<SettingEntry>> &one) { return one.second.isEmpty(); }),
            m_leftByRoots.end());
    }
    if (load)
        loadPass();
    bool loaded = true;
    {
        QMutexLocker lock(&m_listMutex);
        loaded = !m_needsLoad;
    }
    const bool written = write && loaded ? writePass() : !write;
    endWriting(unwritten.isEmpty() && loaded && written);
    keepAndWait();
}

bool SettingUpdateThreadManager::storing()
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return m_stored;
}

void SettingUpdateThreadManager::beginPass()
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_passUnderWay = true;
    // It takes every change made before it.
    m_changedSince = false;
    m_passSoonAsked = false;
}

void SettingUpdateThreadManager::beginWriting()
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    startWatch();
}

void SettingUpdateThreadManager::startWatch()
{
    // Watched already since a change came: from then.
    if (m_writing)
        return;
    if (!m_writeWatch.joinable() && !m_writeWatchEnded)
        m_writeWatch = std::thread([this] { watchWrites(); });
    m_writing = true;
    ++m_writes;
    m_writeBegun = m_writeClock.now();
    m_writeChanged.notify_all();
}

void SettingUpdateThreadManager::watchChange(bool byClose)
{
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        // The close's own changes wait for the pass it asks for once it has made them all; a pass
        // under way that is not watched (it writes back what a load brought, or loads) holds them
        // up as long as it waits on the server.
        if (byClose) {
            if (m_passUnderWay)
                startWatch();
            return;
        }
        // The user's: watched from the change until a pass begun after it has written it.
        if (!m_changedSince) {
            m_changedSince = true;
            m_changedAt = m_writeClock.now();
        }
        startWatch();
    }
    // Watched from now: a pass comes for it soon, whatever the timer's interval; one asked for
    // already and not begun takes it too.
    if (m_passSoonAsked.exchange(true))
        return;
    QMutexLocker lock(&m_workerMutex);
    // By the slot's name: a functor would be freed by whichever thread lets go of it last,
    // through Qt's own count, which ThreadSanitizer does not see.
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, "passSoon", Qt::QueuedConnection, Q_ARG(int, changeWriteMs));
    else
        m_passSoonAsked = false;
}

void SettingUpdateThreadManager::endWriting(bool written)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    // A pass that had none of the user's changes to write, and for which none waited, left none
    // unwritten.
    bool stored = !m_writing || written;
    m_passUnderWay = false;
    if (m_changedSince) {
        // Changes made while it ran wait for the next pass, watched from the first of them: they
        // are not stored until it has written them.
        stored = stored && m_stored;
        m_writing = true;
        m_writeBegun = m_changedAt;
        ++m_writes;
    } else {
        m_writing = false;
    }
    m_writeChanged.notify_all();
    if (stored != m_stored) {
        m_stored = stored;
        emit storingChanged(stored);
    }
}

void SettingUpdateThreadManager::setWatchClock(const Thread::WatchClock &clock)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_writeClock = clock;
    m_writeChanged.notify_all();
}

void SettingUpdateThreadManager::watchWrites()
{
    std::unique_lock<std::mutex> lock(m_writeMutex);
    while (!m_writeWatchEnded) {
        if (!m_writing) {
            m_writeChanged.wait(lock);
            continue;
        }
        const quint64 write = m_writes;
        const auto over = [this, write] { return m_writeWatchEnded || !m_writing || m_writes != write; };
        if (m_writeClock.waitUntil(
                m_writeChanged, lock, m_writeBegun + std::chrono::milliseconds(storingNoticeMs), over))
            continue;
        // Still waiting on the server: told now, not when the statement's time-out comes.
        if (m_stored) {
            m_stored = false;
            emit storingChanged(false);
        }
        m_writeChanged.wait(lock, over);
    }
}

void SettingUpdateThreadManager::loadPass()
{
    QString root;
    {
        QMutexLocker lock(&m_listMutex);
        root = m_root;
    }
    QList<SettingEntry> loaded;
    const int userId = settingsUserID(root);
    QList<QueryRow> rows;
    // Without the user's id or the rows the load is tried again by the next pass.
    const bool answered = Database::Util::isValidDatabaseID(userId)
        && Database::Util::runQuery(
            QStringLiteral("SELECT value_id, key_id, setting_value FROM settings.settings_values WHERE( user_id=? )"),
            gSettings, {userId}, [&rows](QSqlQuery &query) {
                while (query.next())
                    rows.append({query.value(0), query.value(1), query.value(2)});
            });
    if (answered) {
        for (const QueryRow &row : qAsConst(rows)) {
            const SettingEntry e = settingEntryFromRow(row, settingsKeyText);
            if (e.value.isValid())
                loaded.append(e);
            else
                qCWarning(lcLibrary) << "Qorm::Setting: skipping invalid setting value for key:" << e.key;
        }
    }
    bool arrived = false;
    {
        // What was set or removed while the rows came is newer than they are.
        QMutexLocker lock(&m_listMutex);
        if (!m_shutdown && m_root == root) {
            for (const SettingEntry &e : qAsConst(loaded)) {
                if (!entry(e.key))
                    m_entries.append(e);
            }
            if (answered) {
                m_needsLoad = false;
                arrived = true;
            }
        }
    }
    if (arrived)
        emit rootLoaded();
    QMutexLocker lock(&m_waitMutex);
    m_loadDone = true;
    m_loaded.wakeAll();
}

bool SettingUpdateThreadManager::hasLoaded()
{
    QMutexLocker lock(&m_listMutex);
    return !m_needsLoad;
}

bool SettingUpdateThreadManager::writePass()
{
    QString root;
    QList<SettingEntry> pending;
    {
        QMutexLocker lock(&m_listMutex);
        root = m_root;
        for (const SettingEntry &e : qAsConst(m_entries)) {
            if (e.removed || e.valueId == -1 || e.needsUpdate)
                pending.append(e);
        }
    }
    if (pending.isEmpty())
        return true;
    QList<bool> deleted;
    writeEntries(root, pending, deleted);
    bool stored = true;
    for (int i = 0; i < pending.size(); ++i) {
        const SettingEntry &e = pending.at(i);
        if (e.removed ? !deleted.at(i) : (e.needsUpdate || e.valueId == -1))
            stored = false;
    }

    QMutexLocker lock(&m_listMutex);
    if (m_shutdown || m_root != root)
        return stored;
    for (int i = 0; i < pending.size(); ++i) {
        const SettingEntry &written = pending.at(i);
        for (int k = 0; k < m_entries.size(); ++k) {
            SettingEntry &e = m_entries[k];
            if (e.key != written.key)
                continue;
            // The ids hold whatever happened since; the marks only when nothing did.
            if (e.keyId == -1)
                e.keyId = written.keyId;
            if (e.valueId == -1 && !deleted.at(i))
                e.valueId = written.valueId;
            if (e.change == written.change) {
                if (deleted.at(i))
                    m_entries.removeAt(k);
                else
                    e.needsUpdate = written.needsUpdate;
            } else if (deleted.at(i)) {
                // Its row is gone: a later set writes a new one.
                e.valueId = -1;
            }
            break;
        }
    }
    return stored;
}

void SettingUpdateThreadManager::writeEntries(const QString &root, QList<SettingEntry> &entries, QList<bool> &deleted)
{
    deleted = QList<bool>();
    for (int i = 0; i < entries.size(); ++i)
        deleted.append(false);
    const int userId = settingsUserID(root);
    // Without the user's id nothing can be written: every entry stays as it is.
    if (!Database::Util::isValidDatabaseID(userId))
        return;
    for (int i = 0; i < entries.size(); ++i) {
        SettingEntry &e = entries[i];
        if (!e.removed && e.valueId != -1 && !e.needsUpdate)
            continue;
        if (!Database::Util::isValidDatabaseID(e.keyId))
            e.keyId = settingsKeyID(e.key);
        // Without the key's id the entry waits, still marked, for a later pass.
        if (!Database::Util::isValidDatabaseID(e.keyId))
            continue;

        if (e.removed) {
            // Kept until the row is gone, so that a failed delete is tried again.
            deleted[i] = Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM settings.settings_values WHERE( user_id=? AND key_id=? )"), gSettings,
                {userId, e.keyId});
            continue;
        }

        e.needsUpdate = false;
        const QByteArray data = qVariantToData(e.value);
        if (e.valueId == -1)
            e.valueId = querySingleInt(
                QStringLiteral("SELECT value_id FROM settings.settings_values WHERE( user_id=? AND key_id=? )"),
                gSettings, {userId, e.keyId});
        if (e.valueId == -1) {
            int id = -1;
            if (Database::Util::executeInsertQuery(
                    QStringLiteral("INSERT INTO settings.settings_values ( user_id, key_id, setting_value ) "
                                   "VALUES( ?, ?, ? )"),
                    gSettings, {userId, e.keyId, data}, &id)
                && Database::Util::isValidDatabaseID(id))
                e.valueId = id;
            else
                qCWarning(lcLibrary) << "Qorm::Setting: Update error";
        } else if (Database::Util::executeUpdateQuery(
                       QStringLiteral("UPDATE settings.settings_values SET setting_value=? WHERE( value_id=? )"),
                       gSettings, {data, e.valueId})
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Qorm::Setting: Update error";
            // Written again by the next pass rather than lost.
            e.needsUpdate = true;
        }
    }
}

} // namespace Qorm
