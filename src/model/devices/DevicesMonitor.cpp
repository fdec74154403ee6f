/*
 * Keeps the device list in step with its two signals: a device is in the list when its addition is
 * announced and out of it when its removal is. Lookups walk the list in order and compare root
 * folders.
 */
#include "model/devices/DevicesMonitor.h"

#include "LibraryLogging.h"
#include "model/devices/Device.h"

DevicesMonitor::DevicesMonitor() = default;

DevicesMonitor::~DevicesMonitor()
{
    qDeleteAll(m_devices);
}

DevicesMonitor *DevicesMonitor::instance()
{
    static DevicesMonitor *monitor = new DevicesMonitor;
    return monitor;
}

Device *DevicesMonitor::deviceContainingAbsolutePath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    for (Device *device : m_devices) {
        const QDir root = device->rootDir();
        // The text prefix alone would let the root /media/A claim /media/AB/x; the relative path
        // ../AB/x starts with two dots and rules it out.
        if (path.startsWith(root.absolutePath()) && !root.relativeFilePath(path).startsWith(QLatin1String(".."))) {
            qCDebug(lcLibrary) << "...matched" << device->userName();
            return device;
        }
    }
    return nullptr;
}

Device *DevicesMonitor::deviceWithRootDir(const QDir &dir) const
{
    for (Device *device : m_devices) {
        // QDir equality also compares filters and sorting, so a dir with other settings than the
        // root's does not match.
        if (device->rootDir() == dir)
            return device;
    }
    return nullptr;
}

bool DevicesMonitor::dirIsDeviceRoot(const QDir &dir) const
{
    return deviceWithRootDir(dir) != nullptr;
}

bool DevicesMonitor::checkForDevice(const QDir &dir) const
{
    return dirIsDeviceRoot(dir);
}

void DevicesMonitor::addDevice(Device *device)
{
    qCDebug(lcLibrary) << "device added" << device->userName();
    m_devices.append(device);
    emit deviceAdded(device);
}

void DevicesMonitor::removeDevice(Device *device)
{
    qCDebug(lcLibrary) << "device removed" << device->userName();
    // Off the list before the signal, so a slot that asks devices() no longer finds it, while the
    // pointer still works until the delete.
    m_devices.removeAll(device);
    emit deviceRemoved(device);
    delete device;
}

void DevicesMonitor::addVirtualDevice(const QString &path)
{
    auto *device = new Device(QDir(path));
    device->setUserName(QDir::toNativeSeparators(path));
    addDevice(device);
}
