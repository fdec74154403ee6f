/*
 * Declares the fallback structure for folders and the device type that creates it; the overrides
 * replace the card-specific answers of the simple structure with general ones.
 */
#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// A folder no card kind recognised: every media file under it is a clip.
class UnknownStructure : public SimpleDeviceStructure
{
public:
    UnknownStructure();
    explicit UnknownStructure(const QDir &root);
    ~UnknownStructure() override;

    // True without a look at the disk, so an empty folder gets the same answer.
    bool hasMediaFiles() const override;
    bool isUnknown() const override;
    DeviceInfo deviceInfo() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;
    Util::FileType containerType() const override;
    QString getTypeName() const override;
    static QString typeName();
};

// Used through the one shared instance, which holds no data of its own.
class UnknownDeviceType : public DeviceType
{
public:
    static const UnknownDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const UnknownDeviceType s_instance;
};
