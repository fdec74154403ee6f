/*
 * Declares a structure that remembers the clip layout of its card, and the device type that
 * creates it from a folder or from JSON. After the default constructor the extension is empty and
 * videoLocationForName refuses names, so fromJSON has to supply it first.
 */
#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/LeafStructure.h"
#include "util/filetypes/FileType.h"

// An XDCAM EX card: MP4 or AVI clips in BPAV/CLPR, each in its own folder or loose, and the card's
// BPAV/MEDIAPRO.XML, which groups the files of a recording that spans several.
class XDCamEXStructure : public LeafStructure
{
public:
    XDCamEXStructure();
    explicit XDCamEXStructure(const QDir &root);
    ~XDCamEXStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    Media::FileDataResult clipData(const QString &videoFile) const override;
    QString clipNameForVideoFile(const QString &videoFile) const override;
    QString metaDataFile(const QString &videoFile) const override;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QVariant toJSON() const override;
    bool fromJSON(const QVariant &json) override;
    QString getTypeName() const override;
    static QString typeName();
    virtual Util::FileType containerType() const;
    virtual QDir videoDir() const;

    QList<QStringList> relatedLists() const;
    void readRelatedLists() const;
    StructureLocation videoLocationForName(const QString &name) const;

private:
    // No value means not parsed yet, while an empty list means parsed without result. Mutable
    // because const queries fill it.
    mutable Maybe<QList<QStringList>> m_relatedLists;
    Util::FileType m_containerType;
    // Includes the dot, as in .MP4, and is compared with file names case-sensitively.
    QString m_extension;
    // True for CLPR/NAME/NAME.MP4, false for CLPR/NAME.MP4.
    bool m_inClipFolders = true;
};

class XDCamEXDeviceType : public DeviceType
{
public:
    static const XDCamEXDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const XDCamEXDeviceType s_instance;
};
