/*
 * Ties Sony HVR media to the shared handling of single-folder cards: the device type detects a
 * card or restores it from JSON, and the structure fills in what the base class leaves open.
 */
#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// Sony HVR recorder media: M2T, DV and AVI clips in VIDEO/HVR.
class SonyHVRStructure : public SimpleDeviceStructure
{
public:
    SonyHVRStructure();
    explicit SonyHVRStructure(const QDir &root);
    ~SonyHVRStructure() override;

    DeviceInfo deviceInfo() const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const override;
    // Falls back to the card's root when VIDEO/HVR cannot be entered.
    QDir videoDir() const override;
    QStringList videoExts() const override;
};

class SonyHVRDeviceType : public DeviceType
{
public:
    static const SonyHVRDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const SonyHVRDeviceType s_instance;
};
