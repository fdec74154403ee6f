#include "model/devices/Device.h"

#include "LibraryLogging.h"

#include <QCoreApplication>

Device::Device(const QDir &root, StructurePtr structure)
    : m_root(root)
    , m_userName(QCoreApplication::translate("Device", "[unknown]"))
    , m_structure(structure ? structure : StructurePtr(new Structure(root)))
{
    m_info = m_structure->deviceInfo();
    m_fullSearchAllowed = !m_info.noFullSearch;
    qCDebug(lcLibrary) << "Created Device:" << m_root.absolutePath();
}

Device::~Device() = default;

bool Device::isUnknownStructure() const
{
    return m_structure->isUnknown();
}

QList<StructureAssetPtr> Device::assets() const
{
    return m_structure->assets();
}

QString Device::proxyFileForVideoFile(const QString &path) const
{
    return m_structure->proxyFileForVideoFile(path);
}

QString Device::metaDataFile(const QString &path) const
{
    return m_structure->metaDataFile(path);
}

Maybe<AssetIO::ImportExportFormat> Device::metaDataImportFormat() const
{
    return m_structure->metaDataImportFormat();
}

bool Device::isValid() const
{
    return m_structure && m_structure->isValid();
}
