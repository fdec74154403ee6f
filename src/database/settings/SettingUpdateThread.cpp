#include "database/settings/SettingUpdateThread.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/settings/SettingValue.h"
#include "database/settings/SettingsIds.h"
#include "util/thread/ThreadSanitizer.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QScopeGuard>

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
}

void SettingUpdateThreadImpl::onTimeout()
{
    if (m_manager)
        m_manager->pass();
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
    QMutexLocker lock(&m_listMutex);
    SettingEntry *e = entry(key);
    if (!e) {
        m_entries.append(SettingEntry());
        e = &m_entries.last();
        e->key = key;
    }
    e->needsUpdate = true;
    e->value = value;
    e->removed = false;
    e->change = ++m_changes;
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
    for (SettingEntry &e : m_entries) {
        if (e.key == key || (!below.isEmpty() && e.key.startsWith(below))) {
            e.removed = true;
            e.change = ++m_changes;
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
        m_entries.append(e);
    }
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
    m_unstoredFile = path;
    m_keptBytes = UnstoredSettings::fileBytes({});
    QMutexLocker status(&m_keepStatusMutex);
    m_keptStatus = m_keptBytes;
}

void SettingUpdateThreadManager::takeKept(const QString &root)
{
    QList<UnstoredSettings::Change> kept;
    {
        QMutexLocker keepLock(&m_keepMutex);
        if (m_unstoredFile.isEmpty() || m_keepTaken)
            return;
        m_keepTaken = true;
        kept = UnstoredSettings::read(m_unstoredFile);
        m_keptBytes = UnstoredSettings::fileBytes(kept);
        QMutexLocker status(&m_keepStatusMutex);
        m_keptStatus = m_keptBytes;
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

QList<UnstoredSettings::Change> SettingUpdateThreadManager::unstoredChanges() const
{
    QList<UnstoredSettings::Change> changes;
    const auto add = [&changes](const QString &root, const SettingEntry &e) {
        // What a load brought and no one changed is the database's already.
        if (e.change == 0 || (!e.removed && !e.needsUpdate && e.valueId != -1))
            return;
        changes.append({root, e.key, e.removed, e.removed ? QVariant() : e.value});
    };
    for (const auto &[root, entries] : m_leftByRoots) {
        for (const SettingEntry &e : entries)
            add(root, e);
    }
    for (const SettingEntry &e : m_entries)
        add(m_root, e);
    return changes;
}

bool SettingUpdateThreadManager::keepUnstored(bool last)
{
    QMutexLocker keepLock(&m_keepMutex);
    if (m_unstoredFile.isEmpty())
        return false;
    if (m_keepEnded) {
        QMutexLocker status(&m_keepStatusMutex);
        return m_keepFailure.isEmpty();
    }
    QList<UnstoredSettings::Change> changes;
    {
        QMutexLocker lock(&m_listMutex);
        changes = unstoredChanges();
    }
    m_keepEnded = last;
    QString failure;
    {
        QMutexLocker status(&m_keepStatusMutex);
        failure = m_keepFailure;
    }
    const QByteArray bytes = UnstoredSettings::fileBytes(changes);
    if (bytes == m_keptBytes && failure.isEmpty())
        return true;
    QString error;
    const bool kept = UnstoredSettings::keep(m_unstoredFile, changes, &error);
    if (kept) {
        m_keptBytes = bytes;
        if (!failure.isEmpty())
            qCInfo(lcLibrary).noquote() << "Unstored settings: kept on this computer again in" << m_unstoredFile;
    } else if (error != failure) {
        qCWarning(lcLibrary).noquote() << "Unstored settings: cannot keep the settings not stored yet in"
                                       << m_unstoredFile << ":" << error;
    }
    QMutexLocker status(&m_keepStatusMutex);
    m_keepFailure = kept ? QString() : error;
    m_keptStatus = m_keptBytes;
    return kept;
}

void SettingUpdateThreadManager::keepSoon()
{
    QMutexLocker status(&m_keepStatusMutex);
    if (m_unstoredFile.isEmpty() || m_keeperRunning)
        return;
    if (m_keeper.joinable())
        m_keeper.join();
    m_keeperRunning = true;
    m_keeper = std::thread([this] {
        keepUnstored();
        QMutexLocker ended(&m_keepStatusMutex);
        m_keeperRunning = false;
    });
}

SettingUpdateThreadManager::Unstored SettingUpdateThreadManager::unstored()
{
    Unstored unstored;
    QList<UnstoredSettings::Change> changes;
    {
        QMutexLocker lock(&m_listMutex);
        changes = unstoredChanges();
    }
    unstored.count = changes.size();
    const QByteArray bytes = UnstoredSettings::fileBytes(changes);
    QMutexLocker status(&m_keepStatusMutex);
    // Set once, before init.
    const bool file = !m_unstoredFile.isEmpty();
    unstored.failure = file ? m_keepFailure : QStringLiteral("no file keeps them");
    unstored.kept = file && m_keepFailure.isEmpty() && bytes == m_keptStatus;
    return unstored;
}

void SettingUpdateThreadManager::shutdown()
{
    {
        QMutexLocker status(&m_keepStatusMutex);
        if (m_keeper.joinable()) {
            status.unlock();
            m_keeper.join();
        }
    }
    const bool kept = keepUnstored(true);
    QMutexLocker lock(&m_listMutex);
    int keptCount = 0;
    for (const SettingEntry &e : qAsConst(m_entries)) {
        if (!e.needsUpdate && !e.removed)
            continue;
        if (kept && e.change != 0)
            ++keptCount;
        else
            qCWarning(lcLibrary) << "shutdown: entry was still to be updated:" << e.key << " - did you flush?";
    }
    if (keptCount > 0)
        qCInfo(lcLibrary).noquote() << "shutdown:" << keptCount << "settings not stored yet are kept in"
                                    << m_unstoredFile << "until the settings database takes them";
    m_entries.clear();
    m_leftByRoots.clear();
    m_shutdown = true;
}

bool SettingUpdateThreadManager::finish(int milliseconds)
{
    quit();
    if (wait(QDeadlineTimer(milliseconds)))
        return true;
    // Its pass waits on a server that does not answer: the wait is cut short, and the pass makes
    // no other statement. A connect under way cannot be cut short: it takes its time-out, which
    // the program's end does not wait out.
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
    if (wait(QDeadlineTimer(again)))
        return true;
    qCWarning(lcLibrary) << "SettingUpdateThreadManager: the store's thread did not end; it ends by itself";
    return false;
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
    // While the database takes nothing, what this pass is to write is kept on this computer first,
    // in case it never does.
    if (!m_stored || !hasLoaded())
        keepUnstored();
    QList<std::pair<QString, QList<SettingEntry>>> left;
    bool load = false;
    bool write = true;
    {
        QMutexLocker lock(&m_listMutex);
        if (m_shutdown)
            return;
        left.swap(m_leftByRoots);
        load = m_needsLoad;
        // Set before the load came: written once the load has answered, as they are newer.
        write = !load || !m_entries.isEmpty();
    }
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
    // Tried again by the next pass rather than lost.
    if (!unwritten.isEmpty()) {
        QMutexLocker lock(&m_listMutex);
        if (!m_shutdown)
            m_leftByRoots = unwritten + m_leftByRoots;
    }
    if (load)
        loadPass();
    bool loaded = true;
    {
        QMutexLocker lock(&m_listMutex);
        loaded = !m_needsLoad;
    }
    if (write && loaded)
        writePass();
    keepUnstored();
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

void SettingUpdateThreadManager::writePass()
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
        return;
    QList<bool> deleted;
    writeEntries(root, pending, deleted);
    bool stored = true;
    for (int i = 0; i < pending.size(); ++i) {
        const SettingEntry &e = pending.at(i);
        if (e.removed ? !deleted.at(i) : (e.needsUpdate || e.valueId == -1))
            stored = false;
    }
    if (stored != m_stored) {
        m_stored = stored;
        emit storingChanged(stored);
    }

    QMutexLocker lock(&m_listMutex);
    if (m_shutdown || m_root != root)
        return;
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
