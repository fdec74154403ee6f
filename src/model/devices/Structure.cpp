/*
 * Gives the neutral answers of a folder: unknown but valid, with no info, assets, proxy or
 * metadata. A card kind that leaves isUnknown() as it is here still counts as unknown.
 */
#include "model/devices/Structure.h"

Structure::Structure(const QDir &root)
    : m_root(root)
{
}

Structure::~Structure() = default;

bool Structure::isUnknown() const
{
    return true;
}

bool Structure::isValid() const
{
    return true;
}

DeviceInfo Structure::deviceInfo() const
{
    return DeviceInfo();
}

QList<StructureAssetPtr> Structure::assets() const
{
    return {};
}

QString Structure::proxyFileForVideoFile(const QString &) const
{
    return QString();
}

QString Structure::metaDataFile(const QString &) const
{
    return QString();
}

Maybe<AssetIO::ImportExportFormat> Structure::metaDataImportFormat() const
{
    return Maybe<AssetIO::ImportExportFormat>();
}
