/*
 * Recognises Sony HVR media by its VIDEO/HVR folder and supplies the folder, patterns and names
 * that SimpleDeviceStructure works from. The structure keeps the card's root and looks up the
 * video folder anew on each call.
 */
#include "interchange/devices/SonyHVRStructure.h"

#include <QCoreApplication>

SonyHVRStructure::SonyHVRStructure() = default;

SonyHVRStructure::SonyHVRStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

SonyHVRStructure::~SonyHVRStructure() = default;

DeviceInfo SonyHVRStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "Sony HVR");
    return info;
}

QString SonyHVRStructure::getTypeName() const
{
    return typeName();
}

QString SonyHVRStructure::typeName()
{
    return QStringLiteral("SonyHVRStructure");
}

Util::FileType SonyHVRStructure::containerType() const
{
    // The patterns below cover three formats, so no single container type is named for the clips.
    return Util::FileType();
}

QDir SonyHVRStructure::videoDir() const
{
    QDir dir = rootDir();
    if (enterDir(dir, QStringLiteral("VIDEO")) && enterDir(dir, QStringLiteral("HVR")))
        return dir;
    // Asks for the root again because dir may already have moved: with VIDEO but no HVR, it stands
    // in VIDEO here.
    return rootDir();
}

QStringList SonyHVRStructure::videoExts() const
{
    return {QStringLiteral("*.M2T"), QStringLiteral("*.DV"), QStringLiteral("*.AVI")};
}

const SonyHVRDeviceType SonyHVRDeviceType::s_instance;

const SonyHVRDeviceType *SonyHVRDeviceType::instance()
{
    return &s_instance;
}

Structure *SonyHVRDeviceType::tryTypeForDir(const QDir &dir) const
{
    // Only the probe descends; the structure is given the root, from which videoDir() repeats the
    // two steps.
    QDir probe(dir);
    if (LeafStructure::enterDir(probe, QStringLiteral("VIDEO"))
        && LeafStructure::enterDir(probe, QStringLiteral("HVR")))
        return new SonyHVRStructure(dir);
    return nullptr;
}

Structure *SonyHVRDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<SonyHVRStructure>(json);
}
