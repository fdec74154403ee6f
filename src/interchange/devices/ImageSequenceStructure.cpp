/*
 * Turns a folder of stills into one image-sequence asset with its sound. ImageSequenceDeviceType
 * asks ImageSeqDir whether the folder is a sequence and passes on the file type found. That type
 * supplies the candidate suffixes, and assetForLocation builds the clip from the suffix with the
 * most files. The type is saved in the JSON, so a restored structure can do the same.
 */
#include "interchange/devices/ImageSequenceStructure.h"

#include "LibraryLogging.h"
#include "media/clipfiles/ImageSeqDir.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

namespace {

// QDir name filters ignore case by default, so *.wav also finds TAKE1.WAV. The result is unsorted;
// a caller that needs an order must sort it.
QStringList filesMatching(const QDir &folder, const QString &pattern)
{
    return folder.entryList(QStringList(pattern), QDir::Files, QDir::Unsorted);
}

} // namespace

ImageSequenceStructure::ImageSequenceStructure() = default;

ImageSequenceStructure::ImageSequenceStructure(const QDir &root, const Util::FileType &fileType)
    : LeafStructure(root, DirTreeWalker::NoRecursion)
    , m_fileType(fileType)
{
}

ImageSequenceStructure::~ImageSequenceStructure() = default;

DeviceInfo ImageSequenceStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "Image Sequence");
    return info;
}

QString ImageSequenceStructure::dominantSuffix(const QDir &folder, const Util::FileType &fileType)
{
    QString dominant;
    int most = 0;
    for (const QString &suffix : fileType.knownSuffixes()) {
        const int count = filesMatching(folder, QStringLiteral("*.%1").arg(suffix)).size();
        // The strict comparison lets the earlier suffix win a tie and keeps a suffix without files
        // from being chosen: counts of 3, 120 and 120 select the second.
        if (count > most) {
            most = count;
            dominant = suffix;
        }
    }
    return dominant;
}

StructureAssetPtr ImageSequenceStructure::assetForLocation(const StructureLocation &location) const
{
    const QDir root = rootDir();
    qCDebug(lcLibrary) << "loc:" << location.absolutePath() << root.absolutePath();
    const QString suffix = location.fileInfo().suffix().toLower();
    const QString dominant = dominantSuffix(root, m_fileType).toLower();
    // A WAV file answers the sequence as its images do: whichever the walk meets first, the folder
    // is one sequence with its sound.
    const bool sound = suffix == QLatin1String("wav");
    // Without images of the type, even a WAV file stays a single file. Images with a less frequent
    // suffix are also kept apart from the sequence.
    if (dominant.isEmpty() || (suffix != dominant && !sound))
        return StructureAssetPtr(new SingleFileStructureAsset(location));

    QStringList names = filesMatching(root, QStringLiteral("*.%1").arg(dominant));
    // Frames follow the text order of their names, which puts 0009 before 0010.
    std::sort(names.begin(), names.end());
    const StructurePtr self = sharedFromThis();
    QList<StructureLocation> images;
    images.reserve(names.size());
    for (const QString &name : qAsConst(names))
        images << StructureLocation(self, root.absoluteFilePath(name));
    QList<StructureLocation> audio;
    for (const QString &name : filesMatching(root, QStringLiteral("*.wav")))
        audio << StructureLocation(self, root.absoluteFilePath(name));
    return StructureAssetPtr(new ImageSequenceStructureAsset(images, audio, m_fileType));
}

bool ImageSequenceStructure::letParentWalkIntoStructure() const
{
    return true;
}

QVariant ImageSequenceStructure::toJSON() const
{
    QVariantMap map = LeafStructure::toJSON().toMap();
    map.insert(QStringLiteral("file_type"), m_fileType.standardSuffix());
    return map;
}

// The base class goes first, and if it fails m_fileType is left untouched. JSON without file_type
// also keeps the current type; otherwise the standard suffix written by toJSON is turned back into
// a type.
bool ImageSequenceStructure::fromJSON(const QVariant &json)
{
    if (!LeafStructure::fromJSON(json))
        return false;
    const QVariantMap map = json.toMap();
    if (map.contains(QStringLiteral("file_type")))
        m_fileType = Util::FileType::fromSuffix(map.value(QStringLiteral("file_type")).toString());
    return true;
}

QString ImageSequenceStructure::getTypeName() const
{
    return typeName();
}

QString ImageSequenceStructure::typeName()
{
    return QStringLiteral("ImageSequenceStructure");
}

const ImageSequenceDeviceType ImageSequenceDeviceType::s_instance;

const ImageSequenceDeviceType *ImageSequenceDeviceType::instance()
{
    return &s_instance;
}

Structure *ImageSequenceDeviceType::tryTypeForDir(const QDir &dir) const
{
    const Media::ImageSeqDir sequence(dir);
    if (!sequence.isValid())
        return nullptr;
    return new ImageSequenceStructure(dir, sequence.fileType());
}

Structure *ImageSequenceDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<ImageSequenceStructure>(json);
}
