/*
 * Gives cards with a single video folder their shared behaviour: subclasses supply the folder, the
 * file patterns and the container type, and this code works out from them whether there is media
 * and what asset a file becomes.
 */
#include "interchange/devices/SimpleDeviceStructure.h"

SimpleVideoFolder::~SimpleVideoFolder() = default;

// Only files directly in the folder count, and a missing folder counts as empty.
bool SimpleVideoFolder::hasVideoFiles() const
{
    const QDir dir = videoDir();
    if (!dir.exists())
        return false;
    QDir listed(dir);
    listed.setNameFilters(videoExts());
    listed.setFilter(QDir::Files);
    // Name filters of QDir match without regard to case unless told otherwise.
    return !listed.entryList().isEmpty();
}

SimpleDeviceStructure::SimpleDeviceStructure() = default;

SimpleDeviceStructure::SimpleDeviceStructure(const QDir &root)
    : LeafStructure(root)
{
}

SimpleDeviceStructure::~SimpleDeviceStructure() = default;

bool SimpleDeviceStructure::hasMediaFiles() const
{
    return hasVideoFiles();
}

StructureAssetPtr SimpleDeviceStructure::assetForLocation(const StructureLocation &location) const
{
    // Decided by file type rather than by videoExts(), and at any depth below the folder, so a
    // file can become a clip here without counting in hasVideoFiles().
    if (pathIsInside(location.absolutePath(), videoDir().absolutePath())
        && Util::FileType::fromInfo(location.fileInfo()).isMedia())
        return StructureAssetPtr(new SingleClipStructureAsset(location, {}, containerType()));
    return StructureAssetPtr(new SingleFileStructureAsset(location));
}

QString SimpleDeviceStructure::getTypeName() const
{
    return typeName();
}

QString SimpleDeviceStructure::typeName()
{
    return QStringLiteral("SimpleDeviceStructure");
}
