#pragma once

#include "interchange/devices/VolumeSource.h"
#include "util/files/MountTable.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QVariantMap>

class QDBusPendingCallWatcher;
class QSocketNotifier;

// What an object of the UDisks2 object manager offers: its interfaces and their properties.
using UDisksInterfaces = QMap<QString, QVariantMap>;
using UDisksObjects = QMap<QDBusObjectPath, UDisksInterfaces>;

// The volumes of a Linux system: block-device mounts of the kernel's mount table whose disk is
// removable or hotplugged (USB, FireWire, memory cards). The kernel marks the open table with an
// exceptional condition on every mount and unmount. Where udisks2 answers on the bus, its drives
// tell which disks are removable, kept up to date from its object manager's signals without
// waiting on the bus; until it has answered, and without it, sysfs tells.
class LinuxVolumeSource : public VolumeSource
{
    Q_OBJECT

public:
    explicit LinuxVolumeSource(const QString &mountTablePath = MountTable::defaultPath(),
        const QString &sysfsRoot = QStringLiteral("/sys"), const QDBusConnection &bus = QDBusConnection::systemBus(),
        QObject *parent = nullptr);
    ~LinuxVolumeSource() override;

    QList<Volume> volumes() override;

    // Whether the block device of those numbers is on a removable or hotplugged disk.
    static bool isRemovableBlockDevice(const QString &sysfsRoot, int major, int minor);
    // Whether udisks2 has answered: its drives decide from then on.
    bool usesUDisks() const { return m_udisksAnswered; }
    // udisks2's answer to GetManagedObjects, as the bus delivers it demarshalled; the fuzz target
    // hands its objects in here.
    void takeManagedObjects(const UDisksObjects &objects);

private slots:
    void onManagedObjects(QDBusPendingCallWatcher *watcher);
    void onInterfacesAdded(const QDBusObjectPath &path, const UDisksInterfaces &interfaces);
    void onInterfacesRemoved(const QDBusObjectPath &path, const QStringList &interfaces);

private:
    void onTableChanged();
    bool udisksRemovable(int major, int minor) const;

    QString m_tablePath;
    QString m_sysfsRoot;
    QFile m_table;
    QSocketNotifier *m_notifier = nullptr;
    QDBusConnection m_bus;
    bool m_udisksAnswered = false;
    UDisksObjects m_udisks;
};
