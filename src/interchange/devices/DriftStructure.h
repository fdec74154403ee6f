/*
 * Pairs a card layout with the detector that makes it: the detector probes a folder or reads JSON
 * and hands the caller a new structure to own.
 */
#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// Drift HD cameras: MOV clips in DCIM/100DRIFT.
class DriftStructure : public SimpleDeviceStructure
{
public:
    // Needed by importJSON, which makes an empty structure and then fills it with fromJSON.
    DriftStructure();
    explicit DriftStructure(const QDir &root);
    ~DriftStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    QString metaDataFile(const QString &videoFile) const override;
    QString getTypeName() const override;
    // Static, so the name can be compared before a structure exists.
    static QString typeName();
    Util::FileType containerType() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;
};

class DriftDeviceType : public DeviceType
{
public:
    static const DriftDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const DriftDeviceType s_instance;
};
