#include "interchange/devices/ArriRawStructure.h"

#include "LibraryLogging.h"
#include "util/filetypes/FileType.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Only a subfolder of exactly that name counts; the frame folders are named by the camera.
bool enterExactly(QDir &dir, const QString &name)
{
    QDir entered(dir);
    if (!QFileInfo(dir.filePath(name)).isDir() || !entered.cd(name))
        return false;
    dir = entered;
    return true;
}

} // namespace

ArriRawStructure::ArriRawStructure() = default;

ArriRawStructure::ArriRawStructure(const QDir &root)
    : LeafStructure(root)
{
}

ArriRawStructure::~ArriRawStructure() = default;

QStringList ArriRawStructure::detectedFrameFolders()
{
    return {QStringLiteral("2880x2160"), QStringLiteral("2880x1620"), QStringLiteral("3414x2198"),
        QStringLiteral("3424x2202")};
}

QStringList ArriRawStructure::frameFolders()
{
    return detectedFrameFolders() << QStringLiteral("6560x3100");
}

bool ArriRawStructure::hasMediaFiles() const
{
    for (const QString &name : detectedFrameFolders()) {
        QDir dir = rootDir();
        if (enterExactly(dir, name)
            && !dir.entryList(QStringList(QStringLiteral("*.ari")), QDir::Files, QDir::Unsorted).isEmpty())
            return true;
    }
    return false;
}

DeviceInfo ArriRawStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "ArriRaw");
    return info;
}

QString ArriRawStructure::metaDataFile(const QString &videoFile) const
{
    const QFileInfo info(videoFile);
    QDir dir = info.absoluteDir();
    if (!dir.cdUp())
        return QString();
    if (!enterExactly(dir, QStringLiteral("xml")))
        return QString();
    return dir.absoluteFilePath(info.baseName() + QStringLiteral(".xml"));
}

Maybe<AssetIO::ImportExportFormat> ArriRawStructure::metaDataImportFormat() const
{
    return AssetIO::ImportExportARRIDevice;
}

StructureAssetPtr ArriRawStructure::assetForLocation(const StructureLocation &location) const
{
    const QDir root = rootDir();
    qCDebug(lcLibrary) << "loc:" << location.absolutePath() << root.absolutePath();
    if (location.fileInfo().suffix().toLower() == QLatin1String("xml"))
        return StructureAssetPtr(new SingleFileStructureAsset(location));

    QDir frames = root;
    for (const QString &name : frameFolders()) {
        if (enterExactly(frames, name))
            break;
    }
    QStringList names = frames.entryList(QStringList(QStringLiteral("*.ari")), QDir::Files, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    const StructurePtr self = sharedFromThis();
    QList<StructureLocation> images;
    for (const QString &name : qAsConst(names))
        images << StructureLocation(self, frames.absoluteFilePath(name));

    QList<StructureLocation> audio;
    QDir sound = root;
    if (enterExactly(sound, QStringLiteral("wav"))) {
        const QStringList wavs
            = sound.entryList(QStringList(QStringLiteral("*.wav")), QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString &name : wavs)
            audio << StructureLocation(self, sound.absoluteFilePath(name));
    }

    if (images.isEmpty()) {
        qCWarning(lcLibrary) << "ArriRawStructure: no images for" << location.absolutePath();
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    }
    return StructureAssetPtr(new ImageSequenceStructureAsset(images, audio, Util::FileType::ari()));
}

QString ArriRawStructure::getTypeName() const
{
    return typeName();
}

QString ArriRawStructure::typeName()
{
    return QStringLiteral("ArriRawStructure");
}

const ArriRawDeviceType ArriRawDeviceType::s_instance;

const ArriRawDeviceType *ArriRawDeviceType::instance()
{
    return &s_instance;
}

Structure *ArriRawDeviceType::tryTypeForDir(const QDir &dir) const
{
    for (const QString &name : ArriRawStructure::detectedFrameFolders()) {
        QDir probe(dir);
        if (enterExactly(probe, name))
            return new ArriRawStructure(dir);
    }
    return nullptr;
}

Structure *ArriRawDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<ArriRawStructure>(json);
}
