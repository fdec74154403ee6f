/*
 * Keeps the list of devices in step with the mounted volumes, the folders named by the user and
 * the media behind them. A volume change runs refreshDrives, which compares removable roots with
 * those of the last run and probes new ones through addDeviceRoot and checkForDevice, while a
 * timed check drops devices that have become invalid. Both routes end in addDevice and
 * removeDevice, which combine or part cards and emit the signals. The GUI thread changes the list
 * under the mutex but reads it without, as it is the sole writer.
 */
#include "interchange/devices/DevicesMonitor.h"

#include "LibraryLogging.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceCheckTimer.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/LinuxVolumeSource.h"
#include "interchange/devices/VolumeSource.h"
#include "util/app/CommandLineParser.h"

#include <QFileInfo>
#include <QMutexLocker>

std::atomic<DevicesMonitor *> DevicesMonitor::s_instance {nullptr};

namespace {

// Registers the option as a side effect of static initialisation. The option's name comes from a
// function, so this does not depend on another static string being constructed first.
const bool optionAdded = [] {
    CommandLineParser::addOption(DevicesMonitor::fakeDevicesOption(), QStringLiteral("Paths to treat as devices"),
        QVariant::StringList, QStringList());
    return true;
}();

} // namespace

QString DevicesMonitor::fakeDevicesOption()
{
    return QStringLiteral("fakedevices");
}

DevicesMonitor::DevicesMonitor(VolumeSource *volumes, DeviceCheckTimer *checkTimer)
    : m_volumes(volumes ? volumes : new NoVolumeSource)
    , m_checkTimer(checkTimer ? checkTimer : new QtDeviceCheckTimer)
{
    Q_UNUSED(optionAdded);
    m_volumes->setParent(this);
    m_checkTimer->setParent(this);
    connect(m_checkTimer, &DeviceCheckTimer::timeout, this, &DevicesMonitor::onDeviceCheckTimeout);
    connect(m_volumes, &VolumeSource::changed, this, &DevicesMonitor::refreshDrives);
    m_checkTimer->start(CheckIntervalMs);
    // Called from the constructor, this runs this class's own version and not an override. Nobody
    // can be connected to the signals yet, so devices found here have to be read from devices().
    refreshDrives();
}

DevicesMonitor::~DevicesMonitor()
{
    DevicesMonitor *self = this;
    // Clears the shared pointer only if it points to this object, so a monitor made directly
    // leaves the shared one in place.
    s_instance.compare_exchange_strong(self, nullptr);
    QList<Device *> devices;
    {
        // The list is emptied under the lock before the devices are deleted, so another thread
        // finds no device rather than a deleted one.
        QMutexLocker locker(&m_listMutex);
        devices.swap(m_devices);
    }
    qDeleteAll(devices);
}

DevicesMonitor *DevicesMonitor::instance()
{
    if (DevicesMonitor *monitor = s_instance.load())
        return monitor;
    auto *monitor = new DevicesMonitor(new LinuxVolumeSource);
    // Stored before the fake devices are added, so a slot that calls instance() meanwhile gets
    // this monitor and does not make a second one.
    s_instance = monitor;
    monitor->init();
    monitor->addFakeDevices();
    return monitor;
}

DevicesMonitor *DevicesMonitor::existingInstance()
{
    return s_instance.load();
}

void DevicesMonitor::init() { }

void DevicesMonitor::refresh()
{
    refreshDrives();
}

void DevicesMonitor::refreshDrives()
{
    const QSet<QString> old = m_volumeRoots;
    QSet<QString> current;
    for (const VolumeSource::Volume &volume : m_volumes->volumes()) {
        if (!volume.removable || volume.rootPath.isEmpty())
            continue;
        // With old roots /a and /b and volumes /b and /c, /c is probed here and /a is removed
        // below. The test against current keeps a root listed twice from being probed twice.
        if (!old.contains(volume.rootPath) && !current.contains(volume.rootPath))
            addDeviceRoot(QDir(volume.rootPath));
        current.insert(volume.rootPath);
    }
    for (const QString &root : old) {
        if (!current.contains(root))
            removeDeviceRoot(QDir(root));
    }
    // Roots without a card are remembered too, so such a volume is not probed again until it has
    // gone and come back.
    m_volumeRoots = current;
}

void DevicesMonitor::addFakeDevices()
{
    const QStringList folders = CommandLineParser::instance()->value(fakeDevicesOption(), QStringList()).toStringList();
    for (const QString &folder : folders) {
        if (QDir(folder).exists())
            addVirtualDevice(folder);
        else
            qCWarning(lcLibrary) << "DevicesMonitor: ignoring non-existent fake device dir" << folder;
    }
}

