/*
 * Declares the card structure that answers for the clips and the stateless device type that
 * creates it, either from a folder or from saved JSON.
 */
#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// Canon XF cards: CONTENTS/CLIP*/<clip folder>/ holds a clip's MXF OP1a parts and its XML file.
class CanonXFStructure : public SimpleDeviceStructure
{
public:
    CanonXFStructure();
    explicit CanonXFStructure(const QDir &root);
    ~CanonXFStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    QString metaDataFile(const QString &videoFile) const override;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QString getTypeName() const override;
    // Static, so the name can be had without a card; getTypeName returns the same string through
    // the virtual call.
    static QString typeName();
    Util::FileType containerType() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;
};

class CanonXFDeviceType : public DeviceType
{
public:
    static const CanonXFDeviceType *instance();
    // Returns a new structure that the caller must take over, or null when the folder has another
    // layout.
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const CanonXFDeviceType s_instance;
};
