#pragma once

#include "interchange/devices/Structure.h"

// Two structures joined into one: its walk is the left part's, then the right part's, and each
// question goes to the left part first.
class BranchStructure : public Structure
{
public:
    BranchStructure();
    BranchStructure(const StructurePtr &left, const StructurePtr &right);
    ~BranchStructure() override;

    virtual StructurePtr left() const { return m_left; }
    virtual StructurePtr right() const { return m_right; }

    bool isUnknown() const override;
    DeviceInfo deviceInfo() const override;
    Media::FileDataResult clipData(const QString &videoFile) const override;
    QString clipNameForVideoFile(const QString &videoFile) const override;
    QString proxyFileForVideoFile(const QString &videoFile) const override;
    QVariant metaDataForVideoFile(
        const QString &videoFile, const QString &elementPath, QVariant::Type type) const override;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override;
    void startWalk() override;
    bool hasNextLocation() const override;
    StructureLocation nextLocation() override;
    bool hasNextSubStructure() const override;
    StructurePtr takeSubStructure() override;
    void setAllowAndIgnoreLists(
        const QStringList &fileAllowList, const QStringList &fileIgnoreList, const QStringList &dirIgnoreList) override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    bool letParentWalkIntoStructure() const override;
    QList<StructurePtr> leaves() const override;
    QVariant toJSON() const override;
    bool fromJSON(const QVariant &json) override;
    QString getTypeName() const override;
    static QString typeName();

private:
    bool complete() const { return m_left && m_right; }

    StructurePtr m_left;
    StructurePtr m_right;
};
