#pragma once

#include "interchange/devices/Structure.h"
#include "media/streams/IMetadataProvider.h"

#include <QDir>
#include <QList>
#include <QMutex>
#include <QString>

// One folder that holds camera media, answering every question about its clips from its card
// structure. Made, changed and deleted by the device monitor on the GUI thread.
class Device
{
public:
    // Detects the structure of the root.
    explicit Device(const QDir &root);
    // A device of the given structure; for tests, which bring their own cards.
    Device(const QDir &root, StructurePtr structure);
    virtual ~Device();

    // Combines the other device's structure into this one's; true when this one changed.
    bool combine(const Device *other);
    // Takes the other device's structure out of this one's; true when this one changed.
    bool remove(const Device *other);

    bool isUnknownStructure() const;
    const DeviceInfo &info() const { return m_info; }
    QDir rootDir() const { return m_root; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    // Safe from any thread: the structure may be swapped on the GUI thread meanwhile.
    StructurePtr structure() const;

    QList<StructureAssetPtr> assets() const;
    Media::FileDataResult clipData(const QString &path) const;
    QString proxyFileForVideoFile(const QString &path) const;
    QString clipNameForVideoFile(const QString &path) const;
    QVariant metaDataForVideoFile(const QString &path, const QString &elementPath, QVariant::Type type) const;
    QString metaDataFile(const QString &path) const;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const;
    bool isValid() const;
    bool isFullSearchAllowed() const { return m_fullSearchAllowed; }
    void setIsFullSearchedAllowed(bool allowed) { m_fullSearchAllowed = allowed; }

private:
    void setStructure(const StructurePtr &structure);

    QDir m_root;
    DeviceInfo m_info;
    QString m_userName;
    mutable QMutex m_structureMutex;
    StructurePtr m_structure;
    bool m_fullSearchAllowed = true;
};

namespace Devices {

// Answers a quick scan of a clip from the card metadata of the device that holds it; any other
// scan probes the media. Runs on the asset data generator's workers.
class ScanFile : public Media::IMetadataProvider
{
public:
    Media::FileDataResult scan(const Media::ClipFiles &files, ScanMode mode) const override;
};

} // namespace Devices
