#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>

class Device;

// The process-wide keeper of the devices: it owns them, announces each addition and removal,
// and finds the device of a folder or of a file. GUI thread only.
class DevicesMonitor : public QObject
{
    Q_OBJECT

public:
    DevicesMonitor();
    ~DevicesMonitor() override;

    // Made on first use and never destroyed.
    static DevicesMonitor *instance();

    QList<Device *> devices() const { return m_devices; }
    // The first device, in order of addition, whose root holds the path; null for an empty path.
    Device *deviceContainingAbsolutePath(const QString &path) const;
    Device *deviceWithRootDir(const QDir &dir) const;
    bool dirIsDeviceRoot(const QDir &dir) const;
    // True when the folder is a device root already. A folder laid out as a known card kind would
    // be added as a virtual device; no card kind is known here yet, so any other folder is none.
    bool checkForDevice(const QDir &dir) const;

    // Takes the device over.
    void addDevice(Device *device);
    // Announces the removal, then deletes the device.
    void removeDevice(Device *device);
    // A device for the folder, named by its path.
    void addVirtualDevice(const QString &path);

signals:
    void deviceAdded(Device *device);
    // The device is deleted right after the signal returns.
    void deviceRemoved(Device *device);

private:
    QList<Device *> m_devices;
};
