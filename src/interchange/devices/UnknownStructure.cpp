/*
 * Accepts a folder without looking into it and treats the root itself as the place of the videos.
 * Its device type creates the structure from any folder or from JSON.
 */
#include "interchange/devices/UnknownStructure.h"

#include <QCoreApplication>

UnknownStructure::UnknownStructure() = default;

UnknownStructure::UnknownStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

UnknownStructure::~UnknownStructure() = default;

bool UnknownStructure::hasMediaFiles() const
{
    return true;
}

bool UnknownStructure::isUnknown() const
{
    return true;
}

DeviceInfo UnknownStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "[unknown format]");
    return info;
}

QDir UnknownStructure::videoDir() const
{
    return rootDir();
}

QStringList UnknownStructure::videoExts() const
{
    // As a plain wildcard this asks for a dot in the name but for no particular extension, which
    // fits the default file type returned by containerType().
    return {QStringLiteral("*.*")};
}

Util::FileType UnknownStructure::containerType() const
{
    return Util::FileType();
}

QString UnknownStructure::getTypeName() const
{
    return typeName();
}

QString UnknownStructure::typeName()
{
    return QStringLiteral("UnknownStructure");
}

const UnknownDeviceType UnknownDeviceType::s_instance;

const UnknownDeviceType *UnknownDeviceType::instance()
{
    return &s_instance;
}

Structure *UnknownDeviceType::tryTypeForDir(const QDir &dir) const
{
    // Does not refuse any folder, so code that tries several device types has to ask this one
    // last.
    return new UnknownStructure(dir);
}

Structure *UnknownDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<UnknownStructure>(json);
}
