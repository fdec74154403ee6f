#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/LeafStructure.h"

// An ARRIRAW recording: "*.ari" frames in a folder named after the picture size, with its sound in
// "wav" and its metadata in "xml" beside it. Every file but the metadata is the one sequence.
class ArriRawStructure : public LeafStructure
{
public:
    ArriRawStructure();
    explicit ArriRawStructure(const QDir &root);
    ~ArriRawStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    QString metaDataFile(const QString &videoFile) const override;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QString getTypeName() const override;
    static QString typeName();

    // The frame-folder names the folder test knows, in the order tried.
    static QStringList detectedFrameFolders();
    // Those the asset looks for: one more size than detection knows.
    static QStringList frameFolders();
};

class ArriRawDeviceType : public DeviceType
{
public:
    static const ArriRawDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const ArriRawDeviceType s_instance;
};