void DevicesMonitor::onDeviceCheckTimeout()
{
    const QList<Device *> devices = m_devices;
    for (Device *device : devices) {
        // The loop runs over a copy because removeDevice changes the list. A slot may have removed
        // further devices, so membership is tested before the pointer is used.
        if (!m_devices.contains(device))
            continue;
        if (!device->isValid()) {
            qCWarning(lcLibrary) << "DevicesMonitor - device no longer valid, removing:"
                                 << device->rootDir().absolutePath();
            removeDevice(device);
        }
    }
    m_checkTimer->start(CheckIntervalMs);
}

Device *DevicesMonitor::deviceContainingAbsolutePath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    for (Device *device : m_devices) {
        const QDir root = device->rootDir();
        // The prefix test alone would take /media/card2/x for a path inside /media/card; its
        // relative path "../card2/x" rules it out.
        if (path.startsWith(root.absolutePath()) && !root.relativeFilePath(path).startsWith(QLatin1String(".."))) {
            qCDebug(lcLibrary) << "...matched" << device->userName();
            return device;
        }
    }
    return nullptr;
}

StructurePtr DevicesMonitor::structureContainingAbsolutePath(const QString &path) const
{
    // Held until the structure is fetched, as removeDevice needs the same lock before it can
    // delete the device. The lookup called here must not lock, since the mutex is not recursive.
    QMutexLocker locker(&m_listMutex);
    if (Device *device = deviceContainingAbsolutePath(path))
        return device->structure();
    return StructurePtr();
}

Device *DevicesMonitor::deviceWithRootDir(const QDir &dir) const
{
    for (Device *device : m_devices) {
        if (device->rootDir() == dir)
            return device;
    }
    return nullptr;
}

bool DevicesMonitor::dirIsDeviceRoot(const QDir &dir) const
{
    return deviceWithRootDir(dir) != nullptr;
}

bool DevicesMonitor::checkForDevice(const QDir &dir)
{
    if (dirIsDeviceRoot(dir))
        return true;
    DeviceType::treatImageFoldersAsImageSequences(false);
    const QFileInfo info(dir.absolutePath());
    // On a folder, the execute permission is the right to enter it; without it the files inside
    // can't be reached.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        qCWarning(lcLibrary) << "DevicesMonitor: cannot read folder" << dir.absolutePath();
        return false;
    }
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.absolutePath()));
    const bool known = !structure->isUnknown();
    if (known)
        addVirtualDevice(dir.absolutePath());
    return known;
}

void DevicesMonitor::appendDevice(Device *device)
{
    QMutexLocker locker(&m_listMutex);
    m_devices.append(device);
}

void DevicesMonitor::takeDevice(Device *device)
{
    QMutexLocker locker(&m_listMutex);
    m_devices.removeAll(device);
}

void DevicesMonitor::addDevice(Device *device)
{
    qCDebug(lcLibrary) << "device added" << device->userName();
    const QList<Device *> existing = m_devices;
    for (Device *other : existing) {
        if (other->combine(device)) {
            // Removed and then added again makes listeners take up the changed device afresh; here
            // the device is not deleted after deviceRemoved.
            emit deviceRemoved(other);
            emit deviceAdded(other);
        }
    }
    // Copied again because slots may have changed the list. The new device is appended only
    // afterwards, so it is never combined with itself. Signals are emitted outside the lock, since
    // a slot that asks for a structure by path would otherwise deadlock.
    const QList<Device *> fresh = m_devices;
    for (Device *other : fresh)
        device->combine(other);
    appendDevice(device);
    emit deviceAdded(device);
}

void DevicesMonitor::removeDevice(Device *device)
{
    qCDebug(lcLibrary) << "device removed" << device->userName();
    // Taken off the list first, so no lookup finds it while the others let go of it; it stays
    // alive until its own signal has returned.
    takeDevice(device);
    const QList<Device *> remaining = m_devices;
    for (Device *other : remaining) {
        if (other->remove(device)) {
            emit deviceRemoved(other);
            emit deviceAdded(other);
        }
    }
    emit deviceRemoved(device);
    delete device;
}

void DevicesMonitor::addVirtualDevice(const QString &path)
{
    auto *device = new Device(QDir(path));
    device->setUserName(QDir::toNativeSeparators(path));
    addDevice(device);
}

void DevicesMonitor::addDeviceRoot(const QDir &root)
{
    if (checkForDevice(root))
        return;
    // Goes one level down only: /media/usb/card1 is found, /media/usb/a/card1 is not. Hidden
    // folders are not listed.
    const QFileInfoList entries = root.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries)
        checkForDevice(QDir(entry.absoluteFilePath()));
}

void DevicesMonitor::removeDeviceRoot(const QDir &root)
{
    const QString volume = root.absolutePath();
    // Collected first, because removeDevice alters the list being walked.
    QList<Device *> gone;
    for (Device *device : m_devices) {
        if (Structure::pathIsInside(device->rootDir().absolutePath(), volume))
            gone << device;
    }
    for (Device *device : gone)
        removeDevice(device);
}
