/*
 * Recognises RED media by its RDM folders and turns its R3D files into clips. R3DDeviceType makes
 * an R3DStructure for a folder or from saved JSON, and the structure then answers for that root.
 * Clips lie two folder levels down, so the search for media walks those levels, while the files of
 * one clip folder are joined through SpannedParts.
 */
#include "interchange/devices/R3DStructure.h"

#include "interchange/devices/SpannedParts.h"

#include <QCoreApplication>

namespace {

const QDir::Filters Folders = QDir::Dirs | QDir::NoDotAndDotDot;
const QDir::SortFlags ByName = QDir::Name | QDir::IgnoreCase;

} // namespace

R3DStructure::R3DStructure() = default;

R3DStructure::R3DStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

R3DStructure::~R3DStructure() = default;

// The inherited check lists only files directly in videoDir(), which here is the root, so R3D
// files two levels down, as in A.RDM/B.RDC/C.R3D, need this walk. It stops at the first one found.
bool R3DStructure::hasMediaFiles() const
{
    const QDir root = rootDir();
    for (const QString &magazine : root.entryList(QStringList(QStringLiteral("*.RDM")), Folders, ByName)) {
        // Copied anew for each magazine because cd() moves the object it is called on.
        QDir magazineDir(root);
        if (!magazineDir.cd(magazine))
            continue;
        for (const QString &clip : magazineDir.entryList(QStringList(QStringLiteral("*.RDC")), Folders, ByName)) {
            QDir clipDir(magazineDir);
            if (clipDir.cd(clip) && !clipDir.entryList(QStringList(QStringLiteral("*.R3D")), QDir::Files).isEmpty())
                return true;
        }
    }
    return false;
}

DeviceInfo R3DStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "R3D");
    return info;
}

QString R3DStructure::metaDataFile(const QString &) const
{
    return QString();
}

Maybe<AssetIO::ImportExportFormat> R3DStructure::metaDataImportFormat() const
{
    return AssetIO::ImportExportR3DContainer;
}

StructureAssetPtr R3DStructure::assetForLocation(const StructureLocation &location) const
{
    const QString path = location.absolutePath();
    if (!pathIsInside(path, videoDir().absolutePath()) || !path.endsWith(QLatin1String("R3D"), Qt::CaseInsensitive))
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    // Whichever part is asked about, the asset names all parts of the clip, so assets() takes them
    // together at the first one.
    return SpannedParts::clipOfParts(sharedFromThis(), location, QStringLiteral("*.R3D"), containerType());
}

QString R3DStructure::getTypeName() const
{
    return typeName();
}

QString R3DStructure::typeName()
{
    return QStringLiteral("R3DStructure");
}

Util::FileType R3DStructure::containerType() const
{
    return Util::FileType::r3d();
}

QDir R3DStructure::videoDir() const
{
    return rootDir();
}

QStringList R3DStructure::videoExts() const
{
    return {QStringLiteral("*.R3D")};
}

const R3DDeviceType R3DDeviceType::s_instance;

const R3DDeviceType *R3DDeviceType::instance()
{
    return &s_instance;
}

Structure *R3DDeviceType::tryTypeForDir(const QDir &dir) const
{
    // An RDM folder is enough: a card without clips is still recognised, and hasMediaFiles() then
    // returns false.
    if (dir.entryList(QStringList(QStringLiteral("*.RDM")), Folders).isEmpty())
        return nullptr;
    return new R3DStructure(dir);
}

Structure *R3DDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<R3DStructure>(json);
}
