#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/LeafStructure.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// Ikegami FieldPak media: OP-Atom files in "Avid MediaFiles/MXF/1", beside BIN and SYS; a clip is
// the video file (its stem followed by "V") with the other files of its stem as audio.
class IkegamiFieldPakStructure : public LeafStructure, public SimpleVideoFolder
{
public:
    IkegamiFieldPakStructure();
    explicit IkegamiFieldPakStructure(const QDir &root);
    ~IkegamiFieldPakStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const;
    QDir videoDir() const override;
    QStringList videoExts() const override;
};

class IkegamiFieldPakDeviceType : public DeviceType
{
public:
    static const IkegamiFieldPakDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const IkegamiFieldPakDeviceType s_instance;
};
