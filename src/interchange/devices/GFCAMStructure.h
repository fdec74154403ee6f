#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// GFCAM cards: BIN001 holds VIDEO, AUDIO, PROXY, CLIPINF and PIC; the files of one clip share the
// first four characters of the video file's base name.
class GFCAMStructure : public SimpleDeviceStructure
{
public:
    GFCAMStructure();
    explicit GFCAMStructure(const QDir &root);
    ~GFCAMStructure() override;

    DeviceInfo deviceInfo() const override;
    Media::FileDataResult clipData(const QString &videoFile) const override;
    QString proxyFileForVideoFile(const QString &videoFile) const override;
    QString metaDataFile(const QString &videoFile) const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;

    QStringList audioFilesForVideoFile(const QString &videoFile) const;

    static QString clipPrefix(const QString &videoFile);
};

class GFCAMDeviceType : public DeviceType
{
public:
    static const GFCAMDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const GFCAMDeviceType s_instance;
};
