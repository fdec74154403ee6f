#pragma once

#include "model/devices/Structure.h"

#include <QDir>
#include <QList>
#include <QString>

// One folder that holds camera media, answering every question about its clips from its card
// structure. Made, changed and deleted by the device monitor on the GUI thread.
class Device
{
public:
    // A device of the structure; an unknown structure of the root when none is given.
    explicit Device(const QDir &root, StructurePtr structure = StructurePtr());
    virtual ~Device();

    bool isUnknownStructure() const;
    const DeviceInfo &info() const { return m_info; }
    QDir rootDir() const { return m_root; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    StructurePtr structure() const { return m_structure; }

    QList<StructureAssetPtr> assets() const;
    QString proxyFileForVideoFile(const QString &path) const;
    QString metaDataFile(const QString &path) const;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const;
    bool isValid() const;
    bool isFullSearchAllowed() const { return m_fullSearchAllowed; }
    void setIsFullSearchedAllowed(bool allowed) { m_fullSearchAllowed = allowed; }

private:
    QDir m_root;
    DeviceInfo m_info;
    QString m_userName;
    StructurePtr m_structure;
    bool m_fullSearchAllowed = true;
};
