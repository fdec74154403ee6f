#pragma once

#include "interchange/devices/Structure.h"

#include <QDir>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>

class Device;
class DeviceCheckTimer;
class VolumeSource;

// The process-wide keeper of the devices: it turns removable volumes, card folders on them and
// folders the user names into devices, combines the cards that belong together, drops devices
// whose media are gone and announces every change. GUI thread only, but for
// structureContainingAbsolutePath.
class DevicesMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckIntervalMs = 3000;

    // The volumes come from the source (none without one); the timer paces the validity checks
    // (a Qt timer without one). Takes both over and enumerates the volumes at once.
    explicit DevicesMonitor(VolumeSource *volumes = nullptr, DeviceCheckTimer *checkTimer = nullptr);
    ~DevicesMonitor() override;

    // Made on first use, with the platform's volumes and the "fakedevices" folders, and never
    // destroyed. GUI thread only.
    static DevicesMonitor *instance();
    // The monitor when it exists; any thread.
    static DevicesMonitor *existingInstance();
    // The name of the command-line option of folders that become devices.
    static QString fakeDevicesOption();

    QList<Device *> devices() const { return m_devices; }
    // The first device, in order of addition, whose root holds the path; null for an empty path.
    Device *deviceContainingAbsolutePath(const QString &path) const;
    // The structure of that device, taken under the list's lock; safe from any thread.
    StructurePtr structureContainingAbsolutePath(const QString &path) const;
    Device *deviceWithRootDir(const QDir &dir) const;
    bool dirIsDeviceRoot(const QDir &dir) const;
    // True when the folder is a device root already, or holds a card and is made a device now.
    bool checkForDevice(const QDir &dir);

    // Takes the device over.
    void addDevice(Device *device);
    // Announces the removal, then deletes the device.
    void removeDevice(Device *device);
    // A device for the folder, named by its path.
    void addVirtualDevice(const QString &path);
    // The volume root, or each card folder one level below it.
    void addDeviceRoot(const QDir &root);
    // Every device on the volume.
    void removeDeviceRoot(const QDir &root);
    void addFakeDevices();

    virtual void init();

public slots:
    void refresh();
    void onDeviceCheckTimeout();

signals:
    void deviceAdded(Device *device);
    // The device is deleted right after the signal returns.
    void deviceRemoved(Device *device);

protected:
    virtual void refreshDrives();

private:
    void appendDevice(Device *device);
    void takeDevice(Device *device);

    QList<Device *> m_devices;
    // Held while the list changes and while another thread reads it.
    mutable QMutex m_listMutex;
    VolumeSource *m_volumes;
    DeviceCheckTimer *m_checkTimer;
    QSet<QString> m_volumeRoots;
    static std::atomic<DevicesMonitor *> s_instance;
};
