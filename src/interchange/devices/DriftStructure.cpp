/*
 * Recognises a card by its DCIM/100DRIFT folders, or by the type name in saved JSON, and makes a
 * DriftStructure that describes its MOV clips.
 */
#include "interchange/devices/DriftStructure.h"

#include <QCoreApplication>

DriftStructure::DriftStructure() = default;

DriftStructure::DriftStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

DriftStructure::~DriftStructure() = default;

bool DriftStructure::hasMediaFiles() const
{
    QDir dir = videoDir();
    if (!dir.exists() || !enterDir(dir, QStringLiteral("100DRIFT")))
        return false;
    // A file of any name counts here; the patterns of videoExts are not applied.
    return !dir.entryList(QDir::Files).isEmpty();
}

DeviceInfo DriftStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "Drift HD");
    return info;
}

QString DriftStructure::metaDataFile(const QString &) const
{
    // Empty for every clip: this kind of card has no metadata file to name.
    return QString();
}

QString DriftStructure::getTypeName() const
{
    return typeName();
}

QString DriftStructure::typeName()
{
    // importJSON compares this text with "type_name", so changing it would make JSON saved under
    // the old name unrecognised.
    return QStringLiteral("DriftStructure");
}

Util::FileType DriftStructure::containerType() const
{
    return Util::FileType::mov();
}

QDir DriftStructure::videoDir() const
{
    QDir dir = rootDir();
    enterDir(dir, QStringLiteral("DCIM"));
    return dir;
}

QStringList DriftStructure::videoExts() const
{
    return {QStringLiteral("*.MOV")};
}

const DriftDeviceType DriftDeviceType::s_instance;

const DriftDeviceType *DriftDeviceType::instance()
{
    return &s_instance;
}

Structure *DriftDeviceType::tryTypeForDir(const QDir &dir) const
{
    // A copy, because enterDir moves the folder it is given, while the structure must be rooted at
    // the card's top folder.
    QDir probe(dir);
    if (LeafStructure::enterDir(probe, QStringLiteral("DCIM"))
        && LeafStructure::enterDir(probe, QStringLiteral("100DRIFT")))
        return new DriftStructure(dir);
    return nullptr;
}

Structure *DriftDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<DriftStructure>(json);
}
