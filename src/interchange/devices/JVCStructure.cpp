/*
 * Finds the clip folder of a JVC card and the XML that goes with each clip. CardPath drives both
 * detection and videoDir, so the two agree on the layout, while metaDataFile works from the path
 * of the clip alone.
 */
#include "interchange/devices/JVCStructure.h"

#include "LibraryLogging.h"

#include <QCoreApplication>

namespace {

// Ordered from the card's root downwards; each name is looked up inside the folder before it.
const char *const CardPath[] = {"private", "JVC", "CQAV", "CLIP"};

} // namespace

JVCStructure::JVCStructure() = default;

JVCStructure::JVCStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

JVCStructure::~JVCStructure() = default;

bool JVCStructure::hasMediaFiles() const
{
    return SimpleDeviceStructure::hasMediaFiles();
}

DeviceInfo JVCStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "JVC");
    return info;
}

QString JVCStructure::metaDataFile(const QString &videoFile) const
{
    const QFileInfo video(videoFile);
    QDir dir = video.absoluteDir();
    // dir moves as the conditions are tested, so their order must stay. CQAV/CLIP/A1.MOV leads to
    // CQAV/INFO/A1.XML; the XML itself is not checked for existence.
    if (dir.dirName() == QLatin1String("CLIP") && dir.cdUp() && dir.dirName() == QLatin1String("CQAV")
        && dir.cd(QStringLiteral("INFO")))
        return dir.absoluteFilePath(video.completeBaseName() + QStringLiteral(".XML"));
    qCWarning(lcLibrary) << "JVCStructure: didn't find info dir";
    return QString();
}

QString JVCStructure::getTypeName() const
{
    return typeName();
}

QString JVCStructure::typeName()
{
    return QStringLiteral("JVCStructure");
}

Util::FileType JVCStructure::containerType() const
{
    return Util::FileType::mov();
}

QDir JVCStructure::videoDir() const
{
    QDir dir = rootDir();
    // A separate copy does the walking, so an incomplete path returns the card's root and not a
    // folder halfway down.
    QDir walked = dir;
    for (const char *name : CardPath) {
        if (!enterDir(walked, QString::fromLatin1(name)))
            return dir;
    }
    return walked;
}

QStringList JVCStructure::videoExts() const
{
    return {QStringLiteral("*.MOV")};
}

const JVCDeviceType JVCDeviceType::s_instance;

const JVCDeviceType *JVCDeviceType::instance()
{
    return &s_instance;
}

Structure *JVCDeviceType::tryTypeForDir(const QDir &dir) const
{
    QDir probe(dir);
    for (const char *name : CardPath) {
        if (!LeafStructure::enterDir(probe, QString::fromLatin1(name)))
            return nullptr;
    }
    return new JVCStructure(dir);
}

Structure *JVCDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<JVCStructure>(json);
}
