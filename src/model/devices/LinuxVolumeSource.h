#pragma once

#include "model/devices/VolumeSource.h"
#include "util/files/MountTable.h"

#include <QFile>

class QSocketNotifier;

// The volumes of a Linux system: block-device mounts of the kernel's mount table whose disk is
// removable or hotplugged (USB, FireWire, memory cards), as sysfs tells. The kernel marks the
// open table with an exceptional condition on every mount and unmount.
class LinuxVolumeSource : public VolumeSource
{
    Q_OBJECT

public:
    explicit LinuxVolumeSource(const QString &mountTablePath = MountTable::defaultPath(),
        const QString &sysfsRoot = QStringLiteral("/sys"), QObject *parent = nullptr);
    ~LinuxVolumeSource() override;

    QList<Volume> volumes() override;

    // Whether the block device of those numbers is on a removable or hotplugged disk.
    static bool isRemovableBlockDevice(const QString &sysfsRoot, int major, int minor);

private:
    void onTableChanged();

    QString m_tablePath;
    QString m_sysfsRoot;
    QFile m_table;
    QSocketNotifier *m_notifier = nullptr;
};
