/*
 * Recognises a card by the CLIP* folders in its CONTENTS folder and answers questions about its
 * clips. Detection in tryTypeForDir looks at folder names alone, so a structure can exist for a
 * card without recordings; hasMediaFiles goes further down to find a file. Both hasMediaFiles and
 * assetForLocation work from videoDir, which enters CONTENTS itself, so the root given to the
 * constructor must be the folder above CONTENTS.
 */
#include "interchange/devices/CanonXFStructure.h"

#include "LibraryLogging.h"
#include "interchange/devices/SpannedParts.h"

#include <QCoreApplication>

namespace {

const QDir::Filters Folders = QDir::Dirs | QDir::NoDotAndDotDot;
const QDir::SortFlags ByName = QDir::Name | QDir::IgnoreCase;

} // namespace

CanonXFStructure::CanonXFStructure() = default;

CanonXFStructure::CanonXFStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

CanonXFStructure::~CanonXFStructure() = default;

bool CanonXFStructure::hasMediaFiles() const
{
    const QDir video = videoDir();
    if (!video.exists())
        return false;
    for (const QString &clips : video.entryList(QStringList(QStringLiteral("CLIP*")), Folders, ByName)) {
        QDir clipsDir(video);
        if (!clipsDir.cd(clips))
            continue;
        // A file counts only inside a clip folder, as in CONTENTS/CLIPS001/AA0001/, and with
        // whatever extension; one lying directly in the CLIP* folder does not.
        for (const QString &clip : clipsDir.entryList(QStringList(), Folders, ByName)) {
            QDir clipDir(clipsDir);
            if (clipDir.cd(clip) && !clipDir.entryList(QDir::Files).isEmpty())
                return true;
        }
    }
    return false;
}

DeviceInfo CanonXFStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "Canon XF");
    return info;
}

QString CanonXFStructure::metaDataFile(const QString &videoFile) const
{
    const QDir folder = QFileInfo(videoFile).absoluteDir();
    const QStringList xmls = folder.entryList(
        QStringList(QStringLiteral("*.XML")), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, ByName);
    // The XML is found by its folder, not by the video's name, so the answer is clear only with
    // exactly one match. None or several give an empty string and a warning.
    if (xmls.size() == 1)
        return folder.absoluteFilePath(xmls.first());
    qCWarning(lcLibrary) << "CanonXFStructure: unexpected number of XML files:" << xmls;
    return QString();
}

Maybe<AssetIO::ImportExportFormat> CanonXFStructure::metaDataImportFormat() const
{
    return AssetIO::ImportExportCanonXFDevice;
}

StructureAssetPtr CanonXFStructure::assetForLocation(const StructureLocation &location) const
{
    const QString path = location.absolutePath();
    if (!pathIsInside(path, videoDir().absolutePath()) || !path.endsWith(QLatin1String("MXF"), Qt::CaseInsensitive))
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    // sharedFromThis needs this structure to be owned by a shared pointer already, so a structure
    // on the stack must not reach this call.
    return SpannedParts::clipOfParts(sharedFromThis(), location, QStringLiteral("*.MXF"), containerType());
}

QString CanonXFStructure::getTypeName() const
{
    return typeName();
}

QString CanonXFStructure::typeName()
{
    return QStringLiteral("CanonXFStructure");
}

Util::FileType CanonXFStructure::containerType() const
{
    return Util::FileType::mxfop1a();
}

QDir CanonXFStructure::videoDir() const
{
    QDir dir = rootDir();
    enterDir(dir, QStringLiteral("CONTENTS"));
    return dir;
}

QStringList CanonXFStructure::videoExts() const
{
    return {QStringLiteral("*.MXF")};
}

const CanonXFDeviceType CanonXFDeviceType::s_instance;

const CanonXFDeviceType *CanonXFDeviceType::instance()
{
    return &s_instance;
}

Structure *CanonXFDeviceType::tryTypeForDir(const QDir &dir) const
{
    QDir probe(dir);
    if (!LeafStructure::enterDir(probe, QStringLiteral("CONTENTS")))
        return nullptr;
    if (probe.entryList(QStringList(QStringLiteral("CLIP*")), Folders).isEmpty())
        return nullptr;
    // The structure gets dir, not probe: probe now stands in CONTENTS, and videoDir would look for
    // a second CONTENTS below it.
    return new CanonXFStructure(dir);
}

Structure *CanonXFDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<CanonXFStructure>(json);
}
