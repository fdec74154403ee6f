#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// An XDCAM disc or card: disc XML files at the root, one MXF per clip in "Clip" with its
// "%1M01.XML" beside it, proxies in "Sub", thumbnails in "Thmbnl" and planning metadata in
// General/Sony/Planning.
class XDCamStructure : public SimpleDeviceStructure
{
public:
    XDCamStructure();
    explicit XDCamStructure(const QDir &root);
    ~XDCamStructure() override;

    DeviceInfo deviceInfo() const override;
    Media::FileDataResult clipData(const QString &videoFile) const override;
    QString proxyFileForVideoFile(const QString &videoFile) const override;
    QVariant metaDataForVideoFile(
        const QString &videoFile, const QString &elementPath, QVariant::Type type) const override;
    QString metaDataFile(const QString &videoFile) const override;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;

    QString planningMetaDataFile() const;
};

class XDCamDeviceType : public DeviceType
{
public:
    static const XDCamDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const XDCamDeviceType s_instance;
};
