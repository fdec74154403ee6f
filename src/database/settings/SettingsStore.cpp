#include "database/settings/SettingsStore.h"
#include "LibraryLogging.h"

#include "database/settings/SettingUpdateThread.h"

#include <QDebug>
#include <QList>

namespace Qorm {

SettingsStore::SettingsStore(int intervalMs, int passWaitMs)
    : m_manager(new SettingUpdateThreadManager(intervalMs, passWaitMs))
{
    // Told on the store's thread; the settings pass it on through their event loop.
    QObject::connect(
        m_manager, &SettingUpdateThreadManager::rootLoaded, m_manager, [] { announceLoaded(); }, Qt::DirectConnection);
}

SettingsStore::~SettingsStore()
{
    if (m_manager) {
        qCWarning(lcLibrary) << "Qorm::SettingsStore was deleted without being shutdown";
        delete m_manager;
    }
}

void SettingsStore::init(const QString &root)
{
    if (!isShutDown("init"))
        m_manager->init(root);
}

void SettingsStore::set(const QString &root, const QString &key, const QVariant &value)
{
    if (!isShutDown("set"))
        m_manager->set(root, key, value);
}

QVariant SettingsStore::get(const QString &root, const QString &key)
{
    if (isShutDown("get"))
        return QVariant();
    return m_manager->get(root, key);
}

void SettingsStore::remove(const QString &root, const QString &key)
{
    if (!isShutDown("remove"))
        m_manager->remove(root, key);
}

QList<Settings::Key> SettingsStore::keys(const QString &path)
{
    if (isShutDown("keys"))
        return {};
    return m_manager->keys(path);
}

void SettingsStore::flush()
{
    if (isShutDown("flush"))
        return;
    // At the end what the database does not take at once stays kept on this computer (or, where
    // the disk does not take it either, is lost at the end's deadline all the same): the close
    // does not wait on it.
    if (Database::Connection::closing())
        m_manager->update(closingWaitMs);
    else
        m_manager->update();
}

void SettingsStore::flushSoon()
{
    if (!isShutDown("flushSoon"))
        m_manager->requestPass();
}

void SettingsStore::clear(const QString &root)
{
    if (!isShutDown("clear"))
        m_manager->remove(root, QString());
}

void SettingsStore::shutdown()
{
    if (isShutDown("shutdown"))
        return;
    // Nobody hears of the writes after the end.
    QObject::disconnect(m_manager, &SettingUpdateThreadManager::storingChanged, nullptr, nullptr);
    QObject::disconnect(m_manager, &SettingUpdateThreadManager::unstoredChanged, nullptr, nullptr);
    QObject::disconnect(m_manager, &SettingUpdateThreadManager::rootLoaded, nullptr, nullptr);
    m_manager->shutdown();
    // A thread whose wait on a hung server could not be cut short is not waited for: the program
    // ends without it, and its object stays for it to finish with. At the end, with what is left
    // kept on this computer, the last flush gave the pass its moment already.
    const bool kept = m_manager->unstored().failure.isEmpty();
    if (m_manager->finish(Database::Connection::closing() && kept ? SettingUpdateThreadManager::closingFinishMs
                                                                  : SettingUpdateThreadManager::finishWaitMs)) {
        delete m_manager;
    } else {
        // Never freed: the thread may still use the object while the program's statics go.
        static auto *leftRunning = new QList<SettingUpdateThreadManager *>;
        leftRunning->append(m_manager);
    }
    m_manager = nullptr;
}

void SettingsStore::keepUnstoredIn(const QString &path)
{
    if (!isShutDown("keepUnstoredIn"))
        m_manager->keepUnstoredIn(path);
}

SettingUpdateThreadManager::Unstored SettingsStore::unstored() const
{
    if (!m_manager)
        return {};
    return m_manager->unstored();
}

void SettingsStore::keepSoon()
{
    if (!isShutDown("keepSoon"))
        m_manager->keepSoon();
}

void SettingsStore::setSendFirst(bool first)
{
    if (!isShutDown("setSendFirst"))
        m_manager->setSendFirst(first);
}

QStringList SettingsStore::unstoredSetAside() const
{
    return m_manager ? m_manager->setAside() : QStringList();
}

bool SettingsStore::loaded() const
{
    return m_manager && m_manager->hasLoaded();
}

QMetaObject::Connection SettingsStore::watchStoring(QObject *context, std::function<void(bool stored)> function)
{
    if (isShutDown("watchStoring") || !context || !function)
        return {};
    return QObject::connect(
        m_manager, &SettingUpdateThreadManager::storingChanged, context, std::move(function), Qt::QueuedConnection);
}

bool SettingsStore::storing() const
{
    return !m_manager || m_manager->storing();
}

void SettingsStore::setWatchClock(const Thread::WatchClock &clock)
{
    if (!isShutDown("setWatchClock"))
        m_manager->setWatchClock(clock);
}

QMetaObject::Connection SettingsStore::watchUnstored(QObject *context, std::function<void()> function)
{
    if (isShutDown("watchUnstored") || !context || !function)
        return {};
    return QObject::connect(
        m_manager, &SettingUpdateThreadManager::unstoredChanged, context, std::move(function), Qt::QueuedConnection);
}

bool SettingsStore::isShutDown(const char *call) const
{
    if (m_manager)
        return false;
    // Late callers (a flush at exit, a setting read while the program ends) are no fault.
    qCDebug(lcLibrary).noquote()
        << QStringLiteral("Qorm::SettingsStore::%1 after shutdown: nothing done").arg(QLatin1String(call));
    return true;
}

} // namespace Qorm
