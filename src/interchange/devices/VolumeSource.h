#pragma once

#include <QList>
#include <QObject>
#include <QString>

// What the device monitor asks of a platform: the mounted volumes, each with whether it is
// removable or on an external bus, and a signal on every mount and unmount.
class VolumeSource : public QObject
{
    Q_OBJECT

public:
    struct Volume
    {
        QString rootPath;
        bool removable = false;
    };

    using QObject::QObject;
    ~VolumeSource() override;

    virtual QList<Volume> volumes() = 0;

signals:
    // A volume was mounted or unmounted; emitted on the GUI thread.
    void changed();
};

// Stands for a platform without volume events: no volumes.
class NoVolumeSource : public VolumeSource
{
    Q_OBJECT

public:
    using VolumeSource::VolumeSource;
    QList<Volume> volumes() override { return {}; }
};
