#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/LeafStructure.h"

// A plain folder as a device: its own files, each a single file.
class FolderStructure : public LeafStructure
{
public:
    FolderStructure();
    // Walks the top folder only.
    explicit FolderStructure(const QDir &root);
    ~FolderStructure() override;

    DeviceInfo deviceInfo() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    bool letParentWalkIntoStructure() const override;
    QString getTypeName() const override;
    static QString typeName();
};

class FolderDeviceType : public DeviceType
{
public:
    static const FolderDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const FolderDeviceType s_instance;
};
