#include "database/settings/SettingsStore.h"
#include "LibraryLogging.h"

#include "database/settings/SettingUpdateThread.h"

#include <QDebug>

namespace Qorm {

SettingsStore::SettingsStore(int intervalMs)
    : m_manager(new SettingUpdateThreadManager(intervalMs))
{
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
    m_manager->init(root);
}

void SettingsStore::set(const QString &root, const QString &key, const QVariant &value)
{
    m_manager->set(root, key, value);
}

QVariant SettingsStore::get(const QString &root, const QString &key)
{
    return m_manager->get(root, key);
}

void SettingsStore::remove(const QString &root, const QString &key)
{
    m_manager->remove(root, key);
}

QList<Settings::Key> SettingsStore::keys(const QString &path)
{
    return m_manager->keys(path);
}

void SettingsStore::flush()
{
    m_manager->update();
}

void SettingsStore::clear(const QString &root)
{
    m_manager->remove(root, QString());
}

void SettingsStore::shutdown()
{
    m_manager->shutdown();
    delete m_manager;
    m_manager = nullptr;
}

} // namespace Qorm
