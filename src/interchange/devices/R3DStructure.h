/*
 * Connects RED cards to the device code: R3DDeviceType detects a folder or restores saved JSON as
 * an R3DStructure, which tells where the media is and which files form one clip.
 */
#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// RED media: clip folders "*.RDC" in "*.RDM" folders at the root, each with a clip's R3D parts.
class R3DStructure : public SimpleDeviceStructure
{
public:
    R3DStructure();
    explicit R3DStructure(const QDir &root);
    ~R3DStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    QString metaDataFile(const QString &videoFile) const override;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const override;
    // The card's root rather than a clip folder; the clips lie two levels below it, which is why
    // hasMediaFiles() is overridden too.
    QDir videoDir() const override;
    QStringList videoExts() const override;
};

class R3DDeviceType : public DeviceType
{
public:
    static const R3DDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const R3DDeviceType s_instance;
};
