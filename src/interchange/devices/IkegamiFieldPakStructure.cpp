/*
 * Recognises a card by its folders and turns an MXF location into the clip it belongs to. The walk
 * inherited from LeafStructure supplies single files; assetForLocation then looks through the
 * file's folder for names with the same stem and sorts them into one video and its audio. A
 * picture or sound file of a clip can therefore be the starting point for the same clip asset.
 */
#include "interchange/devices/IkegamiFieldPakStructure.h"

#include "LibraryLogging.h"

#include <QCoreApplication>

IkegamiFieldPakStructure::IkegamiFieldPakStructure() = default;

IkegamiFieldPakStructure::IkegamiFieldPakStructure(const QDir &root)
    : LeafStructure(root)
{
}

IkegamiFieldPakStructure::~IkegamiFieldPakStructure() = default;

bool IkegamiFieldPakStructure::hasMediaFiles() const
{
    return hasVideoFiles();
}

DeviceInfo IkegamiFieldPakStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "Ikegami FieldPak");
    return info;
}

StructureAssetPtr IkegamiFieldPakStructure::assetForLocation(const StructureLocation &location) const
{
    const QString path = location.absolutePath();
    if (!path.endsWith(QLatin1String(".MXF"), Qt::CaseInsensitive))
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    const QFileInfo info = location.fileInfo();
    // The last character of the base name tells the files of a clip apart, so it is cut off. From
    // ClipA1.MXF the stem is ClipA and the video name ClipAV; ClipAV.MXF then becomes the video,
    // ClipA1.MXF and ClipA2.MXF the audio, in name order.
    const QString stem = info.baseName().left(info.baseName().size() - 1);
    const QString videoName = stem + QLatin1Char('V');
    const QDir folder(info.absolutePath());
    // The stem is a name the card chose; its wildcard characters would widen the match.
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    const StructurePtr self = sharedFromThis();
    StructureLocation video;
    QList<StructureLocation> audio;
    for (const QString &name : names) {
        if (!name.startsWith(stem, Qt::CaseInsensitive) || !name.endsWith(QLatin1String(".MXF"), Qt::CaseInsensitive))
            continue;
        const QString filePath = folder.filePath(name);
        if (QFileInfo(name).baseName() == videoName) {
            qCDebug(lcLibrary) << "video" << filePath;
            video = StructureLocation(self, filePath);
        } else {
            qCDebug(lcLibrary) << "audio" << filePath;
            audio << StructureLocation(self, filePath);
        }
    }
    // No file had the video name, so the location is kept as a plain file instead of forming a
    // clip without video.
    if (video.isNull())
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    return StructureAssetPtr(new SingleClipStructureAsset(video, audio, containerType()));
}

QString IkegamiFieldPakStructure::getTypeName() const
{
    return typeName();
}

QString IkegamiFieldPakStructure::typeName()
{
    return QStringLiteral("IkegamiFieldPakStructure");
}

Util::FileType IkegamiFieldPakStructure::containerType() const
{
    return Util::FileType::mxfopatom();
}

QDir IkegamiFieldPakStructure::videoDir() const
{
    // enterDir leaves dir unchanged when the child is missing, so a card without folder 1 yields
    // the MXF folder.
    QDir dir = rootDir();
    enterDir(dir, QStringLiteral("Avid MediaFiles"));
    enterDir(dir, QStringLiteral("MXF"));
    enterDir(dir, QStringLiteral("1"));
    return dir;
}

QStringList IkegamiFieldPakStructure::videoExts() const
{
    return {QStringLiteral("*.MXF")};
}

const IkegamiFieldPakDeviceType IkegamiFieldPakDeviceType::s_instance;

const IkegamiFieldPakDeviceType *IkegamiFieldPakDeviceType::instance()
{
    return &s_instance;
}

Structure *IkegamiFieldPakDeviceType::tryTypeForDir(const QDir &dir) const
{
    // Each check starts from a fresh copy of the root, because enterDir moves the folder it is
    // given and the three folders are not nested in one path. Folder 1 is not required here.
    QDir media(dir);
    if (!LeafStructure::enterDir(media, QStringLiteral("Avid MediaFiles"))
        || !LeafStructure::enterDir(media, QStringLiteral("MXF")))
        return nullptr;
    QDir bin(dir);
    if (!LeafStructure::enterDir(bin, QStringLiteral("BIN")))
        return nullptr;
    QDir sys(dir);
    if (!LeafStructure::enterDir(sys, QStringLiteral("SYS")))
        return nullptr;
    return new IkegamiFieldPakStructure(dir);
}

Structure *IkegamiFieldPakDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<IkegamiFieldPakStructure>(json);
}
